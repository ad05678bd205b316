#pragma once
// What a glyph is as text: the classes of characters the layout rules ask
// about, accents set as glyphs of their own, and the two faults of glyphs as
// MuPDF reads them that the page reader mends (control codes in place of
// ligatures, letters painted twice, scripts parted from their base).
#include <vector>

#include "word/model.hpp"

namespace vexa::word {

// Asked for every glyph of the document, so defined here to be inlined.
inline bool is_cjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

inline bool is_space(char32_t c) { return c == ' ' || c == 0xA0 || c == 0x3000 || c == '\t'; }
inline bool is_digit(char32_t c) { return c >= '0' && c <= '9'; }
inline bool is_lower(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7); }
// Latin, Greek and Cyrillic letters, as line-end hyphenation meets them.
inline bool is_letter(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x370 && c <= 0x52F);
}

// TeX and others set accents as glyphs of their own over the letter; as
// text they belong after it as combining marks. 0 for other characters.
char32_t combining_form(char32_t c);

// Whether `next` is `before` painted again over itself, slightly shifted:
// some producers make text look bold that way, and MuPDF reads every copy.
bool repaints(const Glyph& before, const Glyph& next);

// TeX fonts drawn as bitmaps name their glyphs by number only, and MuPDF
// then gives the font's own codes, which below 32 are no characters. Beside
// a letter they are TeX's ligatures ff, fi, fl, ffi and ffl, at 27 to 31 in
// its T1 layout and at 11 to 15 in the older OT1 one; the line keeps those
// as ligature characters and drops the other codes below 32 but the tab.
void read_control_codes(std::vector<Glyph>& glyphs);

// Letters set apart evenly (a listing's columns, letter-spaced headings)
// are words to the reader, but MuPDF parts them with blanks once the gaps
// pass a share of the size. Three letters or more on one baseline with gaps
// equal to within a thirtieth of their size, none as wide as a fifth of it
// (narrower than any word space), lose the blanks between them, unless
// the first or the last is set close against a letter beyond the run.
void close_letter_spacing(std::vector<Glyph>& glyphs);

// A number set in a box of fixed width that it fills, as a contents entry's
// "11.1.10" or a heading's number, stands closer before its title than a
// word space, and MuPDF reads "11.1.10cite". A digit and a letter after it
// with no blank between, on one baseline at one size, a tenth of the size
// apart or more while the glyphs on either side touch them (gaps under a
// twentieth of the size, which letter-spaced text has not), get a blank.
void part_numbers_from_titles(std::vector<Glyph>& glyphs);

// Scripts set small beside their base: MuPDF starts a new line at a
// subscript set back under a superscript (x with 1 below and 2 above), and
// takes the small gap before a script for a word space. The lines of a
// block, in MuPDF's order, come back with each such pair of scripts on the
// line of its base, in the order the two begin, and no blank between a
// script and its base.
void attach_scripts(std::vector<Line>& lines);

}  // namespace vexa::word
