#include "platform/off_window_thread.h"

#include <system_error>
#include <thread>

#include <glib.h>

#include "platform/main_loop.h"
#include "platform/os_error.h"

namespace vexa_pdf_reader::platform {

void run_off_window_thread(std::function<std::function<void()>()> work, std::function<void(std::string)> failed) {
  try {
    std::thread([work = std::move(work)] { on_main_loop(work()); }).detach();
  } catch (const std::system_error& error) {
    failed(os_error_text(error.code().value()));
  }
}

void run_main_loop_until(const std::function<bool()>& finished) {
  // Not blocking in the loop: `finished` may turn true from another thread
  // without any work queued to wake it.
  while (!finished()) {
    if (!g_main_context_iteration(nullptr, FALSE)) g_usleep(1000);
  }
}

}  // namespace vexa_pdf_reader::platform
