#include "platform/worker_pool.h"

#include <system_error>
#include <utility>

namespace vexa_pdf_reader::platform {

WorkerPool::WorkerPool(std::size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
  std::deque<std::function<void()>> dropped;
  {
    std::lock_guard guard(lock_);
    stopping_ = true;
    dropped.swap(tasks_);
  }
  wake_.notify_all();
  // Outside the lock: destroying a task may run code of its owner.
  dropped.clear();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(std::function<void()> task) {
  std::unique_lock guard(lock_);
  if (stopping_) {
    guard.unlock();
    return;  // `task` is destroyed unrun, as at shutdown
  }
  tasks_.push_back(std::move(task));
  if (idle_ < tasks_.size() && threads_.size() < max_threads_) {
    try {
      threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
      if (threads_.empty()) {
        auto unrun = std::move(tasks_.back());
        tasks_.pop_back();
        guard.unlock();
        throw;
      }
    }
  }
  guard.unlock();
  wake_.notify_one();
}

void WorkerPool::work() {
  std::unique_lock guard(lock_);
  for (;;) {
    ++idle_;
    wake_.wait(guard, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (stopping_) return;
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    guard.unlock();
    try {
      task();
    } catch (...) {
      // The task's owner reports its own failures; the worker carries on.
    }
    task = nullptr;
    guard.lock();
  }
}

}  // namespace vexa_pdf_reader::platform
