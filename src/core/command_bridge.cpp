#include "core/command_bridge.h"

#include <limits>
#include <utility>

#include "common/strict_json.h"
#include "core/messages.h"

namespace vexa_pdf_reader {

Reply Reply::ok(ResultJson value) {
  Reply reply;
  reply.value = std::move(value);
  return reply;
}

Reply Reply::data(std::vector<std::uint8_t> bytes) {
  Reply reply;
  reply.kind = Kind::Bytes;
  reply.bytes = std::move(bytes);
  return reply;
}

Reply Reply::fail(std::string text) {
  Reply reply;
  reply.kind = Kind::Error;
  reply.error = std::move(text);
  return reply;
}

bool as_unsigned64(const Json& value, std::uint64_t& out) {
  // nlohmann keeps integers written without a point or exponent as integer
  // kinds; anything else (1.0, 1e3, values beyond 64 bits) arrives as float.
  if (value.is_number_unsigned()) {
    out = value.get<std::uint64_t>();
    return true;
  }
  if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
    out = static_cast<std::uint64_t>(value.get<std::int64_t>());
    return true;
  }
  return false;
}

bool as_unsigned32(const Json& value, std::uint32_t& out) {
  std::uint64_t wide = 0;
  if (!as_unsigned64(value, wide) || wide > std::numeric_limits<std::uint32_t>::max()) return false;
  out = static_cast<std::uint32_t>(wide);
  return true;
}

Args::Args(std::string command, Json object, std::set<std::string> refused_keys)
    : command_(std::move(command)), object_(std::move(object)), refused_keys_(std::move(refused_keys)) {}

void Args::refuse(const std::string& key) const { throw ArgumentError(messages::argument_invalid(command_, key)); }

const Json& Args::present(const std::string& key) const {
  auto found = object_.find(key);
  if (found == object_.end()) throw ArgumentError(messages::argument_missing(command_, key));
  if (refused_keys_.contains(key)) refuse(key);
  return *found;
}

std::string Args::string(const std::string& key) const {
  const Json& value = present(key);
  if (!value.is_string()) refuse(key);
  return value.get<std::string>();
}

std::uint64_t Args::unsigned64(const std::string& key) const {
  std::uint64_t out = 0;
  if (!as_unsigned64(present(key), out)) refuse(key);
  return out;
}

std::uint32_t Args::unsigned32(const std::string& key) const {
  std::uint32_t out = 0;
  if (!as_unsigned32(present(key), out)) refuse(key);
  return out;
}

bool Args::boolean(const std::string& key) const {
  const Json& value = present(key);
  if (!value.is_boolean()) refuse(key);
  return value.get<bool>();
}

const Json& Args::object(const std::string& key) const {
  const Json& value = present(key);
  if (!value.is_object()) refuse(key);
  return value;
}

namespace {

struct ParsedArguments {
  Json object;
  std::set<std::string> refused_keys;  // top-level keys whose value is ambiguous somewhere
};

// The page's records must not be ambiguous: a key repeated anywhere in an
// argument's value, or a string in it that C calls would read only up to a
// NUL, is noted against that argument.
bool parse_arguments(std::string_view body, ParsedArguments& out) {
  if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    out.object = Json::object();
    return true;
  }
  vexa::common::StrictJson parsed = vexa::common::parse_strict_json(body);
  if (!parsed.value || !parsed.value->is_object()) return false;
  out.object = std::move(*parsed.value);
  for (auto& repeated : parsed.repeated) out.refused_keys.insert(std::move(repeated.under));
  for (auto& under : parsed.nul_under) out.refused_keys.insert(std::move(under));
  return true;
}

}  // namespace

void CommandBridge::add(std::string name, Handler handler) {
  add_body_handler(name, [name, handler = std::move(handler)](std::string body, Respond respond) {
    ParsedArguments parsed;
    if (!parse_arguments(body, parsed)) {
      respond(Reply::fail(messages::arguments_not_an_object(name)));
      return;
    }
    Args args(name, std::move(parsed.object), std::move(parsed.refused_keys));
    // Handlers decode every argument before they act, so an ArgumentError
    // means the command's own work has not started and the call is still
    // unanswered.
    try {
      handler(args, respond);
    } catch (const ArgumentError& error) {
      respond(Reply::fail(error.what()));
    }
  });
}

void CommandBridge::add_body_handler(std::string name, BodyHandler handler) {
  handlers_[std::move(name)] = std::move(handler);
}

bool CommandBridge::has(std::string_view name) const { return handlers_.find(name) != handlers_.end(); }

void CommandBridge::dispatch(std::string_view name, std::string body, Respond respond) const {
  auto found = handlers_.find(name);
  if (found == handlers_.end()) {
    respond(Reply::fail(messages::unknown_command(name)));
    return;
  }
  found->second(std::move(body), std::move(respond));
}

}  // namespace vexa_pdf_reader
