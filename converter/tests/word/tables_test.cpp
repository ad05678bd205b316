#include "word/tables.hpp"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "word/pages.hpp"
#include "word/synthetic.hpp"

namespace vexa::word {
namespace {

using namespace synthetic;

std::vector<std::vector<std::u32string>> cell_texts(const Table& table) {
  std::vector<std::vector<std::u32string>> rows;
  for (const auto& row : table.rows) {
    rows.emplace_back();
    for (const auto& cell : row) rows.back().push_back(text_of(cell.paragraphs.at(0)));
  }
  return rows;
}

TEST(FindTables, RebuildsARuledGridAndTakesItsText) {
  // Two columns split at x = 200, three rows, outer frame and inner rules;
  // the header row has no inner rule, so its cell spans both columns.
  std::vector<Rule> rules;
  for (float y : {100.0f, 120.0f, 140.0f, 160.0f}) rules.push_back({100, y, 300, y});
  rules.push_back({100, 100, 100, 160});
  rules.push_back({300, 100, 300, 160});
  rules.push_back({200, 120, 200, 160});
  PageContent page = page_with({line(U"Header", 110, 105), line(U"a1", 110, 125), line(U"b1", 210, 125),
                                line(U"a2", 110, 145), line(U"b2", 210, 145), line(U"Below the table", 100, 200)},
                               rules);
  auto tables = locate_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table),
            (std::vector<std::vector<std::u32string>>{{U"Header"}, {U"a1", U"b1"}, {U"a2", U"b2"}}));
  EXPECT_EQ(tables[0].second.table.rows[0][0].span, 2);
  ASSERT_EQ(tables[0].second.table.column_widths.size(), 2u);
  EXPECT_NEAR(tables[0].second.table.column_widths[0], 100, 0.5);

  auto blocks = rebuild_page(page_with({line(U"Header", 110, 105), line(U"a1", 110, 125), line(U"b1", 210, 125),
                                        line(U"a2", 110, 145), line(U"b2", 210, 145), line(U"Below the table", 100, 200)},
                                       rules));
  ASSERT_EQ(blocks.size(), 2u);  // the table, then the paragraph it did not take
  EXPECT_TRUE(std::holds_alternative<Table>(blocks[0]));
  EXPECT_TRUE(text_of(std::get<Paragraph>(blocks[1])) == U"Below the table");
}

TEST(FindTables, KeepsAWordCrossedByARuleWholeInTheCellItStartsIn) {
  // A figure's frame, rules at x = 100, 200 and 300, runs through labels
  // (glyphs 5 points wide) on the second row.
  std::vector<Rule> rules;
  for (float y : {100.0f, 120.0f, 140.0f}) rules.push_back({100, y, 300, y});
  for (float x : {100.0f, 200.0f, 300.0f}) rules.push_back({x, 100, x, 140});
  auto cells_with = [&](std::vector<Line> second_row) {
    std::vector<Line> lines{line(U"a1", 110, 105), line(U"b1", 210, 105)};
    for (auto& l : second_row) lines.push_back(std::move(l));
    PageContent page = page_with(std::move(lines), rules);
    auto tables = locate_tables(page);
    return tables.size() == 1 ? cell_texts(tables[0].second.table) : std::vector<std::vector<std::u32string>>{};
  };
  using Cells = std::vector<std::vector<std::u32string>>;
  EXPECT_EQ(cells_with({line(U"partopsep", 185, 125), line(U"b2", 260, 125)}),
            (Cells{{U"a1", U"b1"}, {U"partopsep", U"b2"}}));
  // Over the frame's right edge, the word still comes whole into its cell.
  EXPECT_EQ(cells_with({line(U"a2", 110, 125), line(U"rightmargin", 270, 125)}),
            (Cells{{U"a1", U"b1"}, {U"a2", U"rightmargin"}}));
  // Two cells' texts that only a rule parts, half a size apart, are two words.
  Line apart = line(U"ab", 190, 125);
  apart.glyphs[1].box.x0 += 6;
  apart.glyphs[1].box.x1 += 6;
  EXPECT_EQ(cells_with({apart, line(U"b2", 260, 125)}), (Cells{{U"a1", U"b1"}, {U"a", U"b b2"}}));
}

