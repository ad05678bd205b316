// What the Windows platform tests share: a fresh folder per test, the test
// child's path and text conversions.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/windows/utf16.h"

namespace vexa_pdf_reader::platform::windows::testing {

// A folder of the test's own under the temporary folder, removed afterwards.
class TestFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::filesystem::temp_directory_path() / ("vexa-" + std::to_string(GetCurrentProcessId()) + "-" +
                                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::string utf8(const std::filesystem::path& path) const { return narrow(path.wstring()); }

  std::filesystem::path folder;
};

// The helper program built beside the tests.
inline std::filesystem::path test_child() {
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  return std::filesystem::path(self).parent_path() / L"vexa_test_child.exe";
}

}  // namespace vexa_pdf_reader::platform::windows::testing
