// The release feed's HTTPS client: one GET per response, synchronous, on the
// calling thread. The caller pulls the body in pieces, so an installer of any
// size streams to disk without being held in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace vexa_pdf_reader::platform {

// Where releases are published. Every request is "https://" + host + ":" +
// port + "/" + repository + "/releases/" + sub-path; no field can turn it into
// plain HTTP. The deployment's feed always has port 443 and the system's trust
// store; tests name a local port and their own certificate authority.
struct ReleaseFeed {
  std::string host;
  std::uint16_t port = 443;
  std::string repository;  // two path segments, "owner/name"
  // Empty: the system's trust store. Linux only: WinHTTP trusts the system's
  // store alone, and a feed that names an authority is refused there.
  std::filesystem::path certificate_authority{};
};

// An answered request whose body has not been read yet. Owns the transfer; the
// connection closes when it is destroyed.
class ReleaseResponse {
 public:
  struct Transfer;

  explicit ReleaseResponse(std::unique_ptr<Transfer> transfer);
  ReleaseResponse(ReleaseResponse&&) noexcept;
  ReleaseResponse& operator=(ReleaseResponse&&) noexcept;
  ~ReleaseResponse();

  // The announced Content-Length; absent when the server sent none.
  std::optional<std::uint64_t> content_length() const;

  // Up to `buffer.size()` bytes of the body; 0 once the body has ended. A
  // connection that closes before the announced length also reads as the
  // end, so the caller's length check is what reports it; a body without a
  // length (chunked) that is cut short is a failure. Any other transfer
  // failure is the error (libcurl's or the system's description, for logs
  // only).
  std::expected<std::size_t, std::string> read(std::span<std::uint8_t> buffer);

 private:
  std::unique_ptr<Transfer> transfer_;
};

// Why a request got no response to read. The updater words it for the user.
struct FetchFailure {
  // The final answer's status, never 200; 0 when the feed gave no answer.
  long status = 0;
};

// GETs `sub_path` under the feed's release path with `user_agent`, the proxy
// of the environment (https_proxy, no_proxy), no cached answer and redirects
// followed (HTTPS only). Status 200 gives the open response; otherwise the
// failure, with everything already closed.
std::expected<ReleaseResponse, FetchFailure> fetch_release(const ReleaseFeed& feed, std::string_view sub_path,
                                                           const std::string& user_agent);

// Ends every running and later transfer within about a second, as failures.
// For the program's exit: an automatic check on a slow network would
// otherwise keep the closing process alive for the network's time-outs.
void abandon_release_transfers();

}  // namespace vexa_pdf_reader::platform
