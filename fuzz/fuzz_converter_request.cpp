// The one request line the converter reads from the reader.
#include <cstdint>
#include <string_view>

#include "request.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const vexa::Request request = vexa::decode_request(std::string_view(reinterpret_cast<const char*>(data), size));
    // What C calls receive must be what the request said.
    for (const auto* text : {&request.output, &request.path, &request.stage_id}) {
      if (text->find('\0') != std::string::npos) __builtin_trap();
    }
  } catch (const vexa::RequestError&) {
  } catch (const vexa::UnknownKind&) {
  }
  return 0;
}
