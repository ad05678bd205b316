/*
 * Converts text between UTF-8 and UTF-16, measuring the result with a first system call and
 * filling it with a second. Going there and back also yields valid UTF-8 from arbitrary bytes.
 */
#include "platform/windows/utf16.h"

#include "platform/utf8_text.h"

#include <windows.h>

namespace vexa_pdf_reader::platform::windows {

std::wstring widen(std::string_view text) {
  // The system call treats a length of zero as an error, so empty text is answered here.
  if (text.empty()) return {};
  // The length is explicit, so no terminator is counted: the 6 bytes of "报告" give 2.
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

std::string narrow(std::wstring_view text) {
  if (text.empty()) return {};
  // With no flags set, an unpaired surrogate becomes U+FFFD instead of failing the call.
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
  return bytes;
}

}  // namespace vexa_pdf_reader::platform::windows

namespace vexa_pdf_reader::platform {

// The system's decoder replaces what is invalid on the way to UTF-16.
std::string valid_utf8(std::string_view bytes) { return windows::narrow(windows::widen(bytes)); }

}  // namespace vexa_pdf_reader::platform
