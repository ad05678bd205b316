/*
 * Writes the blocks of a document as a Word package. Each added block is appended as
 * WordprocessingML to body_, and a picture also leaves its bytes and a relationship behind for
 * later. Nothing reaches the disk until save(), which wraps body_ with the page setup, builds the
 * style, type and relationship parts beside it, zips them in memory and writes the result. The
 * parts refer to each other by name, so style ids, picture ids and file names have to agree
 * between the functions that make them. Sizes come in as points and leave as twips, half points or
 * EMU.
 */
#include "word/docx_writer.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <functional>

#include "files.hpp"
#include "messages.hpp"
#include "records.hpp"

namespace vexa::word {
namespace {

// The widest margin; section_layout narrows it on small pages.
constexpr long kMargin = 1080;  // twips, three quarters of an inch
constexpr long kMaxSide = 31680, kMinSide = 144;  // twips: 22 and a tenth of an inch
// An inch is 914400 EMU and 72 points, which gives 12700.
constexpr long kEmuPerPoint = 12700;

// A point is 20 twips, so 72 points give 1440. A negative length becomes 0.
long twips(float points) { return std::max(0L, std::lround(points * 20)); }

// The lead byte tells the length and each following byte carries six bits: U+20AC becomes E2 82
// AC. Surrogates and values above U+10FFFF do not get here, because xml_text drops them first.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// The characters XML 1.0 permits, less the carriage return, which a parser would read back as a
// line feed. One forbidden character, such as U+0001, makes the whole part ill-formed, so Word
// would not open the document.
bool allowed_in_xml(char32_t c) {
  return c == '\t' || c == '\n' || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

// Weighs the channels by how bright they look. Yellow, FFFF00, gives 0.89 and is light; the grey
// C0C0C0 gives 0.75 and is not.
bool is_light(std::uint32_t rgb) {
  float r = static_cast<float>((rgb >> 16) & 0xFF), g = static_cast<float>((rgb >> 8) & 0xFF), b = static_cast<float>(rgb & 0xFF);
  return (0.3f * r + 0.59f * g + 0.11f * b) / 255 > 0.8f;
}

// The serif font has to stay the one named in the document defaults of styles(), because
// paragraph() writes no font for serif runs.
const char* latin_font(FontKind kind) {
  switch (kind) {
    case FontKind::Sans:
      return "Arial";
    case FontKind::Mono:
      return "Courier New";
    case FontKind::Serif:
      break;
  }
  return "Times New Roman";
}

// Mono text shares SimSun with serif, which is also the East Asian font of the document defaults.
const char* east_asian_font(FontKind kind) { return kind == FontKind::Sans ? "SimHei" : "SimSun"; }

// Each id must exist as a w:styleId in styles(). Body gives null, and its paragraphs then take the
// default style, Normal.
const char* style_id(ParagraphRole role) {
  switch (role) {
    case ParagraphRole::Heading1:
      return "Heading1";
    case ParagraphRole::Heading2:
      return "Heading2";
    case ParagraphRole::Heading3:
      return "Heading3";
    case ParagraphRole::FigureText:
      return "FigureText";
    case ParagraphRole::PageFurniture:
      return "PageFurniture";
    case ParagraphRole::Footnote:
      return "FootnoteText";
    case ParagraphRole::Body:
      break;
  }
  return nullptr;
}

// Word needs a type for every part. The two overrides name the parts that the general xml type
// does not describe closely enough. Pictures are covered by extension, so a kind other than png or
// jpg needs a Default line of its own here.
std::string content_types() {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
         R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
         R"(<Default Extension="xml" ContentType="application/xml"/>)"
         R"(<Default Extension="png" ContentType="image/png"/>)"
         R"(<Default Extension="jpg" ContentType="image/jpeg"/>)"
         R"(<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>)"
         R"(<Override PartName="/word/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml"/>)"
         R"(</Types>)";
}

// The way into the package: a reader follows this relationship to the main document. The target is
// relative to the package root.
std::string package_relationships() {
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
         R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>)"
         R"(</Relationships>)";
}

// Word knows its built-in headings by the names "heading 1" and so on, which puts them in the
// navigation pane and in tables of contents. Outline levels count from 0, hence level - 1.
// keepNext holds a heading on the same page as the paragraph after it. The bold here also reaches
// heading runs that are not bold themselves, since paragraph() writes bold on but never off.
std::string heading_style(int level, float size) {
  std::string n = std::to_string(level);
  return R"(<w:style w:type="paragraph" w:styleId="Heading)" + n + R"("><w:name w:val="heading )" + n +
         R"("/><w:basedOn w:val="Normal"/><w:next w:val="Normal"/><w:qFormat/><w:pPr><w:keepNext/>)"
         R"(<w:spacing w:before="240" w:after="120"/><w:outlineLvl w:val=")" + std::to_string(level - 1) +
         R"("/></w:pPr><w:rPr><w:b/><w:sz w:val=")" + std::to_string(std::lround(size * 2)) + R"("/></w:rPr></w:style>)";
}

