#include "common/converter_contract.h"

#include <string>

namespace vexa::converter_contract {

std::filesystem::path partial_path_for(std::string_view output, std::string_view stage_id) {
  // Paths are UTF-8; a plain string would be read in the system's code page
  // on Windows.
  std::u8string_view utf8(reinterpret_cast<const char8_t*>(output.data()), output.size());
  return std::filesystem::path(utf8).replace_filename(".vexa-" + std::string(stage_id) + ".partial");
}

}  // namespace vexa::converter_contract
