// The Word job as the reader runs it: the real executable on real files.
#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "docx_check.hpp"
#include "messages.hpp"
#include "support.hpp"
#include "word/docx_writer.hpp"

namespace vexa::word {
namespace {

using test::json;

const char* kStage = "abcdefabcdefabcdefabcdefabcdef12";

json word_request(const std::string& pdf, const std::string& output, const std::string& password = "") {
  return {{"id", "doc"}, {"kind", "word"}, {"output", output}, {"format", "png"}, {"dpi", 200},
          {"pages", ""}, {"password", password}, {"path", pdf}, {"word_stage_id", kStage}};
}

// Every document the job writes must open in Word and LibreOffice as it is.
void expect_valid(const std::string& docx) { EXPECT_EQ(test::docx_problems(docx), std::vector<std::string>{}) << docx; }

std::string zip_entry(const std::string& path, const char* name) {
  int error = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (!archive) return "";
  std::string content;
  if (zip_file_t* file = zip_fopen(archive, name, 0)) {
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
  }
  zip_close(archive);
  return content;
}

std::string document_text(const std::string& docx) {
  std::string xml = zip_entry(docx, "word/document.xml");
  std::string text;
  static const std::regex piece("<w:t[^>]*>([^<]*)</w:t>|</w:p>|</w:tc>");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), piece); it != std::sregex_iterator(); ++it)
    text += (*it)[1].matched ? (*it)[1].str() : std::string(" \n");
  for (auto [entity, c] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    for (std::size_t at; (at = text.find(entity)) != std::string::npos;) text.replace(at, std::string(entity).size(), c);
  return text;
}

// Words as the benchmark counts them: letter-and-digit runs, and each CJK
// character alone, so that line breaking and spacing do not count; ligature
// characters are the letters they join.
std::vector<std::u32string> words(const std::string& utf8) {
  static const std::map<char32_t, std::u32string> ligatures{{0xFB00, U"ff"}, {0xFB01, U"fi"}, {0xFB02, U"fl"}, {0xFB03, U"ffi"},
                                                            {0xFB04, U"ffl"}, {0xFB05, U"st"}, {0xFB06, U"st"}};
  std::u32string text;
  for (char32_t code : from_utf8(utf8))
    if (auto it = ligatures.find(code); it != ligatures.end())
      text += it->second;
    else
      text.push_back(code);
  std::vector<std::u32string> out;
  std::u32string current;
  auto flush = [&] {
    if (!current.empty()) out.push_back(std::move(current));
    current.clear();
  };
  for (char32_t code : text) {
    bool cjk = (code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xAC00 && code <= 0xD7AF) || (code >= 0xF900 && code <= 0xFAFF) ||
               (code >= 0xFF00 && code <= 0xFFEF);
    bool letter = (code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') ||
                  (code >= 0xC0 && code < 0x2000 && code != 0xD7 && code != 0xF7);
    if (cjk) {
      flush();
      out.push_back(std::u32string(1, code));
    } else if (letter) {
      current.push_back(code);
    } else {
      flush();
    }
  }
  flush();
  return out;
}

// Longest common subsequence, bit-parallel (Allison and Dix).
std::size_t lcs(const std::vector<std::u32string>& a, const std::vector<std::u32string>& b) {
  std::size_t blocks = (a.size() + 63) / 64;
  std::map<std::u32string, std::vector<std::uint64_t>> masks;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto& mask = masks[a[i]];
    mask.resize(blocks);
    mask[i / 64] |= std::uint64_t{1} << (i % 64);
  }
  std::vector<std::uint64_t> row(blocks, 0), none(blocks, 0);
  for (const auto& word : b) {
    auto it = masks.find(word);
    const auto& m = it == masks.end() ? none : it->second;
    std::uint64_t shift_carry = 1, borrow = 0;
    for (std::size_t k = 0; k < blocks; ++k) {
      std::uint64_t x = m[k] | row[k];
      std::uint64_t y = (row[k] << 1) | shift_carry;
      shift_carry = row[k] >> 63;
      std::uint64_t difference = x - y - borrow;
      borrow = (x < y || (x == y && borrow)) ? 1 : 0;
      row[k] = x & (difference ^ x);
    }
  }
  std::size_t count = 0;
  for (auto bits : row) count += static_cast<std::size_t>(__builtin_popcountll(bits));
  return count;
}

