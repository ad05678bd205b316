#pragma once
// What Word and LibreOffice refuse or misdraw in a .docx package, checked on
// the file itself: every part well-formed, relationships that point at parts
// that exist, page sizes and margins that leave room for text, sizes and
// extents within Word's bounds, drawing ids used once, cells that end in a
// paragraph. Every converter test that writes a .docx runs it, and so does
// the benchmark, as `vexa-docx-check DOCX...`.
#include <string>
#include <vector>

namespace vexa::test {

// What is wrong with the package at `path`, one line a fault; empty when
// nothing is.
std::vector<std::string> docx_problems(const std::string& path);

}  // namespace vexa::test
