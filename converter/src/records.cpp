#include "records.hpp"

namespace vexa {

void Reporter::write_line(const json& record) {
  // Replacing invalid UTF-8 keeps the line readable by the reader, which
  // stops at the first line that is not UTF-8 (paths come from the file
  // system and need not be UTF-8).
  std::string line = record.dump(-1, ' ', false, json::error_handler_t::replace);
  line += '\n';
  std::fwrite(line.data(), 1, line.size(), out_);
  std::fflush(out_);
}

void Reporter::progress(const std::string& message, json fields) {
  json record = {{"type", "progress"}, {"message", message}};
  record.update(fields);
  std::lock_guard lock(mutex_);
  if (!finished_) write_line(record);
}

void Reporter::finish(json record) {
  std::lock_guard lock(mutex_);
  if (finished_) return;
  finished_ = true;
  write_line(record);
}

bool Reporter::finished() const {
  std::lock_guard lock(mutex_);
  return finished_;
}

json done_record(const std::string& message, json fields) {
  json record = {{"type", "done"}, {"message", message}};
  record.update(fields);
  return record;
}

json error_record(const std::string& message, json fields) {
  json record = {{"type", "error"}, {"message", message}};
  record.update(fields);
  return record;
}

}  // namespace vexa