struct Recall {
  double in_order, any_order;
};

// `options` picks pdftotext's reading: "-layout" reads lines across the page.
Recall recall(const std::string& pdf, const std::string& docx, const std::string& options = "") {
  auto reference = words(test::capture("pdftotext -q " + options + " '" + pdf + "' -"));
  auto produced = words(document_text(docx));
  std::map<std::u32string, long> counts;
  for (const auto& w : produced) ++counts[w];
  std::size_t found = 0;
  for (const auto& w : reference)
    if (counts[w]-- > 0) ++found;
  double n = static_cast<double>(std::max<std::size_t>(1, reference.size()));
  return {static_cast<double>(lcs(reference, produced)) / n, static_cast<double>(found) / n};
}

TEST(WordRecall, CountsWordsInOrder) {
  EXPECT_EQ(lcs(words("a b c d"), words("a x c d")), 3u);
  EXPECT_EQ(lcs(words("d c b a"), words("a b c d")), 1u);
  std::string many;
  for (int i = 0; i < 200; ++i) many += "w" + std::to_string(i % 7) + " ";
  EXPECT_EQ(lcs(words(many), words(many)), 200u);
  EXPECT_EQ(words("exam-\nple 中文 x1"), (std::vector<std::u32string>{U"exam", U"ple", U"中", U"文", U"x1"}));
  EXPECT_EQ(words("\xEF\xAC\x81le"), words("file"));
}

// Bars stand a little below what the files reach. In order, pdftotext is
// no reading order where it reads a table or a contents page column by
// column, a listing's line numbers as a column of their own, or a two-column
// index across both columns; we read those as they are read. In any order,
// what is left are glyphs pdftotext reads as letters and MuPDF as no text:
// TeX's angle brackets ("hwd i" for ⟨wd⟩) and music symbols. Footnotes
// follow their section, where pdftotext reads them at the foot of their page.
struct WordCase {
  const char* file;
  double in_order, any_order;
  bool has_table;
  const char* message;
};

const WordCase kWordCases[] = {
    {"latin-paper-bitcoin.pdf", 0.995, 0.995, false, msg::kWordDone},
    {"latin-paper-tracemonkey.pdf", 0.945, 0.995, true, msg::kWordDone},  // listings of code and comment, a data table, notes
    {"cjk-ja-vertical-ptex-manual.pdf", 0.988, 0.995, true, msg::kWordDone},  // contents, index, TeX logos
    {"tables-fpdf-01.pdf", 0.585, 0.995, true, msg::kWordDone},  // see ReadsTablesRowByRow
    {"cjk-zh-refcard-tables.pdf", 0.848, 0.995, true, msg::kWordDone},  // cells read whole; pdftotext reads columns
    {"tables-booktabs-doc.pdf", 0.97, 0.987, true, msg::kWordDone},  // numbered listings, margin notes
    {"forms-signed-tables-gov-fr.pdf", 0.89, 0.995, true, msg::kWordDone},  // a form's boxes
    {"links-named-dests-chrome-print.pdf", 0.855, 0.995, false, msg::kWordDone},  // an infobox beside the article
    {"type3-pdflib-zos.pdf", 0.958, 0.995, false, msg::kWordDone},
    {"cjk-zh-book-page-pdfium.pdf", 0.995, 0.995, false, msg::kWordDone},  // a running head over the first heading
    {"rotated-90-270-slides.pdf", 0.963, 0.98, false, msg::kWordDone},  // slides set sideways flow upright
    {"large-cjk-ja-pldoc-270p.pdf", 0.966, 0.996, true, msg::kWordDone},  // numbered listings, change history
    {"large-latin-notation-930p.pdf", 0.915, 0.938, true, msg::kWordDone},  // music symbols have no characters, notes
    {"encrypted-ownerpw-rc4-novapdf.pdf", 0.995, 0.995, false, msg::kWordDone},
    {"cjk-ja-cmap-sjis-nonembedded.pdf", 0.995, 0.995, false, msg::kWordDone},
    {"forms-xfa-signed.pdf", 0.995, 0.995, false, msg::kWordDone},
};

