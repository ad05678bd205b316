#include "main/web_links.h"

#include <ostream>
#include <string>

#include <gtest/gtest.h>

namespace vexa_pdf_reader {
namespace {

struct LinkCase {
  std::string url;
  bool openable;
};

// Names the case by its address, shortened, rather than by its bytes.
void PrintTo(const LinkCase& link, std::ostream* out) { *out << '"' << link.url.substr(0, 48) << '"'; }

std::string of_length(std::string head, std::size_t length) {
  head.resize(length, 'a');
  return head;
}

class OpenableLink : public testing::TestWithParam<LinkCase> {};

TEST_P(OpenableLink, FollowsTheSchemeCharacterAndLengthRules) {
  EXPECT_EQ(is_openable_link(GetParam().url), GetParam().openable) << GetParam().url;
}

INSTANTIATE_TEST_SUITE_P(
    Links, OpenableLink,
    testing::Values(
        // The three schemes, in any letter case.
        LinkCase{"https://example.com/", true}, LinkCase{"http://example.com", true},
        LinkCase{"mailto:someone@example.com", true}, LinkCase{"HTTPS://EXAMPLE.COM/A", true},
        LinkCase{"MailTo:x@example.com", true}, LinkCase{"hTtP://example.com/?q=1#part", true},
        // Every other scheme, and none.
        LinkCase{"file:///etc/passwd", false}, LinkCase{"javascript:alert(1)", false},
        LinkCase{"ftp://example.com/", false}, LinkCase{"tel:+123", false}, LinkCase{"smb://host/share", false},
        LinkCase{"httpx://example.com", false}, LinkCase{"https", false}, LinkCase{"/relative/page.html", false},
        LinkCase{"example.com", false}, LinkCase{"", false},
        // A scheme with nothing to open.
        LinkCase{"https:", false}, LinkCase{"https://", false}, LinkCase{"https:///path", false},
        LinkCase{"https:example.com", false}, LinkCase{"mailto:", false}, LinkCase{"https://?q", false},
        // Blanks, control characters and bytes beyond ASCII, anywhere.
        LinkCase{"https://example.com/a b", false}, LinkCase{"https://example.com/\tx", false},
        LinkCase{"https://example.com/\n--new-window", false}, LinkCase{"https://example.com/\x7f", false},
        LinkCase{"https://example.com/\x1f", false}, LinkCase{" https://example.com", false},
        LinkCase{"https://ex\xc3\xa4mple.com", false}, LinkCase{"https://example.com/~!$&'()*+,;=%20", true},
        // The length limit, both sides.
        LinkCase{of_length("https://example.com/", kMaxLinkLength), true},
        LinkCase{of_length("https://example.com/", kMaxLinkLength + 1), false},
        LinkCase{of_length("mailto:", kMaxLinkLength), true},
        LinkCase{of_length("mailto:", kMaxLinkLength + 1), false}));

}  // namespace
}  // namespace vexa_pdf_reader
