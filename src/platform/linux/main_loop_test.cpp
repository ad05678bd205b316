#include "platform/main_loop.h"

#include <thread>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

// No loop runs here, as after the window's loop has ended: work handed over
// by a worker must wait for the main thread, not run on the worker.
TEST(MainLoop, WorkFromAnotherThreadRunsOnlyWhereTheLoopRuns) {
  std::thread::id ran_on;
  std::thread worker([&] { on_main_loop([&] { ran_on = std::this_thread::get_id(); }); });
  worker.join();
  EXPECT_EQ(ran_on, std::thread::id());

  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

TEST(MainLoop, WorkFromTheLoopsOwnThreadRunsAtOnce) {
  ASSERT_TRUE(g_main_context_acquire(nullptr));
  bool ran = false;
  on_main_loop([&] { ran = true; });
  EXPECT_TRUE(ran);
  g_main_context_release(nullptr);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