TEST(WordJob, WritesDocumentsThatKeepTheTextAndTables) {
  test::ScratchDir out;
  std::vector<std::string> outputs;
  for (const auto& c : kWordCases) {
    std::string output = out / (std::filesystem::path(c.file).stem().string() + ".docx");
    test::Run run = test::run_converter(word_request(test::corpus(c.file), output));
    test::expect_single_final_record(run);
    ASSERT_EQ(run.final()["type"], "done") << c.file << run.final().dump();
    EXPECT_EQ(run.final()["output"], output);
    EXPECT_EQ(run.final()["message"], c.message) << c.file;
    expect_valid(output);
    Recall r = recall(test::corpus(c.file), output);
    EXPECT_GE(r.in_order, c.in_order) << c.file;
    EXPECT_GE(r.any_order, c.any_order) << c.file;
    std::string xml = zip_entry(output, "word/document.xml");
    EXPECT_EQ(xml.find("<w:tbl>") != std::string::npos, c.has_table) << c.file;
    EXPECT_NE(xml.find("<w:p>"), std::string::npos);
    outputs.push_back(output);

    std::vector<std::string> progress;
    for (const auto& record : run.records)
      if (record["type"] == "progress" && (progress.empty() || progress.back() != record["message"].get<std::string>()))
        progress.push_back(record["message"]);
    EXPECT_EQ(progress, (std::vector<std::string>{msg::kCheckingText, msg::kAnalysing, msg::kRebuilding, msg::kWritingWord}));
  }
  EXPECT_EQ(test::list_dir(out.path()).size(), outputs.size());  // no partial file left

  // LibreOffice must open every one of them.
  // The test command installs LibreOffice; without it this check would pass unseen.
  ASSERT_FALSE(test::capture("command -v soffice").empty()) << "soffice (LibreOffice) is needed to open the results";
  std::string command = "cd '" + out.path() + "' && HOME='" + out.path() +
                        "' soffice --headless --convert-to pdf --outdir pdf";
  for (const auto& o : outputs) command += " '" + o + "'";
  test::capture(command + " 2>&1");
  for (const auto& o : outputs) {
    std::string pdf = out / ("pdf/" + std::filesystem::path(o).stem().string() + ".pdf");
    EXPECT_TRUE(std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 1000) << o;
  }
}

// pdftotext reads the tables of this file column by column, which is not
// how a table is read; its -layout mode reads them across, row by row, and
// every word must come in that order.
TEST(WordJob, ReadsTablesRowByRow) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("tables-fpdf-01.pdf"), out / "t.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  expect_valid(out / "t.docx");
  EXPECT_GE(recall(test::corpus("tables-fpdf-01.pdf"), out / "t.docx", "-layout").in_order, 0.99);
}

// The cells' texts of every table row of a document.
std::vector<std::vector<std::string>> table_rows(const std::string& docx) {
  std::string xml = zip_entry(docx, "word/document.xml");
  static const std::regex row("<w:tr>.*?</w:tr>"), cell("<w:tc>.*?</w:tc>"), text("<w:t[^>]*>([^<]*)</w:t>");
  std::vector<std::vector<std::string>> rows;
  for (auto r = std::sregex_iterator(xml.begin(), xml.end(), row); r != std::sregex_iterator(); ++r) {
    std::string tr = r->str();
    rows.emplace_back();
    for (auto c = std::sregex_iterator(tr.begin(), tr.end(), cell); c != std::sregex_iterator(); ++c) {
      std::string tc = c->str(), joined;
      for (auto t = std::sregex_iterator(tc.begin(), tc.end(), text); t != std::sregex_iterator(); ++t) joined += (*t)[1];
      rows.back().push_back(joined);
    }
  }
  return rows;
}

