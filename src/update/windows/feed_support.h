// What the updater's Windows tests share: the feed of the Linux test server
// (its port in VEXA_TEST_FEED_PORT) and the recording installer it publishes.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/http.h"
#include "update/settings.h"
#include "update/testing/release_signing.h"

namespace vexa_pdf_reader::update::testing {

inline platform::ReleaseFeed windows_test_feed(const std::string& repository) {
  const char* port = std::getenv("VEXA_TEST_FEED_PORT");
  EXPECT_NE(port, nullptr) << "VEXA_TEST_FEED_PORT is not set";
  // By name: Wine checks a certificate against host names only.
  return platform::ReleaseFeed{
      .host = "localhost", .port = static_cast<std::uint16_t>(port ? std::atoi(port) : 0), .repository = repository};
}

inline UpdateSettings windows_test_settings(const std::string& repository) {
  return UpdateSettings{
      .feed = windows_test_feed(repository), .public_key_hex = test_public_key_hex(), .running_version = "1.0.1"};
}

// Where the started installer writes its arguments, and the event it sets
// once it has; both named in the environment that the installer inherits.
class InstallerRecord {
 public:
  InstallerRecord() {
    const std::wstring tag = std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++made());
    path_ = std::filesystem::temp_directory_path() / (L"vexa-installer-record-" + tag);
    std::filesystem::remove(path_);
    const std::wstring event_name = L"vexa-installer-ran-" + tag;
    event_ = CreateEventW(nullptr, TRUE, FALSE, event_name.c_str());
    SetEnvironmentVariableW(L"VEXA_TEST_RECORD", path_.c_str());
    SetEnvironmentVariableW(L"VEXA_TEST_EVENT", event_name.c_str());
  }
  ~InstallerRecord() {
    CloseHandle(event_);
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  InstallerRecord(const InstallerRecord&) = delete;
  InstallerRecord& operator=(const InstallerRecord&) = delete;

  // The arguments the installer was started with, once it has run.
  std::optional<std::vector<std::string>> arguments() const {
    if (WaitForSingleObject(event_, 20000) != WAIT_OBJECT_0) return std::nullopt;
    std::ifstream input(path_);
    std::vector<std::string> lines;
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
  }

 private:
  static int& made() {
    static int count = 0;
    return count;
  }
  std::filesystem::path path_;
  HANDLE event_ = nullptr;
};

// The installer program the feed publishes, built beside the tests.
inline std::filesystem::path test_installer() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / L"vexa_test_installer.exe";
}

}  // namespace vexa_pdf_reader::update::testing
