// A shell for the updater's tests that records the events and exit requests
// the updater sends.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/shell.h"

namespace vexa_pdf_reader::update::testing {

struct SeenEvent {
  std::chrono::steady_clock::time_point at;
  std::string name;
  nlohmann::json payload;
};

class RecordingShell : public Shell {
 public:
  void emit(const std::string& event, const nlohmann::json& payload) override;
  void present_main_window() override {}
  void request_exit(int code) override;

  std::vector<SeenEvent> events() const;
  std::vector<int> exit_requests() const;

 private:
  mutable std::mutex lock_;
  std::vector<SeenEvent> events_;
  std::vector<int> exits_;
};

}  // namespace vexa_pdf_reader::update::testing
