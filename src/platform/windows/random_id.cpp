/*
 * Makes new identifiers from the system's random source. Both functions draw fresh bytes on each
 * call and differ only in the flag they hand to uuid_text().
 */
#include "platform/random_id.h"

#include <windows.h>

#include <bcrypt.h>

#include <cstdlib>

#include "platform/uuid_text.h"

namespace vexa_pdf_reader::platform {
namespace {

UuidBytes uuid_bytes() {
  UuidBytes bytes{};
  if (!BCRYPT_SUCCESS(
          BCryptGenRandom(nullptr, bytes.data(), static_cast<ULONG>(bytes.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG))) {
    std::abort();  // no random source: nothing safe to hand out
  }
  return as_version4(bytes);
}

}  // namespace

std::string new_uuid() { return uuid_text(uuid_bytes(), true); }
std::string new_uuid_hex() { return uuid_text(uuid_bytes(), false); }

}  // namespace vexa_pdf_reader::platform
