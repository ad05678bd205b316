#include "compress_job.hpp"

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "mupdf.hpp"
#include "messages.hpp"
#include "support.hpp"

namespace vexa {
namespace {

using test::json;
using Handle = QPDFObjectHandle;

const char* kStage = "00112233445566778899aabbccddeeff";

json compress_request(const std::string& pdf, const std::string& output, const std::string& method) {
  return {{"id", "doc"}, {"kind", "compress"}, {"output", output}, {"compression", method},
          {"path", pdf}, {"password", ""}, {"stage_id", kStage}};
}

Handle grey_image(QPDF& pdf, char value) {
  Handle image = Handle::newStream(&pdf, std::string(64, value));
  Handle dict = image.getDict();
  dict.replaceKey("/Type", Handle::newName("/XObject"));
  dict.replaceKey("/Subtype", Handle::newName("/Image"));
  dict.replaceKey("/Width", Handle::newInteger(8));
  dict.replaceKey("/Height", Handle::newInteger(8));
  dict.replaceKey("/ColorSpace", Handle::newName("/DeviceGray"));
  dict.replaceKey("/BitsPerComponent", Handle::newInteger(8));
  return image;
}

// One page drawing three images, two of them byte-for-byte the same.
void build_page_with_images(QPDF& pdf) {
  pdf.emptyPDF();
  Handle xobjects = Handle::newDictionary();
  xobjects.replaceKey("/A", grey_image(pdf, 'a'));
  xobjects.replaceKey("/B", grey_image(pdf, 'a'));
  xobjects.replaceKey("/C", grey_image(pdf, 'c'));
  Handle resources = Handle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  Handle page = Handle::parse("<< /Type /Page /MediaBox [0 0 100 100] >>");
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", Handle::newStream(&pdf, "q 10 0 0 10 0 0 cm /A Do /B Do /C Do Q"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
}

TEST(MergeDuplicateStreams, PointsEqualStreamsAtOne) {
  QPDF pdf;
  build_page_with_images(pdf);
  EXPECT_EQ(merge_duplicate_streams(pdf), 1u);
  Handle page = pdf.getAllPages().at(0);
  Handle xobjects = page.getKey("/Resources").getKey("/XObject");
  EXPECT_EQ(xobjects.getKey("/A").getObjGen(), xobjects.getKey("/B").getObjGen());
  EXPECT_NE(xobjects.getKey("/A").getObjGen(), xobjects.getKey("/C").getObjGen());

  // The writer keeps only what is still referenced: two images remain.
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  QPDF written;
  written.processMemoryFile("merged", reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  int images = 0;
  for (auto& object : written.getAllObjects())
    if (object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) ++images;
  EXPECT_EQ(images, 2);
}

TEST(HasSignatures, FindsSignatureFieldsAndNothingElse) {
  struct Case {
    const char* file;
    bool signed_;
  } cases[] = {{"signed-01.pdf", true}, {"signed-itext-form.pdf", true}, {"forms-signed-tables-gov-fr.pdf", true},
               {"forms-xfa-signed.pdf", true}, {"forms-acroform-dvdcoll.pdf", false}, {"latin-paper-bitcoin.pdf", false}};
  for (const auto& c : cases) {
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    pdf.processFile(test::corpus(c.file).c_str());
    EXPECT_EQ(has_signatures(pdf), c.signed_) << c.file;
  }
}

TEST(CompressJob, RefusesWhatItMustNotCompress) {
  test::ScratchDir out;
  std::string bitcoin = test::corpus("latin-paper-bitcoin.pdf");
  std::string corpus_dir = std::filesystem::path(bitcoin).parent_path();
  struct Case {
    std::string input, output, method, message;
  } cases[] = {
      {bitcoin, out / "a.pdf", "", msg::kBadMethod},
      {bitcoin, out / "a.pdf", "maximum", msg::kBadMethod},
      {bitcoin, "", "lossless", msg::kNoOutputName},
      {bitcoin, bitcoin, "lossless", msg::kSameAsInput},
      {bitcoin, corpus_dir + "/./latin-paper-bitcoin.pdf", "balanced", msg::kSameAsInput},
      {test::corpus("encrypted-userpw-aes256-01.pdf"), out / "a.pdf", "lossless", msg::kEncrypted},
      {test::corpus("encrypted-ownerpw-rc4-novapdf.pdf"), out / "a.pdf", "lossless", msg::kEncrypted},
      {test::corpus("signed-01.pdf"), out / "a.pdf", "lossless", msg::kSigned},
      {test::corpus("forms-signed-tables-gov-fr.pdf"), out / "a.pdf", "balanced", msg::kSigned},
      {out / "absent.pdf", out / "a.pdf", "lossless", msg::kMissingInput},
      {bitcoin, out / "no-folder/a.pdf", "lossless", msg::kMissingInput},
      {bitcoin, "/sys/a.pdf", "lossless", msg::kUnwritable},
  };
  for (const auto& c : cases) {
    json request = compress_request(c.input, c.output, c.method);
    if (c.method.empty()) request.erase("compression");
    test::Run run = test::run_converter(request);
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["type"], "error");
    EXPECT_EQ(run.final()["message"], c.message) << c.input << " → " << c.output << " " << c.method;
  }
  EXPECT_TRUE(test::list_dir(out.path()).empty());
}

// The page's pixels as MuPDF paints them by itself. The export's renderer
// picks how finely to decode an image by its place on the page and reuses
// what it decoded for one place at the next, so once duplicate images are
// merged it may paint the same pixels a little differently.
std::vector<std::uint8_t> render(const std::string& pdf, std::size_t page_number) {
  mu::Context context;
  mu::Document document(context, pdf, "");
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, static_cast<int>(page_number - 1)));
  fz_pixmap* raw = nullptr;
  mu::guarded(ctx, [&] { raw = fz_new_pixmap_from_page(ctx, page.get(), fz_identity, fz_device_rgb(ctx), 0); });
  mu::Pixmap pixmap(ctx, raw);
  const std::uint8_t* samples = fz_pixmap_samples(ctx, raw);
  return {samples, samples + fz_pixmap_stride(ctx, raw) * fz_pixmap_height(ctx, raw)};
}

