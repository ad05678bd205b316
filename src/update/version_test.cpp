/*
 * Checks parsing, ordering and the newer-release rule, mostly with tables of cases. The parsing
 * table also prints each accepted version back. The ordering tests dereference the result of
 * parse_version directly, so a text added to their tables must be a valid version. The
 * check_version table runs against 1.0.1 and mixes the online and the local rules.
 */
#include "update/version.h"

#include <gtest/gtest.h>

#include "update/messages.h"

namespace vexa_pdf_reader::update {
namespace {

TEST(SemanticVersion, ParsingIsStrict) {
  struct Case {
    const char* text;
    bool valid;
  };
  // Some entries depend on the order of parsing. In 1.0.0+21AF26D3----117B344092BD the build is
  // cut off first, so its hyphens start no pre-release. In -1.0.0 the hyphen comes first, which
  // leaves 1.0.0 as a valid pre-release but no numbers in front of it.
  const Case cases[] = {
      {"1.2.0", true},
      {"0.0.0", true},
      {"10.20.30", true},
      {"1.0.0-alpha", true},
      {"1.0.0-alpha.1", true},
      {"1.0.0-0.3.7", true},
      {"1.0.0-x.7.z.92", true},
      {"1.0.0-x-y-z.--", true},
      {"1.0.0+20130313144700", true},
      {"1.0.0-beta+exp.sha.5114f85", true},
      {"1.0.0+21AF26D3----117B344092BD", true},
      {"1.0.0+001", true},  // leading zeros are allowed in build metadata
      {"18446744073709551615.0.0", true},
      {"v1.2.0", false},
      {"1.2", false},
      {"1", false},
      {"1.2.3.4", false},
      {"01.2.3", false},
      {"1.02.3", false},
      {"1.2.03", false},
      {"1.0.0-01", false},  // numeric pre-release with a leading zero
      {"1.0.0-", false},
      {"1.0.0+", false},
      {"1.0.0-alpha..1", false},
      {"1.0.0-alpha_1", false},
      {"1.0.0+build+again", false},
      {" 1.2.0", false},
      {"1.2.0 ", false},
      {"1. 2.0", false},
      {"1.2.0-be ta", false},
      {"", false},
      {"1..0", false},
      {"a.b.c", false},
      {"-1.0.0", false},
      {"18446744073709551616.0.0", false},  // beyond 64 bits
  };
  for (const auto& test : cases) {
    auto version = parse_version(test.text);
    EXPECT_EQ(version.has_value(), test.valid) << test.text;
    if (version) {
      // The printed text must match the input exactly, including the zeros of a build such as 001,
      // which is stored as text.
      EXPECT_EQ(version->text(), test.text);
    }
  }
}

TEST(SemanticVersion, PrecedenceChain) {
  // Sorted from lowest to highest, so a new entry must go in its place. The neighbours cover the
  // rules: alpha.1 is below alpha.beta because numbers sort under words, beta.2 is below beta.11
  // by value, and rc.1 is below the plain release.
  const char* chain[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                         "1.0.0-beta.11", "1.0.0-rc.1",  "1.0.0",         "1.0.1",      "1.1.0",
                         "1.10.0",        "2.0.0",       "10.0.0"};
  for (std::size_t i = 0; i < std::size(chain); ++i) {
    for (std::size_t j = 0; j < std::size(chain); ++j) {
      // Each pair is compared both ways round and each entry with itself, so the order of the
      // indexes is the expected result: equal for i == j, and reversed when the two are swapped.
      auto order = compare_versions(*parse_version(chain[i]), *parse_version(chain[j]));
      EXPECT_EQ(order, i <=> j) << chain[i] << " vs " << chain[j];
    }
  }
}

TEST(SemanticVersion, BuildMetadataComparesLastAndMakesGreater) {
  struct Case {
    const char* left;
    const char* right;
    std::strong_ordering order;
  };
  // 1.0.0+007 and 1.0.0+7 rank as equal although their texts differ, so an equal order does not
  // mean identical versions.
  const Case cases[] = {
      {"1.0.0+1", "1.0.0", std::strong_ordering::greater},
      {"1.0.0+2", "1.0.0+10", std::strong_ordering::less},  // numeric identifiers by value
      {"1.0.0+1", "1.0.0+a", std::strong_ordering::less},   // numeric below alphanumeric
      {"1.0.0+a", "1.0.0+a.1", std::strong_ordering::less},  // shorter list smaller
      {"1.0.0+b", "1.0.0+a.9", std::strong_ordering::greater},
      {"1.0.0+exp", "1.0.0+exp", std::strong_ordering::equal},
      {"1.0.0+007", "1.0.0+7", std::strong_ordering::equal},
      {"1.0.0-rc.1+zzz", "1.0.0", std::strong_ordering::less},  // only when all else is equal
      {"1.0.0+zzz", "1.0.1", std::strong_ordering::less},
      {"1.0.0-rc.1+1", "1.0.0-rc.1", std::strong_ordering::greater},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(compare_versions(*parse_version(test.left), *parse_version(test.right)), test.order)
        << test.left << " vs " << test.right;
  }
}

// Both numbers are too large for 64 bits, so they can only be ordered as digits: the one with
// fewer digits is smaller. Comparing them as plain text would put the nines above the one.
TEST(SemanticVersion, HugePreReleaseNumbersCompareByValue) {
  EXPECT_EQ(compare_versions(*parse_version("1.0.0-99999999999999999999999"),
                             *parse_version("1.0.0-100000000000000000000000")),
            std::strong_ordering::less);
}

TEST(CheckVersion, NewerAndOfficialRule) {
  struct Case {
    const char* version;
    const char* filename;  // null: the official name of `version`
    bool official;
    std::expected<bool, std::string> result;
  };
  const std::string unofficial = messages::kOfficialRuleBroken;
  const std::string invalid = messages::kVersionInvalid;
  // Against 1.0.1, 1.0.2-rc.1 is newer because the patch number decides first, 1.0.1-rc.1 is
  // older, and 1.0.1+5 is newer by its build alone. The online 1.2.0-beta.1 has the matching file
  // name, so only its pre-release breaks the rule. The online 1.2 with setup.exe shows that an
  // invalid version is reported before a wrong name.
  const Case cases[] = {
      {"1.0.1", nullptr, true, false},
      {"1.0.1", nullptr, false, false},
      {"1.0.0", nullptr, true, false},
      {"1.0.2", nullptr, true, true},
      {"1.2.0", nullptr, true, true},
      {"1.0.2-rc.1", "setup.exe", false, true},
      {"1.0.1-rc.1", "setup.exe", false, false},
      {"1.0.1+5", "setup.exe", false, true},
      {"1.2.0-beta.1", nullptr, true, std::unexpected(unofficial)},
      {"1.2.0+build.5", nullptr, true, std::unexpected(unofficial)},
      {"1.2.0-beta.1", "VexaPDFReader_1.2.0-beta.1_x64_Lite_Setup.exe", false, true},
      {"1.2.0", "vexapdfreader_1.2.0_x64_lite_setup.exe", true, std::unexpected(unofficial)},
      {"1.2.0", "vexapdfreader_1.2.0_x64_lite_setup.exe", false, true},
      {"1.2.0", "VexaPDFReader_1.2.1_x64_Lite_Setup.exe", true, std::unexpected(unofficial)},
      {"1.2.0", "setup.exe", false, true},
      {"v1.2.0", "setup.exe", false, std::unexpected(invalid)},
      {"1.2", "setup.exe", true, std::unexpected(invalid)},
      {"01.2.0", "setup.exe", false, std::unexpected(invalid)},
      {"1.2.0 ", "setup.exe", false, std::unexpected(invalid)},
  };
  for (const auto& test : cases) {
    // The expected name is put together here from the raw text, not by official_installer_name, so
    // a change to that function shows up. The digest is filler that check_version does not read.
    Package package{.version = test.version,
                    .filename = test.filename ? test.filename
                                              : "VexaPDFReader_" + std::string(test.version) + "_x64_Lite_Setup.exe",
                    .sha256 = std::string(64, 'a')};
    EXPECT_EQ(check_version(package, test.official, "1.0.1"), test.result)
        << test.version << " " << package.filename << " official=" << test.official;
  }
}

// 1.0 has no patch number, so the running version fails to parse while the package's is fine. That
// must be an error, since false would read as no newer version.
TEST(CheckVersion, AnUnparsableRunningVersionIsRefused) {
  Package package{.version = "1.2.0", .filename = "setup.exe", .sha256 = std::string(64, 'a')};
  EXPECT_EQ(check_version(package, false, "1.0"), std::unexpected(std::string(messages::kVersionInvalid)));
}

}  // namespace
}  // namespace vexa_pdf_reader::update
