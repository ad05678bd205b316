/*
 * Tests the export of PDF pages to PNG and JPEG files, both through the converter process and
 * through the functions behind it. The ImagesJob tests send a JSON request, then check the records
 * that come back and the files left in a scratch directory. The others call the renderer, the
 * encoder and the scheduling figures directly. Small readers of PNG and JPEG bytes supply sizes,
 * chunk names and completeness, so those checks do not rest on the encoder's own account, and
 * reference_rgb supplies the pixels a PNG must reproduce.
 */
#include "images_job.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>
#include <png.h>

#include "encode.hpp"
#include "image_error.hpp"
#include "image_levels.hpp"
#include "messages.hpp"
#include "mupdf.hpp"
#include "child_process.hpp"
#include "support.hpp"

namespace vexa {
namespace {

using test::json;

// An empty `pages` asks for the whole document. The defaults let a test spell out only the options
// it is about.
json images_request(const std::string& pdf, const std::string& output, const std::string& format = "png",
                    unsigned dpi = 150, const std::string& pages = "", const std::string& password = "") {
  return {{"id", "doc"}, {"kind", "images"}, {"output", output}, {"format", format}, {"dpi", dpi},
          {"pages", pages}, {"password", password}, {"path", pdf}};
}

struct Size {
  int width, height;
  bool operator==(const Size&) const = default;
};

// Reads the size from the PNG header or the first JPEG frame marker.
Size image_size(const std::string& bytes) {
  // A plain char may be signed, and a byte such as 0xFF would then spoil the shifts below. at()
  // throws on a file that is too short instead of reading past its end.
  auto u8 = [&](std::size_t i) { return static_cast<unsigned char>(bytes.at(i)); };
  // The 8-byte signature is followed by the header chunk's length and type, 4 bytes each, so the
  // width starts at byte 16 and the height at 20, high byte first. The bytes 0, 0, 4, 251 make 4 ×
  // 256 + 251 = 1275.
  if (bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0)
    return {(u8(16) << 24) | (u8(17) << 16) | (u8(18) << 8) | u8(19),
            (u8(20) << 24) | (u8(21) << 16) | (u8(22) << 8) | u8(23)};
  if (u8(0) == 0xFF && u8(1) == 0xD8)
    for (std::size_t i = 2; i + 9 < bytes.size();) {
      int marker = u8(i + 1);
      // The length counts its own two bytes but not the two of the marker, which is why the step
      // below adds 2. A segment of length 16 that starts at byte 2 is followed by one at byte 20.
      int length = (u8(i + 2) << 8) | u8(i + 3);
      // C0 and C2 open baseline and progressive frames. After the marker, the length and one byte
      // of precision come the height and then the width, the reverse of the order in Size.
      if (marker == 0xC0 || marker == 0xC2) return {(u8(i + 7) << 8) | u8(i + 8), (u8(i + 5) << 8) | u8(i + 6)};
      i += 2 + static_cast<std::size_t>(length);
    }
  // No expected size is 0 × 0, so an unknown format fails the comparison.
  return {0, 0};
}

// Looks only at the ends of the file, which is enough to tell an image that was cut off while
// being written; the pixels in between are not decoded.
bool is_whole_image(const std::string& bytes) {
  // The closing chunk of a PNG holds no data, so its type and checksum are the same eight bytes in
  // each file.
  static const std::string png_end("IEND\xAE\x42\x60\x82", 8);
  if (bytes.size() > png_end.size() && bytes.compare(bytes.size() - png_end.size(), png_end.size(), png_end) == 0)
    return true;
  return bytes.size() > 4 && bytes.compare(0, 2, "\xFF\xD8") == 0 && bytes.compare(bytes.size() - 2, 2, "\xFF\xD9") == 0;
}

TEST(ImagesJob, PixelSizesFollowTheResolutionAndRotation) {
  // A size is points × dpi / 72: 612 × 150 / 72 = 1275. For the rotated A4 page 842 points give
  // 1754.2 and so 1755 pixels of width, and 595 give 1239.6 and so 1240 of height.
  struct Case {
    const char* file;
    const char* format;
    unsigned dpi;
    const char* page;
    Size size;
  } cases[] = {
      // US letter, 612 × 792 pt
      {"latin-paper-tracemonkey.pdf", "png", 150, "1", {1275, 1650}},
      {"latin-paper-tracemonkey.pdf", "jpg", 200, "2", {1700, 2200}},
      {"latin-paper-tracemonkey.pdf", "png", 300, "14", {2550, 3300}},
      // A4, 595 × 842 pt, with /Rotate 270: landscape, partial pixels rounded up
      {"rotated-90-270-slides.pdf", "png", 150, "1", {1755, 1240}},
  };
  for (const auto& c : cases) {
    test::ScratchDir out;
    test::Run run = test::run_converter(images_request(test::corpus(c.file), out.path(), c.format, c.dpi, c.page));
    test::expect_single_final_record(run);
    // Stops here on an error record, because the lines below rely on the output folder that a
    // finished job names.
    ASSERT_EQ(run.final()["type"], "done") << run.final().dump();
    std::string folder = run.final()["output"];
    // Files carry the plain page number without leading zeros, so the page string is also the file
    // name.
    std::string image = test::read_file(folder + "/" + c.page + "." + c.format);
    EXPECT_EQ(image_size(image), c.size) << c.file << " page " << c.page << " " << c.format;
  }
}

// Decodes a PNG to 8-bit RGB, grey files expanded; empty when it is not one.
std::vector<std::uint8_t> decode_png_rgb(const std::string& bytes) {
  png_image image{};
  // libpng's simplified reader wants a zeroed struct with the version set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return {};
  // The format is set after the header is read, which would overwrite it, and before
  // PNG_IMAGE_SIZE, which computes the buffer from it. It is also what makes libpng expand grey to
  // three equal components.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
  // A row stride of 0 means packed rows, the layout reference_rgb returns, so the two vectors can
  // be compared directly.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  return pixels;
}

// A page painted in colour by the export's renderer, rows packed.
std::vector<std::uint8_t> reference_rgb(const mu::Document& document, int index, float scale) {
  // `index` counts from 0, whereas render_page_image takes page numbers from 1; callers subtract
  // one.
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, index));
  fz_display_list* list = nullptr;
  mu::guarded(ctx, [&] { list = fz_new_display_list_from_page(ctx, page.get()); });
  mu::DisplayList owned_list(ctx, list);
  fz_pixmap* raw = mu::render_display_list(ctx, list, fz_scale(scale, scale), fz_device_rgb(ctx));
  mu::Pixmap pixmap(ctx, raw);
  std::size_t row = static_cast<std::size_t>(fz_pixmap_width(ctx, raw)) * 3;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < fz_pixmap_height(ctx, raw); ++y) {
    // Copied row by row, since the pixmap's stride may be larger than the bytes of a row.
    const std::uint8_t* from = fz_pixmap_samples(ctx, raw) + y * fz_pixmap_stride(ctx, raw);
    pixels.insert(pixels.end(), from, from + row);
  }
  return pixels;
}

