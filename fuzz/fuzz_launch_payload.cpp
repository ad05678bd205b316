// What a later launch sends the running instance over its socket: decoded,
// then turned into files to open as on_second_instance does.
#include <cstdint>
#include <string_view>

#include "main/pdf_paths.h"
#include "platform/single_instance.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vexa_pdf_reader;
  const platform::Launch launch =
      platform::decode_launch_payload(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto files = collect_pdf_args(launch.arguments, launch.working_folder);
  // A payload round-trips through its encoding unchanged.
  if (platform::decode_launch_payload(platform::launch_payload(launch.working_folder, launch.arguments)).arguments !=
      launch.arguments) {
    __builtin_trap();
  }
  for (const auto& file : files) {
    if (!has_pdf_extension(file)) __builtin_trap();
  }
  return 0;
}