// The defaults hold for paragraphs that say nothing else: 120 twips, or 6 points, after each, and
// lines of 264/240, or 1.1 times the normal height. Headings scale with the body, so a body of 10
// gives 18, 14 and 11.5. Border widths are in eighths of a point, so 4 draws a line of half a
// point.
std::string styles(float body) {
  // w:sz counts half points: 10.5 becomes 21.
  std::string sz = std::to_string(std::lround(body * 2));
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:styles xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main">)"
         R"(<w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:eastAsia="SimSun" w:cs="Times New Roman"/>)"
         R"(<w:sz w:val=")" + sz + R"("/><w:szCs w:val=")" + sz + R"("/><w:lang w:val="en-US" w:eastAsia="zh-CN"/></w:rPr></w:rPrDefault>)"
         R"(<w:pPrDefault><w:pPr><w:spacing w:after="120" w:line="264" w:lineRule="auto"/></w:pPr></w:pPrDefault></w:docDefaults>)"
         R"(<w:style w:type="paragraph" w:default="1" w:styleId="Normal"><w:name w:val="Normal"/><w:qFormat/></w:style>)" +
         heading_style(1, body * 1.8f) + heading_style(2, body * 1.4f) + heading_style(3, body * 1.15f) +
         R"(<w:style w:type="paragraph" w:styleId="FigureText"><w:name w:val="Figure Text"/><w:basedOn w:val="Normal"/>)"
         R"(<w:pPr><w:spacing w:after="120" w:line="240" w:lineRule="auto"/></w:pPr><w:rPr><w:color w:val="595959"/></w:rPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="PageFurniture"><w:name w:val="Page Furniture"/><w:basedOn w:val="Normal"/>)"
         R"(<w:pPr><w:spacing w:after="0"/><w:jc w:val="center"/></w:pPr><w:rPr><w:color w:val="808080"/></w:rPr></w:style>)"
         R"(<w:style w:type="paragraph" w:styleId="FootnoteText"><w:name w:val="footnote text"/><w:basedOn w:val="Normal"/>)"
         R"(<w:pPr><w:spacing w:after="60" w:line="240" w:lineRule="auto"/></w:pPr></w:style>)" +
         R"(<w:style w:type="table" w:default="1" w:styleId="TableNormal"><w:name w:val="Normal Table"/><w:tblPr><w:tblCellMar>)"
         R"(<w:left w:w="108" w:type="dxa"/><w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>)"
         R"(<w:style w:type="table" w:styleId="TableGrid"><w:name w:val="Table Grid"/><w:basedOn w:val="TableNormal"/><w:tblPr><w:tblBorders>)"
         R"(<w:top w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:left w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
         R"(<w:bottom w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:right w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
         R"(<w:insideH w:val="single" w:sz="4" w:space="0" w:color="auto"/><w:insideV w:val="single" w:sz="4" w:space="0" w:color="auto"/>)"
         R"(</w:tblBorders></w:tblPr></w:style>)"
         R"(</w:styles>)";
}

