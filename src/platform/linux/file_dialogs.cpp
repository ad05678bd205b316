/*
 * Shows GTK open, folder and save dialogs and hands the user's choice to a callback as JSON. The
 * two run functions read their options, configure a chooser and pass it to show, which returns
 * while the dialog is still up. on_response runs later from the main loop, builds the result,
 * disposes of the chooser and calls the callback last. A heap-allocated PendingDialog carries the
 * state from show to on_response, which frees it on the first response.
 */
#include "platform/file_dialogs.h"

#include <string>

namespace vexa_pdf_reader::platform {
namespace {

// GTK matches patterns by case; "*.[pP][dD][fF]" finds Report.PDF too.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // A glob character inside brackets matches only itself, so the extension "c?" becomes
      // "*.[cC][?]" and does not match "cx".
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

// Options come from JSON, so wrongly typed parts are skipped rather than rejected: no "filters"
// array leaves the chooser unfiltered, and a non-string extension is ignored. An entry without a
// usable extension still adds its filter, which then accepts no file.
void add_filters(GtkFileChooser* chooser, const nlohmann::json& options) {
  const auto filters = options.find("filters");
  if (filters == options.end() || !filters->is_array()) return;
  for (const auto& entry : *filters) {
    if (!entry.is_object()) continue;
    GtkFileFilter* filter = gtk_file_filter_new();
    if (auto name = entry.find("name"); name != entry.end() && name->is_string()) {
      gtk_file_filter_set_name(filter, name->get<std::string>().c_str());
    }
    if (auto extensions = entry.find("extensions"); extensions != entry.end() && extensions->is_array()) {
      for (const auto& extension : *extensions) {
        if (extension.is_string()) gtk_file_filter_add_pattern(filter, any_case_pattern(extension.get<std::string>()).c_str());
      }
    }
    // The chooser takes over the new filter's floating reference, so nothing is released here.
    gtk_file_chooser_add_filter(chooser, filter);
  }
}

// GTK_USE_PORTAL=1 hands the native dialog to the desktop portal. Where no
// portal answers on the session bus, that dialog comes back at once without
// a choice, so the GTK dialog stands in. GTK asks the same question itself
// before a folder dialog.
bool portal_missing() {
  const char* wanted = g_getenv("GTK_USE_PORTAL");
  // Only the first character counts, so "1" turns the portal on, while an unset variable or "0"
  // returns before any bus traffic.
  if (!wanted || wanted[0] != '1') return false;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return false;  // without a bus GTK shows its own dialog
  // Reading the portal's version property is a cheap probe that shows no window. The call blocks
  // this thread until a reply, an error or the default timeout, and an error or timeout gives
  // null, which counts as no portal.
  GVariant* version = g_dbus_connection_call_sync(
      bus, "org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop", "org.freedesktop.DBus.Properties",
      "Get", g_variant_new("(ss)", "org.freedesktop.portal.FileChooser", "version"), G_VARIANT_TYPE("(v)"),
      G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
  g_object_unref(bus);
  if (!version) return true;
  g_variant_unref(version);
  return false;
}

// A GtkFileChooserNative, or the GtkFileChooserDialog that stands in for it.
struct Chooser {
  // For a native chooser this is a reference that on_response must drop; a GtkFileChooserDialog is
  // a toplevel that GTK itself owns and that has to be destroyed instead.
  GObject* object;
  bool native;
};

Chooser new_chooser(GtkWindow* parent, GtkFileChooserAction action) {
  if (!portal_missing()) return {G_OBJECT(gtk_file_chooser_native_new(nullptr, parent, action, nullptr, nullptr)), true};
  // The labels the native dialog gives its own GTK dialog, in GTK's translation.
  const char* accept = action == GTK_FILE_CHOOSER_ACTION_SAVE            ? "_Save"
                       : action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ? "_Select"
                                                                         : "_Open";
  GtkWidget* dialog =
      gtk_file_chooser_dialog_new(nullptr, parent, action, g_dgettext("gtk30", "_Cancel"), GTK_RESPONSE_CANCEL,
                                  g_dgettext("gtk30", accept), GTK_RESPONSE_ACCEPT, nullptr);
  // Lets Enter confirm the choice.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  return {G_OBJECT(dialog), false};
}

struct PendingDialog {
  Chooser chooser;
  // Decides the shape of the result: an accepted dialog gives an array even for one file when this
  // is set, and a plain string otherwise.
  bool multiple;
  DialogDone done;
};

// Cancelling or closing the dialog leaves the result null. Picking /a.pdf gives "/a.pdf", or
// ["/a.pdf"] when multiple is set.
void on_response(GObject* chooser, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  nlohmann::ordered_json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(chooser));
    if (pending->multiple) {
      result = nlohmann::ordered_json::array();
      for (GSList* item = files; item; item = item->next) result.push_back(static_cast<const char*>(item->data));
    } else if (files) {
      result = static_cast<const char*>(files->data);
    }
    // The list and each name in it belong to the caller; the JSON holds its own copies by now.
    g_slist_free_full(files, g_free);
  }
  // The callback is moved out because pending is deleted before it runs. Calling it last means it
  // can open another dialog with nothing of this one left.
  auto done = std::move(pending->done);
  if (pending->chooser.native) {
    g_object_unref(chooser);
  } else {
    gtk_widget_destroy(GTK_WIDGET(chooser));
  }
  delete pending;
  done(std::move(result));
}

void show(Chooser chooser, bool multiple, DialogDone done) {
  auto* pending = new PendingDialog{chooser, multiple, std::move(done)};
  // Both chooser kinds emit "response" with the same arguments, so one handler serves them. It is
  // connected before the dialog is shown, so that no answer is missed.
  g_signal_connect(chooser.object, "response", G_CALLBACK(on_response), pending);
  if (chooser.native) {
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(chooser.object), TRUE);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(chooser.object));
  } else {
    gtk_window_set_modal(GTK_WINDOW(chooser.object), TRUE);
    gtk_window_present(GTK_WINDOW(chooser.object));
  }
}

