// The converter's three jobs, in-process through the jobs library, on PDF
// bytes mutated from real files. The first byte picks the job (and for
// images the format); the rest is the PDF. Each run writes into a fresh
// output folder, and its records go to /dev/null. Time and memory per input
// are libFuzzer's -timeout and -rss_limit_mb (bench/fuzz/run.py sets both).
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

#include "jobs.hpp"
#include "records.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return -1;
  static const fs::path folder = fs::temp_directory_path() / ("vexa-fuzz-jobs-" + std::to_string(::getpid()));
  static std::FILE* records = std::fopen("/dev/null", "w");
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  fs::create_directories(folder / "out");
  const fs::path pdf = folder / "in.pdf";
  std::ofstream(pdf, std::ios::binary).write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));

  const std::string stage = "0123456789abcdef0123456789abcdef";
  nlohmann::json request = {{"id", "d"}, {"path", pdf.string()}, {"password", ""}};
  switch (data[0] % 4) {
    case 0:
    case 1:
      request.update({{"kind", "images"}, {"output", (folder / "out").string()}, {"format", data[0] % 4 ? "jpg" : "png"},
                      {"dpi", 150}, {"pages", "1-2"}});
      break;
    case 2:
      request.update({{"kind", "word"}, {"output", (folder / "out" / "a.docx").string()}, {"word_stage_id", stage}});
      break;
    default:
      request.update({{"kind", "compress"}, {"output", (folder / "out" / "small.pdf").string()},
                      {"compression", data[0] & 4 ? "balanced" : "lossless"}, {"stage_id", stage}});
      break;
  }
  vexa::Reporter reporter(records);
  vexa::run_request(request.dump(), reporter);
  if (!reporter.finished()) __builtin_trap();  // every job ends with one final record
  return 0;
}
