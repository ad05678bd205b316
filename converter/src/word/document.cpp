#include "word/document.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include "word/characters.hpp"
#include "word/paragraphs.hpp"

namespace vexa::word {
namespace {

struct ParagraphFacts {
  float size = 0;
  std::size_t glyphs = 0;
  bool all_bold = true;
};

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

bool runs_on_into(const Paragraph& before, const Paragraph& after) {
  if (before.role != ParagraphRole::Body || after.role != ParagraphRole::Body) return false;
  if (before.runs.empty() || after.runs.empty()) return false;
  const Style& end = before.runs.back().style;
  const Style& start = after.runs.front().style;
  // Code listings break their lines on purpose.
  if (end.font == FontKind::Mono || start.font == FontKind::Mono || end.font != start.font) return false;
  // A bold lead-in or heading ends where the plain text starts.
  if (end.bold != start.bold) return false;
  if (std::fabs(facts_of(before).size - facts_of(after).size) > 0.25f) return false;
  char32_t last = ends_of(before).second, first = ends_of(after).first;
  return (is_letter(last) || is_digit(last) || last == ',' || last == '-') && is_lower(first);
}

}  // namespace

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
  bool any_flow = std::find(flows.begin(), flows.end(), true) != flows.end();
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (any_flow && !flows[i]) continue;
    text[{std::lround(pages[i].width), std::lround(pages[i].height)}] += std::max<std::size_t>(1, pages[i].glyphs);
  }
  if (text.empty()) return {0, 0, 612, 792};
  auto best = std::max_element(text.begin(), text.end(), [](const auto& a, const auto& b) {
    // Ties go to the larger page, where the smaller one's content fits.
    return a.second != b.second ? a.second < b.second : a.first.first * a.first.second < b.first.first * b.first.second;
  });
  return {0, 0, static_cast<float>(best->first.first), static_cast<float>(best->first.second)};
}

void join_broken_paragraphs(std::vector<Block>& blocks) {
  std::vector<Block> joined;
  joined.reserve(blocks.size());
  for (auto& block : blocks) {
    auto* next = std::get_if<Paragraph>(&block);
    auto* previous = joined.empty() ? nullptr : std::get_if<Paragraph>(&joined.back());
    if (next && previous && runs_on_into(*previous, *next)) {
      ParagraphBuilder builder(std::move(*previous));
      builder.add_paragraph(std::move(*next));
      *previous = builder.take();
      continue;
    }
    joined.push_back(std::move(block));
  }
  blocks = std::move(joined);
}

void assign_headings(std::vector<Block>& blocks, float body) {
  struct Candidate {
    Paragraph* paragraph;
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
