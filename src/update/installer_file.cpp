/*
 * Moves installer bytes into a new file and starts that file later, with a SHA-256 check at each
 * of the two stages. copy_installer pulls pieces from an InstallerSource into an InstallerWriter,
 * which hashes what it writes, so the digest is ready without a second read. launch_installer
 * relies on nothing from that copy: it reads the file from disk again and compares afresh. Errors
 * come back as message texts, and a failed copy leaves its partial target for the caller to
 * remove, as local_update does.
 */
#include "update/installer_file.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

#include "platform/detached_launch.h"
#include "platform/file_descriptor.h"
#include "platform/files.h"
#include "update/messages.h"

namespace vexa_pdf_reader::update {
namespace {

// Small enough for a buffer on the stack; the copy's much larger piece lives in a vector instead.
constexpr std::size_t kRecheckPiece = 8192;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

Sha256::Sha256() {
  // sodium_init returns 1 when the library is already set up, so each new Sha256 may call it and
  // just a negative result is a failure.
  if (sodium_init() < 0) std::abort();  // no digest can be trusted without the library
  crypto_hash_sha256_init(&state_);
}

void Sha256::add(std::span<const std::uint8_t> bytes) { crypto_hash_sha256_update(&state_, bytes.data(), bytes.size()); }

std::string Sha256::finish_hex() {
  std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state_, digest.data());
  // sodium_bin2hex also writes a closing NUL: 32 digest bytes become 64 digits in a buffer of 65,
  // and the returned string leaves the NUL out.
  std::array<char, 2 * crypto_hash_sha256_BYTES + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), 2 * crypto_hash_sha256_BYTES);
}

bool digest_matches(std::string_view digest_hex, std::string_view expected_hex) {
  // The sizes must be compared first, because std::equal is given no end for the second text and
  // would read past a shorter one.
  return digest_hex.size() == expected_hex.size() &&
         std::equal(digest_hex.begin(), digest_hex.end(), expected_hex.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

std::expected<InstallerWriter, std::string> InstallerWriter::create(const std::filesystem::path& target) {
  auto file = platform::create_private_file(target);
  if (!file) return failure(messages::kInstallerNotWritable);
  return InstallerWriter(std::move(*file));
}

std::expected<void, std::string> InstallerWriter::write(std::span<const std::uint8_t> bytes) {
  // The digest is fed before the write, so after a failed write it covers bytes the file may lack.
  // Abandon the writer then, as copy_installer does.
  digest_.add(bytes);
  if (!platform::write_all(fd_, bytes)) return failure(messages::kInstallerWriteFailed);
  written_ += bytes.size();
  return {};
}

std::expected<void, std::string> InstallerWriter::flush() {
  if (!platform::flush_to_disk(fd_)) return failure(messages::kInstallerWriteFailed);
  return {};
}

std::optional<InstallerSource> InstallerSource::open(const std::filesystem::path& path) {
  auto opened = platform::open_regular_file(path);
  if (!opened) return std::nullopt;
  return InstallerSource(std::move(*opened));
}

long InstallerSource::read(std::span<std::uint8_t> buffer) { return fd_.read_some(buffer.data(), buffer.size()); }

std::expected<void, std::string> copy_installer(InstallerSource& source, const std::filesystem::path& target,
                                                std::string_view expected_sha256) {
  auto output = InstallerWriter::create(target);
  if (!output) return std::unexpected(output.error());
  std::vector<std::uint8_t> piece(kInstallerPiece);
  for (;;) {
    long count = source.read(piece);
    if (count < 0) return failure(messages::kTransferBroken);
    if (count == 0) break;
    // Checked before writing, so the target never grows beyond the limit. A source of exactly
    // 536870912 bytes passes; with that many written, one more byte is refused.
    if (output->written() + static_cast<std::uint64_t>(count) > kInstallerLimit) {
      return failure(messages::kInstallerTooLarge);
    }
    if (auto written = output->write(std::span(piece.data(), static_cast<std::size_t>(count))); !written) {
      return written;
    }
  }
  // Taking the digest ends the hash, so this must follow the last write and happen once. A copy
  // that fails the check is not flushed.
  if (!digest_matches(output->digest_hex(), expected_sha256)) return failure(messages::kInstallerCheckFailed);
  return output->flush();
}

std::expected<void, std::string> launch_installer(const std::filesystem::path& installer,
                                                  std::string_view expected_sha256, bool update_arguments) {
  // The descriptor that is hashed is the one the program starts from: the
  // path is never opened again, so nothing put in its place meanwhile runs.
  auto opened = platform::open_program_file(installer);
  if (!opened) return failure(messages::kInstallerUnopenable);
  const platform::FileDescriptor saved = std::move(*opened);
  Sha256 digest;
  std::array<std::uint8_t, kRecheckPiece> piece{};
  for (;;) {
    const std::ptrdiff_t count = saved.read_some(piece.data(), piece.size());
    if (count < 0) return failure(messages::kInstallerReadFailed);
    if (count == 0) break;
    digest.add(std::span(piece.data(), static_cast<std::size_t>(count)));
  }
  // This comparison has to stay ahead of launch_detached, which is what lets the file run; a
  // mismatch returns with the file as it was.
  if (!digest_matches(digest.finish_hex(), expected_sha256)) return failure(messages::kInstallerCheckFailed);
  std::vector<std::string> arguments;
  if (update_arguments) arguments = {"/P", "/UPDATE", "/NS", "/R"};
  if (!platform::launch_detached(saved, installer, arguments)) return failure(messages::kInstallerNotStarted);
  return {};
}

}  // namespace vexa_pdf_reader::update
