#include "update/testing/release_fixture.h"

#include <sodium.h>
#include <stdlib.h>

#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace vexa_pdf_reader::update::testing {
namespace {

struct KeyPair {
  std::array<unsigned char, crypto_sign_PUBLICKEYBYTES> public_key{};
  std::array<unsigned char, crypto_sign_SECRETKEYBYTES> secret_key{};
};

const KeyPair& test_key() {
  static const KeyPair pair = [] {
    if (sodium_init() < 0) throw std::runtime_error("libsodium");
    std::array<unsigned char, crypto_sign_SEEDBYTES> seed{};
    for (std::size_t i = 0; i < seed.size(); ++i) seed[i] = static_cast<unsigned char>(0xA5 ^ (i * 7));
    KeyPair made;
    crypto_sign_seed_keypair(made.public_key.data(), made.secret_key.data(), seed.data());
    return made;
  }();
  return pair;
}

std::string hex(const unsigned char* bytes, std::size_t size) {
  std::string text(2 * size + 1, '\0');
  sodium_bin2hex(text.data(), text.size(), bytes, size);
  text.pop_back();
  return text;
}

}  // namespace

std::string test_public_key_hex() { return hex(test_key().public_key.data(), test_key().public_key.size()); }

std::string sign_hex(std::string_view payload) {
  std::array<unsigned char, crypto_sign_BYTES> signature{};
  crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(payload.data()),
                       payload.size(), test_key().secret_key.data());
  return hex(signature.data(), signature.size());
}

std::string package_json(const std::string& version, const std::string& filename, const std::string& sha256) {
  return nlohmann::json{{"version", version}, {"filename", filename}, {"sha256", sha256}}.dump();
}

std::string envelope(const std::string& payload, const std::string& signature_hex) {
  return "{\"payload\": " + nlohmann::json(payload).dump() + ", \"signature\": \"" + signature_hex + "\"}";
}

std::string signed_manifest(const std::string& payload) { return envelope(payload, sign_hex(payload)); }

std::string sha256_hex(std::string_view bytes) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  return hex(digest.data(), digest.size());
}

std::string official_name(const std::string& version) { return "VexaPDFReader_" + version + "_x64_Lite_Setup.exe"; }

std::string recording_installer(const std::filesystem::path& record, std::size_t padding) {
  std::string script = "#!/bin/sh\n{ printf '%s\\n' \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                       record.string() + ".part' && mv '" + record.string() + ".part' '" + record.string() +
                       "'\nexit 0\n";
  while (padding > 0) {
    std::size_t line = std::min<std::size_t>(padding, 100);
    script += "#" + std::string(line - 1, 'x');
    script.back() = '\n';
    padding -= line;
  }
  return script;
}

std::optional<std::vector<std::string>> wait_for_record(const std::filesystem::path& record,
                                                        std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(record)) {
    if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ifstream input(record);
  std::vector<std::string> lines;
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  if (lines.empty()) return std::nullopt;
  return std::vector<std::string>(lines.begin() + 1, lines.end());
}

void write_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream output(path, std::ios::binary | std::ios::trunc);
  output.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!output) throw std::runtime_error("cannot write " + path.string());
}

TestFolders::TestFolders() {
  // The folder the process started with; later fixtures have changed TMPDIR.
  static const std::filesystem::path root = std::filesystem::temp_directory_path();
  std::string pattern = (root / "vexa-updater-test-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp");
  base_ = pattern;
  std::filesystem::create_directories(base_ / "home");
  std::filesystem::create_directories(data());
  std::filesystem::create_directories(temp());
  ::setenv("HOME", (base_ / "home").c_str(), 1);
  ::setenv("XDG_DATA_HOME", data().c_str(), 1);
  ::setenv("TMPDIR", temp().c_str(), 1);
  ::setenv("no_proxy", "127.0.0.1,localhost", 1);
  ::setenv("NO_PROXY", "127.0.0.1,localhost", 1);
}

TestFolders::~TestFolders() {
  std::error_code ignored;
  std::filesystem::remove_all(base_, ignored);
}

void RecordingShell::emit(const std::string& event, const nlohmann::json& payload) {
  std::lock_guard guard(lock_);
  events_.push_back({std::chrono::steady_clock::now(), event, payload});
}

void RecordingShell::request_exit(int code) {
  std::lock_guard guard(lock_);
  exits_.push_back(code);
}

std::vector<SeenEvent> RecordingShell::events() const {
  std::lock_guard guard(lock_);
  return events_;
}

std::vector<int> RecordingShell::exit_requests() const {
  std::lock_guard guard(lock_);
  return exits_;
}

}  // namespace vexa_pdf_reader::update::testing
