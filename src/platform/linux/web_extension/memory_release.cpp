// The reader's extension of WebKit's web process. On the host's word that no
// document is open any more, it has the engine drop at once what it would
// otherwise keep for pages that are gone: the engine's own release under
// critical memory pressure (caches, decoded images, graphics layers' pools, a
// full garbage collection, done before answering), then glibc's free pages.
// Nothing of this runs while a document is open, where it would cost the
// reader its decoded pages.
#include <malloc.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include <webkit2/webkit-web-extension.h>

#include "platform/linux/web_extension/memory_release.h"

// WebKit's memory pressure handler, exported by its JavaScriptCore library
// but not declared in the installed headers. An engine without it fails to
// load this extension, and the reader then keeps what the engine keeps.
namespace WTF {
enum class Critical : bool { No, Yes };
enum class Synchronous : bool { No, Yes };
class MemoryPressureHandler {
 public:
  static MemoryPressureHandler& singleton();
  void releaseMemory(Critical, Synchronous);
};
}  // namespace WTF

namespace vexa_pdf_reader::platform {
namespace {

std::uint64_t resident_anonymous_bytes() {
  std::uint64_t kib = 0;
  if (FILE* status = std::fopen("/proc/self/status", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
      if (std::sscanf(line, "RssAnon: %lu kB", &kib) == 1) break;
    }
    std::fclose(status);
  }
  return kib * 1024;
}

gboolean on_page_message(WebKitWebPage*, WebKitUserMessage* message, gpointer) {
  if (std::strcmp(webkit_user_message_get_name(message), kReleaseMemoryMessage) != 0) return FALSE;
  const std::uint64_t before = resident_anonymous_bytes();
  WTF::MemoryPressureHandler::singleton().releaseMemory(WTF::Critical::Yes, WTF::Synchronous::Yes);
  malloc_trim(0);
  const std::uint64_t after = resident_anonymous_bytes();
  webkit_user_message_send_reply(
      message, webkit_user_message_new(kMemoryReleasedMessage, g_variant_new("(tt)", guint64{before}, guint64{after})));
  return TRUE;
}

}  // namespace
}  // namespace vexa_pdf_reader::platform

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize(WebKitWebExtension* extension) {
  g_signal_connect(extension, "page-created", G_CALLBACK(+[](WebKitWebExtension*, WebKitWebPage* page, gpointer) {
                     g_signal_connect(page, "user-message-received",
                                      G_CALLBACK(vexa_pdf_reader::platform::on_page_message), nullptr);
                   }),
                   nullptr);
}
