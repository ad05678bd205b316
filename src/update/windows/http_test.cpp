/*
 * Runs fetch_release against the test server and checks what reaches the caller: length and bytes,
 * redirects, error statuses, bodies with a missing or wrong length, and failures that have no
 * status. Each test chooses the server's behaviour by repository name, which windows_test_feed
 * turns into a feed, and read_all drains the responses whose bodies matter.
 */
#include "platform/http.h"

#include <array>

#include "update/testing/windows_feed.h"
#include "update/windows/feed_support.h"

namespace vexa_pdf_reader::platform {
namespace {

namespace feed = update::testing::windows_feed;
using update::testing::windows_test_feed;

constexpr const char* kAgent = "VexaPDFReader/1.0.1";

struct Body {
  std::string bytes;
  bool failed = false;
};

// Reads pieces of up to 4096 bytes until a read gives 0, the end of the body, or an error. What
// arrived before an error is kept, and failed tells the two endings apart.
Body read_all(ReleaseResponse& response) {
  Body body;
  std::array<std::uint8_t, 4096> piece{};
  for (;;) {
    auto count = response.read(piece);
    if (!count) {
      body.failed = true;
      return body;
    }
    if (*count == 0) return body;
    body.bytes.append(reinterpret_cast<const char*>(piece.data()), *count);
  }
}

TEST(WinHttp, AnsweredManifestComesWithItsLengthAndBody) {
  auto response = fetch_release(windows_test_feed(feed::kRelease), feed::kManifestPath, kAgent);
  ASSERT_TRUE(response.has_value()) << "status " << response.error().status;
  const auto length = response->content_length();
  const Body body = read_all(*response);
  EXPECT_FALSE(body.failed);
  ASSERT_TRUE(length.has_value());
  EXPECT_EQ(*length, body.bytes.size());
  EXPECT_TRUE(body.bytes.starts_with("{\"payload\": ")) << body.bytes;
}

// Comparing with a direct fetch shows that the redirect led to the same manifest and not just to
// some successful answer.
TEST(WinHttp, ARedirectIsFollowed) {
  auto moved = fetch_release(windows_test_feed(feed::kMoved), feed::kManifestPath, kAgent);
  auto direct = fetch_release(windows_test_feed(feed::kRelease), feed::kManifestPath, kAgent);
  ASSERT_TRUE(moved.has_value()) << "status " << moved.error().status;
  ASSERT_TRUE(direct.has_value());
  EXPECT_EQ(read_all(*moved).bytes, read_all(*direct).bytes);
}

// For these statuses there is no response to read, only an error that carries the number.
TEST(WinHttp, AnythingButTwoHundredIsTheStatus) {
  struct Case {
    const char* repository;
    long status;
  };
  for (const Case c : {Case{feed::kMissing, 404}, Case{feed::kBroken, 500}}) {
    auto response = fetch_release(windows_test_feed(c.repository), feed::kManifestPath, kAgent);
    ASSERT_FALSE(response.has_value()) << c.repository;
    EXPECT_EQ(response.error().status, c.status) << c.repository;
  }
}

TEST(WinHttp, ABodyWithoutALengthIsReadToItsEnd) {
  auto response = fetch_release(windows_test_feed(feed::kPlain), feed::kManifestPath, kAgent);
  ASSERT_TRUE(response.has_value()) << "status " << response.error().status;
  // A missing length is an empty optional, not 0, so a caller can tell it from an empty body.
  EXPECT_FALSE(response->content_length().has_value());
  const Body body = read_all(*response);
  EXPECT_FALSE(body.failed);
  EXPECT_EQ(body.bytes, feed::kPlainBody);
}

// The caller compares what it read with the announced length.
TEST(WinHttp, ABodyCutShortEndsBeforeItsAnnouncedLength) {
  auto response = fetch_release(windows_test_feed(feed::kCut), feed::kManifestPath, kAgent);
  ASSERT_TRUE(response.has_value()) << "status " << response.error().status;
  EXPECT_EQ(response->content_length(), feed::kCutAnnounced);
  // 10 of the 100 announced bytes arrive. The test does not look at failed, so it leaves open
  // whether the early end shows as an error or as a normal end.
  EXPECT_EQ(read_all(*response).bytes.size(), feed::kCutSent);
}

TEST(WinHttp, NoAnswerIsStatusZero) {
  ReleaseFeed closed = windows_test_feed(feed::kRelease);
  // Nothing is expected to listen on this port, so the connection fails before there is any HTTP
  // status.
  closed.port = 1;
  auto response = fetch_release(closed, feed::kManifestPath, kAgent);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().status, 0);
}

// WinHTTP trusts the system's store alone: a feed that names an authority of
// its own is not fetched at all rather than trusted less.
TEST(WinHttp, AFeedWithAnAuthorityOfItsOwnIsRefused) {
  // Apart from the authority this is the feed that the other tests fetch, so the refusal can only
  // come from that field.
  ReleaseFeed own = windows_test_feed(feed::kRelease);
  own.certificate_authority = "C:\\authority.pem";
  auto response = fetch_release(own, feed::kManifestPath, kAgent);
  ASSERT_FALSE(response.has_value());
  EXPECT_EQ(response.error().status, 0);
}

// Exits 0 when an open transfer ends once abandoned and no new one starts.
[[noreturn]] void abandon_and_check() {
  // The exit code names the step that failed: 2 for no first response, 3 for a read that still
  // succeeded, 4 for a new transfer that still started.
  auto response = fetch_release(windows_test_feed(feed::kRelease), feed::kManifestPath, kAgent);
  if (!response) std::exit(2);
  abandon_release_transfers();
  std::array<std::uint8_t, 16> piece{};
  // A read of 0 bytes has a value too, so only an error passes: an abandoned transfer must not
  // look like a finished body.
  if (response->read(piece).has_value()) std::exit(3);
  if (fetch_release(windows_test_feed(feed::kRelease), feed::kManifestPath, kAgent).has_value()) std::exit(4);
  std::exit(0);
}

// Abandoning lasts for the rest of the process, so it runs in one of its own.
TEST(WinHttpDeathTest, AnAbandonedTransferEndsAndNoNewOneStarts) {
  EXPECT_EXIT(abandon_and_check(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