// Pages whose only colour space is an RGB image of greys are written grey
// and keep every pixel; pages with real colour stay RGB.
TEST(PageImage, NeutralPagesWithColourImagesBecomeGreyWithTheSamePixels) {
  mu::Context context;
  mu::Document document(context, test::corpus("latin-paper-tracemonkey.pdf"), "");
  struct Case {
    std::size_t page;
    int png_colour_type;  // 0 grey, 2 RGB
  } cases[] = {{2, 0}, {13, 0}, {6, 2}, {1, 0}};
  for (const auto& c : cases) {
    std::string png = render_page_image(document, c.page, {ImageFormat::Png, "png", 150});
    // Keeps the read of byte 25 within the file.
    ASSERT_GT(png.size(), 26u);
    // Byte 25 is the colour type in the PNG header, after the width, the height and one byte of
    // bit depth.
    EXPECT_EQ(static_cast<int>(png[25]), c.png_colour_type) << "page " << c.page;
    std::vector<std::uint8_t> decoded = decode_png_rgb(png);
    ASSERT_FALSE(decoded.empty()) << "page " << c.page;
    // A page written grey is compared after expansion to RGB with the page painted in RGB, so a
    // pixel that had any colour would show up as a difference.
    EXPECT_TRUE(decoded == reference_rgb(document, static_cast<int>(c.page) - 1, 150.0f / 72.0f)) << "page " << c.page;
  }
}