// The package is built in memory and written out in one piece: libzip
// writing a file itself goes through a temporary name of its own, which a
// cancelled job would leave behind beside the partial file.
class Archive {
 public:
  // Opens an empty archive over a growing memory buffer. A failure at any step is reported as
  // std::bad_alloc, here and in the methods below.
  Archive() {
    zip_error_t error;
    zip_error_init(&error);
    source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
    // On success the archive takes over the source; on failure it stays with the caller, which is
    // why it is freed below. The destructor does not run for a constructor that throws.
    if (source_) zip_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
    zip_error_fini(&error);
    if (!zip_) {
      if (source_) zip_source_free(source_);
      throw std::bad_alloc();
    }
    zip_source_keep(source_);  // read back after zip_close
  }
  ~Archive() {
    // Still set when finish() was not reached or failed. Discarding drops the archive without
    // writing it, and the reference kept by the constructor is released afterwards.
    if (zip_) zip_discard(zip_);
    zip_source_free(source_);
  }
  // A copy would release the same libzip handles a second time.
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // `bytes` must live until finish(): libzip reads it then.
  void add(const std::string& name, const std::string& bytes, bool compress) {
    // The closing 0 tells libzip not to free the bytes, which remain the caller's.
    zip_source_t* source = zip_source_buffer(zip_, bytes.data(), bytes.size(), 0);
    if (!source) throw std::bad_alloc();
    zip_int64_t index = zip_file_add(zip_, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // The archive owns the source only once the entry was added, so here it has to be freed by
      // hand.
      zip_source_free(source);
      throw std::bad_alloc();
    }
    // Pictures are compressed already; storing them saves time for nothing lost.
    zip_set_file_compression(zip_, static_cast<zip_uint64_t>(index), compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                             compress ? 6 : 0);
  }

  // The finished package.
  std::string finish() {
    // Compression and writing happen here, into source_, and the added bytes are read now. Call
    // this once, after the last add(). If closing fails the archive stays open, and the destructor
    // discards it.
    if (zip_close(zip_) != 0) throw std::bad_alloc();
    // zip_close has freed the archive, so the destructor must not discard it again.
    zip_ = nullptr;
    zip_stat_t info;
    if (zip_source_stat(source_, &info) != 0 || zip_source_open(source_) != 0) throw std::bad_alloc();
    std::string bytes(static_cast<std::size_t>(info.size), '\0');
    zip_int64_t read = zip_source_read(source_, bytes.data(), info.size);
    zip_source_close(source_);
    // An error returns -1 and a short read fewer bytes; neither may pass as a whole package.
    if (read != static_cast<zip_int64_t>(info.size)) throw std::bad_alloc();
    return bytes;
  }

 private:
  // The buffer the package is written to, held by a reference of our own so that it outlives the
  // archive.
  zip_source_t* source_ = nullptr;
  // Null once finish() has closed it.
  zip_t* zip_ = nullptr;
};

}  // namespace

// Expects well-formed UTF-8; the bytes are not checked. The lead byte gives the length and keeps
// its low bits, four of them in a sequence of three: E4 B8 AD becomes 4, then 138, then 4E2D. A
// sequence cut off by the end of the input is decoded from the bytes that are there.
std::u32string from_utf8(std::string_view utf8) {
  std::u32string text;
  for (std::size_t i = 0; i < utf8.size();) {
    auto c = static_cast<unsigned char>(utf8[i]);
    int length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? c : c & (0xFF >> (length + 1));
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    text.push_back(code);
    i += static_cast<std::size_t>(length);
  }
  return text;
}

// Makes text fit for element content and for attributes in double quotes; a single quote is left
// as it is. Forbidden characters are dropped, so the result can be empty although the text was
// not.
std::string xml_text(const std::u32string& text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    if (!allowed_in_xml(c)) continue;
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        append_utf8(out, c);
    }
  }
  return out;
}

