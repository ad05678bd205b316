/*
 * Turns the page's JSON options into a GTK native file chooser, shows it without blocking and
 * hands the choice back through a callback. Both entry points configure a chooser and pass it to
 * show, which stores it with the callback in a heap-allocated PendingDialog. That record travels
 * as the signal's user data to on_response, which builds the JSON result, releases the record and
 * the chooser, and calls back last. An option that is missing or has the wrong JSON type counts as
 * not given.
 */
#include "platform/file_dialogs.h"

#include <string>

namespace vexa_pdf_reader::platform {
namespace {

// GTK matches patterns by case; "*.[pP][dD][fF]" finds Report.PDF too.
std::string any_case_pattern(const std::string& extension) {
  std::string pattern = "*.";
  for (char c : extension) {
    // Only ASCII letters get a two-case class; the bytes of a multi-byte UTF-8 character pass
    // through unchanged and stay together.
    if (g_ascii_isalpha(c)) {
      pattern += '[';
      pattern += g_ascii_tolower(c);
      pattern += g_ascii_toupper(c);
      pattern += ']';
    } else if (c == '*' || c == '?' || c == '[' || c == ']') {
      // A class of one character makes a pattern sign match itself: "c?" becomes "*.[cC][?]".
      pattern += '[';
      pattern += c;
      pattern += ']';
    } else {
      pattern += c;
    }
  }
  return pattern;
}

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

// Holds the reference to the chooser that its creation returned. on_response frees both, so a
// shown dialog needs its response to arrive exactly once.
struct PendingDialog {
  GtkFileChooserNative* dialog;
  bool multiple;
  DialogDone done;
};

void on_response(GtkNativeDialog* native, gint response, gpointer data) {
  auto* pending = static_cast<PendingDialog*>(data);
  // Stays null for every response but acceptance.
  nlohmann::ordered_json result = nullptr;
  if (response == GTK_RESPONSE_ACCEPT) {
    GSList* files = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(native));
    // With `multiple` even a single chosen file comes back as a list of one.
    if (pending->multiple) {
      result = nlohmann::ordered_json::array();
      for (GSList* item = files; item; item = item->next) result.push_back(static_cast<const char*>(item->data));
    } else if (files) {
      result = static_cast<const char*>(files->data);
    }
    g_slist_free_full(files, g_free);
  }
  // The callback is moved out before its record is deleted, and runs only once everything is
  // released, so it may open another dialog.
  auto done = std::move(pending->done);
  g_object_unref(pending->dialog);
  delete pending;
  done(std::move(result));
}

void show(GtkFileChooserNative* dialog, bool multiple, DialogDone done) {
  auto* pending = new PendingDialog{dialog, multiple, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Only a JSON true counts; 1, "true" or a missing key gives false.
bool flag(const nlohmann::json& options, const char* key) {
  auto found = options.find(key);
  return found != options.end() && found->is_boolean() && found->get<bool>();
}

}  // namespace

void run_open_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done) {
  const bool directory = flag(options, "directory");
  const bool multiple = flag(options, "multiple");
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
      nullptr, parent, directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, nullptr,
      nullptr);
  gtk_file_chooser_set_select_multiple(GTK_FILE_CHOOSER(dialog), multiple);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (!directory) add_filters(GTK_FILE_CHOOSER(dialog), options);
  show(dialog, multiple, std::move(done));
}

void run_save_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done) {
  GtkFileChooserNative* dialog =
      gtk_file_chooser_native_new(nullptr, parent, GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
  if (auto proposed = options.find("defaultPath"); proposed != options.end() && proposed->is_string()) {
    const std::string path = proposed->get<std::string>();
    // "/home/a/b.pdf" opens in "/home/a" with "b.pdf" proposed. A relative path becomes the
    // proposed name as a whole, and the starting folder is left to the chooser.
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
  show(dialog, false, std::move(done));
}

}  // namespace vexa_pdf_reader::platform
