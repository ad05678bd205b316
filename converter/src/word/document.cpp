/*
 * Finds the structure of a document whose pages have been read into lines and paragraphs: which
 * size is body text, which rows belong to the page, which paragraphs continue each other and which
 * are headings. The page passes measure glyphs or set a flag on lines; the block passes rewrite
 * the block list or the roles in it. They share no state but rely on each other's results. Joining
 * and heading detection take paragraphs whose role is still Body, and the footnote pass needs the
 * heading roles to see where a section ends.
 */
#include "word/document.hpp"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include "word/characters.hpp"
#include "word/paragraphs.hpp"

namespace vexa::word {
namespace {

// What runs_on_into and assign_headings compare: the commonest size by visible characters, their
// number, and whether the visible runs are bold throughout.
struct ParagraphFacts {
  float size = 0;
  std::size_t glyphs = 0;
  bool all_bold = true;
};

// Blank runs are skipped, so a plain space between bold words does not cost a paragraph its bold.
// Without a visible character all_bold stays true and glyphs is 0, so a caller has to test glyphs
// before relying on all_bold.
ParagraphFacts facts_of(const Paragraph& p) {
  ParagraphFacts facts;
  SizeTally sizes;
  for (const auto& run : p.runs) {
    std::size_t visible = static_cast<std::size_t>(std::count_if(run.text.begin(), run.text.end(), [](char32_t c) { return !is_space(c); }));
    if (visible == 0) continue;
    facts.glyphs += visible;
    sizes.add(run.style.size, visible);
    facts.all_bold &= run.style.bold;
  }
  facts.size = sizes.most_common(0);
  return facts;
}

// The first and last visible characters of a paragraph, 0 when it has none.
std::pair<char32_t, char32_t> ends_of(const Paragraph& p) {
  char32_t first = 0, last = 0;
  for (const auto& run : p.runs)
    for (char32_t c : run.text)
      if (!is_space(c)) {
        if (!first) first = c;
        last = c;
      }
  return {first, last};
}

std::u32string visible_text(const Paragraph& p) {
  std::u32string text;
  for (const auto& run : p.runs)
    for (char32_t c : run.text)
      if (!is_space(c)) text.push_back(c);
  return text;
}

// A list item's mark that MuPDF set apart from the item's text.
bool is_bullet_alone(const Paragraph& p) {
  std::u32string text = visible_text(p);
  return p.role == ParagraphRole::Body && text.size() == 1 &&
         std::u32string_view(U"\u2022\u25E6\u25AA\u25AB\u25A0\u25A1\u25CF\u25CB\u2023\u2043\u2219\u00B7\u2013\u2014\u25B8\u25BA\u2713\u2714\u27A2*-")
                 .find(text[0]) != std::u32string_view::npos;
}

bool runs_on_into(const Paragraph& before, const Paragraph& after) {
  if (before.role != ParagraphRole::Body || after.role != ParagraphRole::Body) return false;
  if (before.runs.empty() || after.runs.empty()) return false;
  const Style& end = before.runs.back().style;
  const Style& start = after.runs.front().style;
  // Code listings break their lines on purpose.
  if (end.font == FontKind::Mono || start.font == FontKind::Mono || end.font != start.font) return false;
  // A bold lead-in or heading ends where the plain text starts.
  if (end.bold != start.bold) return false;
  // Sizes within a quarter point count as equal: 10 and 10.2 may join, 10 and 10.5 may not.
  if (std::fabs(facts_of(before).size - facts_of(after).size) > 0.25f) return false;
  // After "the quick" a paragraph starting with "brown" joins on; after "the end." it does not,
  // because a full stop is not among the accepted last characters.
  char32_t last = ends_of(before).second, first = ends_of(after).first;
  return (is_letter(last) || is_digit(last) || last == ',' || last == '-') && is_lower(first);
}

}  // namespace

// Counts visible glyphs rather than lines or blocks, so a few large titles do not outweigh pages
// of smaller text.
float body_size(const std::vector<PageContent>& pages) {
  SizeTally sizes;
  for (const auto& page : pages)
    for (const auto& item : page.items)
      if (const auto* block = std::get_if<TextBlock>(&item))
        for (const auto& line : block->lines)
          for (const auto& g : line.glyphs)
            if (!is_space(g.c)) sizes.add(g.style.size);
  return sizes.most_common(10);
}

Box body_page(const std::vector<PageContent>& pages, const std::vector<bool>& flows) {
  // Glyphs per rounded size; a page's glyphs count at least one so that a
  // document of pages without text or pictures still has a size.
  std::map<std::pair<long, long>, std::size_t> text;
  // When no page flows, all pages are counted instead. Once one does, `flows` must have an entry
  // for each page, since it is read by page index.
  bool any_flow = std::find(flows.begin(), flows.end(), true) != flows.end();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (any_flow && !flows[i]) continue;
    // Rounding puts pages of nearly one size together: 595.3 by 841.9 and 595.0 by 842.1 both
    // count under 595 by 842.
    text[{std::lround(pages[i].width), std::lround(pages[i].height)}] += std::max<std::size_t>(1, pages[i].glyphs);
  }
  if (text.empty()) return {0, 0, 612, 792};
  auto best = std::max_element(text.begin(), text.end(), [](const auto& a, const auto& b) {
    // Ties go to the larger page, where the smaller one's content fits.
    return a.second != b.second ? a.second < b.second : a.first.first * a.first.second < b.first.first * b.first.second;
  });
  return {0, 0, static_cast<float>(best->first.first), static_cast<float>(best->first.second)};
}