// A reference card: two columns of boxed tables, each under its heading;
// every heading comes just before the table it titles.
TEST(FindTables, KeepsEachHeadingBeforeTheBoxedTableItTitles) {
  std::vector<Rule> rules;
  std::vector<Line> lines;
  auto boxed_table = [&](float x, float y, const std::u32string& heading, const std::u32string& cell) {
    lines.push_back(line(heading, x + 20, y - 16, 12, true));
    for (float ry : {y, y + 20, y + 40}) rules.push_back({x, ry, x + 200, ry});
    for (float rx : {x, x + 80, x + 200}) rules.push_back({rx, y, rx, y + 40});
    lines.push_back(line(cell + U"1", x + 5, y + 5));
    lines.push_back(line(U"what it does", x + 85, y + 5));
    lines.push_back(line(cell + U"2", x + 5, y + 25));
    lines.push_back(line(U"what that does", x + 85, y + 25));
  };
  boxed_table(40, 100, U"Getting help", U"man");
  boxed_table(40, 200, U"Installing", U"apt");
  boxed_table(320, 100, U"Bugs", U"bug");
  boxed_table(320, 200, U"Networking", U"ip");
  std::vector<std::u32string> order;
  for (const auto& block : rebuild_page(page_with(std::move(lines), rules)))
    order.push_back(std::holds_alternative<Table>(block) ? U"[" + cell_texts(std::get<Table>(block))[0][0] + U"]"
                                                         : text_of(std::get<Paragraph>(block)));
  EXPECT_EQ(order, (std::vector<std::u32string>{U"Getting help", U"[man1]", U"Installing", U"[apt1]", U"Bugs", U"[bug1]",
                                                U"Networking", U"[ip1]"}));
}

TEST(FindTables, ReadsAListRuledOnlyBetweenColumnsRowByRow) {
  // Frame, a rule under the header and one between the columns, none
  // between the entries: each line across both columns is a row. In the
  // second table the left cell wraps onto two lines and stays one cell.
  std::vector<Rule> rules{{100, 100, 300, 100}, {100, 115, 300, 115}, {100, 160, 300, 160},
                          {100, 100, 100, 160}, {300, 100, 300, 160}, {200, 100, 200, 160}};
  PageContent page = page_with({line(U"Country", 110, 103), line(U"Capital", 210, 103), line(U"Austria", 110, 118),
                                line(U"Belgium", 110, 130), line(U"Denmark", 110, 142), line(U"Vienna", 210, 118),
                                line(U"Brussels", 210, 130), line(U"Copenhagen", 210, 142)},
                               rules);
  auto tables = locate_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table), (std::vector<std::vector<std::u32string>>{{U"Country", U"Capital"},
                                                                                          {U"Austria", U"Vienna"},
                                                                                          {U"Belgium", U"Brussels"},
                                                                                          {U"Denmark", U"Copenhagen"}}));

  PageContent wrapped = page_with({line(U"Name", 110, 103), line(U"Note", 210, 103), line(U"a long", 110, 118),
                                   line(U"name", 110, 130), line(U"short", 210, 118)},
                                  rules);
  tables = locate_tables(wrapped);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table),
            (std::vector<std::vector<std::u32string>>{{U"Name", U"Note"}, {U"a long name", U"short"}}));

  // Both cells take two lines at the same heights, but the left one's
  // first line is full: its next word did not fit, so the row is one entry.
  PageContent both_wrapped = page_with({line(U"Name", 110, 103), line(U"Note", 210, 103), line(U"a long command", 110, 118),
                                        line(U"name", 110, 130), line(U"a description", 210, 118), line(U"of it", 210, 130)},
                                       rules);
  tables = locate_tables(both_wrapped);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table), (std::vector<std::vector<std::u32string>>{
                                                    {U"Name", U"Note"}, {U"a long command name", U"a description of it"}}));
}

