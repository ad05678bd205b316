/*
 * Accepts or refuses a link by its text alone: first length and characters, then the scheme before
 * the first colon, then what follows it.
 */
#include "main/web_links.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace vexa_pdf_reader {
namespace {

bool printable_ascii(char c) {
  // Without the cast, bytes from 0x80 up could be negative.
  const auto byte = static_cast<unsigned char>(c);
  return byte > 0x20 && byte < 0x7f;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, hence the unsigned parameter.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

bool is_openable_link(std::string_view url) {
  if (url.empty() || url.size() > kMaxLinkLength || !std::ranges::all_of(url, printable_ascii)) return false;
  const auto colon = url.find(':');
  if (colon == std::string_view::npos) return false;
  const std::string scheme = lower(url.substr(0, colon));
  const std::string_view rest = url.substr(colon + 1);
  // A mailto address needs only some text after the colon; "mailto:" alone is refused.
  if (scheme == "mailto") return !rest.empty();
  if (scheme != "http" && scheme != "https") return false;
  // A web address without a host would leave the handler to guess one.
  return rest.size() > 2 && rest.starts_with("//") && rest[2] != '/' && rest[2] != '?' && rest[2] != '#';
}

}  // namespace vexa_pdf_reader
