#include "platform/pdf_association.h"

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <glib.h>
#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kFailure = "无法打开 Windows 默认应用设置";

void write_file(const fs::path& path, const std::string& text,
                fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
  fs::permissions(path, perms);
}

std::string read_file(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// A user of their own: home, configuration and data folders, and system data
// folders that hold nothing, so that an entry installed on this machine
// cannot answer for the test. The real xdg-mime runs against them.
class DefaultPdfApp : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vexa-default-app-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    base_ = pattern;
    fs::create_directories(base_ / "home");
    fs::create_directories(base_ / "system");
    ::setenv("HOME", (base_ / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
    ::setenv("XDG_DATA_HOME", data().c_str(), 1);
    ::setenv("XDG_DATA_DIRS", (base_ / "system").c_str(), 1);
    ::setenv("XDG_CONFIG_DIRS", (base_ / "system").c_str(), 1);
    for (const char* name : {"XDG_CURRENT_DESKTOP", "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "DESKTOP_SESSION",
                             "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID"}) {
      ::unsetenv(name);
    }
  }
  void TearDown() override {
    if (path_) ::setenv("PATH", path_->c_str(), 1);
    fs::remove_all(base_);
  }

  fs::path config() const { return base_ / "config"; }
  fs::path data() const { return base_ / "data"; }

  // The entry an installation puts in place, with a program that exists.
  void install_entry(const std::string& file_name) {
    const fs::path program = base_ / "bin" / "reader";
    write_file(program, "#!/bin/sh\n", fs::perms::owner_all);
    write_file(data() / "applications" / file_name, "[Desktop Entry]\nType=Application\nName=Reader\nExec=" +
                                                        program.string() + " %F\nMimeType=application/pdf;\n");
  }

  // Puts a program of this name first on the search path.
  void put_first_on_path(const std::string& name, const std::string& script) {
    const fs::path folder = base_ / "path";
    write_file(folder / name, script, fs::perms::owner_all);
    path_ = ::getenv("PATH");
    ::setenv("PATH", (folder.string() + ":" + *path_).c_str(), 1);
  }

  // Runs the request to its answer on a main loop of the test's own.
  std::expected<void, std::string> make_default(std::chrono::milliseconds limit = kDefaultAppLimit) {
    GMainLoop* loop = g_main_loop_new(nullptr, false);
    std::optional<std::expected<void, std::string>> answer;
    int answers = 0;
    make_default_pdf_app(
        [&](std::expected<void, std::string> made) {
          answer = std::move(made);
          ++answers;
          g_main_loop_quit(loop);
        },
        limit);
    if (!answer) g_main_loop_run(loop);
    g_main_loop_unref(loop);
    EXPECT_EQ(answers, 1);
    return *answer;
  }

  fs::path base_;
  std::optional<std::string> path_;
};

TEST_F(DefaultPdfApp, TheInstalledEntryBecomesTheDefaultAndSaysSo) {
  install_entry("vexa-pdf-reader.desktop");
  auto made = make_default();
  EXPECT_TRUE(made.has_value()) << made.error();
  EXPECT_NE(read_file(config() / "mimeapps.list").find("application/pdf=vexa-pdf-reader.desktop"), std::string::npos);
}

// xdg-mime writes the choice and exits 0 even when no such entry exists; the
// query afterwards is what tells the user that nothing changed.
TEST_F(DefaultPdfApp, WithoutAnInstalledEntryItFails) {
  install_entry("other-reader.desktop");
  write_file(config() / "mimeapps.list", "[Default Applications]\napplication/pdf=other-reader.desktop\n");
  auto made = make_default();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), kFailure);
}

// A desktop's own list outranks the one xdg-mime writes: the other program
// stays the default, and the answer says so.
TEST_F(DefaultPdfApp, ADesktopListThatStillNamesAnotherProgramIsAFailure) {
  install_entry("vexa-pdf-reader.desktop");
  install_entry("other-reader.desktop");
  ::setenv("XDG_CURRENT_DESKTOP", "Testdesk", 1);
  write_file(config() / "testdesk-mimeapps.list", "[Default Applications]\napplication/pdf=other-reader.desktop\n");
  auto made = make_default();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), kFailure);
}

TEST_F(DefaultPdfApp, WithoutXdgMimeItFails) {
  install_entry("vexa-pdf-reader.desktop");
  path_ = ::getenv("PATH");
  ::setenv("PATH", (base_ / "nothing").c_str(), 1);
  auto made = make_default();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), kFailure);
}

TEST_F(DefaultPdfApp, AFailingXdgMimeIsAFailure) {
  install_entry("vexa-pdf-reader.desktop");
  put_first_on_path("xdg-mime", "#!/bin/sh\necho 'xdg-mime: cannot write' >&2\nexit 4\n");
  auto made = make_default();
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), kFailure);
  EXPECT_FALSE(fs::exists(config() / "mimeapps.list"));
}

// Stands in for a desktop tool that never returns (the real xdg-mime cannot
// be made to hang): the request fails at its limit, and the helper that the
// script had started is gone with it.
TEST_F(DefaultPdfApp, AHangingXdgMimeIsCutOffAtTheLimitWithItsHelpers) {
  install_entry("vexa-pdf-reader.desktop");
  const fs::path helper_pid = base_ / "helper.pid";
  put_first_on_path("xdg-mime", "#!/bin/sh\nsleep 600 &\necho $! > '" + helper_pid.string() + "'\nwait\n");
  const auto started = std::chrono::steady_clock::now();
  auto made = make_default(300ms);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_FALSE(made.has_value());
  EXPECT_EQ(made.error(), kFailure);
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 10s);
  const pid_t helper = std::stoi(read_file(helper_pid));
  // The helper is gone once its group was killed; poll briefly for the
  // system to finish it.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  bool alive = true;
  while (alive && std::chrono::steady_clock::now() < deadline) {
    const std::string state = read_file("/proc/" + std::to_string(helper) + "/stat");
    alive = !state.empty() && state.find(") Z ") == std::string::npos;
    if (alive) g_usleep(20000);
  }
  EXPECT_FALSE(alive) << "the helper of the cut-off call still runs";
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
