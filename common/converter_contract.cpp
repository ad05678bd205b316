#include "common/converter_contract.h"

#include <string>

namespace vexa::converter_contract {

std::filesystem::path partial_path_for(std::string_view output, std::string_view stage_id) {
  return std::filesystem::path(output).replace_filename(".vexa-" + std::string(stage_id) + ".partial");
}

}  // namespace vexa::converter_contract
