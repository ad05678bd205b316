#include "update/installer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/detached_launch.h"
#include "platform/file_descriptor.h"
#include "platform/files.h"
#include "update/messages.h"

namespace vexa_pdf_reader::update {
namespace {

constexpr std::size_t kRecheckPiece = 8192;

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

}  // namespace

Sha256::Sha256() {
  if (sodium_init() < 0) std::abort();  // no digest can be trusted without the library
  crypto_hash_sha256_init(&state_);
}

void Sha256::add(std::span<const std::uint8_t> bytes) { crypto_hash_sha256_update(&state_, bytes.data(), bytes.size()); }

std::string Sha256::finish_hex() {
  std::array<std::uint8_t, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state_, digest.data());
  std::array<char, 2 * crypto_hash_sha256_BYTES + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), 2 * crypto_hash_sha256_BYTES);
}

bool digest_matches(std::string_view digest_hex, std::string_view expected_hex) {
  return digest_hex.size() == expected_hex.size() &&
         std::equal(digest_hex.begin(), digest_hex.end(), expected_hex.begin(),
                    [](char a, char b) { return lower(a) == lower(b); });
}

std::expected<InstallerWriter, std::string> InstallerWriter::create(const std::filesystem::path& target) {
  platform::FileDescriptor fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.is_open()) return failure(messages::kInstallerNotWritable);
  return InstallerWriter(std::move(fd));
}

std::expected<void, std::string> InstallerWriter::write(std::span<const std::uint8_t> bytes) {
  digest_.add(bytes);
  while (!bytes.empty()) {
    ssize_t count = ::write(fd_.get(), bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return failure(messages::kInstallerWriteFailed);
    bytes = bytes.subspan(static_cast<std::size_t>(count));
    written_ += static_cast<std::uint64_t>(count);
  }
  return {};
}

std::expected<void, std::string> InstallerWriter::flush() {
  if (::fsync(fd_.get()) != 0) return failure(messages::kInstallerWriteFailed);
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
    if (output->written() + static_cast<std::uint64_t>(count) > kInstallerLimit) {
      return failure(messages::kInstallerTooLarge);
    }
    if (auto written = output->write(std::span(piece.data(), static_cast<std::size_t>(count))); !written) {
      return written;
    }
  }
  if (!digest_matches(output->digest_hex(), expected_sha256)) return failure(messages::kInstallerCheckFailed);
  return output->flush();
}

std::expected<void, std::string> launch_installer(const std::filesystem::path& installer,
                                                  std::string_view expected_sha256, bool update_arguments) {
  // The descriptor that is hashed is the one the program starts from: the
  // path is never opened again, so nothing put in its place meanwhile runs.
  platform::FileDescriptor saved(::open(installer.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!saved.is_open()) return failure(messages::kInstallerUnopenable);
  Sha256 digest;
  std::array<std::uint8_t, kRecheckPiece> piece{};
  for (;;) {
    ssize_t count = saved.read_some(piece.data(), piece.size());
    if (count < 0) return failure(messages::kInstallerReadFailed);
    if (count == 0) break;
    digest.add(std::span(piece.data(), static_cast<std::size_t>(count)));
  }
  if (!digest_matches(digest.finish_hex(), expected_sha256)) return failure(messages::kInstallerCheckFailed);
  // Saved owner-only and not executable; only a checked file may run.
  if (::fchmod(saved.get(), 0700) != 0) return failure(messages::kInstallerNotStarted);
  std::vector<std::string> arguments;
  if (update_arguments) arguments = {"/P", "/UPDATE", "/NS", "/R"};
  if (!platform::launch_detached(saved, installer.string(), arguments)) return failure(messages::kInstallerNotStarted);
  return {};
}

}  // namespace vexa_pdf_reader::update
