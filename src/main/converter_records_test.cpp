/*
 * Checks the cutting of a byte stream into lines and the choice of a job's final record. The line
 * cases append pieces, take the lines and then ask for the rest; the record cases pass records to
 * note() in order and compare what final_payload() answers. The latter run against a real
 * temporary folder, because a cancelled image job counts the files in it.
 */
#include "main/converter_records.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

TEST(RecordLinesTest, LinesAreCutAtNewlinesWhereverThePiecesEnd) {
  struct Case {
    std::vector<std::string> pieces;
    std::vector<std::string> lines;
    std::optional<std::string> rest;
  };
  // In the fifth case the "\r" and its "\n" come in different pieces; the pair must still be
  // recognised, which works because no line is cut before its "\n" is there.
  const Case cases[] = {
      {{"a\nb\n"}, {"a", "b"}, std::nullopt},
      {{"a\r\nb"}, {"a"}, "b"},
      {{"a\r\r\n"}, {"a\r"}, std::nullopt},  // only the "\r" before "\n" goes
      {{"\n\r\n"}, {"", ""}, std::nullopt},
      {{"ab", "c\r", "\nd", "\n"}, {"abc", "d"}, std::nullopt},
      {{"x\r"}, {}, "x\r"},
      {{}, {}, std::nullopt},
  };
  for (const Case& c : cases) {
    RecordLines splitter;
    std::vector<std::string> lines;
    for (const std::string& piece : c.pieces) {
      splitter.append(piece);
      while (auto line = splitter.next()) lines.push_back(*line);
    }
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(splitter.rest(), c.rest);
    // A second call must find nothing, or the last line could be taken twice.
    EXPECT_EQ(splitter.rest(), std::nullopt);
  }
}

TEST(RecordMemoryTest, FinalRecordsAreHeldAndEverythingElseSent) {
  RecordMemory memory("word", "");
  struct Case {
    const char* record;
    bool send;
  };
  // The bare string "done" is sent although it looks final: only an object with a "type" can be
  // held.
  const Case cases[] = {
      {R"({"type":"progress","completed":1})", true}, {R"({"type":"page"})", true},
      {R"({"message":"no type"})", true},             {R"({"type":7})", true},
      {"5", true},                                    {R"("done")", true},
      {R"({"type":"done"})", false},                  {R"({"type":"error"})", false},
      {R"({"type":"cancelled"})", false},
  };
  for (const Case& c : cases) EXPECT_EQ(memory.note(Json::parse(c.record)), c.send) << c.record;
}

// Gives each test a fresh folder in which five files count as "png": 1.png to 5.png. The extension
// is compared with its case, so 6.PNG does not count, nor does notes.txt.
class FinalPayloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vexa-final-XXXXXX").string();
    // mkdtemp() writes the name it chose over the X's in `pattern`, which is why the string is not
    // const and is read only after the call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png", "6.PNG", "notes.txt"}) {
      std::ofstream(folder_ / name) << "x";
    }
  }
  void TearDown() override { fs::remove_all(folder_); }

  Json progress(int completed, int total, const fs::path& folder) const {
    return {{"type", "progress"}, {"output", folder.string()}, {"completed", completed}, {"total", total}};
  }

  fs::path folder_;
};

TEST_F(FinalPayloadTest, TheFirstMatchingRuleChoosesTheFinalRecord) {
  const Json done = {{"type", "done"}, {"output", "/o/r.docx"}};
  const Json error = {{"type", "error"}, {"message", "坏了"}};
  const Json stopped = {{"type", "cancelled"}, {"message", "stopped"}};
  const Json cancelled_plain = {{"type", "error"}, {"cancelled", true}, {"message", "已取消转换。"}};
  // Never created, so that listing it fails and the remembered count is used.
  const fs::path absent = folder_ / "absent";
  auto counted = [&](int completed, int total, const fs::path& folder) {
    return Json{{"type", "error"}, {"cancelled", true}, {"completed", completed}, {"total", total},
                {"output", folder.string()}};
  };
  struct Case {
    const char* name;
    std::string kind;
    std::vector<Json> records;
    bool cancelled;
    Json expected;
  };
  // The rules in order: a held done, the plain cancel text without progress, the counted cancel,
  // another held record, and last a text chosen by kind. "cancelled without image progress" does
  // pass a progress record, but a job of kind "word" does not remember it.
  const std::vector<Case> cases = {
      {"done wins over cancel", "images", {progress(4, 10, folder_), done}, true, done},
      {"the last final record counts", "word", {done, error, stopped}, false, stopped},
      {"a later done replaces an error", "word", {error, done}, false, done},
      {"cancelled without image progress", "word", {progress(4, 10, folder_), stopped}, true, cancelled_plain},
      {"cancelled images count the folder", "images", {progress(4, 10, folder_), error}, true,
       counted(5, 10, folder_)},
      {"the count stops at the total", "images", {progress(2, 3, folder_)}, true, counted(3, 3, folder_)},
      {"an unlistable folder keeps the remembered count", "images", {progress(4, 10, absent)}, true,
       counted(4, 10, absent)},
      {"bad counts are 0", "images",
       {{{"type", "progress"}, {"output", absent.string()}, {"completed", -1}, {"total", 2.5}}}, true,
       counted(0, 0, absent)},
      {"progress without a folder is not remembered", "images",
       {{{"type", "progress"}, {"completed", 4}, {"total", 10}}}, true, cancelled_plain},
      {"a held error when not cancelled", "images", {progress(4, 10, folder_), error}, false, error},
      {"compress without a final record", "compress", {}, false,
       {{"type", "error"}, {"message", "PDF 压缩意外中断，请重试。"}}},
      {"images without a final record", "images", {progress(4, 10, folder_)}, false,
       {{"type", "error"}, {"message", "转换组件意外停止。已完成的图片保留在输出目录。"}}},
      {"word without a final record", "word", {}, false,
       {{"type", "error"}, {"message", "转换组件意外停止。已完成的图片保留在输出目录。"}}},
  };
  for (const Case& c : cases) {
    // The format is "png" even for word and compress; it matters only when images are counted.
    RecordMemory memory(c.kind, "png");
    for (const Json& record : c.records) memory.note(record);
    EXPECT_EQ(memory.final_payload(c.cancelled), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace vexa_pdf_reader
