/*
 * Stores events and exit codes under one mutex and hands out copies, so a test can read them while
 * another thread still reports. Times are taken under the lock and therefore never run backwards.
 */
#include "update/testing/recording_shell.h"

namespace vexa_pdf_reader::update::testing {

void RecordingShell::emit(const std::string& event, const nlohmann::json& payload) {
  std::lock_guard guard(lock_);
  events_.push_back({std::chrono::steady_clock::now(), event, payload});
}

void RecordingShell::request_exit(int code) {
  std::lock_guard guard(lock_);
  exits_.push_back(code);
}

std::vector<SeenEvent> RecordingShell::events() const {
  std::lock_guard guard(lock_);
  return events_;
}

std::vector<int> RecordingShell::exit_requests() const {
  std::lock_guard guard(lock_);
  return exits_;
}

}  // namespace vexa_pdf_reader::update::testing
