#pragma once
// The order a reader takes a page's blocks in, from where they stand:
// columns top to bottom and left to right, with headings, figures and
// footers that cross the columns between the column regions.
#include <cstddef>
#include <utility>
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

// The middles of the stretches at least `min_gap` long, along one axis,
// that none of `spans` (start, end) covers, in order: the gutters between
// columns of blocks, and between the columns of a table's text.
std::vector<float> free_gaps(std::vector<std::pair<float, float>> spans, float min_gap);

// Indices into `boxes` in reading order. Blocks no cut can separate keep
// the order they came in.
std::vector<std::size_t> reading_order(const std::vector<Box>& boxes);

}  // namespace vexa::word
