// Native open and save dialogs with the options the page asks for.
#pragma once

#include <functional>

#include <gtk/gtk.h>
#include <nlohmann/json.hpp>

namespace vexa_pdf_reader::platform {

using DialogDone = std::function<void(nlohmann::ordered_json result)>;

// `options`: multiple, directory, filters [{name, extensions}]. The result is
// a path, a list of paths when `multiple`, or null when cancelled.
void run_open_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done);
// `options`: defaultPath, filters. The result is a path or null.
void run_save_dialog(GtkWindow* parent, const nlohmann::json& options, DialogDone done);

}  // namespace vexa_pdf_reader::platform