// The chunk types of a PNG file in order, read from their length fields.
std::vector<std::string> png_chunks(const std::string& bytes) {
  std::vector<std::string> names;
  // Widened to an unsigned 32-bit value, so that shifting the top byte by 24 cannot run into a
  // sign bit.
  auto u8 = [&](std::size_t i) { return std::uint32_t{static_cast<unsigned char>(bytes.at(i))}; };
  // Starts after the 8-byte signature and stops when no full length and type are left.
  for (std::size_t at = 8; at + 8 <= bytes.size();) {
    std::uint32_t length = (u8(at) << 24) | (u8(at + 1) << 16) | (u8(at + 2) << 8) | u8(at + 3);
    names.push_back(bytes.substr(at + 4, 4));
    // A chunk is its data plus 12 bytes for length, type and checksum. The header chunk holds 13
    // bytes of data, so the walk goes from 8 to 33.
    at += 12 + std::size_t{length};
  }
  return names;
}

// A colour page at 300 dpi compresses to several megabytes, written as a
// run of image data chunks; they decode to the page as MuPDF paints it.
TEST(PageImage, LargeColourPagesKeepEveryPixelAcrossImageChunks) {
  mu::Context context;
  mu::Document document(context, test::corpus("dup-images-beamer-guide.pdf"), "");
  std::string png = render_page_image(document, 5, {ImageFormat::Png, "png", 300});
  std::vector<std::string> chunks = png_chunks(png);
  // Header, resolution, at least two data chunks and the end make five. Ending the test here also
  // protects the index below.
  ASSERT_GE(chunks.size(), 5u);
  EXPECT_EQ(chunks.front(), "IHDR");
  EXPECT_EQ(chunks[1], "pHYs");
  EXPECT_GT(std::count(chunks.begin(), chunks.end(), "IDAT"), 1);
  EXPECT_EQ(chunks.back(), "IEND");
  EXPECT_EQ(static_cast<int>(png[25]), 2);
  EXPECT_TRUE(decode_png_rgb(png) == reference_rgb(document, 4, 300.0f / 72.0f));
}

// JPEG blocks are 8 × 8 pixels; a window of text whose size is no multiple
// of 8 shows whether the partial blocks at the right and bottom edges keep
// their pixels, in grey and in colour.
TEST(JpegEncoder, KeepsTheLastRowAndColumnOfAnyWidth) {
  mu::Context context;
  mu::Document document(context, test::corpus("latin-paper-tracemonkey.pdf"), "");
  fz_context* ctx = document.ctx();
  mu::Page page(ctx, mu::load_page(document, 0));
  // Grey and RGB are encoded separately, with one and three components to a pixel.
  for (fz_colorspace* space : {fz_device_gray(ctx), fz_device_rgb(ctx)}) {
    fz_pixmap* raw = nullptr;
    mu::guarded(ctx, [&] { raw = fz_new_pixmap_from_page(ctx, page.get(), fz_scale(2, 2), space, 0); });
    mu::Pixmap pixmap(ctx, raw);
    const int n = fz_pixmap_components(ctx, raw);
    const std::ptrdiff_t stride = fz_pixmap_stride(ctx, raw);
    // Body text of the first column, ending inside lines and letters.
    const int left = 150, top = 300, width = 501, height = 203;
    // The window lies inside the larger pixmap and keeps its stride, so the encoder has to step by
    // the stride and not by the window's width. 501 is 62 blocks and 5 columns, 203 is 25 blocks
    // and 3 rows, which leaves partial blocks on both edges.
    const std::uint8_t* origin = fz_pixmap_samples(ctx, raw) + top * stride + left * n;
    test::DecodedJpeg decoded = test::decode_jpeg(encode_jpeg({origin, width, height, n, stride}, 150, 85));
    ASSERT_EQ(decoded.width, width);
    ASSERT_EQ(decoded.height, height);
    ASSERT_EQ(decoded.components, n);
    // The mean absolute difference of the components over a rectangle; x1 and y1 lie just outside
    // it.
    auto error = [&](int x0, int y0, int x1, int y1) {
      double sum = 0;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          for (int c = 0; c < n; ++c)
            sum += std::abs(int{origin[y * stride + x * n + c]} -
                            int{decoded.pixels[(static_cast<std::size_t>(y) * width + x) * n + c]});
      return sum / ((x1 - x0) * (y1 - y0) * n);
    };
    EXPECT_LT(error(0, 0, width, height), 4.0) << n;
    // The last column is one in 501, so damage to it would hardly move the figure for the whole
    // window. It and the last row are therefore measured alone.
    EXPECT_LT(error(width - 1, 0, width, height), 8.0) << "last column, " << n;
    EXPECT_LT(error(0, height - 1, width, height), 8.0) << "last row, " << n;
  }
}

