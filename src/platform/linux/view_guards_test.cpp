/*
 * Checks navigation_allowed() against a table, one test per row, without creating a web view. The
 * rows before the page is shown vary the address; those after it vary the kind of navigation as
 * well.
 */
#include "platform/view_guards.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

// `allowed` is the expected answer; the other three are the arguments.
struct Case {
  std::string uri;
  NavigationKind kind;
  bool page_shown;
  bool allowed;
};

class NavigationRule : public testing::TestWithParam<Case> {};

TEST_P(NavigationRule, LetsOnlyThePageThrough) {
  const Case& row = GetParam();
  EXPECT_EQ(navigation_allowed(row.uri, row.kind, row.page_shown), row.allowed) << row.uri;
}

INSTANTIATE_TEST_SUITE_P(
    Navigations, NavigationRule,
    testing::Values(
        // Before the page is shown: its origin loads, nothing else does.
        Case{"vexa://localhost/index.html", NavigationKind::Load, false, true},
        Case{"vexa://localhost/", NavigationKind::Load, false, true},
        Case{"vexa://localhostx/index.html", NavigationKind::Load, false, false},
        Case{"https://example.com/", NavigationKind::Load, false, false},
        Case{"file:///etc/passwd", NavigationKind::Load, false, false},
        // Once shown: the page's own reload only.
        Case{"vexa://localhost/index.html", NavigationKind::Reload, true, true},
        Case{"vexa://localhost/index.html", NavigationKind::Load, true, false},
        Case{"vexa://localhost/index.html", NavigationKind::BackForward, true, false},
        Case{"vexa://localhost/index.html", NavigationKind::Link, true, false},
        Case{"vexa://localhost/index.html", NavigationKind::Form, true, false},
        Case{"vexa://localhost/index.html?away", NavigationKind::Reload, true, false},
        Case{"vexa://localhost/index.htm", NavigationKind::Reload, true, false},
        Case{"vexa://localhost/other.html", NavigationKind::Load, true, false},
        Case{"https://example.com/", NavigationKind::Reload, true, false}));

}  // namespace
}  // namespace vexa_pdf_reader::platform
