// Windows hands a program one command-line text, which the program's C
// runtime splits into arguments again.
#pragma once

#include <string>
#include <vector>

namespace vexa_pdf_reader::platform::windows {

// One argument written so that CommandLineToArgvW and the C runtime read it
// back unchanged: quoted when it is empty or holds a space, tab or quote,
// with the backslashes before a quote doubled.
std::wstring quote_argument(const std::wstring& argument);
// The program and its arguments, each quoted, joined by spaces.
std::wstring command_line(const std::vector<std::wstring>& arguments);

}  // namespace vexa_pdf_reader::platform::windows
