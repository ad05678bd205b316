// Work handed to the window's thread from any other.
#pragma once

#include <utility>

#include <glib.h>

namespace vexa_pdf_reader::platform {

// Runs `work` on the thread that runs the default main context: at once when
// that is the calling thread, else queued for it. Queued work never runs on
// the caller's thread, not even once the event loop has ended and nobody
// owns the context (g_main_context_invoke would then run it right there, and
// a worker's late answer would reach WebKit from the worker); after the loop
// has ended it does not run at all.
template <typename Work>
void on_main_loop(Work work) {
  auto* task = new Work(std::move(work));
  auto run = [](gpointer data) -> gboolean {
    (*static_cast<Work*>(data))();
    return G_SOURCE_REMOVE;
  };
  auto drop = [](gpointer data) { delete static_cast<Work*>(data); };
  if (g_main_context_is_owner(nullptr)) {
    run(task);
    drop(task);
    return;
  }
  GSource* source = g_idle_source_new();
  g_source_set_priority(source, G_PRIORITY_DEFAULT);
  g_source_set_callback(source, run, task, drop);
  g_source_attach(source, nullptr);
  g_source_unref(source);
}

}  // namespace vexa_pdf_reader::platform
