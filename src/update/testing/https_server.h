// A real HTTPS server for the updater's tests: OpenSSL over TCP on 127.0.0.1,
// with a certificate authority and server certificate made at start. Each
// connection carries one request; answers follow a table of routes. Bounded:
// it stops by itself after a minute, and every socket has time-outs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/http.h"

namespace vexa_pdf_reader::update::testing {

struct Route {
  int status = 200;
  std::string body{};
  // Content-Length sent; absent sends none (the body then ends at close).
  // Defaults to the body's size.
  std::optional<std::uint64_t> announced_length{};
  bool announce_length = true;
  // Body bytes actually sent; fewer than announced makes an early end.
  std::optional<std::size_t> sent_bytes{};
  // Pacing: the body goes out in pieces of `piece` bytes with `pause` after each.
  std::size_t piece = 0;
  std::chrono::milliseconds pause{0};
  // Sent with chunked transfer encoding (no Content-Length), one chunk per
  // piece; an early end then leaves out the closing chunk.
  bool chunked = false;
  std::vector<std::pair<std::string, std::string>> headers{};
};

struct SeenRequest {
  std::string path;
  std::map<std::string, std::string> headers;  // names lower-cased
};

class HttpsServer {
 public:
  // `folder` receives the certificate authority's PEM file.
  explicit HttpsServer(const std::filesystem::path& folder);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  void route(const std::string& path, Route route);
  std::uint16_t port() const { return port_; }
  const std::filesystem::path& certificate_authority() const { return ca_file_; }
  // A feed on this server that trusts its authority.
  platform::ReleaseFeed feed(const std::string& repository) const;
  std::vector<SeenRequest> requests() const;

 private:
  void accept_loop();
  void serve(int socket);

  struct Tls;
  std::unique_ptr<Tls> tls_;
  std::filesystem::path ca_file_;
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex lock_;
  std::map<std::string, Route> routes_;
  std::vector<SeenRequest> requests_;
  std::vector<std::thread> connections_;
  std::thread acceptor_;
};

}  // namespace vexa_pdf_reader::update::testing
