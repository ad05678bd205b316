#include "main/converter_records.h"

#include <algorithm>

#include "core/command_bridge.h"
#include "main/output_paths.h"

namespace vexa_pdf_reader {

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
  if (length > 0 && buffer_[end - 1] == '\r') --length;
  std::string line = buffer_.substr(start_, length);
  start_ = end + 1;
  return line;
}

std::optional<std::string> RecordLines::rest() {
  if (start_ >= buffer_.size()) return std::nullopt;
  std::string line = buffer_.substr(start_);
  start_ = buffer_.size();
  return line;
}

bool is_valid_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    unsigned char low = 0x80;  // bounds of the second byte, which exclude
    unsigned char high = 0xBF; // overlong forms, surrogates and > U+10FFFF
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

namespace {

std::string type_of(const Json& record) {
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
  if (kind_ == "images" && type == "progress") {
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
  if (held_ && type_of(*held_) == "done") return *held_;
  if (cancelled && !progress_) return {{"type", "error"}, {"cancelled", true}, {"message", "已取消转换。"}};
  if (cancelled) {
    const std::uint64_t counted = count_images(progress_->folder, format_).value_or(progress_->completed);
    return {{"type", "error"},
            {"cancelled", true},
            {"completed", std::min(counted, progress_->total)},
            {"total", progress_->total},
            {"output", progress_->folder}};
  }
  if (held_) return *held_;
  if (kind_ == "compress") return {{"type", "error"}, {"message", "PDF 压缩意外中断，请重试。"}};
  return {{"type", "error"}, {"message", "转换组件意外停止。已完成的图片保留在输出目录。"}};
}

}  // namespace vexa_pdf_reader