TEST(FindTables, KeepsATurnedLabelWholeInACellSeveralRowsHigh) {
  // The left cell is three rows high and holds "Nature" running up the
  // page; the rules between the rows cross only the right column.
  std::vector<Rule> rules{{100, 100, 300, 100}, {200, 120, 300, 120}, {200, 140, 300, 140}, {100, 160, 300, 160},
                          {100, 100, 100, 160}, {200, 100, 200, 160}, {300, 100, 300, 160}};
  Line label = line(U"Nature", 110, 0);
  label.vertical = true;
  for (std::size_t i = 0; i < label.glyphs.size(); ++i) {
    float bottom = 155 - 8.0f * static_cast<float>(i);
    label.glyphs[i].box = {110, bottom - 8, 120, bottom};
  }
  label.box = {110, 107, 120, 155};
  PageContent page = page_with({label, line(U"a", 210, 105), line(U"b", 210, 125), line(U"c", 210, 145)}, rules);
  auto tables = locate_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table),
            (std::vector<std::vector<std::u32string>>{{U"", U"a"}, {U"Nature", U"b"}, {U"", U"c"}}));
}

TEST(FindTables, FindsColumnsOfARuleFramedTable) {
  // Top, middle and bottom rules only, as LaTeX's booktabs draws them.
  std::vector<Rule> rules{{100, 100, 400, 100}, {100, 116, 400, 116}, {100, 164, 400, 164}};
  PageContent page = page_with({line(U"Name", 105, 103), line(U"Value", 305, 103), line(U"alpha", 105, 120),
                                line(U"1.0", 305, 120), line(U"beta gamma", 105, 134), line(U"2.5", 305, 134),
                                line(U"delta", 105, 148), line(U"3.75", 305, 148)},
                               rules);
  auto tables = locate_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table), (std::vector<std::vector<std::u32string>>{
                                                    {U"Name", U"Value"}, {U"alpha", U"1.0"}, {U"beta gamma", U"2.5"}, {U"delta", U"3.75"}}));
}

TEST(FindTables, ReadsATableSetWithoutRulesFromItsColumns) {
  // MuPDF reads every cell as a line of its own; the head row is a block
  // of its own just above.
  auto row = [](std::vector<std::pair<std::u32string, float>> cells, float y, FontKind font = FontKind::Serif) {
    std::vector<Line> lines;
    for (auto& [text, x] : cells) {
      lines.push_back(line(text, x, y));
      for (auto& g : lines.back().glyphs) g.style.font = font;
    }
    return lines;
  };
  auto join = [](std::vector<std::vector<Line>> rows) {
    std::vector<Line> lines;
    for (auto& r : rows) lines.insert(lines.end(), r.begin(), r.end());
    return block_of(lines);
  };
  auto page_of = [](std::vector<TextBlock> blocks) {
    PageContent page = page_with({}, {});
    for (auto& b : blocks) page.items.emplace_back(std::move(b));
    return page;
  };
  TextBlock head = join({row({{U"Loops", 150}, {U"Trees", 210}, {U"Speedup", 270}}, 100)});
  TextBlock data = join({row({{U"3d-cube", 72}, {U"25", 160}, {U"27", 220}, {U"2.20x", 280}}, 111),
                         row({{U"3d-morph", 72}, {U"5", 165}, {U"8", 225}, {U"2.86x", 280}}, 122),
                         row({{U"crypto", 72}, {U"50", 160}, {U"72", 220}, {U"1.64x", 280}}, 133)});
  PageContent page = page_of({head, data});
  auto tables = locate_tables(page);
  ASSERT_EQ(tables.size(), 1u);
  EXPECT_EQ(cell_texts(tables[0].second.table), (std::vector<std::vector<std::u32string>>{
                                                    {U"", U"Loops", U"Trees", U"Speedup"},
                                                    {U"3d-cube", U"25", U"27", U"2.20x"},
                                                    {U"3d-morph", U"5", U"8", U"2.86x"},
                                                    {U"crypto", U"50", U"72", U"1.64x"}}));

  struct Case {
    const char* what;
    TextBlock block;
  } untouched[] = {
      {"two rows only", join({row({{U"a", 72}, {U"1", 160}, {U"2", 220}}, 111), row({{U"b", 72}, {U"3", 160}, {U"4", 220}}, 122)})},
      {"code and its comment",
       join({row({{U"x = 1", 72}, {U"// one", 200}}, 111), row({{U"y = 2", 72}, {U"// two", 200}}, 122),
             row({{U"z = 3", 72}, {U"// three", 200}}, 133)})},
      {"a listing lining up columns of its own",
       join({row({{U"mov", 72}, {U"eax, 1", 120}, {U"; one", 200}}, 111, FontKind::Mono),
             row({{U"add", 72}, {U"eax, 2", 120}, {U"; two", 200}}, 122, FontKind::Mono),
             row({{U"ret", 72}, {U"eax", 120}, {U"; three", 200}}, 133, FontKind::Mono)})},
      {"prose", join({row({{U"a line of ordinary prose that runs on", 72}}, 111),
                      row({{U"and on into its second line of text", 72}}, 122),
                      row({{U"and then ends on the third one.", 72}}, 133)})},
  };
  for (const auto& c : untouched) {
    PageContent other = page_of({c.block});
    EXPECT_TRUE(locate_tables(other).empty()) << c.what;
  }
}

