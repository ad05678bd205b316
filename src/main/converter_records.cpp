/*
 * Turns the converter's raw output into records and settles which one ends the job.
 * relay_records() feeds the bytes it reads to a RecordLines, parses each line cut from it and
 * shows the record to a RecordMemory, whose note() decides whether it is sent on or held. When the
 * reading is over, final_payload() chooses the last record from what was held, the latest image
 * progress and the cancel flag.
 */
#include "main/converter_records.h"

#include <algorithm>

#include "common/converter_contract.h"
#include "core/command_bridge.h"
#include "main/conversion_messages.h"
#include "main/output_paths.h"
#include "main/utf8.h"

namespace vexa_pdf_reader {

namespace contract = vexa::converter_contract;

void RecordLines::append(std::string_view bytes) {
  // Taken lines are dropped only here, so that a long stream of short lines
  // does not move the buffer once per line.
  buffer_.erase(0, start_);
  start_ = 0;
  buffer_.append(bytes);
}

std::optional<std::string> RecordLines::next() {
  const std::size_t end = buffer_.find('\n', start_);
  if (end == std::string::npos) return std::nullopt;
  std::size_t length = end - start_;
  // The length check keeps an empty line from looking at the byte before its start: with "\n" at
  // index 0, end - 1 would wrap around.
  if (length > 0 && buffer_[end - 1] == '\r') --length;
  std::string line = buffer_.substr(start_, length);
  start_ = end + 1;
  return line;
}

std::optional<std::string> RecordLines::rest() {
  if (start_ >= buffer_.size()) return std::nullopt;
  // No "\r" is cut here: without a "\n" after it, it counts as part of the text.
  std::string line = buffer_.substr(start_);
  start_ = buffer_.size();
  return line;
}

namespace {

std::string type_of(const Json& record) {
  // The empty type matches no final one, so note() lets records such as 5 or {"type":7} through to
  // be sent.
  if (!record.is_object()) return {};
  const auto type = record.find("type");
  return type != record.end() && type->is_string() ? type->get<std::string>() : std::string();
}

std::uint64_t count_field(const Json& record, const char* key) {
  std::uint64_t value = 0;
  const auto found = record.find(key);
  if (found == record.end() || !as_unsigned64(*found, value)) return 0;
  return value;
}

}  // namespace

RecordMemory::RecordMemory(std::string kind, std::string format) : kind_(std::move(kind)), format_(std::move(format)) {}

bool RecordMemory::note(const Json& record) {
  const std::string type = type_of(record);
  if (kind_ == contract::kImages && type == "progress") {
    const auto output = record.find("output");
    if (output != record.end() && output->is_string()) {
      progress_ = ImageProgress{output->get<std::string>(), count_field(record, "completed"),
                                count_field(record, "total")};
    }
  }
  if (type == "done" || type == "error" || type == "cancelled") {
    held_ = record;
    return false;
  }
  return true;
}

Json RecordMemory::final_payload(bool cancelled) const {
  // A job that reported its end as done stays done, even when it was also cancelled.
  if (held_ && type_of(*held_) == "done") return *held_;
  if (cancelled && !progress_) {
    return {{"type", "error"}, {"cancelled", true}, {"message", conversion_messages::kCancelled}};
  }
  if (cancelled) {
    // The folder is counted first, as it can hold more images than the last progress record told
    // of. With 4 completed of 10 and 5 matching files the answer is 5; with a total of 3 it is 3.
    const std::uint64_t counted = count_images(progress_->folder, format_).value_or(progress_->completed);
    return {{"type", "error"},
            {"cancelled", true},
            {"completed", std::min(counted, progress_->total)},
            {"total", progress_->total},
            {"output", progress_->folder}};
  }
  if (held_) return *held_;
  if (kind_ == contract::kCompress) return {{"type", "error"}, {"message", conversion_messages::kCompressionBroken}};
  return {{"type", "error"}, {"message", conversion_messages::kConverterStopped}};
}

void relay_records(const ReadSome& read, RecordMemory& memory,
                   const std::function<void(const nlohmann::json& record)>& send) {
  auto relay = [&](const std::string& line) {
    if (!is_valid_utf8(line)) return false;
    const nlohmann::json record = nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    if (!record.is_discarded() && memory.note(record)) send(record);
    return true;
  };
  RecordLines lines;
  char buffer[8192];
  for (;;) {
    const auto count = read(std::span(buffer));
    // After a failed read the unterminated rest is dropped; at a proper end of the stream it is
    // relayed below.
    if (!count) return;
    if (*count == 0) break;
    lines.append(std::string_view(buffer, *count));
    while (auto line = lines.next()) {
      if (!relay(*line)) return;
    }
  }
  if (auto last = lines.rest()) relay(*last);
}

}  // namespace vexa_pdf_reader
