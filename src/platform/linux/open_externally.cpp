#include "platform/open_externally.h"

#include <memory>
#include <system_error>

#include <gio/gio.h>

#include "core/messages.h"

namespace vexa_pdf_reader::platform {
namespace {

struct ErrorFree {
  void operator()(GError* error) const { g_error_free(error); }
};
struct TextFree {
  void operator()(gchar* text) const { g_free(text); }
};

// GIO's message is the desktop's English, and says nothing a reader's user
// can act on beyond whether any program handles the item at all.
std::string failure_text(GError* error) {
  std::unique_ptr<GError, ErrorFree> owned(error);
  const bool no_handler = owned && g_error_matches(owned.get(), G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
  return no_handler ? messages::kNoProgramToOpen : messages::kOpenerFailed;
}

}  // namespace

std::expected<void, std::string> open_with_default_handler(const std::filesystem::path& path) {
  // file:// URIs name absolute paths only.
  std::error_code ignored;
  std::filesystem::path absolute = std::filesystem::absolute(path, ignored);
  if (absolute.empty()) absolute = path;

  GError* error = nullptr;
  std::unique_ptr<gchar, TextFree> uri(g_filename_to_uri(absolute.c_str(), nullptr, &error));
  if (!uri) return std::unexpected(failure_text(error));
  return open_uri_with_default_handler(uri.get());
}

std::expected<void, std::string> open_uri_with_default_handler(const std::string& uri) {
  GError* error = nullptr;
  if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return std::unexpected(failure_text(error));
  return {};
}

}  // namespace vexa_pdf_reader::platform
