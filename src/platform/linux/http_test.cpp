// The release client against a peer that accepts connections and never
// answers: what a check meets on a network that has gone quiet.
#include "platform/http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

namespace vexa_pdf_reader::platform {
namespace {

using namespace std::chrono_literals;

class SilentPeer {
 public:
  SilentPeer() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      std::abort();
    }
    port_ = ntohs(address.sin_port);
  }
  ~SilentPeer() { ::close(socket_); }
  std::uint16_t port() const { return port_; }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

// 0 when a fetch still waiting after 300 ms ends, failed, within 3 s of the stop.
int fetch_then_abandon() {
  SilentPeer peer;
  const ReleaseFeed feed{.host = "127.0.0.1", .port = peer.port(), .repository = "vexa/reader"};
  auto fetched = std::async(std::launch::async, [&] { return fetch_release(feed, "latest", "test"); });
  std::this_thread::sleep_for(300ms);
  if (fetched.wait_for(0s) != std::future_status::timeout) return 1;
  abandon_release_transfers();
  if (fetched.wait_for(3s) != std::future_status::ready) return 2;
  return fetched.get().has_value() ? 3 : 0;
}

// The stop is for good, so it runs in a process of its own.
TEST(ReleaseClientDeathTest, AbandoningEndsATransferThatWaitsForAnAnswer) {
  EXPECT_EXIT(std::exit(fetch_then_abandon()), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
