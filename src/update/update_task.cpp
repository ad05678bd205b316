#include "update/update_task.h"

#include <memory>
#include <utility>

#include "update/messages.h"

namespace vexa_pdf_reader::update {
namespace {

// Owned by the queued task; if the task goes without having answered, its
// destruction answers for it.
class PendingAnswer {
 public:
  explicit PendingAnswer(std::function<void(TaskOutcome)> deliver) : deliver_(std::move(deliver)) {}
  PendingAnswer(const PendingAnswer&) = delete;
  PendingAnswer& operator=(const PendingAnswer&) = delete;
  ~PendingAnswer() {
    if (deliver_) deliver_(failure(messages::kTaskUnfinished));
  }

  void answer(TaskOutcome outcome) { std::exchange(deliver_, nullptr)(std::move(outcome)); }

 private:
  std::function<void(TaskOutcome)> deliver_;
};

}  // namespace

void run_update_task(platform::WorkerPool& pool, std::function<TaskOutcome()> work,
                     std::function<void(TaskOutcome)> deliver) {
  auto pending = std::make_shared<PendingAnswer>(std::move(deliver));
  try {
    pool.submit([pending, work = std::move(work)] {
      TaskOutcome outcome;
      try {
        outcome = work();
      } catch (...) {
        outcome = failure(messages::kTaskUnfinished);
      }
      pending->answer(std::move(outcome));
    });
  } catch (...) {
    // The pool kept no copy of the task, so `pending` has its last owner
    // here and answers when it goes out of scope.
  }
}

}  // namespace vexa_pdf_reader::update
