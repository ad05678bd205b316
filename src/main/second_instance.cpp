#include "main/second_instance.h"

#include <mutex>

#include "main/pdf_paths.h"

namespace vexa_pdf_reader {

void on_second_instance(AppState& state, Shell& shell, const std::vector<std::string>& arguments,
                        const std::string& working_folder) {
  auto paths = collect_pdf_args(arguments, working_folder);
  {
    std::lock_guard lock(state.open_files_lock);
    state.open_files.insert(state.open_files.end(), paths.begin(), paths.end());
  }
  // Every later launch brings the window forward, also one that named no PDF.
  shell.present_main_window();
  shell.emit("open-files-ready", nullptr);
}

}  // namespace vexa_pdf_reader
