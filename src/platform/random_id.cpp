/*
 * Draws sixteen random bytes from libsodium, marks them as a version-4 UUID and writes them as
 * hex, with or without hyphens.
 */
#include "platform/random_id.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include <sodium.h>

namespace vexa_pdf_reader::platform {
namespace {

std::array<std::uint8_t, 16> uuid_bytes() {
  // Calling this for every UUID is fine: once initialised, the library returns 1, not an error.
  if (sodium_init() < 0) std::abort();  // no random source: nothing safe to hand out
  std::array<std::uint8_t, 16> bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  // The high digit of byte 6 becomes 4, and the top two bits of byte 8 become 10: 0xff turns into
  // 0x4f and 0xbf.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return bytes;
}

std::string hex(const std::array<std::uint8_t, 16>& bytes, bool hyphens) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace

std::string new_uuid() { return hex(uuid_bytes(), true); }
std::string new_uuid_hex() { return hex(uuid_bytes(), false); }

}  // namespace vexa_pdf_reader::platform