TEST(ImagesJob, MixedPageSizesKeepTheirOwnSize) {
  test::ScratchDir out;
  // No page list is given, so all three pages are exported. Partial pixels round up again: 649
  // points come to 1352.1 and so 1353 pixels.
  test::Run run = test::run_converter(images_request(test::corpus("mixed-sizes-01.pdf"), out.path(), "png", 150));
  ASSERT_EQ(run.final()["type"], "done");
  std::string folder = run.final()["output"];
  // Page boxes 612 × 792, 649 × 323 and 792 × 612 pt.
  const Size expected[] = {{1275, 1650}, {1353, 673}, {1650, 1275}};
  for (int p = 1; p <= 3; ++p)
    EXPECT_EQ(image_size(test::read_file(folder + "/" + std::to_string(p) + ".png")), expected[p - 1]) << p;
}

TEST(ImagesJob, ReportsProgressAndNamesFilesByPageNumber) {
  test::ScratchDir out;
  // The list mixes a range with single pages and comes to five. The names below are in text order,
  // which puts 64.jpg before 9.jpg.
  test::Run run = test::run_converter(
      images_request(test::corpus("outline-nested-live-manual.pdf"), out.path(), "jpg", 150, "2-4,9,64"));
  test::expect_single_final_record(run);
  const json& done = run.final();
  ASSERT_EQ(done["type"], "done") << done.dump();
  EXPECT_EQ(done["message"], msg::kImagesDone);
  std::string folder = done["output"];
  EXPECT_EQ(std::filesystem::path(folder).parent_path(), out.path());
  EXPECT_EQ(test::list_dir(folder), (std::vector<std::string>{"2.jpg", "3.jpg", "4.jpg", "64.jpg", "9.jpg"}));

  std::vector<int> completed;
  for (const auto& record : run.records)
    if (record["type"] == "progress") {
      // The folder is already named in the progress records and must be the one the final record
      // gives.
      EXPECT_EQ(record["output"], folder);
      EXPECT_EQ(record["total"], 5);
      completed.push_back(record["completed"]);
      if (completed.back() > 0) EXPECT_EQ(record["message"], msg::pages_completed(completed.back(), 5));
    }
  // These are counts of finished pages, not page numbers. They start with a record of 0 and rise
  // by one, with none skipped or repeated.
  EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST(ImagesJob, NumbersTheFolderWhenTheNameIsTaken) {
  test::ScratchDir out;
  // Takes the document's own name before the first run, so that run has to move on to (2) and the
  // second run, finding both, to (3).
  std::filesystem::create_directory(out / "mixed-sizes-01");
  std::vector<std::string> folders;
  for (int i = 0; i < 2; ++i) {
    test::Run run = test::run_converter(images_request(test::corpus("mixed-sizes-01.pdf"), out.path(), "png", 150, "1"));
    folders.push_back(run.final()["output"]);
  }
  EXPECT_EQ(folders, (std::vector<std::string>{out / "mixed-sizes-01 (2)", out / "mixed-sizes-01 (3)"}));
  // The folder that was there before must not receive any images.
  EXPECT_TRUE(test::list_dir(out / "mixed-sizes-01").empty());
}

TEST(ImagesJob, RefusesBadOptionsBeforeCreatingAFolder) {
  // The document has three pages, so "4" is out of range, and "3-1" gets the same message for
  // running backwards. The format must match exactly, so "PNG" is refused as "tiff" is.
  struct Case {
    const char* format;
    unsigned dpi;
    const char* pages;
    std::string message;
  } cases[] = {
      {"png", 150, "1-3,x", msg::kPagesMalformed},
      {"png", 150, "3-1", "页码必须在 1–3 之间，起始页不能大于结束页。"},
      {"png", 150, "4", "页码必须在 1–3 之间，起始页不能大于结束页。"},
      {"tiff", 150, "", msg::kBadImageFormat},
      {"PNG", 150, "", msg::kBadImageFormat},
      {"png", 0, "", msg::kBadDpi},
      {"jpg", 72, "", msg::kBadDpi},
  };
  for (const auto& c : cases) {
    test::ScratchDir out;
    test::Run run =
        test::run_converter(images_request(test::corpus("mixed-sizes-01.pdf"), out.path(), c.format, c.dpi, c.pages));
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["type"], "error");
    EXPECT_EQ(run.final()["message"], c.message) << c.format << " " << c.dpi << " " << c.pages;
    // A refused request must leave nothing behind, not even an empty folder.
    EXPECT_TRUE(test::list_dir(out.path()).empty());
  }
}

