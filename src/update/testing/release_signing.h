// The test release key (its private half exists only here) and the signed
// manifests and digests the updater's tests publish, on Linux and Windows.
#pragma once

#include <string>
#include <string_view>

namespace vexa_pdf_reader::update::testing {

// The release key of the tests, from a fixed seed.
std::string test_public_key_hex();
std::string sign_hex(std::string_view payload);

std::string package_json(const std::string& version, const std::string& filename, const std::string& sha256);
// {"payload": payload, "signature": signature_hex}
std::string envelope(const std::string& payload, const std::string& signature_hex);
std::string signed_manifest(const std::string& payload);

std::string sha256_hex(std::string_view bytes);
std::string official_name(const std::string& version);

}  // namespace vexa_pdf_reader::update::testing
