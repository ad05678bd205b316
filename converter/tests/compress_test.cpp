#include "compress_job.hpp"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "compress_images.hpp"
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
  std::string corpus_dir = std::filesystem::path(bitcoin).parent_path().string();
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
    // A scan in JBIG2 at 300 dpi is already below the bilevel resolution,
    // and CCITT G4 would be larger than its JBIG2.
    bool shrinks;
  } cases[] = {{"scanned-imageonly-form-damaged.pdf", true}, {"dup-images-beamer-guide.pdf", true},
               {"jpx-photo-01.pdf", true}, {"scanned-jbig2-ocr-8p.pdf", false}};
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

// The page's pixels at `scale` as MuPDF paints it, in grey.
std::vector<std::uint8_t> render_grey(const std::string& pdf, float scale) {
  mu::Context context;
  mu::Document document(context, pdf, "");
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, 0));
  fz_pixmap* raw = nullptr;
  mu::guarded(ctx, [&] { raw = fz_new_pixmap_from_page(ctx, page.get(), fz_scale(scale, scale), fz_device_gray(ctx), 0); });
  mu::Pixmap pixmap(ctx, raw);
  const std::uint8_t* samples = fz_pixmap_samples(ctx, raw);
  return {samples, samples + fz_pixmap_stride(ctx, raw) * fz_pixmap_height(ctx, raw)};
}

double mean_absolute_error(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  EXPECT_EQ(a.size(), b.size());
  double sum = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) sum += std::abs(int{a[i]} - int{b[i]});
  return sum / static_cast<double>(a.size());
}

struct ImageStream {
  std::string filter;
  long long width, height, bytes;
};

// Every image stream of the file, in object order.
std::vector<ImageStream> image_streams(const std::string& pdf) {
  QPDF file;
  file.setSuppressWarnings(true);
  file.processFile(pdf.c_str());
  std::vector<ImageStream> images;
  for (auto& object : file.getAllObjects()) {
    if (!object.isStream() || !object.getDict().getKey("/Subtype").isNameAndEquals("/Image")) continue;
    Handle dict = object.getDict();
    Handle filter = dict.getKey("/Filter");
    if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
    images.push_back({filter.isName() ? filter.getName() : "", dict.getKey("/Width").getIntValue(),
                      dict.getKey("/Height").getIntValue(), static_cast<long long>(raw_bytes(object).size())});
  }
  return images;
}

json compress(const std::string& input, const std::string& output, const std::string& method) {
  test::Run run = test::run_converter(compress_request(input, output, method));
  test::expect_single_final_record(run);
  return run.final();
}

// Images qpdf cannot decode go through MuPDF: a JPEG 2000 photo becomes a
// JPEG that looks the same, a JBIG2 page a smaller CCITT G4 image with the
// same pixels; CCITT images stay as they are.
TEST(CompressJob, BalancedReencodesWhatOnlyMuPDFDecodes) {
  test::ScratchDir out;
  std::string photo = test::corpus("jpx-photo-01.pdf");
  json done = compress(photo, out / "photo.pdf", "balanced");
  ASSERT_EQ(done["type"], "done") << done.dump();
  EXPECT_LT(done["outputBytes"].get<double>(), done["originalBytes"].get<double>() / 4);
  ASSERT_EQ(image_streams(out / "photo.pdf").size(), 1u);
  EXPECT_EQ(image_streams(out / "photo.pdf")[0].filter, "/DCTDecode");
  // 1500 × 1125 at 72 dpi is below 150 dpi: only the encoding changes.
  EXPECT_EQ(image_streams(out / "photo.pdf")[0].width, 1500);
  EXPECT_LT(mean_absolute_error(render_grey(photo, 0.5f), render_grey(out / "photo.pdf", 0.5f)), 2.0);

  std::string jbig2 = test::corpus("jbig2-symbol-huffman-synthetic.pdf");
  done = compress(jbig2, out / "jbig2.pdf", "balanced");
  ASSERT_EQ(done["type"], "done") << done.dump();
  std::vector<ImageStream> images = image_streams(out / "jbig2.pdf");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].filter, "/CCITTFaxDecode");
  EXPECT_EQ(images[0].width, 399);
  EXPECT_TRUE(render_grey(jbig2, 1) == render_grey(out / "jbig2.pdf", 1));
  // The lossless mode leaves JBIG2 data alone.
  EXPECT_EQ(compress(jbig2, out / "lossless.pdf", "lossless")["output"], nullptr);

  std::string ccitt = test::corpus("damaged-bad-xref-ccitt.pdf");
  ASSERT_EQ(compress(ccitt, out / "ccitt.pdf", "balanced")["type"], "done");
  auto ccitt_images = [](const std::string& pdf) {
    std::vector<ImageStream> found;
    for (const auto& image : image_streams(pdf))
      if (image.filter == "/CCITTFaxDecode") found.push_back(image);
    return found;
  };
  std::vector<ImageStream> before = ccitt_images(ccitt), after = ccitt_images(out / "ccitt.pdf");
  ASSERT_FALSE(before.empty());
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].width, after[i].width);
    EXPECT_EQ(before[i].bytes, after[i].bytes);
  }
}

