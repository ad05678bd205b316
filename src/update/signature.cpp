/*
 * Decodes hex text into fixed-size keys and signatures and checks detached Ed25519 signatures with
 * libsodium. Both decoders share one strict hex routine; a key must also pass a curve check.
 */
#include "update/signature.h"

#include <cstdlib>

#include <sodium.h>

namespace vexa_pdf_reader::update {
namespace {

void init_sodium() {
  // Without a working library there is no safe way to verify anything.
  if (sodium_init() < 0) std::abort();
}

template <std::size_t N>
std::optional<std::array<std::uint8_t, N>> decode_hex(std::string_view hex) {
  std::array<std::uint8_t, N> bytes{};
  std::size_t length = 0;
  const char* end = nullptr;
  // With a non-null end pointer, sodium_hex2bin stops at the first non-hex character and still
  // reports success, so length and end must show that the whole text was consumed. A key (N = 32)
  // needs 64 digits.
  if (hex.size() != 2 * N ||
      sodium_hex2bin(bytes.data(), bytes.size(), hex.data(), hex.size(), nullptr, &length, &end) != 0 ||
      length != N || end != hex.data() + hex.size()) {
    return std::nullopt;
  }
  return bytes;
}

}  // namespace

std::optional<VerifyingKey> load_verifying_key(std::string_view hex) {
  init_sodium();
  auto key = decode_hex<32>(hex);
  if (!key || crypto_core_ed25519_is_valid_point(key->data()) != 1) return std::nullopt;
  return key;
}

std::optional<Signature> decode_signature(std::string_view hex) { return decode_hex<64>(hex); }

bool signature_matches(const VerifyingKey& key, std::span<const std::uint8_t> message, const Signature& signature) {
  init_sodium();
  return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

}  // namespace vexa_pdf_reader::update
