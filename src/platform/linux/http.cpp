/*
 * Downloads release files over HTTPS with libcurl's multi interface, driven on the caller's own
 * thread. fetch_release sets up a Transfer and pumps it until the final headers are in; a 200
 * answer becomes a ReleaseResponse, whose read pumps the same transfer for the body. The callbacks
 * run inside pump or when a paused transfer resumes, and they fill the buffer that read empties.
 * One process-wide flag ends all transfers.
 */
#include "platform/http.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

namespace vexa_pdf_reader::platform {
namespace {

// libcurl has no separate name-resolution limit: its connect limit covers
// resolution (10 s) and connecting (15 s) together. A transfer that moves no
// byte for 30 s is given up, which stands for the send and receive limits.
constexpr long kConnectTimeoutMs = 10000 + 15000;
constexpr long kStallSeconds = 30;
constexpr long kMaxRedirects = 10;
// The write callback pauses the transfer once this much is waiting to be read,
// so memory stays bounded however fast the server sends.
constexpr std::size_t kBufferedLimit = 256 * 1024;

// Set once and never cleared, so later fetches fail as well.
std::atomic<bool> abandoned{false};

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// libcurl keeps raw pointers to this object for its callbacks, so it lives on the heap and its
// address stays the same when the owning ReleaseResponse is moved.
struct ReleaseResponse::Transfer {
  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;

  std::string buffered;  // body bytes received and not yet read
  // Bytes before this index have been read already; on_body removes them when more data comes.
  std::size_t read_offset = 0;
  bool paused = false;

  // State of the header block being received. Interim (1xx) and followed
  // redirect blocks come before the final one.
  long block_status = 0;
  bool block_has_location = false;
  bool final_headers = false;

  bool done = false;
  CURLcode result = CURLE_OK;

  ~Transfer() {
    if (easy) {
      // The easy handle has to leave the multi handle before either is cleaned up. The header list
      // goes last because libcurl uses it without copying.
      if (multi) curl_multi_remove_handle(multi, easy);
      curl_easy_cleanup(easy);
    }
    if (multi) curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
  }

  std::size_t available() const { return buffered.size() - read_offset; }

  static std::size_t on_body(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    // The check comes before the append, so the limit can be passed by one chunk: with 262143
    // bytes waiting, a chunk of 16384 is still taken, making 278527. When paused, libcurl keeps
    // the refused chunk and delivers it again later.
    if (transfer->available() >= kBufferedLimit) {
      transfer->paused = true;
      return CURL_WRITEFUNC_PAUSE;
    }
    if (transfer->read_offset > 0) {
      transfer->buffered.erase(0, transfer->read_offset);
      transfer->read_offset = 0;
    }
    transfer->buffered.append(data, size * count);
    // Any other count would make libcurl fail the transfer.
    return size * count;
  }

  static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    std::string_view line(data, size * count);
    // A status line starts a new block and resets what was noted about the last one. In "HTTP/1.1
    // 302 Found" the space is at index 8 and the next three digits give 302; a line that does not
    // parse leaves 0.
    if (line.starts_with("HTTP/")) {
      transfer->block_status = 0;
      transfer->block_has_location = false;
      if (auto space = line.find(' '); space != std::string_view::npos && line.size() >= space + 4) {
        std::string_view code = line.substr(space + 1, 3);
        if (std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; })) {
          transfer->block_status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        }
      }
    } else if (line.size() >= 9 && strncasecmp(line.data(), "location:", 9) == 0) {
      transfer->block_has_location = true;
    } else if (line == "\r\n" || line == "\n") {
      // The blank line ends a block. A 100, or a 302 with a Location, means another block follows;
      // a 200, a 304, or a 302 without a Location is final.
      bool interim = transfer->block_status >= 100 && transfer->block_status < 200;
      bool followed = transfer->block_status >= 300 && transfer->block_status < 400 &&
                      transfer->block_status != 304 && transfer->block_has_location;
      if (!interim && !followed) transfer->final_headers = true;
    }
    return size * count;
  }

  // Drives the transfer until `ready` holds or the transfer has ended.
  template <class Ready>
  void pump(Ready ready) {
    while (!ready() && !done) {
      // Checked on every round, so a stop from another thread is noticed after at most about one
      // poll.
      if (abandoned.load()) {
        done = true;
        result = CURLE_ABORTED_BY_CALLBACK;
        return;
      }
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) {
        done = true;
        result = CURLE_RECV_ERROR;
        return;
      }
      int queued = 0;
      // libcurl reports the end of a transfer only through this queue; a running count of zero
      // would not give the result code.
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE) {
          done = true;
          result = message->data.result;
        }
      }
      // The work just done may have met the condition, and polling now could wait a second for
      // nothing.
      if (ready() || done) return;
      // The one-second limit bounds how long a quiet connection can hide the abandoned flag.
      if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) {
        done = true;
        result = CURLE_RECV_ERROR;
      }
    }
  }
};

