#include "platform/random_id.h"

#include <cstdlib>

#include <sodium.h>

#include "platform/uuid_text.h"

namespace vexa_pdf_reader::platform {
namespace {

UuidBytes uuid_bytes() {
  if (sodium_init() < 0) std::abort();  // no random source: nothing safe to hand out
  UuidBytes bytes{};
  randombytes_buf(bytes.data(), bytes.size());
  return as_version4(bytes);
}

}  // namespace

std::string new_uuid() { return uuid_text(uuid_bytes(), true); }
std::string new_uuid_hex() { return uuid_text(uuid_bytes(), false); }

}  // namespace vexa_pdf_reader::platform
