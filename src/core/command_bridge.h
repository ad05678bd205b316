// The table of named commands the page may call. Every call is answered
// exactly once, with a JSON value, raw bytes or one error text. A handler may
// answer at once or later from another thread (the update commands answer
// from a worker); the platform layer brings the answer back to the page.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader {

using Json = nlohmann::json;
// Results keep their keys in the order they were written (the document handle
// is documented key by key).
using ResultJson = nlohmann::ordered_json;

struct Reply {
  enum class Kind { Value, Bytes, Error };
  Kind kind = Kind::Value;
  ResultJson value;
  std::vector<std::uint8_t> bytes;
  std::string error;

  static Reply ok(ResultJson value = nullptr);
  static Reply data(std::vector<std::uint8_t> bytes);
  static Reply fail(std::string text);
};

using Respond = std::function<void(Reply)>;

// Thrown while a handler decodes its arguments, before it does anything else;
// the bridge answers the call with the text and the command's work never runs.
class ArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The argument object of one call, decoded by the types the page relies on.
// Unknown keys are ignored; an argument whose value repeats a key anywhere,
// or holds a string with U+0000 anywhere, is refused like a value of the
// wrong type.
class Args {
 public:
  Args(std::string command, Json object, std::set<std::string> refused_keys);

  std::string string(const std::string& key) const;
  std::uint64_t unsigned64(const std::string& key) const;
  std::uint32_t unsigned32(const std::string& key) const;
  bool boolean(const std::string& key) const;
  const Json& object(const std::string& key) const;

  [[noreturn]] void refuse(const std::string& key) const;
  const std::string& command() const { return command_; }

 private:
  const Json& present(const std::string& key) const;

  std::string command_;
  Json object_;
  std::set<std::string> refused_keys_;
};

// Strict readers for a decoded JSON value, shared by the argument decoder and
// the records that other parts decode field by field. Each returns false when
// the value does not have the type.
bool as_unsigned64(const Json& value, std::uint64_t& out);
bool as_unsigned32(const Json& value, std::uint32_t& out);

using Handler = std::function<void(const Args& args, Respond respond)>;
// Takes the body as it came: for an operation whose body is no argument object
// (the images of a print request) or is read by rules of its own.
using BodyHandler = std::function<void(std::string body, Respond respond)>;

class CommandBridge {
 public:
  // `handler` runs with the body decoded as the argument object.
  void add(std::string name, Handler handler);
  void add_body_handler(std::string name, BodyHandler handler);
  bool has(std::string_view name) const;
  // `body` is the UTF-8 JSON text of the argument object (empty means {}),
  // or whatever a body handler takes.
  void dispatch(std::string_view name, std::string body, Respond respond) const;

 private:
  std::map<std::string, BodyHandler, std::less<>> handlers_;
};

}  // namespace vexa_pdf_reader
