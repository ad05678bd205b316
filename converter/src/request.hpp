#pragma once
// The one request line the reader hands the converter, decoded strictly: a
// request the converter cannot trust is refused before any file is touched.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vexa {

enum class JobKind { Images, Word, Compress };

struct Request {
  std::string id;
  JobKind kind = JobKind::Images;
  std::string output;
  std::string format;
  std::uint32_t dpi = 0;
  std::string pages;
  std::string password;
  std::optional<std::string> compression;
  std::string path;
  // Names the partial file of `word` and `compress`; empty for `images`.
  std::string stage_id;
};

// Thrown for a line that is not a well-formed request; what() is a short
// English reason kept for diagnostics, never shown to the user.
class RequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Thrown for a well-formed request whose kind the converter does not offer.
class UnknownKind : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Request decode_request(std::string_view line);

}  // namespace vexa