TEST(ImagesJob, TellsMissingAndUnwritablePlacesApart) {
  test::ScratchDir out;
  std::string pdf = test::corpus("mixed-sizes-01.pdf");
  // An output folder that does not exist, or is a file, gets the same message as a missing PDF.
  // /sys does exist, but no folder can be created in it, even by root, so it stands for a place
  // that cannot be written.
  struct Case {
    std::string input, output, message;
  } cases[] = {
      {out / "absent.pdf", out.path(), msg::kMissingInput},
      {pdf, out / "absent-folder", msg::kMissingInput},
      {pdf, pdf, msg::kMissingInput},  // a file where the folder should be
      {pdf, "/sys", msg::kUnwritable},
  };
  for (const auto& c : cases) {
    test::Run run = test::run_converter(images_request(c.input, c.output, "png", 150, "1"));
    test::expect_single_final_record(run);
    EXPECT_EQ(run.final()["message"], c.message) << c.input << " → " << c.output;
  }
}

TEST(ImagesJob, OpensEncryptedFilesWithTheirPassword) {
  // An empty password on a file that needs one is reported just like a wrong one. The last file
  // has only an owner password and opens without any.
  struct Case {
    const char* file;
    const char* password;
    bool opens;
  } cases[] = {
      {"encrypted-userpw-aes256-01.pdf", "abc", true},
      {"encrypted-userpw-aes256-01.pdf", "", false},
      {"encrypted-userpw-rc4-novapdf.pdf", "test", true},
      {"encrypted-userpw-rc4-novapdf.pdf", "wrong", false},
      {"encrypted-userpw-aes256-qpdf.pdf", "master", true},  // the owner password opens it too
      {"encrypted-ownerpw-rc4-40bit.pdf", "", true},
  };
  for (const auto& c : cases) {
    test::ScratchDir out;
    test::Run run =
        test::run_converter(images_request(test::corpus(c.file), out.path(), "png", 150, "1", c.password));
    test::expect_single_final_record(run);
    if (c.opens)
      EXPECT_EQ(run.final()["type"], "done") << c.file << " " << run.final().dump();
    else
      EXPECT_EQ(run.final()["message"], msg::kWrongPassword) << c.file;
  }
}

// Damaged files and unusual image codecs end with one final record, and a
// damaged file that does not render says so.
TEST(ImagesJob, EndsCleanlyOnDamagedAndUnusualFiles) {
  const char* files[] = {"damaged-bad-xref-ccitt.pdf", "damaged-truncated-scan.pdf", "scanned-imageonly-form-damaged.pdf",
                         "jbig2-symbol-huffman-synthetic.pdf", "jpx-photo-01.pdf", "cjk-ja-vertical-cmap-nonembedded.pdf",
                         "type3-pdflib-zos.pdf", "forms-xfa-signed.pdf"};
  // Either outcome is accepted for these files, as long as there is one final record; an error
  // must contain the word for "damaged".
  for (const char* file : files) {
    test::ScratchDir out;
    test::Run run = test::run_converter(images_request(test::corpus(file), out.path(), "png", 150, "1"));
    test::expect_single_final_record(run);
    if (run.final()["type"] == "error")
      EXPECT_NE(run.final()["message"].get<std::string>().find("损坏"), std::string::npos) << file;
  }
  test::ScratchDir out;
  std::string not_pdf = out / "notes.pdf";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before the converter opens it.
  std::ofstream(not_pdf) << "this is not a PDF\n";
  test::Run run = test::run_converter(images_request(not_pdf, out.path()));
  EXPECT_EQ(run.final()["message"], msg::kDamaged);
}

