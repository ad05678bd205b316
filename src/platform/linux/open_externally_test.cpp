#include "platform/open_externally.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/messages.h"

namespace vexa_pdf_reader::platform {
namespace {

// Only failures are tested: a success would start a real desktop program.
// Each test runs in a process of its own, so GIO reads the desktop set here.
void without_portal() {
  // Without this GIO could fall back to a desktop portal after its own failure.
  ::unsetenv("GTK_USE_PORTAL");
}

TEST(OpenExternally, AMissingPathAnswersTheHostsTextAndStartsNothing) {
  without_portal();
  auto opened = open_with_default_handler("/nonexistent-vexa-folder/result.docx");
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), messages::kOpenerFailed);
}

TEST(OpenExternally, ADesktopWithoutAHandlerAnswersTheHostsTextNotGios) {
  without_portal();
  const auto desktop = std::filesystem::temp_directory_path() / ("vexa-no-handler-" + std::to_string(::getpid()));
  std::filesystem::create_directories(desktop / "data");
  std::filesystem::create_directories(desktop / "config");
  ::setenv("XDG_DATA_HOME", (desktop / "data").c_str(), 1);
  ::setenv("XDG_DATA_DIRS", (desktop / "data").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (desktop / "config").c_str(), 1);
  ::setenv("XDG_CONFIG_DIRS", (desktop / "config").c_str(), 1);
  const auto folder = desktop / "output";
  std::filesystem::create_directories(folder);

  auto opened = open_with_default_handler(folder);
  std::filesystem::remove_all(desktop);
  ASSERT_FALSE(opened.has_value());
  EXPECT_EQ(opened.error(), messages::kNoProgramToOpen);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
