#include "support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

extern char** environ;

namespace vexa::test {

std::string corpus(const std::string& name) { return std::string(VEXA_CORPUS_DIR) + "/" + name; }

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vexa-converter-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

Run run_converter(const std::string& line) {
  int in[2], out[2];
  if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  for (int fd : {in[0], in[1], out[0], out[1]}) posix_spawn_file_actions_addclose(&actions, fd);
  char* argv[] = {const_cast<char*>(VEXA_CONVERTER_PATH), nullptr};
  pid_t pid;
  int spawned = posix_spawn(&pid, VEXA_CONVERTER_PATH, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  if (spawned != 0) throw std::runtime_error("cannot start the converter");
  std::string request = line + "\n";
  (void)!::write(in[1], request.data(), request.size());
  ::close(in[1]);

  std::string text;
  char buffer[8192];
  ssize_t n;
  while ((n = ::read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  Run run;
  int status = 0;
  ::waitpid(pid, &status, 0);
  run.exit_status = status;
  std::istringstream lines(text);
  std::string record;
  while (std::getline(lines, record)) {
    try {
      run.records.push_back(json::parse(record));
    } catch (const json::exception&) {
      run.unparsed.push_back(record);
    }
  }
  return run;
}

Run run_converter(const json& request) { return run_converter(request.dump()); }

void expect_single_final_record(const Run& run) {
  ASSERT_FALSE(run.records.empty());
  EXPECT_TRUE(run.unparsed.empty());
  EXPECT_TRUE(WIFEXITED(run.exit_status)) << "the converter died by a signal";
  std::size_t finals = 0;
  for (const auto& record : run.records) {
    auto type = record.value("type", "");
    if (type == "done" || type == "error" || type == "cancelled") ++finals;
  }
  EXPECT_EQ(finals, 1u);
  auto last = run.final().value("type", "");
  EXPECT_TRUE(last == "done" || last == "error") << run.final().dump();
}

std::string capture(const std::string& command) {
  std::string output;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return output;
  char buffer[8192];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  if (::pclose(pipe) != 0) output.clear();
  return output;
}

std::vector<std::string> list_dir(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace vexa::test
