/*
 * Asks a release feed for a newer signed package and, on request, installs it. Checking and
 * installing share fetch_latest, which reads the manifest, verifies its signature and then
 * compares versions. An install claims the shared `updating` flag first, refuses if a conversion
 * job exists, opens the installer response, empties and recreates the cache folder, downloads into
 * it and starts the installer. Failures travel as display texts; after the claim they also clear
 * the cache and release the flag, while a started installer keeps both.
 */
#include "update/online_update.h"

#include <chrono>
#include <system_error>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/paths.h"
#include "update/installer_file.h"
#include "update/messages.h"
#include "update/version.h"

namespace vexa_pdf_reader::update {
namespace {

constexpr const char* kManifestPath = "latest/download/VexaPDF.update.json";
constexpr const char* kInstallerName = "VexaSetup.exe";
constexpr const char* kProgressEvent = "online-update-progress";
constexpr auto kProgressGap = std::chrono::milliseconds(250);

// Status 0 covers requests without a usable HTTP answer, such as a refused connection. Statuses
// other than 0 and 404 are appended to the text, so 500 ends in "HTTP 500".
std::unexpected<std::string> fetch_failure(const platform::FetchFailure& fetch) {
  if (fetch.status == 0) return failure(messages::kFeedUnreachable);
  if (fetch.status == 404) return failure(messages::kReleaseNotPublished);
  return std::unexpected(messages::kFeedStatus + std::to_string(fetch.status));
}

void send_progress(Shell& shell, std::uint64_t received, std::optional<std::uint64_t> total) {
  nlohmann::json payload = {{"received", received}, {"total", nullptr}};
  if (total) payload["total"] = *total;
  shell.emit(kProgressEvent, payload);
}

// Steps 2 to 8 of an install, after `updating` has been claimed.
std::expected<bool, std::string> install_claimed(const UpdateContext& context) {
  {
    // The lock is released before the first network request, so job_lock is not held through a
    // slow download.
    std::lock_guard guard(context.state.job_lock);
    if (context.state.job) return failure(messages::kConversionRunning);
  }
  auto latest = fetch_latest(context.settings);
  if (!latest) return std::unexpected(latest.error());
  if (!*latest) return false;
  const Package& package = **latest;

  // Opened before the cache is touched: a 404 here returns without creating a folder. Version
  // 1.2.0 asks for "download/v1.2.0/" plus the file name.
  auto response = platform::fetch_release(context.settings.feed,
                                          "download/v" + package.version + "/" + package.filename,
                                          user_agent(context.settings));
  if (!response) return fetch_failure(response.error());

  clear_update_cache();
  auto cache = update_cache_folder();
  if (!cache) return failure(messages::kCacheUnavailable);
  std::error_code error;
  std::filesystem::create_directories(*cache, error);
  if (error) return failure(messages::kCacheUnavailable);

  auto installer = *cache / kInstallerName;
  // The writer ends with this call, so the installer is no longer open for writing at launch;
  // Linux refuses to execute a file that is.
  if (auto downloaded = download_installer(std::move(*response), installer, package.sha256, context.shell); !downloaded) {
    return std::unexpected(downloaded.error());
  }
  if (auto launched = launch_installer(installer, package.sha256, true); !launched) {
    return std::unexpected(launched.error());
  }
  return true;
}

}  // namespace

std::expected<std::filesystem::path, std::string> update_cache_folder() {
  auto data = platform::user_data_folder();
  if (!data) return std::unexpected(data.error());
  return *data / "online-update";
}

void clear_update_cache() {
  auto cache = update_cache_folder();
  if (!cache) return;
  std::error_code ignored;
  // Neither call recurses: a link is removed, not followed, and a folder that
  // holds anything else stays.
  std::filesystem::remove(*cache / kInstallerName, ignored);
  std::filesystem::remove(*cache, ignored);
}

std::expected<std::optional<Package>, std::string> fetch_latest(const UpdateSettings& settings) {
  std::expected<std::string, std::string> bytes;
  {
    auto response = platform::fetch_release(settings.feed, kManifestPath, user_agent(settings));
    if (!response) return fetch_failure(response.error());
    bytes = read_manifest([&](std::span<std::uint8_t> room) -> long {
      auto count = response->read(room);
      return count ? static_cast<long>(*count) : -1;
    });
    // A manifest cut short of its announced length is a failed read, not a
    // malformed manifest.
    const auto length = response->content_length();
    // Testing `bytes` first lets a read error keep its own text: 65537 bytes announced as 70000
    // are reported as too large, not as cut short.
    if (bytes && length && *length != bytes->size()) return failure(messages::kManifestUnreadable);
  }
  if (!bytes) return std::unexpected(bytes.error());
  auto package = verify_manifest(*bytes, settings.public_key_hex);
  if (!package) return std::unexpected(package.error());
  auto newer = check_version(*package, true, settings.running_version);
  if (!newer) return std::unexpected(newer.error());
  if (!*newer) return std::optional<Package>();
  return std::optional<Package>(std::move(*package));
}

std::expected<std::optional<std::string>, std::string> check_online_update(const UpdateSettings& settings) {
  auto latest = fetch_latest(settings);
  if (!latest) return std::unexpected(latest.error());
  if (!*latest) return std::optional<std::string>();
  return std::optional<std::string>((*latest)->version);
}

std::expected<bool, std::string> install_online_update(const UpdateContext& context) {
  // Reading and setting the flag in one atomic step lets one of two simultaneous calls through.
  // The refused call returns before the cleanup below, leaving the running install's cache and
  // flag alone.
  if (context.state.updating.exchange(true)) return failure(messages::kInstallRunning);
  auto outcome = install_claimed(context);
  if (outcome && *outcome) {
    // The installer replaces this program: `updating` stays set and the
    // cache keeps the installer it runs from.
    context.shell.request_exit(0);
    return true;
  }
  // The cache goes before the flag is released; in the other order, a new install could lose the
  // file it had just created.
  clear_update_cache();
  context.state.updating = false;
  return outcome;
}

std::expected<void, std::string> download_installer(platform::ReleaseResponse response,
                                                    const std::filesystem::path& target,
                                                    std::string_view expected_sha256, Shell& shell) {
  auto total = response.content_length();
  if (total && *total > kInstallerLimit) return failure(messages::kInstallerTooLarge);
  auto output = InstallerWriter::create(target);
  if (!output) return std::unexpected(output.error());

  send_progress(shell, 0, total);
  auto last_progress = std::chrono::steady_clock::now();
  std::vector<std::uint8_t> piece(kInstallerPiece);
  for (;;) {
    auto count = response.read(piece);
    if (!count) return failure(messages::kTransferBroken);
    if (*count == 0) break;
    // Checked before the write, so the file stays within the limit even when the response
    // announces no length.
    if (output->written() + *count > kInstallerLimit) return failure(messages::kInstallerTooLarge);
    if (auto written = output->write(std::span(piece.data(), *count)); !written) return written;
    if (std::chrono::steady_clock::now() - last_progress >= kProgressGap) {
      send_progress(shell, output->written(), total);
      // Restarted after the event went out, so listeners see the gap too.
      last_progress = std::chrono::steady_clock::now();
    }
  }
  // A body that ends early without a read error is caught here when its length was announced;
  // otherwise the digest has to catch it.
  if (total && *total != output->written()) return failure(messages::kInstallerCheckFailed);
  if (!digest_matches(output->digest_hex(), expected_sha256)) return failure(messages::kInstallerCheckFailed);
  if (auto flushed = output->flush(); !flushed) return flushed;
  send_progress(shell, output->written(), total);
  return {};
}

}  // namespace vexa_pdf_reader::update