// Turns a page in points into a section in twips that Word accepts. One factor shrinks both sides,
// so the page keeps its shape: 3168 by 1584 points would be 63360 by 31680 twips and becomes 31680
// by 15840. Sides below one point count as one, which keeps the divisions away from zero.
SectionLayout section_layout(DocxPage page) {
  float width = std::max(1.0f, page.width) * 20, height = std::max(1.0f, page.height) * 20;
  float shrink = std::min({1.0f, kMaxSide / width, kMaxSide / height});
  // Catches what the common factor cannot: a side that is too short, even if that changes the
  // proportions, and a result rounded past the limit.
  long w = std::clamp(std::lround(width * shrink), kMinSide, kMaxSide);
  long h = std::clamp(std::lround(height * shrink), kMinSide, kMaxSide);
  // A tenth of the shorter side at most, so a page 4000 twips wide and 6000 high gets margins of
  // 400 instead of 1080.
  return {w, h, std::min(kMargin, std::min(w, h) / 10)};
}

// The layout is fixed before the first block, since tables and pictures are scaled to it as they
// are added. The whole document is one section.
DocxWriter::DocxWriter(DocxPage page, float body_size) : section_(section_layout(page)), body_size_(body_size) {}

void DocxWriter::add_all(const std::vector<Block>& blocks) {
  for (const auto& block : blocks) add(block);
}

// The last branch takes whatever is not handled above as a PageImage, so a new kind of block needs
// a branch before it, or std::get throws. A page picture is kept 20 short of the text height, or
// to half of it where that is more: a text height of 700 allows 680, one of 30 allows 15.
void DocxWriter::add(const Block& block) {
  float text_width = section_.text_width(), text_height = section_.text_height();
  if (const auto* p = std::get_if<Paragraph>(&block)) {
    paragraph(*p);
  } else if (const auto* t = std::get_if<Table>(&block)) {
    table(*t);
  } else if (const auto* image = std::get_if<Picture>(&block)) {
    picture(*image, text_width, text_height);
  } else {
    // A page kept as a picture fills a page of its own.
    picture(std::get<PageImage>(block).picture, text_width, std::max(text_height / 2, text_height - 20),
            R"(<w:pPr><w:pageBreakBefore/><w:jc w:val="center"/></w:pPr>)");
  }
}

// Paragraph properties have to come before the runs. Cell paragraphs without a style of their own
// drop the default space after them; those with a style keep its spacing.
void DocxWriter::paragraph(const Paragraph& p, bool in_table) {
  body_ += "<w:p>";
  if (const char* style = style_id(p.role)) body_ += std::string(R"(<w:pPr><w:pStyle w:val=")") + style + R"("/></w:pPr>)";
  else if (in_table) body_ += R"(<w:pPr><w:spacing w:after="0"/></w:pPr>)";
  for (const auto& run : p.runs) {
    std::string text = xml_text(run.text);
    // Nothing visible to Word is left of this run, so no empty run is written.
    if (text.empty()) continue;
    // The schema sets the order of the properties: fonts, bold, italic, colour, then size. A new
    // one has to go in at its place in that sequence.
    body_ += "<w:r><w:rPr>";
    if (run.style.font != FontKind::Serif) {
      const char* latin = latin_font(run.style.font);
      body_ += std::string(R"(<w:rFonts w:ascii=")") + latin + R"(" w:hAnsi=")" + latin + R"(" w:eastAsia=")" +
               east_asian_font(run.style.font) + R"("/>)";
    }
    if (run.style.bold) body_ += "<w:b/>";
    if (run.style.italic) body_ += "<w:i/>";
    // Light text was set for a dark background, which Word does not get;
    // it is written in the default colour instead.
    if (run.style.color != 0 && !is_light(run.style.color)) {
      // The mask keeps the digits to six, which with the closing zero fit the buffer. A run that
      // writes no colour takes that of its style, grey for figure text and page furniture.
      char hex[8];
      std::snprintf(hex, sizeof hex, "%06X", run.style.color & 0xFFFFFFu);
      body_ += std::string(R"(<w:color w:val=")") + hex + R"("/>)";
    }
    // At least one point, so a size of 0 still gives a value Word accepts.
    long half_points = std::max(2L, std::lround(run.style.size * 2));
    // Without xml:space="preserve" Word drops blanks at the ends of a run, and words in
    // neighbouring runs would close up.
    body_ += R"(<w:sz w:val=")" + std::to_string(half_points) + R"("/><w:szCs w:val=")" + std::to_string(half_points) +
             R"("/></w:rPr><w:t xml:space="preserve">)" + text + "</w:t></w:r>";
  }
  body_ += "</w:p>";
}

