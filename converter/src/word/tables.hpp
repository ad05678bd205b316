#pragma once
// Tables found on a page: grids drawn with rules, tables framed by
// horizontal rules only, and tables set without rules, read from how their
// text lines up. A table takes the glyphs inside it over from the page's
// text.
#include <cstddef>
#include <utility>
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

struct FoundTable {
  Box box;
  Table table;
};

// Tables drawn with rules, each with the index of the page item it goes
// before. Their glyphs are claimed.
std::vector<std::pair<std::size_t, FoundTable>> locate_ruled_tables(PageContent& page);

// Every table of the page, ruled and set without rules, in reading order,
// each with the index of the page item it goes before; ruled ones take
// their text first. Their glyphs are claimed.
std::vector<std::pair<std::size_t, FoundTable>> locate_tables(PageContent& page);

}  // namespace vexa::word
