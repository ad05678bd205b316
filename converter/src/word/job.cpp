/*
 * Turns a PDF into a Word document in one run, reporting progress as it goes. Every page is
 * extracted before any is rebuilt, because the body size, the page furniture and the section's
 * page are worked out from all pages together. Each page then becomes either flowing blocks with
 * rendered figures or one picture of the whole page, appended in page order to a single block
 * list. That list is finished across page borders, given an appendix where needed, and written out
 * through a partial file.
 */
#include "word/job.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include "files.hpp"
#include "messages.hpp"
#include "mupdf.hpp"
#include "word/document.hpp"
#include "word/docx_writer.hpp"
#include "word/extract.hpp"
#include "word/figures.hpp"
#include "word/pages.hpp"

namespace vexa {
namespace {

using namespace word;

// The style is bold, upright, sans serif and black, and the whole text goes into a single run.
Paragraph plain_paragraph(const std::string& utf8, ParagraphRole role, float size) {
  Paragraph p;
  p.role = role;
  p.runs.push_back({from_utf8(utf8), Style{size, true, false, FontKind::Sans, 0}});
  return p;
}

}  // namespace

json run_word(const Request& request, Reporter& reporter) {
  namespace fs = std::filesystem;
  // Making the path absolute first gives a bare file name a parent folder to check.
  if (request.output.empty() || !is_directory(utf8_string(fs::absolute(utf8_path(request.output)).parent_path())))
    throw JobError(msg::kMissingInput);
  if (same_file(request.output, request.path)) throw JobError(msg::kWordSameAsInput);

  mu::Context context;
  mu::Document document(context, request.path, request.password);
  const std::size_t total = document.page_count();

  std::vector<PageContent> pages;
  pages.reserve(total);
  reporter.progress(msg::kCheckingText, {{"completed", 0}, {"total", total}});
  std::size_t glyphs = 0;
  for (std::size_t number = 1; number <= total; ++number) {
    try {
      pages.push_back(extract_page(document, number));
    } catch (const mu::Failure& failure) {
      mu::rethrow_page_failure(failure, number);
    }
    glyphs += pages.back().glyphs;
    reporter.progress(msg::kCheckingText, {{"completed", number}, {"total", total}});
  }
  // Glyph counts leave out spaces, so a document holding nothing but blanks stops here too. One
  // page with text is enough to go on.
  if (glyphs == 0) throw JobError(msg::kNoTextLayer);

  reporter.progress(msg::kAnalysing, {{"completed", 0}, {"total", total}});
  float body = body_size(pages);
  mark_page_furniture(pages, body);
  std::vector<PageTreatment> treatments;
  for (const auto& page : pages) treatments.push_back(classify_page(page));

  std::vector<Block> blocks;
  std::vector<std::size_t> kept_as_pictures;
  std::size_t without_text = 0;
  for (std::size_t i = 0; i < total; ++i) {
    const PageContent& page = pages[i];
    if (treatments[i] == PageTreatment::Flow) {
      std::vector<Picture> figures;
      try {
        // Regions are measured on the turned page, so the renderer needs the same turn to cut out
        // the right part.
        for (const auto& region : find_figures(page)) figures.push_back(render_region(document, page.number, region, page.turn));
      } catch (const mu::Failure& failure) {
        mu::rethrow_page_failure(failure, page.number);
      }
      for (auto& block : rebuild_page(page, std::move(figures))) blocks.push_back(std::move(block));
    } else {
      // On a 612 by 792 page, images must cover at least 242352 square points together to choose
      // JPEG.
      bool photographic = page.picture_area >= 0.5f * page.width * page.height;
      try {
        blocks.emplace_back(PageImage{render_page_picture(document, page.number, photographic)});
      } catch (const mu::Failure& failure) {
        mu::rethrow_page_failure(failure, page.number);
      }
      if (treatments[i] == PageTreatment::NoText)
        ++without_text;
      else
        kept_as_pictures.push_back(i);
    }
    reporter.progress(msg::kRebuilding, {{"completed", i + 1}, {"total", total}});
  }
  // These passes run before the appendix is added, so its headings and paragraphs stay as built
  // below.
  join_broken_paragraphs(blocks);
  assign_headings(blocks, body);
  move_footnotes_to_section_ends(blocks);

  // Pictures of pages say what the page looked like; their words follow at
  // the end, where they can be edited.
  if (!kept_as_pictures.empty()) {
    // With a 10 point body this heading gets 18 points and the page headings below 14.
    blocks.emplace_back(plain_paragraph(msg::kAppendixHeading, ParagraphRole::Heading1, body * 1.8f));
    for (auto i : kept_as_pictures) {
      blocks.emplace_back(plain_paragraph(msg::appendix_page(pages[i].number), ParagraphRole::Heading2, body * 1.4f));
      for (auto& p : page_paragraphs(pages[i])) blocks.emplace_back(std::move(p));
    }
  }

  reporter.progress(msg::kWritingWord, {{"completed", total}, {"total", total}});
  std::vector<bool> flows;
  for (auto treatment : treatments) flows.push_back(treatment == PageTreatment::Flow);
  Box section = body_page(pages, flows);
  DocxWriter writer({section.width(), section.height()}, body);
  writer.add_all(blocks);
  PartialFile partial(partial_path_for(request.output, request.stage_id));
  writer.save(partial.path());
  // Reached only once saving has succeeded, since a failed save throws first.
  partial.move_to(request.output);

  std::string message = kept_as_pictures.empty() ? msg::kWordDone : msg::kWordDoneWithAppendix;
  if (without_text > 0) message += msg::pages_without_text(without_text);
  return done_record(message, {{"output", request.output}, {"completed", total}, {"total", total}});
}

}  // namespace vexa
