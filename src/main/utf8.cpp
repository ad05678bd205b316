/*
 * Walks bytes one UTF-8 sequence at a time, either to check a text or to make one from arbitrary
 * bytes. Both functions rest on one helper that gives the length of the sequence at a position, or
 * 0 if none is valid there. The check stops at the first 0; the conversion puts in a replacement
 * and goes on.
 */
#include "main/utf8.h"

namespace vexa_pdf_reader {
namespace {

// Length of the valid UTF-8 sequence at `at`, or 0.
std::size_t utf8_sequence_length(std::string_view bytes, std::size_t at) {
  // char may be signed, and then bytes from 0x80 up would compare as negative.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(at);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char low = 0x80;   // bounds of the second byte, which exclude
  unsigned char high = 0xBF;  // overlong forms, surrogates and > U+10FFFF
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // Must come before the later bytes are read, as the text may end inside a sequence.
  if (at + length > bytes.size()) return 0;
  if (byte(at + 1) < low || byte(at + 1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (byte(at + i) < 0x80 || byte(at + i) > 0xBF) return 0;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_sequence_length(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string to_text(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    if (const std::size_t length = utf8_sequence_length(bytes, at)) {
      text.append(bytes.substr(at, length));
      at += length;
    } else {
      text.append("\xEF\xBF\xBD");
      // Only one byte is skipped, so ED A0 80 becomes three replacements: ED fails on its second
      // byte, and neither A0 nor 80 can start a sequence.
      ++at;
    }
  }
  return text;
}

}  // namespace vexa_pdf_reader
