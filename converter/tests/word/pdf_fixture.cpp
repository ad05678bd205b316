/*
 * Builds a whole PDF as one string: the objects first, then a cross-reference table of their byte
 * offsets, then the trailer. text_at makes pieces of content stream for a page, pdf wraps the
 * pages in objects, and write_pdf puts the bytes on disk.
 */
#include "word/pdf_fixture.hpp"

#include <cstdio>
#include <fstream>

namespace vexa::word::fixture {
namespace {

// %g writes 612 as "612" and 336.6 as "336.6", but turns to exponents from a million up, which PDF
// numbers do not allow.
std::string number(float v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(v));
  return buffer;
}

}  // namespace

std::string text_at(float x, float y, const std::string& text, float size, const char* font) {
  return "BT /" + std::string(font) + " " + number(size) + " Tf " + number(x) + " " + number(y) + " Td (" + text + ") Tj ET\n";
}

std::string pdf(const std::vector<FixturePage>& pages) {
  // Objects: 1 catalog, 2 page tree, 3 and 4 fonts, then a page and its
  // content for each page.
  std::vector<std::string> objects;
  std::string kids;
  // An object's number is its index plus one, so page i is object 5 + 2i and its content 6 + 2i.
  // Another object pushed before the pages would shift both.
  for (std::size_t i = 0; i < pages.size(); ++i) kids += std::to_string(5 + 2 * i) + " 0 R ";
  objects.push_back("<< /Type /Catalog /Pages 2 0 R >>");
  objects.push_back("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages.size()) + " >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
  objects.push_back("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>");
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const FixturePage& p = pages[i];
    std::string page = "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + number(p.width) + " " + number(p.height) + "]";
    if (p.crop.size() == 4)
      page += " /CropBox [" + number(p.crop[0]) + " " + number(p.crop[1]) + " " + number(p.crop[2]) + " " + number(p.crop[3]) + "]";
    page += " /Resources << /Font << /F1 3 0 R /F2 4 0 R >> >> /Contents " + std::to_string(6 + 2 * i) + " 0 R >>";
    objects.push_back(page);
    objects.push_back("<< /Length " + std::to_string(p.content.size()) + " >>\nstream\n" + p.content + "\nendstream");
  }
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t offset : offsets) {
    char entry[24];
    // Each entry has to be exactly 20 bytes, so the space before the newline counts.
    std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
    out += entry;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) +
         "\n%%EOF\n";
  return out;
}

void write_pdf(const std::string& path, const std::vector<FixturePage>& pages) {
  // Binary mode keeps newlines as single bytes, so the offsets stay true.
  std::ofstream(path, std::ios::binary) << pdf(pages);
}

}  // namespace vexa::word::fixture