// The paper's statistics table has no rule but one under its head; it
// comes out a table, head row first, and no longer as one run-on paragraph.
TEST(WordJob, RebuildsATableSetWithoutRules) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("latin-paper-tracemonkey.pdf"), out / "t.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  expect_valid(out / "t.docx");
  auto rows = table_rows(out / "t.docx");
  using Row = std::vector<std::string>;
  auto at = std::find(rows.begin(), rows.end(), Row{"3d-cube", "25", "27", "29", "3", "0", "1.1", "1.1", "1.2", "2.20x"});
  ASSERT_NE(at, rows.end());
  ASSERT_NE(at, rows.begin());
  EXPECT_EQ(*(at - 1), (Row{"", "Loops", "Trees", "Traces", "Aborts", "Flushes", "Trees/Loop", "Traces/Tree",
                            "Traces/Loop", "Speedup"}));
  EXPECT_NE(std::find(at, rows.end(), Row{"string-validate-input", "6", "10", "13", "1", "0", "1.7", "1.3", "2.2", "1.86x"}),
            rows.end());
}

// The paper's two footnotes, set at the foot of pages 3 and 4, close their
// sections: the first comes after section 3.2's text and before 3.3's
// heading, in the footnote style.
TEST(WordJob, PutsFootnotesAtTheEndOfTheirSection) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("latin-paper-tracemonkey.pdf"), out / "t.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  std::string xml = zip_entry(out / "t.docx", "word/document.xml");
  std::size_t note = xml.find(R"(<w:pStyle w:val="FootnoteText"/>)");
  ASSERT_NE(note, std::string::npos);
  std::string paragraph = xml.substr(note, xml.find("</w:p>", note) - note);
  EXPECT_NE(paragraph.find(R"(>1 </w:t>)"), std::string::npos) << paragraph.substr(0, 300);
  EXPECT_NE(paragraph.find(">Arrays are actually worse than this"), std::string::npos) << paragraph.substr(0, 300);
  std::size_t section = xml.find("3.2 Trace Trees"), next = xml.find("3.3 Blacklisting");
  EXPECT_LT(section, note);
  EXPECT_LT(note, next);
}

// One of the six lines of this report is drawn with every letter painted
// four times over itself; it reads like the five others. pdftotext reads it
// as "T es t tes t", so recall cannot show it.
TEST(WordJob, ReadsLettersPaintedOverThemselvesOnce) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("encrypted-ownerpw-rc4-40bit.pdf"), out / "b.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  expect_valid(out / "b.docx");
  std::string text = document_text(out / "b.docx");
  std::size_t lines = 0;
  for (std::size_t at = 0; (at = text.find("Test test test test test test", at)) != std::string::npos; ++at) ++lines;
  EXPECT_EQ(lines, 6u);
  EXPECT_EQ(text.find("TT"), std::string::npos);
}

// The slides' text is set in bitmap TeX fonts whose ligatures have no
// character; pdftotext gives their raw codes ("quali\x1Cers") and counts
// "quali" and "ers", so recall against it cannot show them either.
TEST(WordJob, SpellsTheLigaturesOfBitmapTexFonts) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("mixed-sizes-a4-slides-type3.pdf"), out / "l.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  expect_valid(out / "l.docx");
  std::map<std::u32string, int> counts;
  for (const auto& w : words(document_text(out / "l.docx"))) ++counts[w];
  EXPECT_GE(counts[U"qualifier"] + counts[U"qualifiers"], 20);
  EXPECT_GE(counts[U"different"], 4);
  EXPECT_EQ(counts[U"qualiers"] + counts[U"qualier"] + counts[U"dierent"], 0);
}

