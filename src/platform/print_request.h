// The page's request to print comes in two steps: every sheet's PNG image on
// its own (`print_sheet`, in print order), then the head that names the
// sheets, {"sheets": [{"width", "height"} (points)...]}. So neither side
// holds all the images in one more buffer beside the sheets themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexa_pdf_reader::platform {

struct PrintSheet {
  double width = 0;  // points
  double height = 0;
  std::string png;
};

// The sheets of `head` with the images sent before it, in order. Nothing
// when the head is no such record: no sheets, a size that is not a positive
// number, or not exactly one image for every sheet.
std::optional<std::vector<PrintSheet>> parse_print_request(std::string_view head, std::vector<std::string> images);

}  // namespace vexa_pdf_reader::platform
