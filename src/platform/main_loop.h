// Work handed to the window's thread from any other.
#pragma once

#include <utility>

#include <glib.h>

namespace vexa_pdf_reader::platform {

// Runs `work` on the default main context, from whatever thread calls.
template <typename Work>
void on_main_loop(Work work) {
  auto* task = new Work(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<Work*>(data); });
}

}  // namespace vexa_pdf_reader::platform
