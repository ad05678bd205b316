/*
 * Checks the file functions, the owner-only descriptor, the system folders and the error texts
 * against the running system. Where an answer depends on the machine, the expected value comes
 * from std::filesystem or a direct Win32 call; elsewhere it is a literal. Several tests hold a
 * second handle to the same file, so the order in which handles are opened and closed is part of
 * what they check.
 */
#include "platform/files.h"

#include <windows.h>

#include <sddl.h>

#include <fstream>

#include "platform/os_error.h"
#include "platform/paths.h"
#include "platform/windows/owner_only.h"
#include "platform/windows/test_support.h"

namespace vexa_pdf_reader::platform {
namespace {

namespace fs = std::filesystem;

class WindowsFiles : public windows::testing::TestFolder {
 protected:
  fs::path make_file(const fs::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of this statement, so the bytes are written and no
    // handle is left open when the path is returned. Binary mode keeps line breaks as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string lower(std::string text) {
    // Only A to Z change, as 'R' (82) to 'r' (114). The bytes of other UTF-8 characters lie
    // outside that range, so they stay valid.
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
  }
};

TEST_F(WindowsFiles, TheCanonicalPathHasTheFilesOwnLetterCaseAndNoExtendedPrefix) {
  fs::create_directories(folder / L"Reports 报告");
  const auto file = make_file(folder / L"Reports 报告" / L"Year.PDF", "%PDF-1.7");
  // This spelling differs from the stored one in its letter case and has a "." component. Neither
  // survives, because the name is asked of the opened file and not worked out from the text.
  const auto canonical = canonical_path(lower(utf8(folder)) + "\\reports 报告\\.\\YEAR.pdf");
  ASSERT_TRUE(canonical.has_value()) << canonical.error();
  EXPECT_EQ(*canonical, utf8(fs::canonical(file)));
  EXPECT_TRUE(canonical->ends_with("\\Reports 报告\\Year.PDF")) << *canonical;
  EXPECT_FALSE(canonical->starts_with("\\\\?\\")) << *canonical;
  // Already canonical: unchanged.
  EXPECT_EQ(canonical_path(*canonical).value(), *canonical);
}

// Wine makes no link of its own (CreateSymbolicLinkW reports success and
// does nothing) but shows the host's: the test script prepares a folder
// "real" holding "a.pdf", a link "link.pdf" to that file and a link "linked"
// to the folder, and names it in VEXA_TEST_LINKS.
TEST(WindowsLinks, TheCanonicalPathResolvesLinksToFilesAndFolders) {
  wchar_t links[MAX_PATH] = {};
  ASSERT_GT(GetEnvironmentVariableW(L"VEXA_TEST_LINKS", links, MAX_PATH), 0u) << "VEXA_TEST_LINKS is not set";
  const fs::path base(links);
  const std::string expected = windows::narrow((base / L"real" / L"a.pdf").wstring());
  EXPECT_EQ(canonical_path(windows::narrow((base / L"link.pdf").wstring())).value(), expected);
  EXPECT_EQ(canonical_path(windows::narrow((base / L"linked" / L"a.pdf").wstring())).value(), expected);
  // The lookup ignores letter case, yet the answer has the target's own names: "LINKED\A.pdf"
  // gives "real\a.pdf".
  EXPECT_EQ(canonical_path(windows::narrow((base / L"LINKED" / L"A.pdf").wstring())).value(), expected);
  EXPECT_EQ(canonical_path(windows::narrow((base / L"linked").wstring())).value(),
            windows::narrow((base / L"real").wstring()));
  // A link to a folder is no regular file to remove.
  remove_regular_file(base / L"linked");
  // Reaching a.pdf through the link shows that both the link and the folder behind it are still
  // there.
  EXPECT_TRUE(fs::exists(base / L"linked" / L"a.pdf"));
}

TEST_F(WindowsFiles, AMissingFileIsTheSystemsError) {
  const auto canonical = canonical_path(utf8(folder / L"missing.pdf"));
  ASSERT_FALSE(canonical.has_value());
  EXPECT_EQ(canonical.error(), os_error_text(ERROR_FILE_NOT_FOUND));
  // The message is in the system's language, but this ending is not; ERROR_FILE_NOT_FOUND is 2.
  EXPECT_TRUE(canonical.error().ends_with(" (os error 2)"));
  EXPECT_FALSE(file_size(utf8(folder / L"missing.pdf")).has_value());
}

// Another program may keep a document open for writing, or rename and
// delete it, while the reader reads it.
TEST_F(WindowsFiles, AFileBeingWrittenIsReadAndMayBeRenamedWhileOpen) {
  const auto path = folder / L"growing.pdf";
  // Sharing is checked in both directions: the writer has to allow reading and deleting here, or
  // the opens and the rename below would fail whatever the reader allows.
  const HANDLE writer = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(writer, "%PDF-1.7 first", 14, &written, nullptr));