void abandon_release_transfers() { abandoned.store(true); }

ReleaseResponse::ReleaseResponse(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
// The moves and the destructor are defined here, where Transfer is complete, as unique_ptr needs
// that to delete it.
ReleaseResponse::ReleaseResponse(ReleaseResponse&&) noexcept = default;
ReleaseResponse& ReleaseResponse::operator=(ReleaseResponse&&) noexcept = default;
ReleaseResponse::~ReleaseResponse() = default;

std::optional<std::uint64_t> ReleaseResponse::content_length() const {
  curl_off_t length = -1;
  // libcurl gives -1 when the server announced no length, as with a chunked body.
  if (curl_easy_getinfo(transfer_->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(length);
}

std::expected<std::size_t, std::string> ReleaseResponse::read(std::span<std::uint8_t> buffer) {
  Transfer& transfer = *transfer_;
  // Waits only when nothing is buffered, so bytes already received are handed out before any
  // failure is reported.
  if (transfer.available() == 0 && !transfer.done) {
    if (transfer.paused) {
      // Cleared before resuming, because curl_easy_pause may call on_body at once, and that call
      // may pause again.
      transfer.paused = false;
      curl_easy_pause(transfer.easy, CURLPAUSE_CONT);
    }
    transfer.pump([&] { return transfer.available() > 0; });
  }
  if (transfer.available() > 0) {
    // May be less than the buffer holds. Zero means the end of the body, so callers should pass a
    // buffer that is not empty.
    std::size_t count = std::min(buffer.size(), transfer.available());
    std::memcpy(buffer.data(), transfer.buffered.data() + transfer.read_offset, count);
    transfer.read_offset += count;
    return count;
  }
  // A body cut short of its announced length reads as its end: the caller
  // compares the count with the length. Without a length (chunked) nothing
  // else would tell the cut, so then it is the transfer's failure.
  if (transfer.result == CURLE_OK || (transfer.result == CURLE_PARTIAL_FILE && content_length())) return 0;
  return std::unexpected(std::string(curl_easy_strerror(transfer.result)));
}

std::expected<ReleaseResponse, FetchFailure> fetch_release(const ReleaseFeed& feed, std::string_view sub_path,
                                                           const std::string& user_agent) {
  init_curl_once();
  auto transfer = std::make_unique<ReleaseResponse::Transfer>();
  transfer->multi = curl_multi_init();
  transfer->easy = curl_easy_init();
  // A default FetchFailure covers everything that goes wrong before a usable answer; only an
  // answer other than 200 carries its status.
  if (!transfer->multi || !transfer->easy) return std::unexpected(FetchFailure{});

  std::string url = "https://" + feed.host + ":" + std::to_string(feed.port) + "/" + feed.repository +
                    "/releases/" + std::string(sub_path);
  // WinHTTP's refresh flag, which the release client asks for, sends these two.
  transfer->headers = curl_slist_append(transfer->headers, "Cache-Control: no-cache");
  transfer->headers = curl_slist_append(transfer->headers, "Pragma: no-cache");

  CURL* easy = transfer->easy;
  // The chain stops at the first option libcurl refuses, and then no request is sent. Redirects
  // are held to https as well.
  bool configured =
      curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_USERAGENT, user_agent.c_str()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, kStallSeconds) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &ReleaseResponse::Transfer::on_body) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get()) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &ReleaseResponse::Transfer::on_header) == CURLE_OK &&
      curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer.get()) == CURLE_OK;
  if (configured && !feed.certificate_authority.empty()) {
    // Replaces libcurl's default certificate file for this transfer; the checks of peer and host
    // name stay on.
    configured = curl_easy_setopt(easy, CURLOPT_CAINFO, feed.certificate_authority.c_str()) == CURLE_OK;
  }
  if (!configured || curl_multi_add_handle(transfer->multi, easy) != CURLM_OK) {
    return std::unexpected(FetchFailure{});
  }

  ReleaseResponse::Transfer& running = *transfer;
  // Returns once the final headers are in. Body bytes that came along stay buffered for the first
  // read.
  running.pump([&] { return running.final_headers; });
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  // A transfer that ended well also counts as answered, even if no final header block was
  // recognized.
  bool answered = running.final_headers || (running.done && running.result == CURLE_OK);
  if (!answered || status == 0) return std::unexpected(FetchFailure{});
  if (status != 200) return std::unexpected(FetchFailure{status});
  return ReleaseResponse(std::move(transfer));
}

}  // namespace vexa_pdf_reader::platform
