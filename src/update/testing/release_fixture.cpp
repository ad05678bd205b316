/*
 * Gives updater tests private folders and an installer script whose run can be observed. The
 * script writes its arguments to a record file, and wait_for_record polls for that file and reads
 * it back. TestFolders points the process environment at its folders, so it must exist before code
 * under test looks those variables up.
 */
#include "update/testing/release_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vexa_pdf_reader::update::testing {

std::string recording_installer(const std::filesystem::path& record, std::size_t padding) {
  std::string script = "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                       record.string() + ".part' && mv '" + record.string() + ".part' '" + record.string() +
                       "'\nexit 0\n";
  while (padding > 0) {
    // Each line counts its "#" and newline, so the padding is exact: 250 becomes lines of 100, 100
    // and 50 bytes. A remainder of 1 is a bare newline.
    std::size_t line = std::min<std::size_t>(padding, 100);
    script += "#" + std::string(line - 1, 'x');
    script.back() = '\n';
    padding -= line;
  }
  return script;
}

std::optional<std::vector<std::string>> wait_for_record(const std::filesystem::path& record,
                                                        std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(record)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream input(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  if (lines.empty()) return std::nullopt;
  // Drops the count line. A run without arguments gives an empty list, unlike the empty optional
  // for a time-out.
  return std::vector<std::string>(lines.begin() + 1, lines.end());
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!output) throw std::runtime_error("cannot write " + path.string());
}

TestFolders::TestFolders() {
  // The folder the process started with; later fixtures have changed TMPDIR.
  static const std::filesystem::path root = std::filesystem::temp_directory_path();
  // mkdtemp replaces the six X characters in place, so pattern then holds the real folder name.
  std::string pattern = (root / "vexa-updater-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  base_ = pattern;
  std::filesystem::create_directories(base_ / "home");
  std::filesystem::create_directories(data());
  std::filesystem::create_directories(temp());
  ::setenv("HOME", (base_ / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", data().c_str(), 1);
  ::setenv("TMPDIR", temp().c_str(), 1);
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

TestFolders::~TestFolders() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(base_, ignored);
}

}  // namespace vexa_pdf_reader::update::testing
