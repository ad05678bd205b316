/*
 * Fetches a release file over HTTPS with synchronous WinHTTP calls. fetch_release opens session,
 * connection and request in turn, waits for the headers and returns a ReleaseResponse only for
 * status 200; the caller then pulls the body with read(). Open transfers are listed in a set under
 * one lock, so that abandon_release_transfers can close their requests from another thread. That
 * state is not reset: later fetches and reads fail.
 */
#include "platform/http.h"

#include <windows.h>

#include <winhttp.h>

#include <atomic>
#include <mutex>
#include <set>

#include "platform/os_error.h"
#include "platform/windows/utf16.h"

namespace vexa_pdf_reader::platform {
namespace {

// These limits apply to single stages and waits, not to the whole transfer, so a download that
// keeps delivering may last longer than 30 seconds.
constexpr int kResolveTimeoutMs = 10000;
constexpr int kConnectTimeoutMs = 15000;
constexpr int kSendTimeoutMs = 15000;
constexpr int kReceiveTimeoutMs = 30000;

// Closing a request handle from another thread is how WinHTTP cancels a
// synchronous call that waits on it; every open transfer is listed here so
// that the program's exit can do that.
std::mutex open_transfers_lock;
// The pointers are not owned. Each transfer removes itself under the lock before its memory goes.
std::set<ReleaseResponse::Transfer*> open_transfers;
bool abandoned = false;

// Gives nothing when the header is absent. Without a status the fetch fails; without a content
// length it goes on with the length unknown.
std::optional<DWORD> number_header(HINTERNET request, DWORD query) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (!WinHttpQueryHeaders(request, query | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX, &value, &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

// Closed request first, then connection, then session.
struct ReleaseResponse::Transfer {
  HINTERNET session = nullptr;
  HINTERNET connection = nullptr;
  HINTERNET request = nullptr;
  std::optional<std::uint64_t> length;

  Transfer() {
    std::lock_guard lock(open_transfers_lock);
    open_transfers.insert(this);
  }
  ~Transfer() {
    // The lock is held while closing, so the exit can neither reach a half-destroyed transfer nor
    // close the same request twice.
    std::lock_guard lock(open_transfers_lock);
    open_transfers.erase(this);
    close_request();
    if (connection) WinHttpCloseHandle(connection);
    if (session) WinHttpCloseHandle(session);
  }
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // With `open_transfers_lock` held.
  void close_request() {
    if (request) WinHttpCloseHandle(request);
    // Cleared so that the destructor does not close the handle again after the exit has.
    request = nullptr;
  }
  // The request handle to call on, or none once the exit has cancelled it.
  HINTERNET live_request() {
    // The lock is released on return and not held during the network call, or the exit would have
    // to wait for the very call it wants to cancel.
    std::lock_guard lock(open_transfers_lock);
    return abandoned ? nullptr : request;
  }
};

void abandon_release_transfers() {
  std::lock_guard lock(open_transfers_lock);
  // Set in the same locked section as the closing: a fetch that has not opened its request yet
  // will see the flag, and one that has is closed here.
  abandoned = true;
  for (auto* transfer : open_transfers) transfer->close_request();
}

ReleaseResponse::ReleaseResponse(std::unique_ptr<Transfer> transfer) : transfer_(std::move(transfer)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete Transfer to delete
// it.
ReleaseResponse::ReleaseResponse(ReleaseResponse&&) noexcept = default;
ReleaseResponse& ReleaseResponse::operator=(ReleaseResponse&&) noexcept = default;
ReleaseResponse::~ReleaseResponse() = default;

std::optional<std::uint64_t> ReleaseResponse::content_length() const { return transfer_->length; }

// A count of 0 for a buffer that is not empty means the body has ended. The response must not have
// been moved from.
std::expected<std::size_t, std::string> ReleaseResponse::read(std::span<std::uint8_t> buffer) {
  HINTERNET request = transfer_->live_request();
  if (!request) return std::unexpected(os_error_text(ERROR_WINHTTP_OPERATION_CANCELLED));
  DWORD count = 0;
  const DWORD wanted = buffer.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(buffer.size());
  if (!WinHttpReadData(request, buffer.data(), wanted, &count)) return std::unexpected(last_os_error_text());
  return count;
}

std::expected<ReleaseResponse, FetchFailure> fetch_release(const ReleaseFeed& feed, std::string_view sub_path,
                                                           const std::string& user_agent) {
  // WinHTTP trusts the system's store alone; an authority of the caller's
  // cannot be honoured, and nothing is fetched rather than trusting less.
  if (!feed.certificate_authority.empty()) return std::unexpected(FetchFailure{});
  auto transfer = std::make_unique<ReleaseResponse::Transfer>();
  const std::wstring agent = windows::widen(user_agent);
  transfer->session = WinHttpOpen(agent.c_str(), WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY, WINHTTP_NO_PROXY_NAME,
                                  WINHTTP_NO_PROXY_BYPASS, 0);
  if (!transfer->session) return std::unexpected(FetchFailure{});
  if (!WinHttpSetTimeouts(transfer->session, kResolveTimeoutMs, kConnectTimeoutMs, kSendTimeoutMs, kReceiveTimeoutMs)) {
    return std::unexpected(FetchFailure{});
  }
  transfer->connection = WinHttpConnect(transfer->session, windows::widen(feed.host).c_str(), feed.port, 0);
  if (!transfer->connection) return std::unexpected(FetchFailure{});
  const std::wstring path = windows::widen("/" + feed.repository + "/releases/" + std::string(sub_path));
  {
    std::lock_guard lock(open_transfers_lock);
    // Checking and opening under one lock leaves no gap in which the exit could miss a new
    // request. On this return the inner lock is released before the transfer's destructor takes
    // it; the mutex is not recursive, so the scope matters.
    if (abandoned) return std::unexpected(FetchFailure{});
    // TLS always, and never an answer from a cache.
    transfer->request = WinHttpOpenRequest(transfer->connection, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                           WINHTTP_DEFAULT_ACCEPT_TYPES, WINHTTP_FLAG_SECURE | WINHTTP_FLAG_REFRESH);
  }
  HINTERNET request = transfer->live_request();
  if (!request) return std::unexpected(FetchFailure{});
  if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
      !WinHttpReceiveResponse(request, nullptr)) {
    return std::unexpected(FetchFailure{});
  }
  const auto status = number_header(request, WINHTTP_QUERY_STATUS_CODE);
  if (!status || *status == 0) return std::unexpected(FetchFailure{});
  // The caller learns the status of a refusal, such as 404; the failures above carry only the
  // default value.
  if (*status != 200) return std::unexpected(FetchFailure{static_cast<long>(*status)});
  if (const auto length = number_header(request, WINHTTP_QUERY_CONTENT_LENGTH)) transfer->length = *length;
  return ReleaseResponse(std::move(transfer));
}

}  // namespace vexa_pdf_reader::platform
