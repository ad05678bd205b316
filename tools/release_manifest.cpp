// The release key and the signed manifest of a release, for
// tools/make-release.sh. A manifest is checked with the updater's own rules
// (signature, fields, the official installer name) before it is written, so
// a release that the updater would refuse is never published.
//
//   release_manifest new-key KEY                     a new private key, owner-only, never over another file
//   release_manifest public-key KEY                  its public key as 64 hex digits (VEXA_UPDATE_PUBLIC_KEY)
//   release_manifest sign KEY INSTALLER VERSION OUT  the manifest of INSTALLER, signed with KEY
//
// A key file holds the 32-byte Ed25519 seed as 64 hex digits and a newline.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <expected>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "update/manifest.h"
#include "update/version.h"

namespace {

namespace fs = std::filesystem;
using vexa_pdf_reader::update::check_version;
using vexa_pdf_reader::update::verify_manifest;

// The destructor wipes the secret half. It also means the type is copied rather than moved, and
// each copy wipes its own bytes when it goes.
struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
  ~KeyPair() { sodium_memzero(secret_key.data(), secret_key.size()); }
};

// sodium_bin2hex also writes a closing NUL, so the buffer has one extra character that is dropped
// afterwards: 32 bytes need 65 characters and give 64.
std::string hex(const unsigned char* bytes, std::size_t size) {
  std::string text(2 * size + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

std::expected<void, std::string> new_key(const fs::path& path) {
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  randombytes_buf(seed.data(), seed.size());
  const std::string text = hex(seed.data(), seed.size()) + "\n";
  sodium_memzero(seed.data(), seed.size());
  // O_EXCL makes creation fail if anything has that name, so an existing key cannot be
  // overwritten. The mode is given at creation, so the file is at no moment open to other users.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return std::unexpected("cannot create " + path.string() + " (it must not exist yet)");
  // A short write counts as a failure, and success is reported only after fsync, because a lost
  // key cannot be made again.
  const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!written) return std::unexpected("cannot write " + path.string());
  return {};
}

std::expected<KeyPair, std::string> read_key(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("cannot read the key " + path.string());
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // One trailing newline is accepted, as new_key writes it; any other extra character fails the
  // length check below.
  if (text.ends_with('\n')) text.pop_back();
  std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
  std::size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, sodium_hex2bin can return 0 although it stopped at a character that is
  // no hex digit. The decoded length and the end position are therefore checked too.
  const bool valid = text.size() == 2 * seed.size() &&
                     sodium_hex2bin(seed.data(), seed.size(), text.data(), text.size(), nullptr, &length, &end) == 0 &&
                     length == seed.size() && end == text.data() + text.size();
  // Wiped before the result is looked at, so that the rejected text is cleared as well.
  sodium_memzero(text.data(), text.size());
  if (!valid) return std::unexpected(path.string() + " is no release key: it must hold 64 hex digits");
  KeyPair pair;
  // The seed alone determines both halves, which is why a key file needs to hold nothing else.
  crypto_sign_seed_keypair(pair.public_key.data(), pair.secret_key.data(), seed.data());
  sodium_memzero(seed.data(), seed.size());
  return pair;
}

struct InstallerFacts {
  std::uint64_t size = 0;
  std::string sha256;
};

// Hashes and counts the file piece by piece, so an installer of any size needs only one 128 KiB
// buffer.
std::expected<InstallerFacts, std::string> read_installer(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::unexpected("cannot read the installer " + path.string());
  crypto_hash_sha256_state state;
  crypto_hash_sha256_init(&state);
  InstallerFacts facts;
  std::vector<char> piece(1 << 17);
  while (file) {
    file.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and sets the stream's failure state, but its bytes
    // still count. A file of 300000 bytes is hashed as 131072, 131072 and 37856.
    const auto count = file.gcount();
    crypto_hash_sha256_update(&state, reinterpret_cast<const unsigned char*>(piece.data()),
                              static_cast<unsigned long long>(count));
    facts.size += static_cast<std::uint64_t>(count);
  }
  // The loop ends on any failed read. Only end of file means the whole installer was hashed;
  // anything else would give the digest of a part.
  if (!file.eof()) return std::unexpected("cannot read the installer " + path.string());
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256_final(&state, digest.data());
  facts.sha256 = hex(digest.data(), digest.size());
  return facts;
}

// Reads the key and installer, signs the payload, checks the finished manifest and only then
// touches the output. A failure before that last step leaves an earlier manifest as it was.
std::expected<void, std::string> sign(const fs::path& key_path, const fs::path& installer, const std::string& version,
                                      const fs::path& output) {
  auto key = read_key(key_path);
  if (!key) return std::unexpected(key.error());
  auto facts = read_installer(installer);
  if (!facts) return std::unexpected(facts.error());

  // The updater reads version, filename and sha256; the size is for people
  // and tools that look at a release before they download it.
  const std::string payload = nlohmann::ordered_json{
      {"version", version},
      {"filename", installer.filename().string()},
      {"sha256", facts->sha256},
      {"size", facts->size}}.dump();
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  // The signature covers the exact bytes of the payload text. The manifest therefore carries the
  // payload as a JSON string, not as a nested object, whose spacing or field order could change
  // when written again.
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(payload.data()),
                       payload.size(), key->secret_key.data());
  const std::string manifest =
      nlohmann::ordered_json{{"payload", payload}, {"signature", hex(signature.data(), signature.size())}}.dump(2) +
      "\n";

  // What the online updater will do with it, against the key's own public half.
  auto package = verify_manifest(manifest, hex(key->public_key.data(), key->public_key.size()));
  if (!package) return std::unexpected("the updater would refuse this manifest: " + package.error());
  if (auto official = check_version(*package, true, "0.0.0"); !official) {
    return std::unexpected("the updater would refuse this release: " + official.error() +
                           " (the installer must be named VexaPDFReader_" + version +
                           "_x64_Lite_Setup.exe, the version a plain release version)");
  }

  // Written beside the output so that the rename stays within one file system and replaces the old
  // manifest in one step; a reader never sees half a manifest.
  const fs::path partial = output.string() + ".partial";
  {
    std::ofstream file(partial, std::ios::binary | std::ios::trunc);
    file << manifest;
    // Flushed explicitly because the destructor would swallow a write error, such as a full disk.
    // The block then closes the file before the rename.
    if (!file.flush()) return std::unexpected("cannot write " + partial.string());
  }
  std::error_code error;
  fs::rename(partial, output, error);
  if (error) return std::unexpected("cannot write " + output.string() + ": " + error.message());
  return {};
}

// Exit code 2 marks a wrong command line, as against 1 from report for a command that failed.
int usage() {
  std::fputs(
      "usage: release_manifest new-key KEY\n"
      "       release_manifest public-key KEY\n"
      "       release_manifest sign KEY INSTALLER VERSION MANIFEST\n",
      stderr);
  return 2;
}

int report(const std::expected<void, std::string>& outcome) {
  if (outcome) return 0;
  std::fprintf(stderr, "release_manifest: %s\n", outcome.error().c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Must come before any other libsodium call. It returns 1 when the library is already set up, so
  // only a negative result is a failure.
  if (sodium_init() < 0) return report(std::unexpected(std::string("libsodium cannot start")));
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 2 && args[0] == "new-key") return report(new_key(args[1]));
  if (args.size() == 2 && args[0] == "public-key") {
    auto key = read_key(args[1]);
    // Standard output gets the key or nothing, as errors go to standard error, so a script can
    // capture it directly.
    if (key) std::printf("%s\n", hex(key->public_key.data(), key->public_key.size()).c_str());
    return report(key ? std::expected<void, std::string>() : std::unexpected(key.error()));
  }
  if (args.size() == 5 && args[0] == "sign") return report(sign(args[1], args[2], args[3], args[4]));
  return usage();
}
