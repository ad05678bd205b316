// Semantic Versioning 2.0.0 versions as releases carry them, and the rule that
// decides whether a release is newer than the running program.
#pragma once

#include <compare>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "update/manifest.h"

namespace vexa_pdf_reader::update {

struct Version {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::vector<std::string> pre_release;  // empty: none
  std::vector<std::string> build;        // empty: none

  std::string text() const;
};

// Strict parsing: no leading "v", no spaces, no leading zeros in numbers or in
// numeric pre-release identifiers, no empty identifiers.
std::optional<Version> parse_version(std::string_view text);

// Precedence with build metadata compared last: after everything else is
// equal, a version with build metadata is greater than one without, and two
// build lists compare identifier by identifier like pre-release lists.
std::strong_ordering compare_versions(const Version& left, const Version& right);

// "VexaPDFReader_{version}_x64_Lite_Setup.exe".
std::string official_installer_name(const Version& version);

// Whether `package` is newer than `running_version`. `official` (the online
// path) also demands a plain release version and the official installer name.
std::expected<bool, std::string> check_version(const Package& package, bool official,
                                               std::string_view running_version);

}  // namespace vexa_pdf_reader::update
