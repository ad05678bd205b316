// File access by path, with failures as the host's operating-system text.
// Nothing here keeps a file open between calls.
#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "platform/file_descriptor.h"

namespace vexa_pdf_reader::platform {

// The absolute path with every link resolved, as the file system reports it.
std::expected<std::string, std::string> canonical_path(const std::string& path);
std::expected<std::uint64_t, std::string> file_size(const std::string& path);
// True for a regular file or a folder (links followed); false for a pipe, a
// socket or a device, whose reads may wait for ever, and for what cannot be
// looked at.
bool is_file_or_folder(const std::string& path);

// Opens `path` for reading when it is a regular file (links followed),
// without ever waiting in open: a pipe or a device put in its place would
// hold open, or the first read, until a writer came. Reads on the descriptor
// block as usual. The error is the operating-system text (EISDIR for a
// folder, EINVAL for anything else that is no regular file).
std::expected<FileDescriptor, std::string> open_regular_file(const std::string& path);

enum class ReadFailure { Open, Other };
struct ReadError {
  ReadFailure kind;
  std::string text;
};
// Opens, positions, reads once up to `length` bytes, closes. Only a regular
// file is read: anything else fails as an open failure without waiting.
std::expected<std::vector<std::uint8_t>, ReadError> read_range(const std::string& path, std::uint64_t offset,
                                                               std::size_t length);

}  // namespace vexa_pdf_reader::platform
