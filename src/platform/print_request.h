// The page's request to print: one line of JSON naming the sheets,
// {"sheets": [{"width", "height" (points), "bytes"}...]}, then every sheet's
// PNG image, back to back, of exactly those byte counts.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace vexa_pdf_reader::platform {

struct PrintSheet {
  double width = 0;  // points
  double height = 0;
  std::size_t offset = 0;  // where the sheet's PNG starts in the request
  std::size_t length = 0;
};

// Nothing when the request is not such: no sheets, a size that is not a
// positive number, or byte counts that do not add up to what follows.
std::optional<std::vector<PrintSheet>> parse_print_request(std::string_view body);

}  // namespace vexa_pdf_reader::platform