TEST(CompressJob, LosslessCopyPassesCheckAndRendersIdentically) {
  struct Case {
    const char* file;
    std::vector<std::size_t> pages;
  } cases[] = {{"dup-images-beamer-guide.pdf", {1, 4, 9}}, {"scanned-jbig2-ocr-8p.pdf", {1, 8}},
               {"cjk-zh-book-page-pdfium.pdf", {1}}};
  for (const auto& c : cases) {
    test::ScratchDir out;
    std::string input = test::corpus(c.file);
    test::Run run = test::run_converter(compress_request(input, out / "small.pdf", "lossless"));
    test::expect_single_final_record(run);
    const json& done = run.final();
    ASSERT_EQ(done["type"], "done") << done.dump();
    ASSERT_EQ(done["output"], out / "small.pdf") << c.file;
    EXPECT_EQ(done["originalBytes"], std::filesystem::file_size(input));
    EXPECT_EQ(done["outputBytes"], std::filesystem::file_size(out / "small.pdf"));
    EXPECT_LT(done["outputBytes"], done["originalBytes"]);
    EXPECT_EQ(test::list_dir(out.path()), std::vector<std::string>{"small.pdf"});  // no partial left
    EXPECT_NE(test::capture("qpdf --check '" + out / "small.pdf" + "'").find("No syntax or stream encoding errors"),
              std::string::npos)
        << c.file;
    for (auto page : c.pages) EXPECT_TRUE(render(input, page) == render(out / "small.pdf", page)) << c.file << " " << page;
  }
}

TEST(CompressJob, BalancedShrinksImagesAndKeepsTheWords) {
  struct Case {
    const char* file;
    bool shrinks;  // JBIG2 scans have nothing the balanced mode may touch
  } cases[] = {{"scanned-imageonly-form-damaged.pdf", true}, {"dup-images-beamer-guide.pdf", true},
               {"scanned-jbig2-ocr-8p.pdf", false}};
  for (const auto& c : cases) {
    test::ScratchDir out;
    std::string input = test::corpus(c.file);
    test::Run lossless = test::run_converter(compress_request(input, out / "lossless.pdf", "lossless"));
    test::Run balanced = test::run_converter(compress_request(input, out / "balanced.pdf", "balanced"));
    ASSERT_EQ(balanced.final()["type"], "done") << balanced.final().dump();
    if (c.shrinks)
      EXPECT_LT(balanced.final()["outputBytes"], lossless.final()["outputBytes"]) << c.file;
    else
      EXPECT_EQ(balanced.final()["outputBytes"], lossless.final()["outputBytes"]) << c.file;
    EXPECT_EQ(test::capture("pdftotext -q '" + input + "' -"), test::capture("pdftotext -q '" + out / "balanced.pdf" + "' -"))
        << c.file;
  }
}

TEST(CompressJob, KeepsNoCopyThatIsNotSmaller) {
  test::ScratchDir out;
  test::Run first = test::run_converter(compress_request(test::corpus("latin-paper-tracemonkey.pdf"), out / "once.pdf", "lossless"));
  ASSERT_EQ(first.final()["type"], "done");
  // Our own output cannot be made smaller by the same method.
  test::Run again = test::run_converter(compress_request(out / "once.pdf", out / "twice.pdf", "lossless"));
  test::expect_single_final_record(again);
  const json& done = again.final();
  EXPECT_EQ(done["type"], "done");
  EXPECT_FALSE(done.contains("output"));
  EXPECT_EQ(done["originalBytes"], std::filesystem::file_size(out / "once.pdf"));
  EXPECT_GE(done["outputBytes"], done["originalBytes"]);
  EXPECT_EQ(test::list_dir(out.path()), std::vector<std::string>{"once.pdf"});
}

TEST(CompressJob, DamagedFilesEndWithOneRecord) {
  for (const char* file : {"damaged-truncated-scan.pdf", "damaged-bad-xref-ccitt.pdf", "linearized-distiller-ccitt.pdf"}) {
    test::ScratchDir out;
    test::Run run = test::run_converter(compress_request(test::corpus(file), out / "c.pdf", "balanced"));
    test::expect_single_final_record(run);
    if (run.final()["type"] == "error") {
      EXPECT_EQ(run.final()["message"], msg::kDamaged) << file;
    }
    for (const auto& name : test::list_dir(out.path())) EXPECT_EQ(name, "c.pdf");
  }
  test::ScratchDir out;
  std::string not_pdf = out / "notes.pdf";
  std::ofstream(not_pdf) << "%PDF-1.4\ngarbage";
  test::Run run = test::run_converter(compress_request(not_pdf, out / "c.pdf", "lossless"));
  EXPECT_EQ(run.final()["message"], msg::kDamaged);
}

}  // namespace
}  // namespace vexa
