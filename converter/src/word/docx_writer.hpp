#pragma once
// WordprocessingML of our own, zipped with libzip: real paragraphs with
// heading styles, runs with the PDF's emphasis, tables and inline pictures.
#include <string>
#include <string_view>
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

struct DocxPage {
  float width = 612, height = 792;  // points
};

// A section's page as Word takes it, in twips: no side beyond Word's 22
// inches (a larger page shrinks whole) or below its tenth of an inch, and
// margins that leave most of the page to the text on the smallest pages.
struct SectionLayout {
  long width, height, margin;
  float text_width() const { return static_cast<float>(width - 2 * margin) / 20; }  // points
  float text_height() const { return static_cast<float>(height - 2 * margin) / 20; }
};
SectionLayout section_layout(DocxPage page);

class DocxWriter {
 public:
  DocxWriter(DocxPage page, float body_size);
  void add(const Block& block);
  void add_all(const std::vector<Block>& blocks);
  // Writes the .docx to `path`; throws JobError for file failures.
  void save(const std::string& path);
  // The main document part, also for tests that look at the markup.
  std::string document_xml() const;

 private:
  void paragraph(const Paragraph& p, bool in_table = false);
  void table(const Table& t);
  void picture(const Picture& p, float max_width, float max_height, const char* paragraph_properties = "");
  std::string media_id(const Picture& p);

  SectionLayout section_;
  float body_size_;
  std::string body_;
  std::vector<std::pair<std::string, std::string>> media_;  // file name, bytes
  std::vector<std::pair<std::string, std::string>> relations_;  // id, target
  std::vector<std::pair<std::size_t, std::string>> media_by_hash_;  // hash → id
  int next_drawing_ = 1;
};

std::u32string from_utf8(std::string_view utf8);

// Text made safe for XML: escaped, and characters XML forbids left out.
std::string xml_text(const std::u32string& text);

}  // namespace vexa::word
