#include "update/manifest.h"

#include <algorithm>
#include <optional>

#include <nlohmann/json.hpp>

#include "common/strict_json.h"
#include "update/messages.h"
#include "update/signature.h"

namespace vexa_pdf_reader::update {
namespace {

using Json = nlohmann::json;

// One JSON text and nothing else: white space around it is fine, a byte-order
// mark is not (the library would skip one), and a key repeated in any object
// or a string holding U+0000 refuses the whole text.
std::optional<Json> parse_strict(std::string_view text) {
  if (text.starts_with("\xEF\xBB\xBF")) return std::nullopt;
  vexa::common::StrictJson parsed = vexa::common::parse_strict_json(text);
  if (!parsed.value || !parsed.repeated.empty() || !parsed.nul_under.empty()) return std::nullopt;
  return std::move(*parsed.value);
}

// The string fields of a record, each present and a JSON string; other fields
// are ignored.
template <std::size_t N>
std::optional<std::array<std::string, N>> string_fields(const Json& record, const char* const (&names)[N]) {
  if (!record.is_object()) return std::nullopt;
  std::array<std::string, N> values;
  for (std::size_t i = 0; i < N; ++i) {
    auto field = record.find(names[i]);
    if (field == record.end() || !field->is_string()) return std::nullopt;
    values[i] = field->template get<std::string>();
  }
  return values;
}

bool is_hex_digest(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
         });
}

}  // namespace

std::expected<std::string, std::string> read_manifest(const std::function<long(std::span<std::uint8_t>)>& read_some) {
  std::string bytes(kManifestLimit + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    auto room = std::span(reinterpret_cast<std::uint8_t*>(bytes.data()) + filled, bytes.size() - filled);
    long count = read_some(room);
    if (count < 0) return failure(messages::kManifestUnreadable);
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  if (filled > kManifestLimit) return failure(messages::kManifestTooLarge);
  bytes.resize(filled);
  return bytes;
}

bool is_bare_installer_name(std::string_view filename) {
  if (filename.empty() || filename == "." || filename == "..") return false;
  // Manifests are written for Windows installers too: "\\" and a drive's ":"
  // are folder parts there even though Linux would take them as name bytes.
  if (filename.find_first_of(std::string_view("/\\:\0", 4)) != std::string_view::npos) return false;
  if (filename.size() < 4) return false;
  std::string ending(filename.substr(filename.size() - 4));
  std::transform(ending.begin(), ending.end(), ending.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return ending == ".exe";
}

std::expected<Package, std::string> verify_manifest(std::string_view bytes, std::string_view public_key_hex) {
  static constexpr const char* kEnvelopeFields[] = {"payload", "signature"};
  static constexpr const char* kPackageFields[] = {"version", "filename", "sha256"};

  auto envelope_json = parse_strict(bytes);
  if (!envelope_json) return failure(messages::kManifestMalformed);
  auto envelope = string_fields(*envelope_json, kEnvelopeFields);
  if (!envelope) return failure(messages::kManifestMalformed);
  const auto& [payload, signature_hex] = *envelope;

  auto key = load_verifying_key(public_key_hex);
  if (!key) return failure(messages::kPublicKeyInvalid);
  auto signature = decode_signature(signature_hex);
  if (!signature) return failure(messages::kSignatureInvalid);
  auto signed_bytes = std::span(reinterpret_cast<const std::uint8_t*>(payload.data()), payload.size());
  if (!signature_matches(*key, signed_bytes, *signature)) return failure(messages::kSignatureMismatch);

  auto package_json = parse_strict(payload);
  if (!package_json) return failure(messages::kManifestMalformed);
  auto fields = string_fields(*package_json, kPackageFields);
  if (!fields) return failure(messages::kManifestMalformed);
  Package package{.version = (*fields)[0], .filename = (*fields)[1], .sha256 = (*fields)[2]};

  if (!is_bare_installer_name(package.filename)) return failure(messages::kInstallerNameInvalid);
  if (!is_hex_digest(package.sha256)) return failure(messages::kManifestMalformed);
  return package;
}

}  // namespace vexa_pdf_reader::update
