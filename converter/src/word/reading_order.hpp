#pragma once
// The order a reader takes a page's blocks in, from where they stand:
// columns top to bottom and left to right, with headings, figures and
// footers that cross the columns between the column regions.
#include <cstddef>
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

// Indices into `boxes` in reading order. Blocks no cut can separate keep
// the order they came in.
std::vector<std::size_t> reading_order(const std::vector<Box>& boxes);

}  // namespace vexa::word
