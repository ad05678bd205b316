// Work on files that may hang for good: a read on a stalled network share or
// FUSE mount waits in the kernel, beyond the reach of any signal. It runs on
// a thread of its own that nothing ever waits for, so that neither the window
// nor the program's end can be held by it.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace vexa_pdf_reader::platform {

// Runs `work` on a new thread; what it returns then runs on the window's
// thread, and not at all once the event loop has ended. `work` must own
// everything it touches. When no thread can be started, `failed` gets the
// operating-system text at once, on the caller's thread.
void run_off_window_thread(std::function<std::function<void()>()> work, std::function<void(std::string)> failed);

// The same, with `work`'s result handed to `done` on the window's thread.
template <typename Work, typename Done>
void run_off_window_thread(Work work, Done done, std::function<void(std::string)> failed) {
  run_off_window_thread(
      [work = std::move(work), done = std::move(done)]() mutable -> std::function<void()> {
        return [result = work(), done = std::move(done)]() mutable { done(std::move(result)); };
      },
      std::move(failed));
}

// Runs the window thread's event loop until `finished()` holds, for callers
// without a window that runs it (tests); `finished` may be made true from any
// thread.
void run_main_loop_until(const std::function<bool()>& finished);

}  // namespace vexa_pdf_reader::platform
