/*
 * Marks sixteen given bytes as a version-4 UUID and writes them as text; it draws no randomness
 * itself, so fixed bytes give a fixed result.
 */
#include "platform/uuid_text.h"

namespace vexa_pdf_reader::platform {

UuidBytes as_version4(UuidBytes bytes) {
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);
  return bytes;
}

std::string uuid_text(const UuidBytes& bytes, bool hyphens) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Two digits per byte, so these breaks fall after 8, 12, 16 and 20 digits.
    if (hyphens && (i == 4 || i == 6 || i == 8 || i == 10)) text += '-';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 0x0f];
  }
  return text;
}

}  // namespace vexa_pdf_reader::platform
