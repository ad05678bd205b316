/*
 * Decodes the page's JSON object into a ConvertRequest and builds from such a request the JSON
 * object the converter is given. Decoding checks types only, one field after another, and stops at
 * the first that fails, answering its key; whether a kind or format makes sense is not judged
 * here. Encoding takes the document's path and the stage id as separate arguments, since neither
 * is a field of the request.
 */
#include "main/convert_request.h"

#include "common/converter_contract.h"
#include "core/command_bridge.h"

namespace vexa_pdf_reader {
namespace {

// Each reader answers false when the field has the wrong type or a required
// one is missing; an absent optional field keeps its default.
bool read_text(const Json& object, const char* key, bool required, std::string& out) {
  const auto found = object.find(key);
  if (found == object.end()) return !required;
  // A null fails here too, even for an optional field; only `compression` accepts one. An empty
  // string passes, required or not.
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

bool read_dpi(const Json& object, std::uint32_t& out) {
  const auto found = object.find("dpi");
  return found == object.end() || as_unsigned32(*found, out);
}

bool read_optional_text(const Json& object, const char* key, std::optional<std::string>& out) {
  const auto found = object.find(key);
  // Both cases leave `out` untouched, so the caller's nullopt stands for them.
  if (found == object.end() || found->is_null()) return true;
  if (!found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

}  // namespace

std::expected<ConvertRequest, std::string> decode_convert_request(const Json& object) {
  ConvertRequest request;
  if (!read_text(object, "id", true, request.id)) return std::unexpected(std::string("id"));
  if (!read_text(object, "kind", true, request.kind)) return std::unexpected(std::string("kind"));
  if (!read_text(object, "output", true, request.output)) return std::unexpected(std::string("output"));
  if (!read_text(object, "format", false, request.format)) return std::unexpected(std::string("format"));
  if (!read_dpi(object, request.dpi)) return std::unexpected(std::string("dpi"));
  if (!read_text(object, "pages", false, request.pages)) return std::unexpected(std::string("pages"));
  if (!read_text(object, "password", false, request.password)) return std::unexpected(std::string("password"));
  if (!read_optional_text(object, "compression", request.compression)) {
    return std::unexpected(std::string("compression"));
  }
  return request;
}

Json converter_request(const ConvertRequest& request, const std::string& path,
                       const std::optional<std::string>& stage_id) {
  namespace contract = vexa::converter_contract;
  Json line = {
      {contract::kId, request.id},
      {contract::kKind, request.kind},
      {contract::kOutput, request.output},
      {contract::kFormat, request.format},
      {contract::kDpi, request.dpi},
      {contract::kPages, request.pages},
      {contract::kPassword, request.password},
      {contract::kPath, path},
  };
  if (request.compression) line[contract::kCompression] = *request.compression;
  // The key follows the kind: a "word" request with id "ab12" gets "word_stage_id", a "compress"
  // one gets "stage_id".
  if (stage_id) line[contract::stage_id_key(request.kind)] = *stage_id;
  return line;
}

}  // namespace vexa_pdf_reader
