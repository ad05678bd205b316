#pragma once
// Shared helpers of the converter tests: corpus files, scratch folders and
// running the real executable the way the reader does.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace vexa::test {

using nlohmann::json;

std::string corpus(const std::string& name);

// A fresh folder under the temporary folder, removed with its content.
class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  // `name` inside the folder, joined as the system joins paths.
  std::string operator/(const std::string& name) const;

 private:
  std::string path_;
};

struct Run {
  std::vector<json> records;  // every line of standard output, parsed
  std::vector<std::string> unparsed;  // lines that were not JSON
  bool exited = false;  // on its own, not by a signal or a crash
  int exit_code = -1;
  const json& final() const { return records.back(); }
};

// Starts vexa-converter, writes `line` and a newline, closes its input and
// reads its output to the end.
Run run_converter(const std::string& line);
Run run_converter(const json& request);

// Final records are "done", "error" or "cancelled"; exactly one, last.
void expect_single_final_record(const Run& run);

// Runs a shell command, returning its standard output; empty on failure.
std::string capture(const std::string& command);

std::vector<std::string> list_dir(const std::string& path);

std::string read_file(const std::string& path);

}  // namespace vexa::test
