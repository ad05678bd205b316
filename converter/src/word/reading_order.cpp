#include "word/reading_order.hpp"

#include <algorithm>
#include <cmath>

namespace vexa::word {
namespace {

// Narrower gaps than this between blocks side by side are word spaces or
// cell padding, not the gutter between columns.
constexpr float kGutter = 6;

struct Cut {
  std::vector<std::vector<std::size_t>> parts;  // in reading order
};

// Splits `items` where no box covers a stretch of the axis of at least
// `min_gap`; the parts come in axis order, each in the order given.
Cut cut_along(const std::vector<Box>& boxes, const std::vector<std::size_t>& items, bool vertical_gaps, float min_gap) {
  auto lo = [&](std::size_t i) { return vertical_gaps ? boxes[i].x0 : boxes[i].y0; };
  auto hi = [&](std::size_t i) { return vertical_gaps ? boxes[i].x1 : boxes[i].y1; };
  std::vector<std::pair<float, float>> spans;
  spans.reserve(items.size());
  for (std::size_t i : items) spans.push_back({lo(i), hi(i)});
  std::vector<float> cuts = free_gaps(std::move(spans), min_gap);
  Cut cut;
  cut.parts.resize(cuts.size() + 1);
  for (std::size_t i : items) {
    auto part = std::upper_bound(cuts.begin(), cuts.end(), lo(i)) - cuts.begin();
    cut.parts[static_cast<std::size_t>(part)].push_back(i);
  }
  return cut;
}

// Columns stand side by side: each part shares heights with the next. A
// heading at the left and a running head further right, one above the
// other, leave a gap between them but are no columns.
bool side_by_side(const std::vector<Box>& boxes, const Cut& cut) {
  auto extent = [&](const std::vector<std::size_t>& part) {
    float y0 = 1e9f, y1 = -1e9f;
    for (std::size_t i : part) {
      y0 = std::min(y0, boxes[i].y0);
      y1 = std::max(y1, boxes[i].y1);
    }
    return std::pair{y0, y1};
  };
  for (std::size_t p = 0; p + 1 < cut.parts.size(); ++p) {
    auto [a0, a1] = extent(cut.parts[p]);
    auto [b0, b1] = extent(cut.parts[p + 1]);
    if (a1 <= b0 || b1 <= a0) return false;
  }
  return cut.parts.size() > 1;
}

void order(const std::vector<Box>& boxes, const std::vector<std::size_t>& items, std::vector<std::size_t>& out) {
  if (items.size() <= 1) {
    out.insert(out.end(), items.begin(), items.end());
    return;
  }
  // Columns first, so that paragraph gaps that happen to line up across
  // columns do not interleave them; a block crossing the gutter (a title,
  // a wide figure) leaves no column cut, and the cut across the page above
  // or below it separates the column regions.
  Cut columns = cut_along(boxes, items, true, kGutter);
  if (side_by_side(boxes, columns)) {
    for (const auto& part : columns.parts) order(boxes, part, out);
    return;
  }
  Cut bands = cut_along(boxes, items, false, 0.5f);
  if (bands.parts.size() == 1) {
    out.insert(out.end(), items.begin(), items.end());
    return;
  }
  // Lines of side-by-side columns leave gaps at the same heights now and
  // then; bands that still have a gutter together are one column region.
  // The items as a whole have none, so at least two regions remain.
  std::vector<std::vector<std::size_t>> regions{bands.parts.front()};
  for (std::size_t b = 1; b < bands.parts.size(); ++b) {
    std::vector<std::size_t> joined = regions.back();
    joined.insert(joined.end(), bands.parts[b].begin(), bands.parts[b].end());
    if (side_by_side(boxes, cut_along(boxes, joined, true, kGutter)))
      regions.back() = std::move(joined);
    else
      regions.push_back(bands.parts[b]);
  }
  for (const auto& region : regions) order(boxes, region, out);
}

}  // namespace

std::vector<float> free_gaps(std::vector<std::pair<float, float>> spans, float min_gap) {
  std::vector<float> gaps;
  if (spans.empty()) return gaps;
  std::stable_sort(spans.begin(), spans.end());
  float reach = spans.front().second;
  for (std::size_t i = 1; i < spans.size(); ++i) {
    if (spans[i].first - reach >= min_gap) gaps.push_back((spans[i].first + reach) / 2);
    reach = std::max(reach, spans[i].second);
  }
  return gaps;
}

std::vector<std::size_t> reading_order(const std::vector<Box>& boxes) {
  std::vector<std::size_t> items(boxes.size()), out;
  for (std::size_t i = 0; i < boxes.size(); ++i) items[i] = i;
  out.reserve(boxes.size());
  order(boxes, items, out);
  return out;
}

}  // namespace vexa::word
