#include "platform/paths.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

namespace fs = std::filesystem;

TEST(WorkingFolder, IsReadAtAnyDepth) {
  const fs::path before = fs::current_path();
  const fs::path top = fs::temp_directory_path() / ("vexa-deep-" + std::to_string(getpid()));
  fs::create_directory(top);
  // Each step is entered by its own name, so the whole path may exceed what one system call takes.
  fs::current_path(top);
  std::string expected = fs::current_path().string();
  const std::string step(200, 'd');
  while (expected.size() <= 2 * PATH_MAX) {
    fs::create_directory(step);
    fs::current_path(step);
    expected += "/" + step;
  }
  const std::string folder = working_folder();
  fs::current_path(before);
  fs::remove_all(top);
  EXPECT_EQ(folder, expected);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
