/*
 * Packs a launch into one string, the working folder first and each argument after a zero byte,
 * and splits such a string back into a Launch.
 */
#include "platform/single_instance.h"

#include "platform/utf8_text.h"

namespace vexa_pdf_reader::platform {

std::string launch_payload(const std::string& working_folder, const std::vector<std::string>& arguments) {
  std::string payload = working_folder;
  for (const auto& argument : arguments) {
    payload.push_back('\0');
    payload += argument;
  }
  return payload;
}

Launch decode_launch_payload(std::string_view payload) {
  std::vector<std::string> pieces;
  std::size_t start = 0;
  // Adds the last piece before stopping, so an empty payload still yields one piece for front(),
  // and "/a\0x\0" keeps its empty second argument.
  while (true) {
    const auto end = payload.find('\0', start);
    const auto piece = payload.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    pieces.push_back(valid_utf8(piece));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  Launch launch;
  launch.working_folder = pieces.front();
  launch.arguments.assign(pieces.begin() + 1, pieces.end());
  return launch;
}

}  // namespace vexa_pdf_reader::platform
