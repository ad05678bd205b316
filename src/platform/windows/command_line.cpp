/*
 * Builds a Windows command line from separate arguments, quoting only those that need it.
 */
#include "platform/windows/command_line.h"

namespace vexa_pdf_reader::platform::windows {

std::wstring quote_argument(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring quoted = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      // Held back until the next character shows how many to write: two backslashes before a quote
      // become five, but before a letter they stay two.
      ++backslashes;
      continue;
    }
    // Backslashes count as escapes only before a quote.
    quoted.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    quoted += c;
  }
  // ... and before the closing quote.
  quoted.append(2 * backslashes, L'\\');
  quoted += L'"';
  return quoted;
}

std::wstring command_line(const std::vector<std::wstring>& arguments) {
  std::wstring line;
  for (const auto& argument : arguments) {
    // Even an empty argument is written as two quotes, so the line is empty only before the first
    // one.
    if (!line.empty()) line += L' ';
    line += quote_argument(argument);
  }
  return line;
}

}  // namespace vexa_pdf_reader::platform::windows
