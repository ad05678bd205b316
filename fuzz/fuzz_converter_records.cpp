// The converter's standard output as the host reads it: cut into lines at
// arbitrary piece boundaries, parsed, relayed, and the job's final record
// chosen. The first byte gives the job's kind, whether it was cancelled and
// the size of the pieces the stream arrives in.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "main/converter_records.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa_pdf_reader;
  if (size == 0) return -1;
  constexpr const char* kinds[] = {"images", "word", "compress"};
  const char* kind = kinds[(data[0] & 3) % 3];
  const bool cancelled = data[0] & 4;
  const std::size_t piece = 1 + (data[0] >> 3) * 37;
  std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

  RecordMemory memory(kind, "png");
  std::size_t sent = 0;
  relay_records(
      [&](std::span<char> buffer) -> std::optional<std::size_t> {
        const std::size_t count = std::min({buffer.size(), piece, stream.size()});
        std::memcpy(buffer.data(), stream.data(), count);
        stream.remove_prefix(count);
        return count;
      },
      memory, [&](const nlohmann::json& record) {
        // Final records are held back, never relayed at once.
        const auto type = record.is_object() ? record.find("type") : record.end();
        if (record.is_object() && type != record.end() && type->is_string() &&
            (*type == "done" || *type == "error" || *type == "cancelled")) {
          __builtin_trap();
        }
        ++sent;
      });
  const nlohmann::json final_record = memory.final_payload(cancelled);
  if (!final_record.is_object() && !final_record.is_array() && !final_record.is_primitive()) __builtin_trap();
  (void)final_record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return 0;
}
