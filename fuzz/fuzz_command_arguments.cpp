// The page's call to any command through the real command bridge: the first
// byte picks the command, the rest is the argument body. The host's state is
// set so that no command reaches past its own decoding into lasting work: an
// online update "runs" (a conversion is refused right after its checks), and
// the commands that would start programs or reach the network are left out.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "core/app_state.h"
#include "core/command_bridge.h"
#include "main/conversion_jobs.h"
#include "main/host_commands.h"
#include "platform/off_window_thread.h"
#include "platform/worker_pool.h"
#include "update/testing/release_fixture.h"
#include "update/update_commands.h"

namespace {

using namespace vexa_pdf_reader;
namespace fs = std::filesystem;

class QuietShell : public Shell {
 public:
  void emit(const std::string&, const nlohmann::json&) override {}
  void present_main_window() override {}
  void request_exit(int) override {}
};

constexpr const char* kCommands[] = {"take_open_files", "register_pdf",   "read_pdf_chunk", "close_pdf",
                                     "start_conversion", "cancel_conversion", "open_output", "local_update"};

struct Host {
  fs::path folder = fs::temp_directory_path() / ("vexa-fuzz-commands-" + std::to_string(::getpid()));
  AppState state;
  QuietShell shell;
  CommandBridge bridge;
  ConversionJobs jobs{state, shell,
                      [this] { return std::expected<fs::path, std::string>(folder); },
                      [](const fs::path&) -> std::expected<void, std::string> { return std::unexpected("no"); }};
  platform::WorkerPool pool;

  Host() {
    fs::create_directories(folder);
    std::ofstream(folder / "a.pdf") << "%PDF-1.7\n%%EOF\n";
    add_host_commands(bridge, state);
    add_conversion_commands(bridge, jobs);
    update::UpdateSettings settings{.public_key_hex = update::testing::test_public_key_hex(),
                                    .running_version = "1.0.1"};
    update::add_update_commands(bridge, {.state = state, .shell = shell, .pool = pool, .settings = settings});
  }

  void reset() {
    state.updating = true;
    std::lock_guard lock(state.documents_lock);
    state.documents.clear();
    state.documents["d"] = (folder / "a.pdf").string();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Host* host = new Host();
  if (size == 0) return -1;
  host->reset();
  const char* command = kCommands[data[0] % std::size(kCommands)];
  std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
  std::atomic<int> answers = 0;
  host->bridge.dispatch(command, std::move(body), [&](Reply) { ++answers; });
  // local_update answers from the pool, the file commands on the window's
  // loop once their thread is done, the others at once.
  platform::run_main_loop_until([&] { return answers > 0; });
  if (answers != 1) __builtin_trap();
  return 0;
}
