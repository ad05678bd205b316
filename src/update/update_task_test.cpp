/*
 * Checks that run_update_task delivers an outcome whether the work returns, throws or is dropped
 * unrun, and that tasks can run in parallel. Each test passes a Delivery's callback to the task
 * and reads the outcome through its promise, while the count reveals repeats. The callback holds
 * the Delivery's address, so the Delivery has to live until the task has answered.
 */
#include "update/update_task.h"

#include <gtest/gtest.h>

#include <future>
#include <optional>
#include <stdexcept>

#include "update/messages.h"

namespace vexa_pdf_reader::update {
namespace {

using namespace std::chrono_literals;

// Collects what a task delivered, and how often.
struct Delivery {
  std::promise<TaskOutcome> promise;
  std::atomic<int> count{0};
  std::function<void(TaskOutcome)> callback() {
    return [this](TaskOutcome outcome) {
      // A second set_value would throw, so later outcomes only raise the count.
      if (count++ == 0) promise.set_value(std::move(outcome));
    };
  }
};

TEST(UpdateTask, DeliversTheWorkersOutcomeOnceFromAnotherThread) {
  Delivery value, error;
  auto caller = std::this_thread::get_id();
  {
    // The inner block ends the pool, which waits for running work, before the counts are read, so
    // a late second delivery would show.
    platform::WorkerPool pool;
    // The work compares the thread ids itself: a true outcome means it ran off the caller's
    // thread.
    run_update_task(pool, [&] { return TaskOutcome(caller != std::this_thread::get_id()); }, value.callback());
    run_update_task(pool, [] { return TaskOutcome(std::unexpected(std::string("无法读取更新清单"))); },
                    error.callback());
    EXPECT_EQ(value.promise.get_future().get(), TaskOutcome(true));
    EXPECT_EQ(error.promise.get_future().get(), TaskOutcome(std::unexpected(std::string("无法读取更新清单"))));
  }
  EXPECT_EQ(value.count, 1);
  EXPECT_EQ(error.count, 1);
}

TEST(UpdateTask, WorkThatThrowsIsAnsweredAsUnfinished) {
  Delivery delivery;
  platform::WorkerPool pool;
  run_update_task(pool, []() -> TaskOutcome { throw std::runtime_error("broken"); }, delivery.callback());
  EXPECT_EQ(delivery.promise.get_future().get(),
            TaskOutcome(std::unexpected(std::string(messages::kTaskUnfinished))));
}

// With the only worker held at the gate, the second task stays queued. Destroying the pool must
// answer for it while the first task is still running.
TEST(UpdateTask, WorkDroppedUnrunAtShutdownIsAnsweredAsUnfinished) {
  Delivery running, queued;
  std::promise<void> started, release;
  auto pool = std::make_unique<platform::WorkerPool>(1);
  // The gate is a shared_future because std::function needs a copyable callable, and a plain
  // future cannot be copied.
  run_update_task(
      *pool,
      [&started, gate = release.get_future().share()] {
        started.set_value();
        gate.wait();
        return TaskOutcome(nullptr);
      },
      running.callback());
  run_update_task(*pool, [] { return TaskOutcome(1); }, queued.callback());
  // A shutdown that came before the worker took the first task would drop
  // both unrun.
  started.get_future().wait();

  // The reset blocks until the gate opens, so it runs on another thread and leaves this one free
  // to watch the queued task's answer.
  auto shutdown = std::async(std::launch::async, [&] { pool.reset(); });
  auto dropped = queued.promise.get_future();
  ASSERT_EQ(dropped.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(dropped.get(), TaskOutcome(std::unexpected(std::string(messages::kTaskUnfinished))));
  EXPECT_EQ(shutdown.wait_for(50ms), std::future_status::timeout) << "shutdown waits for running work";

  release.set_value();
  shutdown.get();
  // Work that was running at shutdown still delivers its own outcome.
  EXPECT_EQ(running.promise.get_future().get(), TaskOutcome(nullptr));
  EXPECT_EQ(queued.count, 1);
}

TEST(UpdateTask, CallsRunSideBySide) {
  // Two tasks that each wait for the other can only finish on two workers.
  platform::WorkerPool pool;
  std::promise<void> first_started, second_started;
  Delivery a, b;
  run_update_task(pool, [&] {
    first_started.set_value();
    second_started.get_future().wait();
    return TaskOutcome(1);
  }, a.callback());
  run_update_task(pool, [&] {
    second_started.set_value();
    first_started.get_future().wait();
    return TaskOutcome(2);
  }, b.callback());
  auto first = a.promise.get_future();
  ASSERT_EQ(first.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(first.get(), TaskOutcome(1));
  EXPECT_EQ(b.promise.get_future().get(), TaskOutcome(2));
}

}  // namespace
}  // namespace vexa_pdf_reader::update