namespace {

// A row of a page: lines on one baseline, read left to right.
struct Row {
  // These point into the page's own lines, so marking one marks the page. They hold as long as no
  // line or item is added or removed.
  std::vector<Line*> lines;
  Box box;
  std::u32string text;  // visible characters only
  float size = 0;  // the largest
};

// Sorting by vertical centre lets one pass group the lines, each compared with the latest row
// only. A line joins when its centre lies within 0.3 of its own height from the row's: at height
// 10, a centre 2 lower joins and one 4 lower starts a new row. The row's box grows with each line,
// which moves the centre the next one is measured against.
std::vector<Row> rows_of(PageContent& page) {
  std::vector<Line*> lines;
  for (auto& item : page.items)
    if (auto* block = std::get_if<TextBlock>(&item))
      for (auto& line : block->lines)
        if (!line.vertical && !line.glyphs.empty()) lines.push_back(&line);
  std::sort(lines.begin(), lines.end(), [](const Line* a, const Line* b) { return a->box.cy() < b->box.cy(); });
  std::vector<Row> rows;
  for (Line* line : lines) {
    if (rows.empty() || std::fabs(line->box.cy() - rows.back().box.cy()) > 0.3f * line->box.height()) rows.push_back({{}, line->box, {}, 0});
    Row& row = rows.back();
    row.lines.push_back(line);
    row.box = row.box.united(line->box);
  }
  for (auto& row : rows) {
    // The text is collected after this sort, so that it reads from left to right.
    std::sort(row.lines.begin(), row.lines.end(), [](const Line* a, const Line* b) { return a->box.x0 < b->box.x0; });
    for (const Line* line : row.lines)
      for (const auto& g : line->glyphs)
        if (!is_space(g.c)) {
          row.text.push_back(g.c);
          row.size = std::max(row.size, g.style.size);
        }
  }
  return rows;
}

// Tests letters and length only: one to seven characters from i, v, x, l and c, in either case.
bool is_roman(const std::u32string& t) {
  return !t.empty() && t.size() <= 7 && std::all_of(t.begin(), t.end(), [](char32_t c) {
    return std::u32string_view(U"ivxlcIVXLC").find(c) != std::u32string_view::npos;
  });
}

}  // namespace

// Strips a lead word, a tail word and dashes, then accepts a roman numeral or digits with at most
// one slash. "第3页" comes down to "3"; "3/20" passes with three digits and one slash, while "3/"
// fails for its closing slash.
bool is_page_number(const std::u32string& text) {
  // "12", "– 12 –", "xii", "Page 3", "3 / 20", "第 3 页"; the blanks are gone.
  std::u32string t = text;
  for (std::u32string_view lead : {U"Page", U"page", U"p.", U"第"})
    if (t.rfind(lead, 0) == 0) t.erase(0, lead.size());
  for (std::u32string_view tail : {U"页", U"頁", U"ページ"})
    if (t.size() > tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0) t.erase(t.size() - tail.size());
  auto dash = [](char32_t c) { return c == '-' || c == 0x2013 || c == 0x2014 || c == 0x2212; };
  while (!t.empty() && dash(t.front())) t.erase(0, 1);
  while (!t.empty() && dash(t.back())) t.pop_back();
  if (is_roman(t)) return true;
  std::size_t digits = 0, slashes = 0;
  for (char32_t c : t) {
    if (is_digit(c)) ++digits;
    else if (c == '/') ++slashes;
    else return false;
  }
  // The digit test comes first because front() and back() need a character, and an empty string
  // has no digits.
  return digits >= 1 && digits <= 8 && slashes <= 1 && t.front() != '/' && t.back() != '/';
}

