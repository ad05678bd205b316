// Version-4 UUIDs from the system's random source.
#pragma once

#include <string>

namespace vexa_pdf_reader::platform {

// 36 lower-case characters with hyphens (8-4-4-4-12).
std::string new_uuid();
// The same kind of UUID as 32 lower-case hex digits without hyphens.
std::string new_uuid_hex();

}  // namespace vexa_pdf_reader::platform
