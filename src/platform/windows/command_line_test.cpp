/*
 * Compares the quoted text with the expected spelling and also has Windows split it again, so a
 * wrong expectation would show up too.
 */
#include "platform/windows/command_line.h"

#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform::windows {
namespace {

struct Case {
  const wchar_t* argument;
  const wchar_t* written;
};

TEST(CommandLine, EachArgumentIsWrittenSoThatWindowsReadsItBack) {
  // Backslashes before a letter stay single, while those before a quote or the closing quote are
  // doubled.
  const Case cases[] = {
      {L"plain", L"plain"},
      {L"C:\\dir\\a.pdf", L"C:\\dir\\a.pdf"},
      {L"", L"\"\""},
      {L"two words", L"\"two words\""},
      {L"tab\there", L"\"tab\there\""},
      {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
      {L"C:\\dir with space\\", L"\"C:\\dir with space\\\\\""},
      {L"a\\\\\"b", L"\"a\\\\\\\\\\\"b\""},
      {L"a\\b c", L"\"a\\b c\""},
      {L"报告 1.pdf", L"\"报告 1.pdf\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(quote_argument(c.argument), c.written) << "argument: " << c.argument;
    // The reading side is the system's own.
    const std::wstring line = L"program.exe " + quote_argument(c.argument);
    int count = 0;
    wchar_t** read = CommandLineToArgvW(line.c_str(), &count);
    // The program name is split by simpler rules, so the tested argument comes second. Any other
    // count means it was broken up or lost, and stopping here keeps the next line from reading a
    // missing entry.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(std::wstring(read[1]), c.argument);
    // The array and its strings are one block, released by this single call.
    LocalFree(read);
  }
}

TEST(CommandLine, JoinsTheQuotedArgumentsWithSpaces) {
  // Only the path holds a space, so the switches stay unquoted.
  EXPECT_EQ(command_line({L"C:\\Program Files\\setup.exe", L"/P", L"/UPDATE"}),
            L"\"C:\\Program Files\\setup.exe\" /P /UPDATE");
}

}  // namespace
}  // namespace vexa_pdf_reader::platform::windows
