#include "page_plan.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "messages.hpp"
#include "records.hpp"

namespace vexa {
namespace {

// Users type page lists by hand, often with a Chinese input method switched
// on, so the full-width comma and the en dash count as their ASCII twins.
constexpr std::string_view kCommas[] = {",", "，"};
constexpr std::string_view kDashes[] = {"-", "–"};

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::vector<std::string_view> split(std::string_view text, const std::string_view (&separators)[2]) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t width = 0;
    for (auto sep : separators)
      if (text.substr(i).starts_with(sep)) width = sep.size();
    if (width == 0) {
      ++i;
      continue;
    }
    pieces.push_back(text.substr(start, i - start));
    i += width;
    start = i;
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// A page number, saturated so that an absurdly long number is merely out of
// range instead of overflowing. Nothing but digits is a number.
std::optional<std::size_t> number(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;
  std::size_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(c - '0'), 1'000'000'000);
  }
  return value;
}

}  // namespace

std::vector<std::size_t> plan_pages(std::string_view text, std::size_t page_count) {
  std::vector<std::size_t> pages;
  if (trim(text).empty()) {
    for (std::size_t p = 1; p <= page_count; ++p) pages.push_back(p);
    return pages;
  }
  struct Range {
    std::size_t first, last;
  };
  std::vector<Range> ranges;
  for (auto item : split(text, kCommas)) {
    auto bounds = split(item, kDashes);
    if (bounds.size() > 2) throw JobError(msg::kPagesMalformed);
    auto first = number(bounds.front());
    auto last = number(bounds.back());
    if (!first || !last) throw JobError(msg::kPagesMalformed);
    ranges.push_back({*first, *last});
  }
  // Every piece is judged before any range is checked, so a typing mistake
  // is reported as such even when another piece is also out of range.
  for (auto [first, last] : ranges) {
    if (first < 1 || last > page_count || first > last) throw JobError(msg::pages_out_of_range(page_count));
    for (std::size_t p = first; p <= last; ++p) pages.push_back(p);
  }
  std::sort(pages.begin(), pages.end());
  pages.erase(std::unique(pages.begin(), pages.end()), pages.end());
  return pages;
}

std::vector<std::size_t> work_order(std::vector<std::size_t> pages, std::size_t tail,
                                    const std::function<double(std::size_t)>& weight) {
  auto first = pages.end() - static_cast<long>(std::min(tail, pages.size()));
  std::vector<std::pair<double, std::size_t>> weighed;
  for (auto it = first; it != pages.end(); ++it) weighed.push_back({weight(*it), *it});
  std::stable_sort(weighed.begin(), weighed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [w, page] : weighed) *first++ = page;
  return pages;
}

}  // namespace vexa
