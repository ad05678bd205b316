// File access by path, with failures as the host's operating-system text.
// Nothing here keeps a file open between calls.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace vexa_pdf_reader::platform {

// The absolute path with every link resolved, as the file system reports it;
// on Windows the final path name, its letter case the file system's, without
// the extended-length prefix.
std::expected<std::string, std::string> canonical_path(const std::string& path);
std::expected<std::uint64_t, std::string> file_size(const std::string& path);
// True for a regular file or a folder (links followed); false for a pipe, a
// socket or a device, whose reads may wait for ever, and for what cannot be
// looked at.
bool is_file_or_folder(const std::string& path);

// Opens `path` for reading when it is a regular file (links followed; on
// Windows shared with readers, writers, renames and deletes), without ever
// waiting in open: a pipe or a device put in its place would
// hold open, or the first read, until a writer came. Reads on the descriptor
// block as usual. The error is the operating-system text (EISDIR for a
// folder, EINVAL for anything else that is no regular file).
std::expected<FileDescriptor, std::string> open_regular_file(const std::filesystem::path& path);

enum class ReadFailure { Open, Other };
struct ReadError {
  ReadFailure kind;
  std::string text;
};
// Opens, positions, reads once up to `length` bytes, closes. Only a regular
// file is read: anything else fails as an open failure without waiting.
std::expected<std::vector<std::uint8_t>, ReadError> read_range(const std::string& path, std::uint64_t offset,
                                                               std::size_t length);

// A new file for writing, readable by its owner alone: created exclusively
// (an existing file, folder or link of that name is a failure), so nothing
// prepared in its place beforehand is written through.
std::expected<FileDescriptor, std::string> create_private_file(const std::filesystem::path& path);
// Writes all of `bytes`.
std::expected<void, std::string> write_all(const FileDescriptor& file, std::span<const std::uint8_t> bytes);
// Waits until what was written is on the disk.
std::expected<void, std::string> flush_to_disk(const FileDescriptor& file);

// Opens a program file that is to be checked and then started from the same
// open file (`launch_detached`), never through a link in its last component.
// On Windows nobody may write, rename or delete the file while it is open,
// so the bytes checked are the bytes that run.
std::expected<FileDescriptor, std::string> open_program_file(const std::filesystem::path& path);

// A new folder that only its owner can enter; an existing one is a failure.
std::expected<void, std::string> create_private_folder(const std::filesystem::path& path);

// Removes `path` when it is a regular file itself (a link is never followed
// and never removed); every failure is ignored.
void remove_regular_file(const std::filesystem::path& path);

}  // namespace vexa_pdf_reader::platform