  // Of the 14 bytes written, 9 lie from offset 5 on, so asking for 100 gives just those 9 and no
  // error.
  auto bytes = read_range(utf8(path), 5, 100);
  ASSERT_TRUE(bytes.has_value()) << bytes.error().text;
  EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "1.7 first");
  EXPECT_EQ(file_size(utf8(path)).value(), 14u);
  EXPECT_EQ(canonical_path(utf8(path)).value(), utf8(fs::canonical(path)));

  auto reading = open_regular_file(path);
  ASSERT_TRUE(reading.has_value()) << reading.error();
  // This is written after the reader opened the file. Reading 14 + 5 = 19 bytes shows that an open
  // handle sees the file grow.
  ASSERT_TRUE(WriteFile(writer, " more", 5, &written, nullptr));
  char buffer[32] = {};
  EXPECT_EQ(reading->read_some(buffer, sizeof buffer), 19);
  // Both handles are still open. The rename succeeds because each of them shares deletion, which
  // Windows also requires for renaming.
  EXPECT_TRUE(MoveFileW(path.c_str(), (folder / L"renamed.pdf").c_str())) << last_os_error_text();
  CloseHandle(writer);
}

TEST_F(WindowsFiles, ReadRangeReadsWhatLiesFromTheOffset) {
  const auto path = make_file(folder / L"ten.pdf", "0123456789");
  struct Case {
    std::uint64_t offset;
    std::size_t length;
    const char* bytes;
  };
  // A length past the end is cut, and an offset at or past the end gives no bytes instead of an
  // error. With ten bytes in the file, 9+2 gives "9", while 11+4 moves beyond the end and reads
  // nothing.
  const Case cases[] = {{0, 10, "0123456789"}, {0, 11, "0123456789"}, {9, 1, "9"}, {9, 2, "9"},
                        {10, 1, ""},           {11, 4, ""},           {3, 0, ""}};
  for (const auto& c : cases) {
    auto bytes = read_range(utf8(path), c.offset, c.length);
    ASSERT_TRUE(bytes.has_value()) << c.offset;
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.bytes) << c.offset << "+" << c.length;
  }
  // 2^63 is one more than the largest signed 64-bit offset. It is refused before the cast, which
  // would turn it negative.
  auto beyond = read_range(utf8(path), std::uint64_t{1} << 63, 1);
  ASSERT_FALSE(beyond.has_value());
  EXPECT_EQ(beyond.error().kind, ReadFailure::Other);
}

TEST_F(WindowsFiles, OnlyRegularFilesOpenForReading) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS, which open_regular_file does
  // not pass, so the failure is of kind Open. is_file_or_folder passes it and accepts the same
  // path.
  auto on_folder = read_range(utf8(folder), 0, 1);
  ASSERT_FALSE(on_folder.has_value());
  EXPECT_EQ(on_folder.error().kind, ReadFailure::Open);
  EXPECT_TRUE(is_file_or_folder(utf8(folder)));

  const std::wstring pipe_name = L"\\\\.\\pipe\\vexa-test-" + std::to_wstring(GetCurrentProcessId());
  // An outbound pipe lets its client open it for reading, so CreateFileW succeeds and the refusal
  // comes from the file type check. Its error text tells the two apart.
  const HANDLE pipe = CreateNamedPipeW(pipe_name.c_str(), PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1, 0, 0, 0, nullptr);
  ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
  auto on_pipe = open_regular_file(pipe_name);
  ASSERT_FALSE(on_pipe.has_value());
  EXPECT_EQ(on_pipe.error(), os_error_text(ERROR_INVALID_PARAMETER));
  CloseHandle(pipe);
}

