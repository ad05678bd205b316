#include "platform/pdf_association.h"

#include <unistd.h>
#include <csignal>
#include <string_view>

#include <gio/gio.h>

#include "core/identity.h"
#include "core/messages.h"

namespace vexa_pdf_reader::platform {
namespace {

constexpr const char* kPdfType = "application/pdf";

// The two xdg-mime calls of one request, one after the other under one
// deadline. Owned by the callbacks of whichever call is running; the last one
// deletes it.
struct DefaultAppRun {
  DefaultAppDone done;
  std::string entry = std::string(identity::kPackageName) + ".desktop";
  GCancellable* cancellable = g_cancellable_new();
  GSubprocess* running = nullptr;
  guint deadline = 0;

  ~DefaultAppRun() {
    if (deadline != 0) g_source_remove(deadline);
    if (running) g_object_unref(running);
    g_object_unref(cancellable);
  }
};

void finish(DefaultAppRun* run, bool made_default) {
  DefaultAppDone done = std::move(run->done);
  delete run;
  if (made_default) {
    done({});
  } else {
    done(std::unexpected(std::string(messages::kDefaultAppsUnavailable)));
  }
}

// xdg-mime is a shell script that starts helpers of its own (awk, the
// desktop's tools); each call leads a process group, so that a call cut off
// at the deadline takes its helpers with it.
void lead_own_group(gpointer) { setpgid(0, 0); }

GSubprocess* start(const char* const* argv, GSubprocessFlags flags) {
  GSubprocessLauncher* launcher = g_subprocess_launcher_new(flags);
  g_subprocess_launcher_set_stdin_file_path(launcher, "/dev/null");
  g_subprocess_launcher_set_child_setup(launcher, lead_own_group, nullptr, nullptr);
  GSubprocess* process = g_subprocess_launcher_spawnv(launcher, argv, nullptr);
  g_object_unref(launcher);
  return process;
}

gboolean on_deadline(gpointer data) {
  auto* run = static_cast<DefaultAppRun*>(data);
  run->deadline = 0;
  // The identifier is gone once the call has been reaped, so a pid that the
  // system has given to someone else is never signalled.
  if (const char* id = run->running ? g_subprocess_get_identifier(run->running) : nullptr) {
    ::kill(-static_cast<pid_t>(std::stol(id)), SIGKILL);
  }
  // The running call's callback sees the cancellation and ends the run.
  g_cancellable_cancel(run->cancellable);
  return G_SOURCE_REMOVE;
}

void on_queried(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<DefaultAppRun*>(data);
  gchar* output = nullptr;
  const bool answered = g_subprocess_communicate_utf8_finish(G_SUBPROCESS(source), result, &output, nullptr, nullptr) &&
                        g_subprocess_get_successful(G_SUBPROCESS(source));
  const bool is_ours = answered && output && std::string_view(g_strstrip(output)) == run->entry;
  g_free(output);
  finish(run, is_ours);
}

void on_made_default(GObject* source, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<DefaultAppRun*>(data);
  if (!g_subprocess_wait_finish(G_SUBPROCESS(source), result, nullptr) ||
      !g_subprocess_get_successful(G_SUBPROCESS(source))) {
    finish(run, false);
    return;
  }
  // xdg-mime answers success for any entry name, installed or not; only its
  // own answer to "which is the default now" tells whether it took.
  const char* query[] = {"xdg-mime", "query", "default", kPdfType, nullptr};
  g_object_unref(run->running);
  run->running =
      start(query, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_PIPE | G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  if (!run->running) {
    finish(run, false);
    return;
  }
  g_subprocess_communicate_utf8_async(run->running, nullptr, run->cancellable, on_queried, run);
}

}  // namespace

void make_default_pdf_app(DefaultAppDone done, std::chrono::milliseconds limit) {
  auto* run = new DefaultAppRun{.done = std::move(done)};
  const char* make_default[] = {"xdg-mime", "default", run->entry.c_str(), kPdfType, nullptr};
  run->running = start(make_default, static_cast<GSubprocessFlags>(G_SUBPROCESS_FLAGS_STDOUT_SILENCE |
                                                                   G_SUBPROCESS_FLAGS_STDERR_SILENCE));
  if (!run->running) {
    finish(run, false);
    return;
  }
  run->deadline = g_timeout_add(static_cast<guint>(limit.count()), on_deadline, run);
  g_subprocess_wait_async(run->running, run->cancellable, on_made_default, run);
}

}  // namespace vexa_pdf_reader::platform
