// Start-up of the host, in this order: the command line's files, the
// single-instance guard, the shared state, commands and handlers, the update
// cache, the main window; then the event loop until the window has closed.
#include <cstdio>
#include <string>
#include <vector>

#include "core/app_state.h"
#include "core/command_bridge.h"
#include "core/identity.h"
#include "core/messages.h"
#include "main/conversion_jobs.h"
#include "main/host_commands.h"
#include "main/pdf_paths.h"
#include "main/second_instance.h"
#include "main/unfinished_partial.h"
#include "platform/engine_memory.h"
#include "platform/http.h"
#include "platform/main_window.h"
#include "platform/open_externally.h"
#include "platform/paths.h"
#include "platform/single_instance.h"
#include "platform/worker_pool.h"
#include "update/online_update.h"
#include "update/update_commands.h"

namespace vexa_pdf_reader {
namespace {

int fail_to_start() {
  std::fprintf(stderr, "%s\n", messages::kStartFailure);
  return 1;
}

int run(int argc, char** argv) {
  // While no other thread can read the environment.
  platform::prepare_engine_memory();
  const std::vector<std::string> arguments(argv, argv + argc);
  const std::string base_folder = platform::working_folder();
  std::vector<std::string> files = collect_pdf_args(arguments, base_folder);

  // Without a folder of our own there is no guard; this instance still runs.
  std::unique_ptr<platform::InstanceGuard> guard;
  const auto folder = platform::instance_folder();
  if (folder) {
    auto claimed = platform::InstanceGuard::claim(*folder);
    if (claimed && !*claimed) {
      platform::forward_to_running_instance(*folder, platform::launch_payload(base_folder, arguments));
      return 0;
    }
    if (claimed) guard = std::move(*claimed);
  }

  AppState state;
  state.open_files = std::move(files);

  // Only the one instance may clean up after a host that was killed: a
  // second one running without the guard could be converting.
  const auto data_folder = platform::user_data_folder();
  const UnfinishedPartial unfinished(data_folder ? std::optional(*data_folder / "unfinished-conversion")
                                                 : std::nullopt);
  if (guard) unfinished.remove_left_behind();

  CommandBridge bridge;
  auto window = platform::MainWindow::create(bridge);
  if (!window) return fail_to_start();
  // Declared after the state and the window they use, so that they end first.
  platform::WorkerPool pool;
  ConversionJobs conversions(state, *window, platform::resource_folder, platform::open_with_default_handler,
                             unfinished);
  add_host_commands(bridge, state);
  add_conversion_commands(bridge, conversions);
  update::add_update_commands(bridge, {.state = state, .shell = *window, .pool = pool});
  if (guard) {
    guard->start_receiving([&state, &window](const platform::Launch& launch) {
      on_second_instance(state, *window, launch.arguments, launch.working_folder);
    });
  }

  update::clear_update_cache();

  platform::WindowSettings settings;
  settings.title = identity::kProductName;
  window->open(settings);
  const int exit_code = window->run();
  // The window has closed: a running conversion is stopped and its unfinished
  // output removed before the process ends.
  conversions.end_for_exit();
  // The worker pool waits for its tasks; an update check must not hold the exit.
  platform::abandon_release_transfers();
  return exit_code;
}

}  // namespace
}  // namespace vexa_pdf_reader

int main(int argc, char** argv) { return vexa_pdf_reader::run(argc, argv); }
