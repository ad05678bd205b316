/*
 * Turns bytes into valid UTF-8 through GLib, copying its result so that the allocation is freed
 * here.
 */
#include "platform/utf8_text.h"

#include <glib.h>

namespace vexa_pdf_reader::platform {

std::string valid_utf8(std::string_view bytes) {
  gchar* valid = g_utf8_make_valid(bytes.data(), static_cast<gssize>(bytes.size()));
  std::string text(valid);
  g_free(valid);
  return text;
}

}  // namespace vexa_pdf_reader::platform