// The reader cancels by killing the process; what stays behind must be whole
// images under their final names and nothing else.
TEST(ImagesJob, AKilledExportLeavesOnlyWholeImages) {
  test::ScratchDir out;
  // The request is one line of JSON, so the newline completes it.
  std::string request = images_request(test::corpus("large-cjk-ja-pldoc-270p.pdf"), out.path(), "png", 300).dump() + "\n";
  // The child is driven by hand here, because the test has to stop it halfway through its output.
  test::ChildProcess converter(VEXA_CONVERTER_PATH);
  ASSERT_TRUE(converter.write_input(request));
  converter.close_input();

  // Kill once three pages are reported, while others are being written.
  std::string seen;
  char buffer[4096];
  std::size_t n;
  // Searches all the output so far, since the mark may be split between two reads. The comma keeps
  // 3 from matching 30. A read of 0 bytes also ends the loop, so a converter that exits early does
  // not hang the test.
  while (seen.find("\"completed\":3,") == std::string::npos && (n = converter.read_output(buffer, sizeof buffer)) > 0)
    seen.append(buffer, n);
  converter.kill();
  // Waits until the process is gone, so that no file can still change while the folder is
  // examined.
  converter.wait();

  auto folders = test::list_dir(out.path());
  ASSERT_EQ(folders.size(), 1u);
  auto files = test::list_dir(out / folders[0]);
  // Three pages were reported before the kill, so at least three files must be there. Fewer than
  // the document's 270 pages shows that the kill came before the export was finished.
  EXPECT_GE(files.size(), 3u);
  EXPECT_LT(files.size(), 270u);
  for (const auto& name : files) {
    // A partly written file left under a temporary name with another ending would fail here, and
    // one under its final name in the check below.
    EXPECT_EQ(std::filesystem::path(name).extension(), ".png") << name;
    EXPECT_TRUE(is_whole_image(test::read_file(out / folders[0] + "/" + name))) << name;
  }
}

// The weights are compared with each other and with rough lower bounds, not with exact values, so
// the formula can be tuned as long as heavy pages stay clearly heavier.
TEST(PageWeight, FiguresAndScansWeighMoreThanText) {
  mu::Context context;
  mu::Document paper(context, test::corpus("latin-paper-tracemonkey.pdf"), "");
  // Page 11 holds the paper's large vector plot; 12 and 14 are text.
  EXPECT_GT(page_weight(paper, 11), 10 * page_weight(paper, 12));
  EXPECT_GT(page_weight(paper, 12), page_weight(paper, 14));
  EXPECT_GT(page_weight(paper, 14), 0);
  // Every page is a 2480 × 3506 scan; the first also has two RGB overlays.
  mu::Document scan(context, test::corpus("scanned-jbig2-ocr-8p.pdf"), "");
  EXPECT_GT(page_weight(scan, 1), 3 * page_weight(scan, 2));
  // The bound follows from the scan's pixel count: 2480 × 3506 / 50 is about 174,000.
  EXPECT_GT(page_weight(scan, 2), 2480.0 * 3506 / 50);
  // The slides show photographs inside embedded pages: six to eight on
  // pages 4 to 7, none on the title and outline pages 2 and 3.
  mu::Document slides(context, test::corpus("dup-images-beamer-guide.pdf"), "");
  for (std::size_t photos : {4, 5, 6, 7})
    for (std::size_t text : {2, 3}) EXPECT_GT(page_weight(slides, photos), 10 * page_weight(slides, text)) << photos;
}

TEST(WorkerCount, NeverExceedsThePagesOrFallsBelowOne) {
  // Even a job without pages gets one worker.
  EXPECT_EQ(worker_count(0), 1u);
  EXPECT_EQ(worker_count(1), 1u);
  // hardware_concurrency may return 0 when the number is unknown, hence the floor of one in the
  // bound.
  EXPECT_LE(worker_count(1000), std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace
}  // namespace vexa
