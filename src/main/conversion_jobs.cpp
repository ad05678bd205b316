/*
 * Runs one converter process at a time and keeps it in the shared state's job slot.
 * start_conversion spawns the process, writes it a single request line and leaves a monitor thread
 * to relay its records, reap it, remove its partial file and publish the final record. Cancelling
 * only kills the process; the monitor still finishes the job and frees the slot. Ending for exit
 * empties the slot itself and then joins the monitor. open_output accepts only paths that a
 * monitor has recorded as produced.
 */
#include "main/conversion_jobs.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "common/converter_contract.h"
#include "main/conversion_messages.h"
#include "main/converter_records.h"
#include "main/output_paths.h"
#include "main/registry.h"
#include "platform/os_error.h"
#include "platform/random_id.h"

namespace vexa_pdf_reader {

namespace fs = std::filesystem;
namespace contract = vexa::converter_contract;
namespace texts = conversion_messages;

namespace {

bool is_known_kind(const std::string& kind) {
  return kind == contract::kImages || kind == contract::kWord || kind == contract::kCompress;
}

// Every failure is ignored: nobody is left to report it to.
void remove_partial_file(const ConversionJob& job) {
  // Image jobs have no partial path. Both callers reap the converter first, so it cannot write the
  // file again after the removal.
  if (!job.partial_path) return;
  std::error_code ignored;
  fs::remove(*job.partial_path, ignored);
}

}  // namespace

// The state and the shell are kept by reference and used from the monitor thread, so both must
// outlive this object.
ConversionJobs::ConversionJobs(AppState& state, Shell& shell, ConverterLocation converter_location,
                               OutputOpener open_output, UnfinishedPartial unfinished)
    : state_(state),
      shell_(shell),
      converter_location_(std::move(converter_location)),
      open_output_(std::move(open_output)),
      unfinished_(std::move(unfinished)) {}

// Destroying a joinable thread would terminate the program, so the monitor is joined here. After
// an earlier end_for_exit the slot and the thread are both empty, and nothing is left to do.
ConversionJobs::~ConversionJobs() { end_for_exit(); }

Reply ConversionJobs::start_conversion(const ConvertRequest& request) {
  // Held to the end, so testing the slot and filling it are one step, and two calls cannot both
  // find it empty.
  std::lock_guard conversion(state_.job_lock);
  if (state_.updating.load()) return Reply::fail(texts::kUpdateInstalling);
  if (state_.job) return Reply::fail(texts::kConversionRunning);
  const auto document = registered_path(state_, request.id);
  if (!document) return Reply::fail(texts::kDocumentUnknown);
  if (!is_known_kind(request.kind)) return Reply::fail(texts::kKindUnsupported);

  const auto folder = converter_location_();
  if (!folder) return Reply::fail(folder.error());
  const fs::path converter = *folder / "converter" / "vexa-converter";
  std::error_code ignored;
  // With the error code, a lookup that fails counts as a missing converter instead of throwing.
  if (!fs::exists(converter, ignored)) return Reply::fail(texts::kConverterMissing);

  std::optional<std::string> stage_id;
  std::optional<fs::path> partial;
  if (request.kind != contract::kImages) {
    stage_id = platform::new_uuid_hex();
    partial = contract::partial_path_for(request.output, *stage_id);
    // Noted before the converter exists, so the partial cannot be on disk without a note. Each
    // failing return below has to forget it again.
    unfinished_.note(*partial);
  }
  auto process = platform::ChildProcess::spawn(converter);
  if (!process) {
    unfinished_.forget();
    return Reply::fail(texts::converter_not_started(process.error()));
  }
  // A registry path that is not UTF-8 cannot be written as JSON text; the
  // converter then fails to open it and reports that, instead of the host
  // throwing here.
  const std::string line =
      converter_request(request, *document, stage_id).dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  // Taken out before the process moves into the job, so the monitor can read without the process
  // lock.
  platform::ProcessOutput output = process->take_output();
  if (auto written = process->write_input_and_close(line); !written) {
    process->kill_and_wait();
    unfinished_.forget();
    return Reply::fail(written.error());
  }

  // Shared by the slot and the monitor, so the job stays alive for the monitor when exit empties
  // the slot.
  auto job = std::make_shared<ConversionJob>(std::move(*process), std::move(partial));
  // The slot is empty, so the previous monitor has passed its last use of the
  // conversion lock and is ending, if it has not already.
  if (monitor_.joinable()) monitor_.join();
  try {
    // The thread gets its own copies of kind and format, because `request` may be gone once this
    // call returns.
    monitor_ = std::thread(&ConversionJobs::monitor, this, job, request.kind, request.format, std::move(output));
  } catch (const std::system_error& error) {
    std::lock_guard process_lock(job->process_lock);
    job->process.kill_and_wait();
    unfinished_.forget();
    return Reply::fail(platform::os_error_text(error.code().value()));
  }
  // A very fast converter may already have ended, but its monitor needs the conversion lock to
  // clear the slot, so the clearing cannot come before this line.
  state_.job = std::move(job);
  return Reply::ok();
}

void ConversionJobs::monitor(std::shared_ptr<ConversionJob> job, std::string kind, std::string format,
                             platform::ProcessOutput output) {
  RecordMemory memory(std::move(kind), std::move(format));
  relay_records([&output](std::span<char> buffer) -> std::optional<std::size_t> {
    auto count = output.read(buffer.data(), buffer.size());
    return count ? std::optional(*count) : std::nullopt;
  }, memory, [this](const Json& record) { shell_.emit("conversion", record); });
  output.close();

  // Waiting happens outside the process lock: a converter that closed its
  // output but keeps running must stay killable by cancel and exit, which
  // need that lock. Only the reaping itself is done under it.
  job->process.wait_until_ended();
  {
    std::lock_guard process(job->process_lock);
    job->process.wait();
  }
  // Unless exit has emptied it, the slot is still filled here, so no new conversion can note its
  // partial before this one is forgotten.
  remove_partial_file(*job);
  if (job->partial_path) unfinished_.forget();

  // Passing through the process lock above waits out a cancel in progress, so a flag that is set
  // and then withdrawn after a failed kill is not seen here.
  const Json payload = memory.final_payload(job->cancelled.load());
  if (payload.is_object()) {
    const auto produced = payload.find("output");
    if (produced != payload.end() && produced->is_string()) {
      // open_output checks this list, so the path goes in before the payload is emitted; otherwise
      // a page that opens the result at once could be refused.
      std::lock_guard outputs(state_.outputs_lock);
      state_.outputs.push_back(produced->get<std::string>());
    }
  }

  // Both events go out before the slot is freed, under the lock. A start sent in response to
  // `conversion-idle` waits here rather than being refused as already running, and its records
  // cannot overtake these events.
  std::lock_guard conversion(state_.job_lock);
  shell_.emit("conversion", payload);
  shell_.emit("conversion-idle", nullptr);
  // The exit handler may have taken this job out already.
  if (state_.job == job) state_.job.reset();
}

Reply ConversionJobs::cancel_conversion() {
  std::lock_guard conversion(state_.job_lock);
  if (!state_.job) return Reply::ok();
  ConversionJob& job = *state_.job;
  std::lock_guard process(job.process_lock);
  // If the converter has already ended, the flag stays unset and its own result stands.
  const auto ended = job.process.try_wait();
  if (!ended) return Reply::fail(ended.error());
  if (*ended) return Reply::ok();
  // The kill is not waited for. The slot stays filled until the monitor has finished, so a new
  // start is refused until then.
  job.cancelled = true;
  if (auto killed = job.process.kill(); !killed) {
    job.cancelled = false;
    return Reply::fail(killed.error());
  }
  return Reply::ok();
}

Reply ConversionJobs::open_output(const std::string& path, bool folder) {
  bool produced = false;
  {
    std::lock_guard outputs(state_.outputs_lock);
    produced = std::any_of(state_.outputs.begin(), state_.outputs.end(),
                           [&](const std::string& output) { return same_output_path(path, output); });
  }
  if (!produced) return Reply::fail(texts::kNotProducedHere);

  fs::path target = path;
  std::error_code error;
  const fs::file_status status = fs::status(target, error);
  // For /d/a.docx the folder is /d, and for a bare a.docx the empty parent becomes the current
  // folder. A path that is itself a folder is kept. A file that has vanished is kept too, so the
  // next check reports it gone even if its folder remains.
  if (folder && fs::exists(status) && !fs::is_directory(status)) {
    target = target.parent_path();
    if (target.empty()) target = ".";
  }
  if (!fs::exists(target, error)) return Reply::fail(texts::kOutputGone);
  if (auto opened = open_output_(target); !opened) return Reply::fail(opened.error());
  return Reply::ok();
}

// Must not run on the monitor thread, which cannot join itself.
void ConversionJobs::end_for_exit() {
  std::unique_lock conversion(state_.job_lock);
  const std::shared_ptr<ConversionJob> job = std::exchange(state_.job, nullptr);
  if (job) {
    std::lock_guard process(job->process_lock);
    job->process.kill_and_wait();
    remove_partial_file(*job);
    if (job->partial_path) unfinished_.forget();
  }
  // Moved out while the lock is held, because start_conversion also joins and replaces `monitor_`
  // under it.
  std::thread monitor = std::move(monitor_);
  conversion.unlock();
  // With its converter gone the monitor ends promptly; it takes the
  // conversion lock once more, so it is joined only after the lock is free.
  if (monitor.joinable()) monitor.join();
}

// The handlers keep a reference to `jobs`, which must therefore outlive their use by the bridge.
void add_conversion_commands(CommandBridge& bridge, ConversionJobs& jobs) {
  bridge.add("start_conversion", [&jobs](const Args& args, Respond respond) {
    auto request = decode_convert_request(args.object("request"));
    // refuse throws, so the dereference below is reached only with a decoded request. An error of
    // `kind` would be reported as `request.kind`.
    if (!request) args.refuse("request." + request.error());
    respond(jobs.start_conversion(*request));
  });
  bridge.add("cancel_conversion", [&jobs](const Args&, Respond respond) { respond(jobs.cancel_conversion()); });
  bridge.add("open_output", [&jobs](const Args& args, Respond respond) {
    // Decoding into locals fixes the order: with both arguments missing, `path` is the one
    // reported.
    const std::string path = args.string("path");
    const bool folder = args.boolean("folder");
    respond(jobs.open_output(path, folder));
  });
}

}  // namespace vexa_pdf_reader
