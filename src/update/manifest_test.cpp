/*
 * Feeds verify_manifest complete manifest texts and checks which package or which first error
 * comes out, then tests the installer name rule alone. Fixture helpers build and sign the texts
 * with a test key, so a fault can be placed before the signature, in it, or inside a payload that
 * is correctly signed. Because verification stops at the first failure, some cases hold two faults
 * to pin down the order of the checks.
 */
#include "update/manifest.h"

#include <gtest/gtest.h>

#include "update/messages.h"
#include "update/testing/release_fixture.h"

namespace vexa_pdf_reader::update {
namespace {

using testing::envelope;
using testing::package_json;
using testing::sign_hex;
using testing::signed_manifest;
using testing::test_public_key_hex;

// Mixes upper and lower case on purpose: both are valid hex digits, and the digest must come back
// as it was written.
const std::string kDigest = "0123456789abcdef0123456789ABCDEF0123456789abcdef0123456789abcdef";
// Must stay below kDigest, since constants of this kind are initialised in the order they appear
// in the file.
const std::string kPayload = package_json("1.2.0", "VexaPDFReader_1.2.0_x64_Lite_Setup.exe", kDigest);

std::string upper(std::string text) {
  // The cast to unsigned char is needed because std::toupper is undefined for negative values,
  // which a plain char can hold.
  for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

TEST(VerifyManifest, AcceptsASignedManifestAndReturnsItsPackage) {
  auto package = verify_manifest(signed_manifest(kPayload), test_public_key_hex());
  // The streamed error() is evaluated only when the assertion fails, and so only when there is an
  // error to read.
  ASSERT_TRUE(package) << package.error();
  EXPECT_EQ(package->version, "1.2.0");
  EXPECT_EQ(package->filename, "VexaPDFReader_1.2.0_x64_Lite_Setup.exe");
  EXPECT_EQ(package->sha256, kDigest);
}

TEST(VerifyManifest, Cases) {
  const std::string signature = sign_hex(kPayload);
  // The payload with one white-space character changed, the signature kept.
  std::string respaced = kPayload;
  // The space goes after the first comma, between two fields. The JSON still means the same, but
  // the signature covers the exact bytes and no longer fits.
  respaced.insert(respaced.find(',') + 1, " ");
  // The same payload text, one of its quotes written as \u0022 in the envelope.
  std::string escaped_payload = nlohmann::json(kPayload).dump();
  escaped_payload.replace(escaped_payload.find("\\\""), 2, "\\u0022");
  // Has to be a key that loads, or the case would end at the key check instead of reaching the
  // signature comparison.
  const std::string wrong_key = "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c";

  struct Case {
    const char* name;
    std::string manifest;
    std::string key;
    const char* error;  // null: accepted
  };
  const std::string key = test_public_key_hex();
  // Signs whatever text it gets, even broken JSON, so that these cases pass the signature and
  // fail, if at all, in the checks on the package.
  auto signed_package = [](const std::string& payload) { return signed_manifest(payload); };
  // The cases roughly follow the order of the checks: envelope, key, signature form, signature,
  // package. A signature is 128 hex digits for 64 bytes, so 126 and 130 digits are a byte short
  // and a byte long, and 127 is not a whole number of bytes. Where two faults meet, the earlier
  // check must win: a bad key hides the signature "zz", and the name "setup.msi" hides the digest
  // "short". The version "v1" is accepted, as its form is not examined here.
  const Case cases[] = {
      {"white space around the object", " \r\n\t" + signed_manifest(kPayload) + "\n\n ", key, nullptr},
      {"byte-order mark", "\xEF\xBB\xBF" + signed_manifest(kPayload), key, messages::kManifestMalformed},
      {"text after the object", signed_manifest(kPayload) + " x", key, messages::kManifestMalformed},
      {"two objects", signed_manifest(kPayload) + signed_manifest(kPayload), key, messages::kManifestMalformed},
      {"not JSON", "payload=1", key, messages::kManifestMalformed},
      {"array", "[" + signed_manifest(kPayload) + "]", key, messages::kManifestMalformed},
      {"missing signature", "{\"payload\": \"{}\"}", key, messages::kManifestMalformed},
      {"payload not a string",
       "{\"payload\": {\"version\": \"1.2.0\"}, \"signature\": \"" + signature + "\"}", key,
       messages::kManifestMalformed},
      {"repeated signature",
       "{\"payload\": " + nlohmann::json(kPayload).dump() + ", \"signature\": \"" + signature +
           "\", \"signature\": \"" + signature + "\"}",
       key, messages::kManifestMalformed},
      {"unknown envelope field ignored",
       "{\"note\": [1, {\"a\": true}], \"payload\": " + nlohmann::json(kPayload).dump() + ", \"signature\": \"" +
           signature + "\"}",
       key, nullptr},
      {"unusable key before a bad signature", envelope(kPayload, "zz"), std::string(64, '0'),
       messages::kPublicKeyInvalid},
      {"key of 63 digits", signed_manifest(kPayload), key.substr(1), messages::kPublicKeyInvalid},
      {"upper-case signature", envelope(kPayload, upper(signature)), key, nullptr},
      {"126 digits", envelope(kPayload, signature.substr(0, 126)), key, messages::kSignatureInvalid},
      {"130 digits", envelope(kPayload, signature + "00"), key, messages::kSignatureInvalid},
      {"127 digits", envelope(kPayload, signature.substr(0, 127)), key, messages::kSignatureInvalid},
      {"not hex", envelope(kPayload, "x" + signature.substr(1)), key, messages::kSignatureInvalid},
      {"another key", signed_manifest(kPayload), wrong_key, messages::kSignatureMismatch},
      {"one white-space character changed", envelope(respaced, signature), key, messages::kSignatureMismatch},
      {"payload written with an escape that decodes to the signed bytes",
       "{\"payload\": " + escaped_payload + ", \"signature\": \"" + signature + "\"}", key, nullptr},
      {"signed payload that is not JSON", signed_package("{\"version\": "), key, messages::kManifestMalformed},
      {"signed array", signed_package("[]"), key, messages::kManifestMalformed},
      {"missing sha256", signed_package(R"({"version":"1.2.0","filename":"a.exe"})"), key,
       messages::kManifestMalformed},
      {"number version", signed_package(R"({"version":1,"filename":"a.exe","sha256":")" + kDigest + "\"}"), key,
       messages::kManifestMalformed},
      {"repeated version",
       signed_package(R"({"version":"1.2.0","version":"1.3.0","filename":"a.exe","sha256":")" + kDigest + "\"}"),
       key, messages::kManifestMalformed},
      {"unknown package field ignored",
       signed_package(R"({"version":"1.2.0","filename":"a.exe","sha256":")" + kDigest + R"(","notes":null})"), key,
       nullptr},
      {"folder part", signed_package(package_json("1.2.0", "sub\\VexaSetup.exe", kDigest)), key,
       messages::kInstallerNameInvalid},
      {"other extension", signed_package(package_json("1.2.0", "setup.msi", kDigest)), key,
       messages::kInstallerNameInvalid},
      {"upper-case extension", signed_package(package_json("1.2.0", "SETUP.EXE", kDigest)), key, nullptr},
      // Opened by name, it would be cut at the NUL and name another file.
      {"NUL in the file name",
       signed_package(R"({"version":"1.2.0","filename":"x\u0000.exe","sha256":")" + kDigest + "\"}"), key,
       messages::kManifestMalformed},
      {"name checked before digest", signed_package(package_json("1.2.0", "setup.msi", "short")), key,
       messages::kInstallerNameInvalid},
      {"digest of 63 digits", signed_package(package_json("1.2.0", "a.exe", kDigest.substr(1))), key,
       messages::kManifestMalformed},
      {"digest with a non-hex digit", signed_package(package_json("1.2.0", "a.exe", "g" + kDigest.substr(1))), key,
       messages::kManifestMalformed},
      {"version left to the version check", signed_package(package_json("v1", "a.exe", kDigest)), key, nullptr},
  };
  for (const auto& test : cases) {
    auto result = verify_manifest(test.manifest, test.key);
    if (test.error) {
      // Comparing with std::unexpected passes only if the result is an error with exactly this
      // text; an accepted package counts as unequal.
      EXPECT_EQ(result, std::unexpected(std::string(test.error))) << test.name;
    } else {
      EXPECT_TRUE(result) << test.name << ": " << result.error();
    }
  }
}

TEST(VerifyManifest, InstallerNameRule) {
  struct Case {
    const char* name;
    bool bare;
  };
  // Separators and the colon are refused wherever they stand, so "setup.exe/" fails too. For the
  // rest the last four characters decide: "setup.exe.txt" ends in ".txt", and "setup" in "etup".
  const Case cases[] = {
      {"VexaSetup.exe", true}, {"SETUP.EXE", true},       {"a.Exe", true},         {"sub/VexaSetup.exe", false},
      {"sub\\x.exe", false},   {"C:setup.exe", false},    {"/setup.exe", false},   {"setup.exe/", false},
      {"..", false},           {".", false},              {"", false},             {"setup.msi", false},
      {"setup.exe.txt", false}, {"setup", false},
  };
  for (const auto& test : cases) EXPECT_EQ(is_bare_installer_name(test.name), test.bare) << test.name;
  // Kept out of the table because a plain C string would end at the NUL and become "a", which is
  // refused merely for being short. The explicit length 6 keeps the whole name, which ends in
  // ".exe", so the NUL itself is the reason for the refusal.
  EXPECT_FALSE(is_bare_installer_name(std::string("a\0.exe", 6)));
}

}  // namespace
}  // namespace vexa_pdf_reader::update
