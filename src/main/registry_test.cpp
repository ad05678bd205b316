/*
 * Tests the registry through the command bridge with real files: a call goes in as a name and JSON
 * arguments, and the main loop runs until its reply arrives. Successful registrations yield an id,
 * which later reads use; failures are compared with the exact text shown to the user. Closing, and
 * the read of a file turned into a pipe, call the registry's functions directly.
 */
#include "main/registry.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <regex>

#include <gtest/gtest.h>

#include "main/host_commands.h"
#include "platform/off_window_thread.h"

namespace vexa_pdf_reader {
namespace {

namespace fs = std::filesystem;

// Every test gets its own folder, state and bridge, so ids and files do not carry over between
// tests.
class Registry : public testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests running in parallel out of each other's folders.
    folder = fs::temp_directory_path() / ("vexa-registry-" + std::to_string(::getpid()) + "-" +
                                          testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path write(const std::string& name, const std::string& content) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  // The page's calls, through the bridge as the page makes them; the file
  // work answers on the window's loop, which the test runs meanwhile.
  Reply call(std::string_view name, const Json& args) {
    std::optional<Reply> answer;
    // The callback writes to a local variable, so this function must not return before the reply
    // has come.
    bridge.dispatch(name, args.dump(), [&](Reply reply) { answer = std::move(reply); });
    platform::run_main_loop_until([&] { return answer.has_value(); });
    return std::move(*answer);
  }

  std::expected<ResultJson, std::string> register_path(const std::string& path) {
    Reply reply = call("register_pdf", Json({{"path", path}}));
    if (reply.kind == Reply::Kind::Error) return std::unexpected(reply.error);
    return reply.value;
  }

  std::expected<std::vector<std::uint8_t>, std::string> read(const std::string& id, std::uint64_t offset,
                                                             std::uint64_t length) {
    Reply reply = call("read_pdf_chunk", Json({{"id", id}, {"offset", offset}, {"length", length}}));
    if (reply.kind == Reply::Kind::Error) return std::unexpected(reply.error);
    return reply.bytes;
  }

  // Returns an empty id after recording a failure, so the test goes on and its later reads fail
  // too.
  std::string register_ok(const fs::path& path) {
    auto handle = register_path(path.string());
    EXPECT_TRUE(handle.has_value()) << (handle ? "" : handle.error());
    return handle ? (*handle)["id"].get<std::string>() : "";
  }

  std::string read_text(const std::string& id, std::uint64_t offset, std::uint64_t length) {
    auto bytes = read(id, offset, length);
    EXPECT_TRUE(bytes.has_value()) << (bytes ? "" : bytes.error());
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<error>";
  }

  AppState state;
  // Declared after `state`, which the commands are given when the bridge is built; members are
  // initialised in order of declaration.
  CommandBridge bridge = [this] {
    CommandBridge commands;
    add_host_commands(commands, state);
    return commands;
  }();
  fs::path folder;
};

TEST_F(Registry, HandleNamesTheCanonicalFileInDocumentedKeyOrder) {
  const fs::path file = write("Report.PDF", "%PDF-1.7 hello");
  fs::create_directory(folder / "sub");
  // The detour through "sub/.." and "." must vanish from the handle's path.
  auto handle = register_path((folder / "sub" / ".." / "." / "Report.PDF").string());
  ASSERT_TRUE(handle.has_value());
  // The pattern is that of a random (version 4) UUID: a 4 opens the third group, and 8, 9, a or b
  // the fourth.
  EXPECT_TRUE(std::regex_match((*handle)["id"].get<std::string>(),
                               std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")));
  EXPECT_EQ((*handle)["name"], "Report.PDF");
  // "%PDF-1.7" is 8 bytes, the blank 1 and "hello" 5.
  EXPECT_EQ((*handle)["size"], 14);
  EXPECT_EQ((*handle)["path"], fs::canonical(file).string());
  // Position 1 is right behind the opening brace, so "id" is the first key.
  EXPECT_EQ(handle->dump().find("\"id\""), 1u);
  EXPECT_LT(handle->dump().find("\"size\""), handle->dump().find("\"path\""));
  // Registering the same file again gives a new id, not the earlier one.
  EXPECT_NE(register_ok(file), (*handle)["id"].get<std::string>());
}

TEST_F(Registry, LinksResolveToTheTargetName) {
  const fs::path file = write("target.pdf", "x");
  fs::create_symlink(file, folder / "alias.pdf");
  auto handle = register_path((folder / "alias.pdf").string());
  ASSERT_TRUE(handle.has_value());
  EXPECT_EQ((*handle)["name"], "target.pdf");
  // A link with a PDF name to a file without one names what it points to.
  const fs::path text = write("notes.txt", "x");
  fs::create_symlink(text, folder / "looks.pdf");
  EXPECT_EQ(register_path((folder / "looks.pdf").string()).error(), "请选择 PDF 文件。");
}

TEST_F(Registry, RegistrationFailures) {
  write("notes.txt", "x");
  // The link's target is never created, so it fails like a missing file, although the link itself
  // exists.
  fs::create_symlink(folder / "gone.pdf", folder / "broken.pdf");
  EXPECT_EQ(register_path((folder / "missing.pdf").string()).error(), "文件不存在或无法访问，请重新选择文件。");
  EXPECT_EQ(register_path((folder / "broken.pdf").string()).error(), "文件不存在或无法访问，请重新选择文件。");
  EXPECT_EQ(register_path((folder / "notes.txt").string()).error(), "请选择 PDF 文件。");
  EXPECT_TRUE(state.documents.empty());
}

TEST_F(Registry, ReadsRangesCappedAtFourMebibytes) {
  std::string content(5 * 1024 * 1024, 'a');
  // The marks sit on both sides of the cap: 'z' is the last byte one chunk can hold from offset 0,
  // 'y' the first beyond it.
  content[4194303] = 'z';
  content[4194304] = 'y';
  const std::string id = register_ok(write("big.pdf", content));
  // The file has 5242880 bytes and more are asked for, so the cap alone decides the size.
  EXPECT_EQ(read_text(id, 0, 10000000).size(), 4194304u);
  // Bytes 4194300 to 4194303: the range ends just before 'y'.
  EXPECT_EQ(read_text(id, 4194300, 4), "aaaz");
  EXPECT_EQ(read_text(id, 0, 0), "");
  // A read at or past the end succeeds with no bytes; one that straddles the end returns what is
  // left.
  EXPECT_EQ(read_text(id, content.size(), 10), "");
  EXPECT_EQ(read_text(id, content.size() + 100, 10), "");
  EXPECT_EQ(read_text(id, content.size() - 3, 10).size(), 3u);
}

TEST_F(Registry, ReadsSeeTheFileAsItIsNow) {
  const fs::path file = write("changing.pdf", "0123456789");
  const std::string id = register_ok(file);
  // The registry holds a path and no open file, so a change on disk shows in the next read: from
  // "0123", offset 2 gives "23" and offset 6 nothing.
  fs::resize_file(file, 4);
  EXPECT_EQ(read_text(id, 2, 100), "23");
  EXPECT_EQ(read_text(id, 6, 100), "");
  fs::remove(file);
  EXPECT_EQ(read(id, 0, 10).error(), "文件无法读取。");
}

TEST_F(Registry, AFolderNamedLikeAPdfRegistersButCannotBeRead) {
  fs::create_directory(folder / "x.pdf");
  // Inspection lets folders through and the name fits, so the failure comes only with the read.
  const std::string id = register_ok(folder / "x.pdf");
  EXPECT_EQ(read(id, 0, 10).error(), "文件无法读取。");
}

// A name that is neither a file nor a folder (a pipe, a socket) would make
// the window wait in open or read for a writer that may never come.
TEST_F(Registry, OnlyFilesAndFoldersRegister) {
  ASSERT_EQ(::mkfifo((folder / "pipe.pdf").c_str(), 0600), 0);
  const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socket_path = (folder / "socket.pdf").string();
  // A socket address holds only a short path; a long temporary folder would not fit, and the test
  // stops here.
  ASSERT_LT(socket_path.size(), sizeof address.sun_path);
  socket_path.copy(address.sun_path, socket_path.size());
  ASSERT_EQ(::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The link leads to the pipe, so the kind of file must be judged after resolving it.
  fs::create_symlink(folder / "pipe.pdf", folder / "link.pdf");
  for (const char* name : {"pipe.pdf", "socket.pdf", "link.pdf"}) {
    auto handle = register_path((folder / name).string());
    ASSERT_FALSE(handle.has_value()) << name;
    EXPECT_EQ(handle.error(), "文件不存在或无法访问，请重新选择文件。") << name;
  }
  ::close(socket);
  // A refused path must leave no entry behind.
  EXPECT_TRUE(state.documents.empty());
}

TEST_F(Registry, AFileReplacedByAPipeFailsToReadAtOnce) {
  const fs::path file = write("a.pdf", "%PDF-1.7");
  const std::string id = register_ok(file);
  // The swap comes after registration, so the check made there cannot help and the read itself
  // must refuse the pipe.
  fs::remove(file);
  ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
  // The error text, or nothing after a read that succeeded.
  auto read = std::async(std::launch::async, [&]() -> std::string {
    // Runs on another thread so that the test can time a read that hangs.
    auto bytes = read_pdf_range(*path_to_read(state, id), 0, 10);
    return bytes ? std::string() : bytes.error();
  });
  if (read.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    // Let the stuck read go before failing, so the test can end.
    const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
    if (writer >= 0) ::close(writer);
    FAIL() << "the read waited for a writer";
  }
  EXPECT_EQ(read.get(), "文件无法读取。");
}

TEST_F(Registry, ClosingEndsOnlyThatRegistration) {
  const fs::path file = write("a.pdf", "abc");
  const std::string first = register_ok(file);
  const std::string second = register_ok(file);
  // Closing twice and closing an unknown id must both pass without effect.
  close_pdf(state, first);
  close_pdf(state, first);
  close_pdf(state, "never-registered");
  EXPECT_EQ(read(first, 0, 3).error(), "文档已关闭。");
  // The second id names the same file and still reads it, because entries are kept per id, not per
  // path.
  EXPECT_EQ(read_text(second, 0, 3), "abc");
}

}  // namespace
}  // namespace vexa_pdf_reader
