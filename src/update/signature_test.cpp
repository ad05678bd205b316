/*
 * Runs the hex decoders and the signature check against the RFC 8032 vectors, then against altered
 * copies of them. The expected values come from outside this program, so a mistake in how
 * libsodium is called cannot confirm itself. Three of the four tests draw on the same table of
 * vectors.
 */
#include "update/signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

namespace vexa_pdf_reader::update {
namespace {

std::vector<std::uint8_t> bytes_of(const std::string& hex) {
  // An empty vector has no buffer to hand libsodium, which wants one.
  if (hex.empty()) return {};
  // Two digits make one byte, so "af82" gives 2 bytes.
  std::vector<std::uint8_t> bytes(hex.size() / 2);
  std::size_t length = 0;
  sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, nullptr);
  return bytes;
}

struct Rfc8032Vector {
  const char* name;
  const char* public_key;
  const char* message;
  const char* signature;
};

// RFC 8032, section 7.1, Ed25519 tests 1 to 3.
const Rfc8032Vector kVectors[] = {
    {"test 1", "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
     "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e065224901555fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe2"
     "4655141438e7a100b"},
    {"test 2", "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
     "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302ae"
     "eb00d291612bb0c00"},
    {"test 3", "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
     "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28"
     "dc027beceea1ec40a"},
};

TEST(Ed25519, Rfc8032VectorsVerifyAndAnyChangedBitFails) {
  for (const auto& vector : kVectors) {
    SCOPED_TRACE(vector.name);
    auto key = load_verifying_key(vector.public_key);
    auto signature = decode_signature(vector.signature);
    ASSERT_TRUE(key);
    ASSERT_TRUE(signature);
    auto message = bytes_of(vector.message);
    EXPECT_TRUE(signature_matches(*key, message, *signature));

    auto changed_signature = *signature;
    // A flipped bit leaves the signature 64 bytes long, so only the verification itself can refuse
    // it.
    changed_signature[10] ^= 0x01;
    EXPECT_FALSE(signature_matches(*key, message, changed_signature));
    // The message length must count too: for test 1 this turns the empty message into a single
    // zero byte.
    auto longer = message;
    longer.push_back(0x00);
    EXPECT_FALSE(signature_matches(*key, longer, *signature));
    // Test 1 has an empty message and so no byte to change.
    if (!message.empty()) {
      auto changed = message;
      changed[0] ^= 0x80;
      EXPECT_FALSE(signature_matches(*key, changed, *signature));
    }
  }
}

// Message and signature both come from test 3 and belong together; only the key is test 2's, so
// the refusal must come from the key.
TEST(Ed25519, SignatureOfOneVectorDoesNotVerifyUnderAnotherKey) {
  auto key = load_verifying_key(kVectors[1].public_key);
  auto signature = decode_signature(kVectors[2].signature);
  EXPECT_FALSE(signature_matches(*key, bytes_of(kVectors[2].message), *signature));
}

TEST(Ed25519, KeyLoading) {
  struct Case {
    const char* hex;
    bool usable;
  };
  // The first case is test 1's key in capitals. The two small-order points are well-formed hex and
  // fail only at the curve check; the other refused cases already fail in decoding.
  const Case cases[] = {
      {"D75A980182B10AB7D54BFED3C964073A0EE172F3DAA62325AF021A68F707511A", true},
      {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511", false},    // 63 digits
      {"d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a00", false},  // 33 bytes
      {"g75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", false},   // not hex
      {"0100000000000000000000000000000000000000000000000000000000000000", false},   // the neutral point
      {"ecffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f", false},   // small order
      {"", false},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(load_verifying_key(test.hex).has_value(), test.usable) << test.hex;
  }
}

TEST(Ed25519, SignatureDecodingWantsExactly128HexDigits) {
  std::string good = kVectors[0].signature;
  std::string upper = good;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_EQ(decode_signature(upper), decode_signature(good));
  // 126 digits still form whole bytes, but only 63 of them.
  EXPECT_FALSE(decode_signature(good.substr(0, 126)));
  EXPECT_FALSE(decode_signature(good + "00"));
  EXPECT_FALSE(decode_signature(good.substr(0, 127)));
  // This string and the next keep 128 characters, so the length test passes and the bad character
  // alone must cause the refusal.
  EXPECT_FALSE(decode_signature(good.substr(0, 127) + "z"));
  EXPECT_FALSE(decode_signature(" " + good.substr(1)));
}

}  // namespace
}  // namespace vexa_pdf_reader::update
