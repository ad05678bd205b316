// The text forms of a version-4 UUID, whatever random source made its bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace vexa_pdf_reader::platform {

using UuidBytes = std::array<std::uint8_t, 16>;

// Sets the version (4) and variant (10) bits of sixteen random bytes.
UuidBytes as_version4(UuidBytes bytes);
// Lower-case hex digits, hyphenated 8-4-4-4-12 when `hyphens` is set.
std::string uuid_text(const UuidBytes& bytes, bool hyphens);

}  // namespace vexa_pdf_reader::platform
