// Every job on every corpus file ends with exactly one final record and one
// of the converter's own texts: no crash, no hang, no raw library message.
#include <filesystem>
#include <map>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "messages.hpp"
#include "docx_check.hpp"
#include "support.hpp"

namespace vexa {
namespace {

using test::json;

// file name → user password, from the corpus manifest ("user=abc").
std::map<std::string, std::string> passwords() {
  std::map<std::string, std::string> found;
  std::ifstream manifest(test::corpus("MANIFEST.tsv"));
  std::string line;
  while (std::getline(manifest, line)) {
    std::vector<std::string> fields;
    std::stringstream columns(line);
    for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
    if (fields.size() > 5 && fields[5].rfind("user=", 0) == 0) {
      std::string value = fields[5].substr(5);
      found[fields[0]] = value.substr(0, value.find(' '));
    }
  }
  return found;
}

bool known_failure(const std::string& message) {
  static const std::set<std::string> texts = {
      msg::kDamaged,   msg::kEncrypted, msg::kSigned,        msg::kNoTextLayer,
      msg::kWrongPassword, msg::kOutOfMemory};
  return texts.count(message) || message.find("损坏") != std::string::npos;
}

TEST(CorpusSweep, EveryJobEndsWithOneKnownRecord) {
  auto secrets = passwords();
  ASSERT_FALSE(secrets.empty());
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(VEXA_CORPUS_DIR))
    if (entry.path().extension() == ".pdf") files.push_back(entry.path());
  ASSERT_GE(files.size(), 40u);
  for (const auto& pdf : files) {
    std::string name = pdf.filename().string();
    std::string password = secrets.count(name) ? secrets[name] : "";
    test::ScratchDir out;
    json base = {{"id", "doc"}, {"path", pdf.string()}, {"password", password}};
    json images = base;
    images.update({{"kind", "images"}, {"output", out.path()}, {"format", "jpg"}, {"dpi", 150}, {"pages", "1"}});
    json word = base;
    word.update({{"kind", "word"}, {"output", out / "w.docx"}, {"word_stage_id", "11111111111111111111111111111111"}});
    json compress = base;
    compress.update({{"kind", "compress"}, {"output", out / "c.pdf"}, {"compression", "balanced"},
                     {"stage_id", "22222222222222222222222222222222"}});
    for (const auto& request : {images, word, compress}) {
      test::Run run = test::run_converter(request);
      SCOPED_TRACE(name + " " + request["kind"].get<std::string>());
      test::expect_single_final_record(run);
      if (run.final()["type"] == "error") EXPECT_TRUE(known_failure(run.final().value("message", ""))) << run.final().dump();
    }
    // Encrypted files open for images and Word with their password.
    if (!password.empty()) EXPECT_TRUE(std::filesystem::exists(out / "w.docx")) << name;
    if (std::filesystem::exists(out / "w.docx")) EXPECT_EQ(test::docx_problems(out / "w.docx"), std::vector<std::string>{}) << name;
    for (const auto& left : test::list_dir(out.path())) EXPECT_EQ(left.find(".partial"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace vexa
