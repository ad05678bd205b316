// Running one update command's work on the worker pool and answering it
// exactly once, whatever happens to the worker.
#pragma once

#include <expected>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/worker_pool.h"

namespace vexa_pdf_reader::update {

using TaskOutcome = std::expected<nlohmann::json, std::string>;

// Runs `work` on the pool and passes its outcome to `deliver`, once. Work that
// throws, a task the pool drops unrun (at shutdown) and a pool that cannot
// start a worker all deliver "更新任务未完成。".
void run_update_task(platform::WorkerPool& pool, std::function<TaskOutcome()> work,
                     std::function<void(TaskOutcome)> deliver);

}  // namespace vexa_pdf_reader::update
