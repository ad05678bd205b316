/*
 * Checks that dropped file URIs become decoded paths in their original order, UTF-8 names
 * included, while a web link, plain text and a null list add nothing.
 */
#include "platform/file_drops.h"

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

TEST(FileDrops, TurnsDroppedUrisIntoLocalPaths) {
  char first[] = "file:///home/u/My%20Docs/a.pdf";
  char second[] = "https://example.com/b.pdf";
  char third[] = "file:///tmp/%E6%8A%A5%E5%91%8A.pdf";
  char fourth[] = "not a uri";
  char* uris[] = {first, second, third, fourth, nullptr};
  EXPECT_EQ(paths_from_uri_list(uris), (std::vector<std::string>{"/home/u/My Docs/a.pdf", "/tmp/报告.pdf"}));
  EXPECT_TRUE(paths_from_uri_list(nullptr).empty());
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