// The JBIG2 page of the corpus drawn on a page an eighth of its size: the
// image then stands at 600 dpi, above the bilevel resolution of 300.
void write_jbig2_at_600_dpi(const std::string& path) {
  QPDF source;
  source.processFile(test::corpus("jbig2-symbol-huffman-synthetic.pdf").c_str());
  Handle page_object = source.getAllPages().at(0);
  Handle image = page_object.getKey("/Resources").getKey("/XObject").getKey("/Im");
  QPDF pdf;
  pdf.emptyPDF();
  Handle xobjects = Handle::newDictionary();
  xobjects.replaceKey("/Im", pdf.copyForeignObject(image));
  Handle resources = Handle::newDictionary();
  resources.replaceKey("/XObject", xobjects);
  Handle page = Handle::parse("<< /Type /Page /MediaBox [0 0 48 48] >>");
  page.replaceKey("/Resources", resources);
  page.replaceKey("/Contents", Handle::newStream(&pdf, "q 47.88 0 0 48 0 0 cm /Im Do Q"));
  QPDFPageDocumentHelper(pdf).addPage(QPDFPageObjectHelper(pdf.makeIndirectObject(page)), false);
  QPDFWriter writer(pdf, path.c_str());
  writer.write();
}

TEST(CompressJob, BalancedBringsBilevelImagesDownTo300Dpi) {
  test::ScratchDir out;
  write_jbig2_at_600_dpi(out / "fine.pdf");
  json done = compress(out / "fine.pdf", out / "small.pdf", "balanced");
  ASSERT_EQ(done["type"], "done") << done.dump();
  std::vector<ImageStream> images = image_streams(out / "small.pdf");
  ASSERT_EQ(images.size(), 1u);
  EXPECT_EQ(images[0].filter, "/CCITTFaxDecode");
  // 48 pt at 300 dpi: the long side of 400 samples becomes 200.
  EXPECT_EQ(images[0].height, 200);
  EXPECT_EQ(images[0].width, 200);
  // Seen at 300 dpi, the page keeps its ink where it was.
  EXPECT_LT(mean_absolute_error(render_grey(out / "fine.pdf", 300 / 72.0f), render_grey(out / "small.pdf", 300 / 72.0f)),
            12.0);
}

TEST(PackBilevel, SetsWhiteBitsFromTheMiddleGreyUp) {
  struct Case {
    std::vector<std::uint8_t> samples;
    int width;
    std::vector<std::uint8_t> packed;
  } cases[] = {
      {{0, 255, 128, 129, 0, 0, 0, 255}, 8, {0b01010001}},
      {{255, 255, 255, 255, 255, 255, 255}, 7, {0b11111110}},
      {{255, 0, 0, 0, 0, 0, 0, 0, 255}, 9, {0b10000000, 0b10000000}},
      {{255, 0, 0, 255}, 2, {0b10000000, 0b01000000}},
  };
  for (const auto& c : cases) {
    Samples grey{c.samples, c.width, static_cast<int>(c.samples.size()) / c.width, 1};
    EXPECT_EQ(pack_bilevel(grey), c.packed) << c.width;
  }
}

// The file cut before its cross-reference table and trailer, which qpdf
// cannot read and MuPDF repairs.
std::string cut_before_trailer(const std::string& pdf, const test::ScratchDir& out) {
  std::string bytes = test::read_file(pdf);
  std::size_t cut = std::min({bytes.rfind("\nxref"), bytes.rfind("\ntrailer"), bytes.rfind("startxref")});
  std::string damaged = out / ("cut-" + std::filesystem::path(pdf).filename().string());
  std::ofstream(damaged, std::ios::binary) << bytes.substr(0, cut);
  return damaged;
}

TEST(CompressJob, CompressesWhatMuPDFRepairsFromItsRepairedForm) {
  struct Case {
    const char* file;
    const char* method;
    double at_most;  // of the damaged file's bytes
  } cases[] = {{"latin-paper-tracemonkey.pdf", "lossless", 0.9}, {"jpx-photo-01.pdf", "balanced", 0.25},
               {"jbig2-symbol-huffman-synthetic.pdf", "balanced", 0.5}};
  for (const auto& c : cases) {
    test::ScratchDir out;
    std::string original = test::corpus(c.file);
    std::string damaged = cut_before_trailer(original, out);
    ASSERT_NE(test::capture("qpdf --check '" + damaged + "' 2>&1 || true").find("unable to find trailer"), std::string::npos)
        << c.file;
    json done = compress(damaged, out / "repaired.pdf", c.method);
    ASSERT_EQ(done["type"], "done") << c.file << " " << done.dump();
    ASSERT_EQ(done["output"], out / "repaired.pdf");
    EXPECT_LT(done["outputBytes"].get<double>(), done["originalBytes"].get<double>() * c.at_most) << c.file;
    EXPECT_NE(test::capture("qpdf --check '" + out / "repaired.pdf" + "'").find("No syntax or stream encoding errors"),
              std::string::npos)
        << c.file;
    EXPECT_EQ(test::capture("pdftotext -q '" + original + "' -"),
              test::capture("pdftotext -q '" + out / "repaired.pdf" + "' -"))
        << c.file;
    EXPECT_EQ(test::list_dir(out.path()).size(), 2u);  // the cut file and the copy, no partial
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
