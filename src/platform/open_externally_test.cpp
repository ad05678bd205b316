#include "platform/open_externally.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

// Only the failure is tested: a success would start a real desktop program.
TEST(OpenExternally, AMissingPathAnswersGlibsTextAndStartsNothing) {
  // Without this GIO could fall back to a desktop portal after its own failure.
  ::unsetenv("GTK_USE_PORTAL");
  auto opened = open_with_default_handler("/nonexistent-vexa-folder/result.docx");
  ASSERT_FALSE(opened.has_value());
  EXPECT_NE(opened.error().find("No such file or directory"), std::string::npos) << opened.error();
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
