// Threads for work that blocks (network, files), so the window's thread and
// the command bridge stay free. A task never waits for a free worker: the pool
// starts another thread while fewer than its limit exist.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vexa_pdf_reader::platform {

class WorkerPool {
 public:
  explicit WorkerPool(std::size_t max_threads = 16);
  // Takes no more tasks, destroys those not yet started and waits for the
  // running ones. Whatever the tasks refer to must outlive the pool.
  ~WorkerPool();

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues `task`. Throws std::system_error when no thread exists and none can
  // be started, with the task destroyed; a task that throws is dropped there
  // and its worker lives on.
  void submit(std::function<void()> task);

 private:
  void work();

  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  std::size_t max_threads_;
  bool stopping_ = false;
};

}  // namespace vexa_pdf_reader::platform
