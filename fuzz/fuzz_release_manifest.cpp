// A release manifest, from the feed or from the user's disk. The first byte
// chooses how the rest is taken: as the whole manifest file (envelope,
// signature), or as a payload that the test key signs, so that the package's
// own rules and the version check are reached too.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "update/manifest.h"
#include "update/testing/release_fixture.h"
#include "update/version.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa_pdf_reader::update;
  if (size == 0) return -1;
  static const std::string key = testing::test_public_key_hex();
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string manifest = rest;
  if (data[0] & 1) {
    // A payload is JSON string content: bytes that are no UTF-8 cannot be one.
    try {
      manifest = testing::signed_manifest(rest);
    } catch (const nlohmann::json::exception&) {
      return 0;
    }
  }
  if (manifest.size() > kManifestLimit) return 0;
  auto package = verify_manifest(manifest, key);
  if (!package) return 0;
  (void)check_version(*package, true, "1.0.1");
  (void)check_version(*package, false, "1.0.1");
  return 0;
}
