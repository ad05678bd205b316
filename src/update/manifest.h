// The signed release manifest: an envelope {"payload": P, "signature": S}
// where P is the JSON text of a Package and S the Ed25519 signature of P's
// exact bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace vexa_pdf_reader::update {

// The largest manifest read; callers read one byte more to notice a larger one.
inline constexpr std::size_t kManifestLimit = 65536;

// Reads a manifest through `read_some` (bytes read, 0 at the end, negative on
// failure), taking at most one byte more than the limit.
std::expected<std::string, std::string> read_manifest(const std::function<long(std::span<std::uint8_t>)>& read_some);

struct Package {
  std::string version;
  std::string filename;
  std::string sha256;
};

// Checks the manifest bytes against the key (64 hex digits) in a fixed order:
// envelope JSON, key, signature form, signature, package JSON, installer name,
// digest form. The first failure is the result.
std::expected<Package, std::string> verify_manifest(std::string_view bytes, std::string_view public_key_hex);

// A bare installer file name: no folder, drive or separator of either system,
// not "." or "..", ending with ".exe" in any letter case.
bool is_bare_installer_name(std::string_view filename);

}  // namespace vexa_pdf_reader::update
