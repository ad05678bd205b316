// What the updater's tests share: the test release key (its private half
// exists only here), signed manifests, an installer that records how it was
// started, a shell that records events, and folders of their own for HOME,
// XDG_DATA_HOME and TMPDIR.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/shell.h"

namespace vexa_pdf_reader::update::testing {

// The release key of the tests, from a fixed seed.
std::string test_public_key_hex();
std::string sign_hex(std::string_view payload);

std::string package_json(const std::string& version, const std::string& filename, const std::string& sha256);
// {"payload": payload, "signature": signature_hex}
std::string envelope(const std::string& payload, const std::string& signature_hex);
std::string signed_manifest(const std::string& payload);

std::string sha256_hex(std::string_view bytes);
std::string official_name(const std::string& version);

// A shell script that writes its argument count and arguments, one a line, to
// `record`, then exits; `padding` bytes of comment make it as large as needed.
std::string recording_installer(const std::filesystem::path& record, std::size_t padding = 0);
// The recorded argument list once the installer has run, or none after `limit`.
std::optional<std::vector<std::string>> wait_for_record(const std::filesystem::path& record,
                                                        std::chrono::milliseconds limit = std::chrono::seconds(10));

void write_file(const std::filesystem::path& path, std::string_view bytes);

// Fresh folders for the test, named by HOME, XDG_DATA_HOME and TMPDIR while it
// lives (no proxy for 127.0.0.1 either); removed afterwards.
class TestFolders {
 public:
  TestFolders();
  ~TestFolders();
  TestFolders(const TestFolders&) = delete;
  TestFolders& operator=(const TestFolders&) = delete;

  const std::filesystem::path& base() const { return base_; }
  std::filesystem::path data() const { return base_ / "data"; }
  std::filesystem::path temp() const { return base_ / "tmp"; }
  std::filesystem::path cache() const { return data() / "com.vexa.pdfreader" / "online-update"; }

 private:
  std::filesystem::path base_;
};

struct SeenEvent {
  std::chrono::steady_clock::time_point at;
  std::string name;
  nlohmann::json payload;
};

class RecordingShell : public Shell {
 public:
  void emit(const std::string& event, const nlohmann::json& payload) override;
  void present_main_window() override {}
  void request_exit(int code) override;

  std::vector<SeenEvent> events() const;
  std::vector<int> exit_requests() const;

 private:
  mutable std::mutex lock_;
  std::vector<SeenEvent> events_;
  std::vector<int> exits_;
};

}  // namespace vexa_pdf_reader::update::testing
