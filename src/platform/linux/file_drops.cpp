/*
 * Turns GTK's drag signals on a view into "enter", "over", "leave" and "drop" messages in JSON.
 * The first motion of a drag requests the URI list, and "enter" goes out with the paths once
 * on_data receives it; later motions send "over". A drop requests the data again and on_data then
 * sends "drop". The handlers share one DropState, which lives as long as the view.
 */
#include "platform/file_drops.h"

#include <string>
#include <vector>

namespace vexa_pdf_reader::platform {

// Keeps the order of the list and drops what is not a local file; a null list gives an empty
// result.
std::vector<std::string> paths_from_uri_list(char** uris) {
  std::vector<std::string> paths;
  for (char** uri = uris; uri && *uri; ++uri) {
    // Gives null for other schemes and for malformed URIs, and g_free accepts null.
    gchar* path = g_filename_from_uri(*uri, nullptr, nullptr);
    if (path && g_path_is_absolute(path)) paths.emplace_back(path);
    g_free(path);
  }
  return paths;
}

namespace {

struct DropState {
  std::function<void(nlohmann::json)> notify;
  GdkAtom uri_list = gdk_atom_intern_static_string("text/uri-list");
  bool inside = false;       // "enter" has been reported
  bool asked = false;        // the paths of this drag have been requested
  bool dropping = false;     // a drop waits for its data
  guint pending_leave = 0;   // GTK reports a leave just before every drop
  int x = 0, y = 0;
};

nlohmann::json position(const DropState& state) { return {{"x", state.x}, {"y", state.y}}; }

bool carries_files(GtkWidget* widget, GdkDragContext* context, const DropState& state) {
  // The lookup yields a single match, which may be another type the view accepts, so the list of
  // all types offered by the source is searched as well.
  return gtk_drag_dest_find_target(widget, context, nullptr) == state.uri_list ||
         g_list_find(gdk_drag_context_list_targets(context), state.uri_list) != nullptr;
}

// The drag is over the view again: a leave reported just before is void.
void still_inside(DropState& state, gint x, gint y) {
  if (state.pending_leave) {
    g_source_remove(state.pending_leave);
    state.pending_leave = 0;
  }
  state.x = x;
  state.y = y;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!carries_files(widget, context, *state)) return FALSE;
  still_inside(*state, x, y);
  // The paths are requested once per drag. Until they arrive, motions only update the position, so
  // "over" never comes before "enter".
  if (!state->asked) {
    state->asked = true;
    gtk_drag_get_data(widget, context, state->uri_list, time);
  } else if (state->inside) {
    state->notify({{"type", "over"}, {"position", position(*state)}});
  }
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  // TRUE claims the drag and keeps the view's default handler from running; the FALSE above leaves
  // drags without files to it.
  return TRUE;
}

void report_leave(DropState* state) {
  // A "leave" is sent only after an "enter". Clearing asked lets the next drag request its own
  // paths.
  if (state->inside) state->notify({{"type", "leave"}});
  state->inside = false;
  state->asked = false;
}

void on_leave(GtkWidget*, GdkDragContext*, guint, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (state->pending_leave) return;
  // Reporting waits for the main loop to be idle, because a drop that follows at once cancels this
  // source through still_inside.
  state->pending_leave = g_idle_add(
      [](gpointer data) -> gboolean {
        auto* state = static_cast<DropState*>(data);
        state->pending_leave = 0;
        if (!state->dropping) report_leave(state);
        return G_SOURCE_REMOVE;
      },
      state);
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint x, gint y, guint time, gpointer data) {
  auto* state = static_cast<DropState*>(data);
  if (!carries_files(widget, context, *state)) return FALSE;
  still_inside(*state, x, y);
  state->dropping = true;
  gtk_drag_get_data(widget, context, state->uri_list, time);
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint, guint time,
             gpointer data) {
  auto* state = static_cast<DropState*>(data);
  gchar** uris = gtk_selection_data_get_uris(selection);
  const auto paths = paths_from_uri_list(uris);
  g_strfreev(uris);
  // The same signal answers both requests, and dropping tells them apart.
  if (state->dropping) {
    state->notify({{"type", "drop"}, {"paths", paths}, {"position", position(*state)}});
    // TRUE reports success; FALSE tells the source not to delete its files, since this is a copy.
    gtk_drag_finish(context, TRUE, FALSE, time);
    state->dropping = false;
    state->inside = false;
    state->asked = false;
  } else if (!state->inside) {
    state->inside = true;
    state->notify({{"type", "enter"}, {"paths", paths}, {"position", position(*state)}});
  }
  // The view's own handler would treat the data as a drop into the page.
  g_signal_stop_emission_by_name(widget, "drag-data-received");
}

}  // namespace

void attach_file_drops(GtkWidget* view, std::function<void(nlohmann::json)> notify) {
  auto* state = new DropState{std::move(notify)};
  // The view owns the state and frees it at its own end, together with an idle source that would
  // otherwise use freed memory. Attach once per view: a second call would free the first state
  // while its handlers stay connected.
  g_object_set_data_full(G_OBJECT(view), "vexa-file-drops", state, [](gpointer data) {
    auto* state = static_cast<DropState*>(data);
    if (state->pending_leave) g_source_remove(state->pending_leave);
    delete state;
  });
  gtk_drag_dest_add_uri_targets(view);
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), state);
  g_signal_connect(view, "drag-leave", G_CALLBACK(on_leave), state);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), state);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), state);
}

}  // namespace vexa_pdf_reader::platform