TEST(FindTables, LeavesFramesAndProseAlone) {
  // A box around one paragraph, and two rules around a paragraph of prose.
  std::vector<Rule> box{{100, 100, 400, 100}, {100, 140, 400, 140}, {100, 100, 100, 140}, {400, 100, 400, 140}};
  PageContent framed = page_with({line(U"Some words inside a frame", 110, 110)}, box);
  EXPECT_TRUE(locate_tables(framed).empty());
  std::vector<Rule> rules{{100, 100, 400, 100}, {100, 140, 400, 140}};
  PageContent prose = page_with({line(U"An ordinary line of prose between rules", 105, 110),
                                 line(U"and its second line, also ordinary", 105, 122)},
                                rules);
  EXPECT_TRUE(locate_tables(prose).empty());
}

// An option list set without rules: name, type and description, the
// description wrapped onto lines of its own (size 10, rows 11 points apart).
TEST(FindTables, KeepsACellsWrappedLinesInItsRow) {
  auto cells = [](std::vector<std::pair<std::u32string, float>> texts, float y) {
    std::vector<Line> lines;
    for (auto& [text, x] : texts) lines.push_back(line(text, x, y));
    return lines;
  };
  auto table_of = [](std::vector<std::vector<Line>> rows) {
    PageContent page = page_with({}, {});
    std::vector<Line> lines;
    for (auto& r : rows) lines.insert(lines.end(), r.begin(), r.end());
    page.items.emplace_back(block_of(lines));
    return locate_tables(page);
  };
  auto option = [&](const std::u32string& name, const std::u32string& type, const std::u32string& text, float y) {
    return cells({{name, 72}, {type, 160}, {text, 220}}, y);
  };
  struct Case {
    const char* what;
    std::vector<Line> wrapped;
    std::vector<std::vector<std::u32string>> rows;
  } cases[] = {
      {"a description's second line", cells({{U"and on", 220}}, 122),
       {{U"alpha", U"text", U"Sets A"}, {U"beta", U"name", U"Sets B and on"}, {U"gamma", U"text", U"Sets C"},
        {U"delta", U"text", U"Sets D"}}},
      {"a type's second line", cells({{U"list", 160}}, 122),
       {{U"alpha", U"text", U"Sets A"}, {U"beta", U"name list", U"Sets B"}, {U"gamma", U"text", U"Sets C"},
        {U"delta", U"text", U"Sets D"}}},
      {"lines in two cells: a row of its own", cells({{U"list", 160}, {U"and on", 220}}, 122),
       {{U"alpha", U"text", U"Sets A"}, {U"beta", U"name", U"Sets B"}, {U"", U"list", U"and on"},
        {U"gamma", U"text", U"Sets C"}, {U"delta", U"text", U"Sets D"}}},
  };
  for (auto& c : cases) {
    auto found = table_of({option(U"alpha", U"text", U"Sets A", 100), option(U"beta", U"name", U"Sets B", 111),
                           c.wrapped, option(U"gamma", U"text", U"Sets C", 133), option(U"delta", U"text", U"Sets D", 144)});
    ASSERT_EQ(found.size(), 1u) << c.what;
    EXPECT_EQ(cell_texts(found[0].second.table), c.rows) << c.what;
  }
  // A line starting in the first column is no wrapped cell text: the table
  // of two rows before it is too short to be one, and after it as well.
  auto split = table_of({option(U"alpha", U"text", U"Sets A", 100), option(U"beta", U"name", U"Sets B", 111),
                         cells({{U"A remark", 72}}, 122), option(U"gamma", U"text", U"Sets C", 133),
                         option(U"delta", U"text", U"Sets D", 144)});
  EXPECT_TRUE(split.empty());
}

}  // namespace
}  // namespace vexa::word