// Columns wider together than the text are shrunk by one factor, and narrower ones are never
// stretched: a total of 600 in a text width of 450 gives 0.75. A table without widths has a total
// of 0 and keeps the factor 1.
void DocxWriter::table(const Table& t) {
  float total = 0;
  for (float w : t.column_widths) total += w;
  float text_width = section_.text_width();
  float scale = total > text_width ? text_width / total : 1;
  // The fixed layout makes Word take the widths given here instead of fitting the columns to their
  // contents.
  body_ += R"(<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/><w:tblLayout w:type="fixed"/></w:tblPr><w:tblGrid>)";
  for (float w : t.column_widths) body_ += R"(<w:gridCol w:w=")" + std::to_string(twips(w * scale)) + R"("/>)";
  body_ += "</w:tblGrid>";
  for (const auto& row : t.rows) {
    body_ += "<w:tr>";
    std::size_t column = 0;
    for (const auto& cell : row) {
      float width = 0;
      // A cell is as wide as the columns it spans: with widths 100, 50 and 80, a span of 2 from
      // the second column gives 130. Columns past the end of the list add nothing.
      for (int k = 0; k < cell.span && column + static_cast<std::size_t>(k) < t.column_widths.size(); ++k)
        width += t.column_widths[column + static_cast<std::size_t>(k)];
      column += static_cast<std::size_t>(cell.span);
      body_ += R"(<w:tc><w:tcPr><w:tcW w:w=")" + std::to_string(twips(width * scale)) + R"(" w:type="dxa"/>)";
      // Follows the width because the schema orders the cell properties so.
      if (cell.span > 1) body_ += R"(<w:gridSpan w:val=")" + std::to_string(cell.span) + R"("/>)";
      body_ += "</w:tcPr>";
      // Every cell needs a paragraph, empty or not.
      if (cell.paragraphs.empty()) body_ += "<w:p/>";
      for (const auto& p : cell.paragraphs) paragraph(p, true);
      body_ += "</w:tc>";
    }
    body_ += "</w:tr>";
  }
  // Two tables in a row would merge into one; a paragraph keeps them apart.
  body_ += R"(</w:tbl><w:p><w:pPr><w:spacing w:after="0"/></w:pPr></w:p>)";
}

// Returns the relationship id that a drawing refers to. A picture used again gets the id of its
// first use, so its bytes are stored once.
std::string DocxWriter::media_id(const Picture& p) {
  std::size_t hash = std::hash<std::string>{}(p.bytes);
  for (const auto& [h, id] : media_by_hash_)
    if (h == hash) return id;
  // Id and file name take their number from media_ before it grows, so the first picture is
  // rIdImage1 and image1. The prefix keeps these ids apart from rIdStyles.
  std::string id = "rIdImage" + std::to_string(media_.size() + 1);
  std::string name = "image" + std::to_string(media_.size() + 1) + "." + p.extension;
  media_.emplace_back(name, p.bytes);
  // The target is relative to word/document.xml; save() stores the file under word/media/ to
  // match.
  relations_.emplace_back(id, "media/" + name);
  media_by_hash_.emplace_back(hash, id);
  return id;
}

