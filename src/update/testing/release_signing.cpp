/*
 * Builds signed release manifests for tests, using a key pair derived from a fixed seed. A payload
 * is made as JSON text, signed as those exact bytes and then wrapped with its signature in an
 * envelope. All binary results leave as lower-case hex.
 */
#include "update/testing/release_signing.h"

#include <sodium.h>

#include <array>
#include <stdexcept>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader::update::testing {
namespace {

struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

// Created on first use and then shared; initialising a local static is thread-safe. libsodium is
// initialised here, before the first key operation. The same seed gives the same pair in every
// run, so separate test programs agree on the key.
const KeyPair& test_key() {
  static const KeyPair pair = [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
    KeyPair made;
    crypto_sign_seed_keypair(made.public_key.data(), made.secret_key.data(), seed.data());
    return made;
  }();
  return pair;
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  // sodium_bin2hex also writes a terminating zero, so 32 bytes need room for 65 characters;
  // pop_back then leaves 64.
  std::string text(2 * size + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

}  // namespace

std::string test_public_key_hex() { return hex(test_key().public_key.data(), test_key().public_key.size()); }

std::string sign_hex(std::string_view payload) {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(payload.data()),
                       payload.size(), test_key().secret_key.data());
  return hex(signature.data(), signature.size());
}

std::string package_json(const std::string& version, const std::string& filename, const std::string& sha256) {
  return nlohmann::json{{"version", version}, {"filename", filename}, {"sha256", sha256}}.dump();
}

std::string envelope(const std::string& payload, const std::string& signature_hex) {
  // The payload is embedded as a JSON string, with its quotes escaped. The signature covers the
  // text before escaping, so a reader must decode the string before verifying it.
  return "{\"payload\": " + nlohmann::json(payload).dump() + ", \"signature\": \"" + signature_hex + "\"}";
}

std::string signed_manifest(const std::string& payload) { return envelope(payload, sign_hex(payload)); }

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(digest.data(), digest.size());
}

std::string official_name(const std::string& version) { return "VexaPDFReader_" + version + "_x64_Lite_Setup.exe"; }

}  // namespace vexa_pdf_reader::update::testing
