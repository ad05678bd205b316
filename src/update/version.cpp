/*
 * Parses, prints and compares semantic versions, and decides whether a package is newer than the
 * running program. parse_version cuts the build metadata and the pre-release off the end before it
 * reads the three numbers, and compare_versions goes part by part and stops at the first
 * difference. check_version joins the two: it parses the package's version, applies the stricter
 * online rules and then compares with the running version. Malformed versions come back as nullopt
 * or as a failure text.
 */
#include "update/version.h"

#include <algorithm>
#include <charconv>

#include "update/messages.h"

namespace vexa_pdf_reader::update {
namespace {

// Plain ASCII ranges do not depend on the locale and accept negative char values, which
// std::isdigit does not.
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}
bool is_numeric(std::string_view text) { return !text.empty() && std::all_of(text.begin(), text.end(), is_digit); }

// Accepts 0 but not 01 or an empty text. A number beyond 64 bits is refused through the error from
// from_chars, not wrapped.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (!is_numeric(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Splits dot-separated identifiers; none may be empty or hold other characters.
std::optional<std::vector<std::string>> parse_identifiers(std::string_view text, bool numeric_without_zeros) {
  std::vector<std::string> identifiers;
  for (;;) {
    auto dot = text.find('.');
    // Without a dot, find gives npos and the part is the whole rest. In "alpha..1" the second part
    // is empty and fails, and so does the empty rest after a trailing dot.
    std::string_view part = text.substr(0, dot);
    if (part.empty() || !std::all_of(part.begin(), part.end(), is_identifier_char)) return std::nullopt;
    // Refuses 01 in a pre-release, while 0 and 0a pass. Build metadata is parsed without this rule
    // and may hold 001.
    if (numeric_without_zeros && is_numeric(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
    identifiers.emplace_back(part);
    if (dot == std::string_view::npos) return identifiers;
    text.remove_prefix(dot + 1);
  }
}

// Numeric identifiers by value (without converting, so any length works),
// below alphanumeric ones, which compare in ASCII order.
std::strong_ordering compare_identifier(const std::string& left, const std::string& right) {
  bool left_numeric = is_numeric(left);
  bool right_numeric = is_numeric(right);
  if (left_numeric && right_numeric) {
    std::string_view a = left, b = right;
    // Without leading zeros the longer number is the greater: 10 beats 2 by length, and 007 equals
    // 7. For a number of zeros only, find gives npos and min turns it into the full length, which
    // leaves an empty view that sorts lowest.
    a.remove_prefix(std::min(a.find_first_not_of('0'), a.size()));
    b.remove_prefix(std::min(b.find_first_not_of('0'), b.size()));
    if (a.size() != b.size()) return a.size() <=> b.size();
    return a.compare(b) <=> 0;
  }
  if (left_numeric != right_numeric) return left_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
  return left.compare(right) <=> 0;
}

// The first differing identifier decides. If one list is the start of the other, the longer is
// greater: alpha.1 is above alpha.
std::strong_ordering compare_lists(const std::vector<std::string>& left, const std::vector<std::string>& right) {
  for (std::size_t i = 0; i < left.size() && i < right.size(); ++i) {
    if (auto order = compare_identifier(left[i], right[i]); order != 0) return order;
  }
  return left.size() <=> right.size();
}

// An absent list is greater for pre-releases (1.0.0 > 1.0.0-rc.1) and smaller
// for build metadata (1.0.0+1 > 1.0.0).
std::strong_ordering compare_optional_lists(const std::vector<std::string>& left,
                                            const std::vector<std::string>& right, bool absent_is_greater) {
  if (left.empty() || right.empty()) {
    if (left.empty() && right.empty()) return std::strong_ordering::equal;
    // Exactly one list is empty here. If it is the left one, true == true makes left greater for
    // pre-releases, and true == false makes it smaller for build metadata.
    bool left_greater = left.empty() == absent_is_greater;
    return left_greater ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  return compare_lists(left, right);
}

std::string join(const std::vector<std::string>& identifiers) {
  std::string text;
  for (const auto& identifier : identifiers) {
    if (!text.empty()) text += '.';
    text += identifier;
  }
  return text;
}

}  // namespace

// Gives back the exact text that parse_version accepted: numbers had no leading zeros to lose, and
// identifiers are kept as strings.
std::string Version::text() const {
  std::string result = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) result += "-" + join(pre_release);
  if (!build.empty()) result += "+" + join(build);
  return result;
}

std::optional<Version> parse_version(std::string_view text) {
  Version version;
  // The build goes first because it may contain hyphens: in 1.0.0+a-b the hyphen must not start a
  // pre-release. A second plus is not an identifier character and fails.
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    auto build = parse_identifiers(text.substr(plus + 1), false);
    if (!build) return std::nullopt;
    version.build = std::move(*build);
    text = text.substr(0, plus);
  }
  if (auto hyphen = text.find('-'); hyphen != std::string_view::npos) {
    auto pre_release = parse_identifiers(text.substr(hyphen + 1), true);
    if (!pre_release) return std::nullopt;
    version.pre_release = std::move(*pre_release);
    text = text.substr(0, hyphen);
  }
  std::uint64_t* fields[] = {&version.major, &version.minor, &version.patch};
  for (std::size_t i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) == (dot == std::string_view::npos)) return std::nullopt;
    auto number = parse_number(text.substr(0, dot));
    if (!number) return std::nullopt;
    *fields[i] = *number;
    text = i < 2 ? text.substr(dot + 1) : std::string_view();
  }
  return version;
}

std::strong_ordering compare_versions(const Version& left, const Version& right) {
  if (auto order = left.major <=> right.major; order != 0) return order;
  if (auto order = left.minor <=> right.minor; order != 0) return order;
  if (auto order = left.patch <=> right.patch; order != 0) return order;
  if (auto order = compare_optional_lists(left.pre_release, right.pre_release, true); order != 0) return order;
  return compare_optional_lists(left.build, right.build, false);
}

std::string official_installer_name(const Version& version) {
  return "VexaPDFReader_" + version.text() + "_x64_Lite_Setup.exe";
}

// An equal or older version gives false, not an error. The official rules come before the
// comparison, so an older package that breaks them is a failure too.
std::expected<bool, std::string> check_version(const Package& package, bool official,
                                               std::string_view running_version) {
  auto version = parse_version(package.version);
  if (!version) return failure(messages::kVersionInvalid);
  if (official && (!version->pre_release.empty() || !version->build.empty() ||
                   package.filename != official_installer_name(*version))) {
    return failure(messages::kOfficialRuleBroken);
  }
  auto running = parse_version(running_version);
  if (!running) return failure(messages::kVersionInvalid);
  return compare_versions(*version, *running) == std::strong_ordering::greater;
}

}  // namespace vexa_pdf_reader::update