// Shrinks a picture to fit both limits and never enlarges it. A box of 1000 by 500 within 500 by
// 700 gets the factor 0.5 and becomes 6350000 by 3175000 EMU. An empty box counts as one point
// each way, which avoids dividing by zero.
void DocxWriter::picture(const Picture& p, float max_width, float max_height, const char* paragraph_properties) {
  float w = std::max(1.0f, p.box.width()), h = std::max(1.0f, p.box.height());
  float scale = std::min({1.0f, max_width / w, max_height / h});
  long cx = std::max(1L, std::lround(w * scale * kEmuPerPoint)), cy = std::max(1L, std::lround(h * scale * kEmuPerPoint));
  std::string id = media_id(p);
  // Drawing ids must differ within a document, so a repeated picture gets a new one even though it
  // shares its media id.
  std::string n = std::to_string(next_drawing_++);
  body_ += "<w:p>";
  // Written as it stands, so it has to be a complete w:pPr element or empty.
  body_ += paragraph_properties;
  // The size appears twice, as the extent of the inline and as that of the shape, and the two have
  // to agree.
  body_ += R"(<w:r><w:drawing><wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx=")" + std::to_string(cx) +
           R"(" cy=")" + std::to_string(cy) + R"("/><wp:docPr id=")" + n + R"(" name="Picture )" + n +
           R"("/><wp:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr>)"
           R"(<a:graphic><a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>)"
           R"(<pic:nvPicPr><pic:cNvPr id=")" + n + R"(" name="Picture )" + n + R"("/><pic:cNvPicPr/></pic:nvPicPr>)"
           R"(<pic:blipFill><a:blip r:embed=")" + id + R"("/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>)"
           R"(<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx=")" + std::to_string(cx) + R"(" cy=")" + std::to_string(cy) +
           R"("/></a:xfrm><a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>)"
           R"(</wp:inline></w:drawing></w:r></w:p>)";
}

// The section properties must be the last element of the body, where they apply to the whole
// document. body_ goes in unchecked, so each writer above must leave its elements closed.
std::string DocxWriter::document_xml() const {
  bool landscape = section_.width > section_.height;
  // Headers and footers sit within the margin: one of 1080 gives 360, one of 400 gives 200.
  std::string margin = std::to_string(section_.margin), edge = std::to_string(std::min(360L, section_.margin / 2));
  // Both orientation branches begin by closing the quote that w:h left open. Width and height are
  // already those of the turned page; orient only states it.
  std::string section = R"(<w:sectPr><w:pgSz w:w=")" + std::to_string(section_.width) + R"(" w:h=")" +
                        std::to_string(section_.height) + (landscape ? R"(" w:orient="landscape")" : R"(")") +
                        R"(/><w:pgMar w:top=")" + margin + R"(" w:right=")" + margin + R"(" w:bottom=")" + margin +
                        R"(" w:left=")" + margin + R"(" w:header=")" + edge + R"(" w:footer=")" + edge +
                        R"(" w:gutter="0"/></w:sectPr>)";
  // Every prefix used in body_ must be declared here, including those of the drawings.
  return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
         R"(<w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main" )"
         R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" )"
         R"(xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" )"
         R"(xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" )"
         R"(xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture"><w:body>)" +
         body_ + section + "</w:body></w:document>";
}

// The strings for the parts are built ahead of the archive and stay alive until it is gone,
// because libzip reads them in finish() and not when they are added.
void DocxWriter::save(const std::string& path) {
  std::string document = document_xml();
  std::string relations = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                          R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
                          R"(<Relationship Id="rIdStyles" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)";
  // These ids are the ones the drawings in body_ name in r:embed.
  for (const auto& [id, target] : relations_)
    relations += R"(<Relationship Id=")" + id +
                 R"(" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target=")" + target +
                 R"("/>)";
  relations += "</Relationships>";
  std::string types = content_types(), package = package_relationships(), style_part = styles(body_size_);

  Archive archive;
  archive.add("[Content_Types].xml", types, true);
  archive.add("_rels/.rels", package, true);
  archive.add("word/document.xml", document, true);
  archive.add("word/styles.xml", style_part, true);
  archive.add("word/_rels/document.xml.rels", relations, true);
  for (const auto& [name, bytes] : media_) archive.add("word/media/" + name, bytes, false);
  // The file is touched only after the package is complete, so a failure while zipping leaves
  // nothing at the path.
  std::string package_bytes = archive.finish();
  write_file(path, package_bytes);
}

}  // namespace vexa::word