TEST(WordJob, CountsPagesWithoutTextAndRefusesScans) {
  test::ScratchDir out;
  test::Run mixed = test::run_converter(word_request(test::corpus("outline-nested-live-manual.pdf"), out / "m.docx"));
  ASSERT_EQ(mixed.final()["type"], "done");
  expect_valid(out / "m.docx");
  // pdftotext finds no words on 42 of its 64 pages.
  EXPECT_EQ(mixed.final()["message"], std::string(msg::kWordDone) + msg::pages_without_text(42));

  for (const char* scan : {"scanned-imageonly-form-damaged.pdf", "jbig2-symbol-huffman-synthetic.pdf", "jpx-photo-01.pdf"}) {
    test::Run run = test::run_converter(word_request(test::corpus(scan), out / "s.docx"));
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["message"], msg::kNoTextLayer) << scan;
  }
  EXPECT_FALSE(std::filesystem::exists(out / "s.docx"));
}

TEST(WordJob, KeepsOcrScansAsPicturesWithTheirTextAtTheEnd) {
  test::ScratchDir out;
  test::Run run = test::run_converter(word_request(test::corpus("scanned-jbig2-ocr-8p.pdf"), out / "o.docx"));
  ASSERT_EQ(run.final()["type"], "done");
  EXPECT_EQ(run.final()["message"], msg::kWordDoneWithAppendix);
  expect_valid(out / "o.docx");
  std::string text = document_text(out / "o.docx");
  EXPECT_NE(text.find(msg::kAppendixHeading), std::string::npos);
  EXPECT_NE(text.find(msg::appendix_page(8)), std::string::npos);
  EXPECT_GE(zip_entry(out / "o.docx", "word/_rels/document.xml.rels").find("media/image"), 0u);
  EXPECT_GE(recall(test::corpus("scanned-jbig2-ocr-8p.pdf"), out / "o.docx").any_order, 0.97);
}

TEST(WordJob, OpensWithThePasswordAndReportsPlaceFailures) {
  test::ScratchDir out;
  test::Run opened = test::run_converter(word_request(test::corpus("encrypted-userpw-rc4-novapdf.pdf"), out / "e.docx", "test"));
  EXPECT_EQ(opened.final()["type"], "done") << opened.final().dump();
  expect_valid(out / "e.docx");
  struct Case {
    std::string input, output, password, message;
  } cases[] = {
      {test::corpus("encrypted-userpw-rc4-novapdf.pdf"), out / "x.docx", "nope", msg::kWrongPassword},
      {test::corpus("latin-paper-bitcoin.pdf"), out / "missing/x.docx", "", msg::kMissingInput},
      {out / "absent.pdf", out / "x.docx", "", msg::kMissingInput},
      {test::corpus("latin-paper-bitcoin.pdf"), "/sys/x.docx", "", msg::kUnwritable},
  };
  for (const auto& c : cases) {
    test::Run run = test::run_converter(word_request(c.input, c.output, c.password));
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["message"], c.message) << c.input << " → " << c.output;
  }
  EXPECT_EQ(test::list_dir(out.path()), std::vector<std::string>{"e.docx"});
}

TEST(WordJob, EndsCleanlyOnDamagedFiles) {
  for (const char* file : {"damaged-truncated-scan.pdf", "damaged-bad-xref-ccitt.pdf", "type3-pdflib-zos.pdf",
                           "rotated-0-90-180-270-forms-libreoffice.pdf", "mixed-sizes-a4-slides-type3.pdf"}) {
    test::ScratchDir out;
    test::Run run = test::run_converter(word_request(test::corpus(file), out / "d.docx"));
    test::expect_single_final_record(run);
    const json& last = run.final();
    if (last["type"] == "done") {
      EXPECT_TRUE(std::filesystem::exists(out / "d.docx")) << file;
      expect_valid(out / "d.docx");
    } else {
      EXPECT_TRUE(last["message"] == msg::kNoTextLayer || last["message"].get<std::string>().find("损坏") != std::string::npos)
          << file << last.dump();
    }
    for (const auto& name : test::list_dir(out.path())) EXPECT_EQ(name, "d.docx");
  }
}

}  // namespace
}  // namespace vexa::word