// Gathers one candidate at most for each end of a page, then decides once the whole document has
// been counted.
void mark_page_furniture(std::vector<PageContent>& pages, float body) {
  struct Candidate {
    Row row;
    bool top;
    std::u32string key;  // the text without its digits
  };
  std::vector<Candidate> candidates;
  std::map<std::pair<bool, std::u32string>, std::size_t> pages_with;
  for (auto& page : pages) {
    auto rows = rows_of(page);
    if (rows.size() < 2) continue;
    // The outermost row at each end, standing apart from the rest.
    for (bool top : {true, false}) {
      const Row& row = top ? rows.front() : rows.back();
      const Row& next = top ? rows[1] : rows[rows.size() - 2];
      // y grows downwards, so the gap runs from the lower edge of the upper row to the upper edge
      // of the lower one.
      float gap = top ? next.box.y0 - row.box.y1 : row.box.y0 - next.box.y1;
      bool in_band = top ? row.box.y1 <= 0.15f * page.height : row.box.y0 >= 0.85f * page.height;
      if (!in_band || gap < row.box.height() || row.size > body * 1.1f || row.text.empty() || row.text.size() > 120) continue;
      // Without digits "Chapter3" and "Chapter4" have the same key, so their pages count together.
      std::u32string key;
      for (char32_t c : row.text)
        if (!is_digit(c)) key.push_back(c);
      if (!is_page_number(row.text)) ++pages_with[{top, key}];
      candidates.push_back({row, top, key});
    }
  }
  // The empty key is refused: a row of nine digits is too long for a page number and leaves no
  // words to compare.
  for (auto& c : candidates)
    if (is_page_number(c.row.text) || (!c.key.empty() && pages_with[{c.top, c.key}] >= 3))
      for (Line* line : c.row.lines) line->furniture = true;
}

void join_broken_paragraphs(std::vector<Block>& blocks) {
  std::vector<Block> joined;
  joined.reserve(blocks.size());
  for (auto& block : blocks) {
    auto* next = std::get_if<Paragraph>(&block);
    // A page number between the two parts of a paragraph stays after it;
    // a running head or foot, words of its own, stays where it was.
    Paragraph* previous = nullptr;
    for (auto it = joined.rbegin(); it != joined.rend(); ++it) {
      auto* p = std::get_if<Paragraph>(&*it);
      if (p && ((p->role == ParagraphRole::PageFurniture && is_page_number(visible_text(*p))) || p->role == ParagraphRole::Footnote))
        continue;
      // Null for a block that is not a paragraph, such as a table, which ends the search so that
      // nothing is joined across it.
      previous = p;
      break;
    }
    if (next && previous && (runs_on_into(*previous, *next) || (is_bullet_alone(*previous) && next->role == ParagraphRole::Body))) {
      // The result takes the place of the first part, so a paragraph cut in three is joined in two
      // turns, and whatever lay between follows it.
      ParagraphBuilder builder(std::move(*previous));
      builder.add_paragraph(std::move(*next));
      *previous = builder.take();
      continue;
    }
    joined.push_back(std::move(block));
  }
  blocks = std::move(joined);
}

void move_footnotes_to_section_ends(std::vector<Block>& blocks) {
  std::vector<Block> out, notes;
  out.reserve(blocks.size());
  auto is_heading = [](const Block& b) {
    const auto* p = std::get_if<Paragraph>(&b);
    return p && (p->role == ParagraphRole::Heading1 || p->role == ParagraphRole::Heading2 || p->role == ParagraphRole::Heading3);
  };
  for (auto& block : blocks) {
    if (const auto* p = std::get_if<Paragraph>(&block); p && p->role == ParagraphRole::Footnote) {
      notes.push_back(std::move(block));
      continue;
    }
    // The waiting notes come out ahead of the heading, in the order they were met. The block
    // itself is moved last, after both tests have read its role.
    if (is_heading(block))
      for (auto& note : notes) out.push_back(std::move(note));
    if (is_heading(block)) notes.clear();
    out.push_back(std::move(block));
  }
  for (auto& note : notes) out.push_back(std::move(note));
  blocks = std::move(out);
}

void assign_headings(std::vector<Block>& blocks, float body) {
  struct Candidate {
    Paragraph* paragraph;
    // The size in half points, so 14.0 and 14.2 share the key 28 and thus a level; 0 for
    // bold_only.
    int size_key;
    bool bold_only;
  };
  std::vector<Candidate> candidates;
  for (auto& block : blocks) {
    auto* p = std::get_if<Paragraph>(&block);
    if (!p || p->role != ParagraphRole::Body) continue;
    ParagraphFacts facts = facts_of(*p);
    if (facts.glyphs == 0 || facts.glyphs > 150 || p->lines > 3) continue;
    if (facts.size >= body * 1.15f)
      candidates.push_back({p, static_cast<int>(std::lround(facts.size * 2)), false});
    else if (facts.all_bold && facts.size >= body * 0.95f && facts.glyphs <= 80 && p->lines == 1)
      candidates.push_back({p, 0, true});
  }
  std::vector<int> sizes;
  for (const auto& c : candidates)
    if (!c.bold_only) sizes.push_back(c.size_key);
  std::sort(sizes.begin(), sizes.end(), std::greater<>());
  // Each distinct size now stands once, largest first, and its place gives the level. With a body
  // of 10, sizes 18, 14, 12 and 11.5 become levels 1, 2, 3 and 3. Bold-only candidates take no
  // part and get level 3.
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  for (auto& c : candidates) {
    if (c.bold_only) {
      c.paragraph->role = ParagraphRole::Heading3;
      continue;
    }
    auto rank = std::find(sizes.begin(), sizes.end(), c.size_key) - sizes.begin();
    c.paragraph->role = rank == 0 ? ParagraphRole::Heading1 : rank == 1 ? ParagraphRole::Heading2 : ParagraphRole::Heading3;
  }
}

}  // namespace vexa::word
