// What the updater's tests on Linux share: the signed releases and recording
// shell of the two headers below, an installer that records how it was
// started, and folders of their own for HOME, XDG_DATA_HOME and TMPDIR.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/shell.h"
#include "update/testing/recording_shell.h"
#include "update/testing/release_signing.h"

namespace vexa_pdf_reader::update::testing {

// A shell script that writes its argument count and arguments, one a line, to
// `record`, then exits; `padding` bytes of comment make it as large as needed.
std::string recording_installer(const std::filesystem::path& record, std::size_t padding = 0);
// The recorded argument list once the installer has run, or none after `limit`.
std::optional<std::vector<std::string>> wait_for_record(const std::filesystem::path& record,
                                                        std::chrono::milliseconds limit = std::chrono::seconds(10));

void write_file(const std::filesystem::path& path, std::string_view bytes);

// Fresh folders for the test, named by HOME, XDG_DATA_HOME and TMPDIR while it
// lives (no proxy for 127.0.0.1 either); removed afterwards.
class TestFolders {
 public:
  TestFolders();
  ~TestFolders();
  TestFolders(const TestFolders&) = delete;
  TestFolders& operator=(const TestFolders&) = delete;

  const std::filesystem::path& base() const { return base_; }
  std::filesystem::path data() const { return base_ / "data"; }
  std::filesystem::path temp() const { return base_ / "tmp"; }
  std::filesystem::path cache() const { return data() / "com.vexa.pdfreader" / "online-update"; }

 private:
  std::filesystem::path base_;
};

}  // namespace vexa_pdf_reader::update::testing