TEST_F(WindowsFiles, AProgramFileHeldForStartingCannotBeChangedOrRemoved) {
  const auto program = make_file(folder / L"setup.exe", "MZ checked");
  auto held = open_program_file(program);
  ASSERT_TRUE(held.has_value()) << held.error();
  // This open shares everything itself, so the sharing violation can only come from the held
  // handle, which shares reading alone.
  const HANDLE writer =
      CreateFileW(program.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  EXPECT_FALSE(DeleteFileW(program.c_str()));
  EXPECT_FALSE(MoveFileW(program.c_str(), (folder / L"other.exe").c_str()));
  // The same deletion works once the handle is closed, so it was the handle that prevented it and
  // not the file's permissions.
  held->close();
  EXPECT_TRUE(DeleteFileW(program.c_str()));
}

TEST_F(WindowsFiles, PrivateFilesAndFoldersAreNewAndForTheirOwnerAlone) {
  const auto inner = folder / L"vexa-update-1";
  ASSERT_TRUE(create_private_folder(inner).has_value());
  // An existing folder is an error, so one that somebody else made first is not taken for a
  // private one.
  EXPECT_FALSE(create_private_folder(inner).has_value());
  auto file = create_private_file(inner / L"VexaSetup.exe");
  ASSERT_TRUE(file.has_value()) << file.error();
  // The zero byte shows that the length comes from the span and not from a terminator.
  const std::uint8_t bytes[] = {'M', 'Z', 0, 1};
  ASSERT_TRUE(write_all(*file, bytes).has_value());
  ASSERT_TRUE(flush_to_disk(*file).has_value());
  // With the handle closed, the refusal of a second creation below comes from the file's existence
  // alone.
  file->close();
  EXPECT_EQ(file_size(utf8(inner / L"VexaSetup.exe")).value(), 4u);
  EXPECT_FALSE(create_private_file(inner / L"VexaSetup.exe").has_value());
}

// Wine keeps no security descriptor of its own on files (it shows one made
// from the Unix mode), so what is checked is the descriptor handed to
// CreateFileW and CreateDirectoryW.
TEST(WindowsOwnerOnly, GrantsTheCurrentUserAloneAndInheritsNothing) {
  auto owner_only = windows::OwnerOnly::make();
  ASSERT_TRUE(owner_only.has_value()) << owner_only.error();
  wchar_t* text = nullptr;
  ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(
      owner_only->attributes()->lpSecurityDescriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text, nullptr));
  const std::wstring sddl(text);
  LocalFree(text);
  HANDLE token = nullptr;
  ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
  // The buffer holds the TOKEN_USER and, behind it, the SID it points to. A SID takes at most 68
  // bytes, so 256 are enough. The buffer must outlive the conversion below.
  unsigned char buffer[256];
  DWORD size = sizeof buffer;
  ASSERT_TRUE(GetTokenInformation(token, TokenUser, buffer, size, &size));
  CloseHandle(token);
  wchar_t* sid = nullptr;
  ASSERT_TRUE(ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &sid));
  // Comparing the whole string also rules out a second entry, which a search for the user's SID
  // would miss.
  EXPECT_EQ(sddl, L"D:P(A;OICI;FA;;;" + std::wstring(sid) + L")");
  LocalFree(sid);
  EXPECT_FALSE(owner_only->attributes()->bInheritHandle);
}

TEST_F(WindowsFiles, RemovingARegularFileLeavesFoldersAlone) {
  const auto target = make_file(folder / L"target.partial", "gone");
  fs::create_directories(folder / L"folder.partial");
  remove_regular_file(folder / L"folder.partial");
  // A missing file is passed over in silence, as the function has no result to report it with.
  remove_regular_file(folder / L"missing.partial");
  EXPECT_TRUE(fs::is_directory(folder / L"folder.partial"));
  remove_regular_file(target);
  EXPECT_FALSE(fs::exists(target));
}

TEST(WindowsPaths, FoldersComeFromTheSystem) {
  wchar_t local[MAX_PATH];
  ASSERT_GT(GetEnvironmentVariableW(L"LOCALAPPDATA", local, MAX_PATH), 0u);
  EXPECT_EQ(user_data_folder().value(), fs::path(local) / L"com.vexa.pdfreader");
  EXPECT_TRUE(fs::is_directory(temp_folder()));
  wchar_t self[MAX_PATH];
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  EXPECT_EQ(resource_folder().value(), fs::path(self).parent_path());
  EXPECT_EQ(fs::path(windows::widen(working_folder())), fs::current_path());
}

TEST(WindowsOsError, IsTheSystemsMessageAndItsNumber) {
  // The wording depends on the system's language, so only the shape is checked: some text, then
  // for code 2 " (os error 2)". System messages end in a line break, which must be gone before the
  // number is added.
  for (const int code : {2, 5, 87, 232}) {
    const std::string text = os_error_text(code);
    const std::string tail = " (os error " + std::to_string(code) + ")";
    ASSERT_TRUE(text.ends_with(tail)) << text;
    const std::string message = text.substr(0, text.size() - tail.size());
    EXPECT_FALSE(message.empty());
    EXPECT_NE(message.back(), '\n');
    EXPECT_NE(message.back(), ' ');
  }
  // Set directly before the call, because other Win32 calls may replace the thread's last error.
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(last_os_error_text(), os_error_text(5));
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
