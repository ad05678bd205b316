// Writing, checking and starting an installer file. Shared by the online
// download and the local copy, which differ only in where the bytes come from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include <sodium.h>

#include "platform/file_descriptor.h"

namespace vexa_pdf_reader::update {

// The largest installer accepted, and the piece size it is moved in.
inline constexpr std::uint64_t kInstallerLimit = 536870912;
inline constexpr std::size_t kInstallerPiece = 131072;

class Sha256 {
 public:
  Sha256();
  void add(std::span<const std::uint8_t> bytes);
  // 64 lower-case hex digits; the digest cannot be fed afterwards.
  std::string finish_hex();

 private:
  crypto_hash_sha256_state state_;
};

// Compares a digest with a manifest's `sha256`, ignoring ASCII letter case.
bool digest_matches(std::string_view digest_hex, std::string_view expected_hex);

// A new installer file being written: created exclusively (an existing file
// or anything else of that name is a failure), owner-only, never followed
// through a symbolic link. Closed when destroyed.
class InstallerWriter {
 public:
  static std::expected<InstallerWriter, std::string> create(const std::filesystem::path& target);

  // Writes all of `bytes` and feeds them to the digest.
  std::expected<void, std::string> write(std::span<const std::uint8_t> bytes);
  std::uint64_t written() const { return written_; }
  std::string digest_hex() { return digest_.finish_hex(); }
  // Flushes the file to disk.
  std::expected<void, std::string> flush();

 private:
  explicit InstallerWriter(platform::FileDescriptor fd) : fd_(std::move(fd)) {}
  platform::FileDescriptor fd_;
  std::uint64_t written_ = 0;
  Sha256 digest_;
};

// An installer file opened for reading; only a regular file opens.
class InstallerSource {
 public:
  static std::optional<InstallerSource> open(const std::filesystem::path& path);

  // Up to `buffer.size()` bytes, 0 at the end, -1 on a failed read.
  long read(std::span<std::uint8_t> buffer);

 private:
  explicit InstallerSource(platform::FileDescriptor fd) : fd_(std::move(fd)) {}
  platform::FileDescriptor fd_;
};

// Copies `source` to its end into the new file `target` and checks it against
// `expected_sha256`.
std::expected<void, std::string> copy_installer(InstallerSource& source, const std::filesystem::path& target,
                                                std::string_view expected_sha256);

// Hashes the saved installer again (it may have changed since it was written),
// makes it executable and starts it, with the online update's arguments
// "/P" "/UPDATE" "/NS" "/R" when `update_arguments` is set, otherwise none.
std::expected<void, std::string> launch_installer(const std::filesystem::path& installer,
                                                  std::string_view expected_sha256, bool update_arguments);

}  // namespace vexa_pdf_reader::update
