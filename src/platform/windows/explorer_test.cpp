// explorer.exe is found by the program search, which looks beside the
// running program first: there the tests' recorder stands in for it.
#include <windows.h>

#include <fstream>
#include <optional>
#include <vector>

#include "core/messages.h"
#include "platform/open_externally.h"
#include "platform/pdf_association.h"
#include "platform/windows/test_support.h"

namespace vexa_pdf_reader::platform {
namespace {

// The environment carries the record path and the event name to the recorder, since a process
// started without an environment block of its own inherits this one.
class WindowsExplorer : public windows::testing::TestFolder {
 protected:
  void SetUp() override {
    TestFolder::SetUp();
    record = folder / L"record";
    const std::wstring name = L"vexa-explorer-" + std::to_wstring(GetCurrentProcessId());
    // The event is manual-reset, so it stays set once signalled. The process id keeps test
    // programs running at the same time from sharing a name.
    ran = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
    SetEnvironmentVariableW(L"VEXA_TEST_RECORD", record.c_str());
    SetEnvironmentVariableW(L"VEXA_TEST_EVENT", name.c_str());
  }
  void TearDown() override {
    CloseHandle(ran);
    TestFolder::TearDown();
  }

  // The arguments explorer.exe was started with, once it has run.
  std::optional<std::vector<std::string>> arguments() const {
    // After 20 seconds without a signal the answer is nullopt, which equals no vector, so the
    // comparison fails instead of the test hanging.
    if (WaitForSingleObject(ran, 20000) != WAIT_OBJECT_0) return std::nullopt;
    std::ifstream input(record);
    std::vector<std::string> lines;
    // Each line counts as one argument, so an address broken at its space would give two entries
    // where the tests expect one.
    for (std::string line; std::getline(input, line);) lines.push_back(line);
    return lines;
  }

  std::filesystem::path record;
  HANDLE ran = nullptr;
};

TEST_F(WindowsExplorer, AnOutputIsShownByExplorerWithItsPathAsTheOnlyArgument) {
  const auto output = folder / L"报告 (1).docx";
  std::ofstream(output) << "x";
  ASSERT_TRUE(open_with_default_handler(output).has_value());
  EXPECT_EQ(arguments(), std::vector<std::string>{utf8(output)});
}

TEST_F(WindowsExplorer, AWebAddressIsHandedToExplorerWhole) {
  const std::string address = "https://example.org/a b?q=\"x\"&r=报告";
  ASSERT_TRUE(open_uri_with_default_handler(address).has_value());
  EXPECT_EQ(arguments(), std::vector<std::string>{address});
}

TEST_F(WindowsExplorer, DefaultAppsOpenTheSettingsPageOfTheRegisteredReader) {
  // The outer optional tells a callback that was not called from one called with an error.
  std::optional<std::expected<void, std::string>> answer;
  make_default_pdf_app([&](std::expected<void, std::string> made) { answer = made; });
  ASSERT_TRUE(answer.has_value()) << "answered before it returns";
  EXPECT_TRUE(answer->has_value());
  EXPECT_EQ(arguments(), std::vector<std::string>{"ms-settings:defaultapps?registeredAppUser=VexaPDFReader"});
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
