#pragma once
// What the converter asks of the operating system: one implementation for
// POSIX systems (platform_posix.cpp), one for Windows (platform_windows.cpp).
// Paths are UTF-8 on both; failures are errno values, which files.cpp turns
// into the user's text.
#include <cstdio>
#include <string>
#include <string_view>

namespace vexa::platform {

// Standard input and output carry the request and the records byte for
// byte, and a reader that goes away ends the job through a failed write, not
// by a signal while a record is half written.
void prepare_standard_streams();

// The processors this process may run on.
unsigned usable_processors();

// Keeps the large blocks that every page allocates and frees in the heap
// instead of handing them back to the system each time.
void keep_freed_memory();

struct FileStatus {
  bool regular = false;
  bool directory = false;
  long long size = 0;
};

// 0 and `status` filled, or the errno value.
int file_status(const std::string& path, FileStatus& status);

// 0, EEXIST when the name is taken, or another errno value.
int make_directory(const std::string& path);

// Opens `path` for writing from its start, creating it: null with errno set.
std::FILE* open_for_writing(const std::string& path);

// Creates or replaces `path` with `bytes`: 0 or the errno value.
int write_file(const std::string& path, std::string_view bytes);

// Writes `bytes` to `folder`/`name` so that the name appears only with the
// whole content, and a process killed on the way leaves nothing behind: 0 or
// the errno value.
int write_file_whole(const std::string& folder, const std::string& name, std::string_view bytes);

// Moves `from` onto `to`, replacing a file there in one step: 0 or the errno
// value.
int replace_file(const std::string& from, const std::string& to);

void remove_file(const std::string& path);

// Two paths name the same file (also through links or other spellings).
bool same_file(const std::string& a, const std::string& b);

}  // namespace vexa::platform
