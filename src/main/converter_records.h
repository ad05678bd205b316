// How the converter's output becomes events: lines cut from the byte stream,
// and what one job's monitor remembers of the records to choose the job's one
// final record.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader {

// Cuts a byte stream, arriving in pieces of any size, into lines.
class RecordLines {
 public:
  void append(std::string_view bytes);
  // The next complete line without its "\n" and one "\r" before it.
  std::optional<std::string> next();
  // After the end of the stream: the unterminated last line, when there is one.
  std::optional<std::string> rest();

 private:
  std::string buffer_;
  std::size_t start_ = 0;  // where the first line not yet taken begins
};

class RecordMemory {
 public:
  // `kind` and `format` as the request gave them.
  RecordMemory(std::string kind, std::string format);

  // Takes one parsed record in; true when it is to be sent to the page at
  // once, false when it is a final record, held in place of any before it.
  bool note(const nlohmann::json& record);

  // The job's final record, once the converter has ended and its output has
  // been read; `cancelled` tells whether the user cancelled the job.
  nlohmann::json final_payload(bool cancelled) const;

 private:
  struct ImageProgress {
    std::string folder;
    std::uint64_t completed = 0;
    std::uint64_t total = 0;
  };

  std::string kind_;
  std::string format_;
  std::optional<nlohmann::json> held_;
  std::optional<ImageProgress> progress_;  // images only
};

// Reads the converter's output to its end through `read` (the count read
// into the buffer, 0 at the end of the stream, none when the read failed),
// and hands every record that is not final to `send` at once. Stops at the
// first line that is not UTF-8; lines that are not JSON are passed over.
using ReadSome = std::function<std::optional<std::size_t>(std::span<char> buffer)>;
void relay_records(const ReadSome& read, RecordMemory& memory,
                   const std::function<void(const nlohmann::json& record)>& send);

}  // namespace vexa_pdf_reader
