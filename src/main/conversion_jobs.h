// The host side of conversions: at most one converter process at a time, its
// records relayed to the page as events by a monitor thread, its cancellation,
// and opening what it produced.
#pragma once

#include <atomic>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/app_state.h"
#include "core/command_bridge.h"
#include "core/shell.h"
#include "main/convert_request.h"
#include "main/unfinished_partial.h"
#include "platform/process.h"

namespace vexa_pdf_reader {

// Shared by the `job` slot, the monitor and `cancel_conversion`.
struct ConversionJob {
  ConversionJob(platform::ChildProcess converter, std::optional<std::filesystem::path> partial)
      : partial_path(std::move(partial)), process(std::move(converter)) {}

  const std::optional<std::filesystem::path> partial_path;  // word and compress
  std::mutex process_lock;
  platform::ChildProcess process;  // guarded by process_lock
  // Set before the process is killed, so the monitor sees it once the output ends.
  std::atomic<bool> cancelled{false};
};

// Answers the folder that holds converter/vexa-converter, or the path
// service's error text; the program passes `platform::resource_folder`.
using ConverterLocation = std::function<std::expected<std::filesystem::path, std::string>()>;
// Shows a produced file or folder; the program passes
// `platform::open_with_default_handler`.
using OutputOpener = std::function<std::expected<void, std::string>(const std::filesystem::path&)>;

// Owns the monitor thread of the latest job, so that no monitor outlives the
// state it reports into. Create it after `AppState` and the shell, and keep it
// until the exit handler has called `end_for_exit` (destroying it does the same).
class ConversionJobs {
 public:
  // `unfinished` notes the running job's partial file on disk.
  ConversionJobs(AppState& state, Shell& shell, ConverterLocation converter_location, OutputOpener open_output,
                 UnfinishedPartial unfinished = UnfinishedPartial());
  ConversionJobs(const ConversionJobs&) = delete;
  ConversionJobs& operator=(const ConversionJobs&) = delete;
  ~ConversionJobs();

  Reply start_conversion(const ConvertRequest& request);
  Reply cancel_conversion();
  Reply open_output(const std::string& path, bool folder);

  // For the exit handler: empties the job slot, kills and waits for the
  // converter, deletes its partial file, ignoring every failure, then waits
  // for the monitor to finish.
  void end_for_exit();

 private:
  void monitor(std::shared_ptr<ConversionJob> job, std::string kind, std::string format,
               platform::ProcessOutput output);

  AppState& state_;
  Shell& shell_;
  ConverterLocation converter_location_;
  OutputOpener open_output_;
  UnfinishedPartial unfinished_;
  std::thread monitor_;  // guarded by state_.job_lock
};

// Registers `start_conversion`, `cancel_conversion` and `open_output`; `jobs`
// must outlive the bridge's use of them.
void add_conversion_commands(CommandBridge& bridge, ConversionJobs& jobs);

}  // namespace vexa_pdf_reader
