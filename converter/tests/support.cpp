/*
 * Gives the tests their files and folders and runs the converter as a child process. A run sends
 * one request line, gathers the whole output and sorts its lines into JSON records and the rest,
 * which the tests then inspect. Paths are held as UTF-8 strings and converted where they meet
 * std::filesystem.
 */
#include "support.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "child_process.hpp"
#include "files.hpp"

namespace vexa::test {

std::string corpus(const std::string& name) { return std::string(VEXA_CORPUS_DIR) + "/" + name; }

ScratchDir::ScratchDir() : path_(make_scratch_folder()) {}

std::string ScratchDir::operator/(const std::string& name) const { return utf8_string(utf8_path(path_) / utf8_path(name)); }

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error code overload reports a failed removal without throwing, which in a destructor would
  // end the program.
  std::filesystem::remove_all(path_, ignored);
}

Run run_converter(const std::string& line) {
  ChildProcess converter(VEXA_CONVERTER_PATH);
  converter.write_input(line + "\n");
  converter.close_input();
  std::string text;
  char buffer[8192];
  while (std::size_t n = converter.read_output(buffer, sizeof buffer)) text.append(buffer, n);
  Run run;
  // Waiting comes after the output is drained: a child blocked on a full pipe would never exit.
  ChildProcess::Exit exit = converter.wait();
  run.exited = exit.exited;
  run.exit_code = exit.code;
  std::istringstream lines(text);
  std::string record;
  while (std::getline(lines, record)) {
    try {
      run.records.push_back(json::parse(record));
    } catch (const json::exception&) {
      // Stray output, a blank line included, is kept so that expect_single_final_record can fail
      // on it.
      run.unparsed.push_back(record);
    }
  }
  return run;
}

Run run_converter(const json& request) { return run_converter(request.dump()); }

void expect_single_final_record(const Run& run) {
  // Leaves this function before final() would call back() on an empty vector. The calling test
  // itself goes on.
  ASSERT_FALSE(run.records.empty());
  EXPECT_TRUE(run.unparsed.empty());
  EXPECT_TRUE(run.exited) << "the converter died by a signal or a crash";
  std::size_t finals = 0;
  for (const auto& record : run.records) {
    auto type = record.value("type", "");
    if (type == "done" || type == "error" || type == "cancelled") ++finals;
  }
  EXPECT_EQ(finals, 1u);
  auto last = run.final().value("type", "");
  // "cancelled" counts as a final record above but isn't accepted as the last one.
  EXPECT_TRUE(last == "done" || last == "error") << run.final().dump();
}

std::string capture(const std::string& command) { return run_command(command); }

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(utf8_path(path)))
    names.push_back(utf8_string(entry.path().filename()));
  // The directory iterator gives entries in no set order.
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  // Binary mode keeps line ends as they are on Windows. A file that can't be opened reads as
  // empty.
  std::ifstream in(utf8_path(path), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace vexa::test
