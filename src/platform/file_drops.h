// Files dragged onto the view. The browser view sees drags but not the
// files' paths, so the host takes the drop over and reports it itself.
#pragma once

#include <functional>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace vexa_pdf_reader::platform {

// `notify` receives {type: "enter"|"over"|"drop"|"leave", paths?, position?}.
void attach_file_drops(GtkWidget* view, std::function<void(nlohmann::json)> notify);

// Absolute local paths of a text/uri-list; other URIs are left out.
std::vector<std::string> paths_from_uri_list(char** uris);

}  // namespace vexa_pdf_reader::platform