// A missing key or a value of another type, such as the string "true", counts as false.
bool flag(const nlohmann::json& options, const char* key) {
  auto found = options.find(key);
  return found != options.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

void run_open_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done) {
  const bool directory = flag(options, "directory");
  const bool multiple = flag(options, "multiple");
  const Chooser chooser =
      new_chooser(parent, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN);
  GtkFileChooser* dialog = GTK_FILE_CHOOSER(chooser.object);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  // Results are read as file names, which remote locations may not have, so the choice is limited
  // to local files.
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  // File patterns mean nothing when a folder is being picked.
  if (!directory) add_filters(GTK_FILE_CHOOSER(dialog), options);
  show(chooser, multiple, std::move(done));
}

void run_save_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done) {
  const Chooser chooser = new_chooser(parent, GTK_FILE_CHOOSER_ACTION_SAVE);
  GtkFileChooser* dialog = GTK_FILE_CHOOSER(chooser.object);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (auto proposed = options.find("defaultPath"); proposed != options.end() && proposed->is_string()) {
    const std::string path = proposed->get<std::string>();
    // An absolute proposal is split: "/home/u/a.pdf" opens /home/u with "a.pdf" filled in. A
    // relative one has no known base folder, so all of it becomes the suggested name.
    if (g_path_is_absolute(path.c_str())) {
      gchar* folder = g_path_get_dirname(path.c_str());
      gchar* name = g_path_get_basename(path.c_str());
      gtk_file_chooser_set_current_folder(GTK_FILE_CHOOSER(dialog), folder);
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), name);
      g_free(folder);
      g_free(name);
    } else if (!path.empty()) {
      gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), path.c_str());
    }
  }
  add_filters(GTK_FILE_CHOOSER(dialog), options);
  show(chooser, false, std::move(done));
}

}  // namespace vexa_pdf_reader::platform
