#pragma once
// Records on standard output: one JSON object per line, flushed at once so the
// reader shows progress as it happens. Workers report from several threads.
#include <cstdio>
#include <mutex>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

namespace vexa {

using nlohmann::json;

// A failure the user is told about: what() is the ready-to-show text, and
// `extra` carries fields the final record should keep (for example how many
// images were already written).
class JobError : public std::runtime_error {
 public:
  explicit JobError(const std::string& message, json extra = json::object())
      : std::runtime_error(message), extra(std::move(extra)) {}
  json extra;
};

class Reporter {
 public:
  explicit Reporter(std::FILE* out) : out_(out) {}
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // "progress" record; `fields` are merged into it.
  void progress(const std::string& message, json fields = json::object());
  // The single final record. Later calls are ignored, so a job can never
  // report two endings.
  void finish(json record);
  bool finished() const;

 private:
  void write_line(const json& record);

  std::FILE* out_;
  mutable std::mutex mutex_;
  bool finished_ = false;
};

json done_record(const std::string& message, json fields = json::object());
json error_record(const std::string& message, json fields = json::object());

}  // namespace vexa
