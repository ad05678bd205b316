/*
 * Starts a converter program with its input and output on pipes and keeps it tied to the life of
 * the host. spawn() builds the pipes and a job, starts the child suspended, puts it in the job and
 * only then lets it run. The caller then takes the output, writes the input, which closes it, and
 * waits or kills. A ChildProcess that still holds its process kills it and waits when destroyed.
 */
#include "platform/process.h"

#include <windows.h>

#include <vector>

#include "platform/os_error.h"
#include "platform/windows/command_line.h"

namespace vexa_pdf_reader::platform {

namespace {

struct Pipe {
  FileDescriptor read_end;
  FileDescriptor write_end;
};

// Neither end is inheritable: the child receives its own end by name in the
// start-up attributes, and no other program the host starts meanwhile gets a
// copy that would hold the output open after the converter has gone.
std::expected<Pipe, std::string> make_pipe() {
  HANDLE read_end = nullptr;
  HANDLE write_end = nullptr;
  if (!CreatePipe(&read_end, &write_end, nullptr, 0)) return std::unexpected(last_os_error_text());
  return Pipe{FileDescriptor(read_end), FileDescriptor(write_end)};
}

std::expected<void, std::string> make_inheritable(const FileDescriptor& handle) {
  if (!SetHandleInformation(handle.get(), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT)) {
    return std::unexpected(last_os_error_text());
  }
  return {};
}

// A job that kills every process in it when its last handle closes, which
// happens when the host ends however it ends.
std::expected<FileDescriptor, std::string> make_job() {
  FileDescriptor job(CreateJobObjectW(nullptr, nullptr));
  if (!job.is_open()) return std::unexpected(last_os_error_text());
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
  if (!SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
    return std::unexpected(last_os_error_text());
  }
  return job;
}

}  // namespace

ChildProcess::ChildProcess(FileDescriptor process, FileDescriptor job, FileDescriptor input, FileDescriptor output)
    : process_(std::move(process)), job_(std::move(job)), input_(std::move(input)), output_(std::move(output)) {}

// The destructor kills whatever process_ still holds open, so the handle has to leave the source
// here, or the child would die with the moved-from object.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : process_(std::move(other.process_)),
      job_(std::move(other.job_)),
      input_(std::move(other.input_)),
      output_(std::move(other.output_)) {}

ChildProcess::~ChildProcess() {
  if (process_.is_open()) kill_and_wait();
}

std::expected<ChildProcess, std::string> ChildProcess::spawn(const std::filesystem::path& program) {
  auto input = make_pipe();
  if (!input) return std::unexpected(input.error());
  auto output = make_pipe();
  if (!output) return std::unexpected(output.error());
  // The child's error output goes to the null device, so it can neither fill a pipe that nobody
  // reads nor mix with the answer on standard output.
  FileDescriptor none(CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!none.is_open()) return std::unexpected(last_os_error_text());
  // The handle list used below accepts only inheritable handles, so these three are marked
  // although the list already names them.
  for (const FileDescriptor* end : {&input->read_end, &output->write_end, &none}) {
    if (auto made = make_inheritable(*end); !made) return std::unexpected(made.error());
  }
  auto job = make_job();
  if (!job) return std::unexpected(job.error());

  // Only the three standard handles pass to the child, whatever else of the
  // host's happens to be inheritable.
  HANDLE inherited[] = {input->read_end.get(), output->write_end.get(), none.get()};
  SIZE_T size = 0;
  // This call is expected to fail: it only stores in size the bytes that a list with one attribute
  // needs.
  InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
  std::vector<unsigned char> storage(size);
  auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage.data());
  if (!InitializeProcThreadAttributeList(attributes, 1, 0, &size)) return std::unexpected(last_os_error_text());
  // Declared after storage, so that on each return the list is deleted before the memory it lives
  // in is freed.
  struct AttributeListEnd {
    LPPROC_THREAD_ATTRIBUTE_LIST list;
    ~AttributeListEnd() { DeleteProcThreadAttributeList(list); }
  } attribute_list_end{attributes};
  if (!UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited, sizeof inherited, nullptr,
                                 nullptr)) {
    return std::unexpected(last_os_error_text());
  }

  STARTUPINFOEXW startup{};
  // The size is that of the extended structure, which EXTENDED_STARTUPINFO_PRESENT below
  // announces; with the plain size the attribute list would not be accepted.
  startup.StartupInfo.cb = sizeof startup;
  startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
  startup.StartupInfo.hStdInput = input->read_end.get();
  startup.StartupInfo.hStdOutput = output->write_end.get();
  startup.StartupInfo.hStdError = none.get();
  startup.lpAttributeList = attributes;

  std::wstring line = windows::command_line({program.wstring()});
  PROCESS_INFORMATION started{};
  // Suspended until it is in the job, so that not one instruction of it runs
  // outside.
  if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE,
                      CREATE_NO_WINDOW | CREATE_SUSPENDED | EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr,
                      &startup.StartupInfo, &started)) {
    return std::unexpected(last_os_error_text());
  }
  FileDescriptor process(started.hProcess);
  const FileDescriptor thread(started.hThread);
  if (!AssignProcessToJobObject(job->get(), process.get())) {
    // The error text is taken first because the calls after it can replace the last error. The
    // child is outside the job and still suspended, so it has to be ended by hand.
    const std::string error = last_os_error_text();
    TerminateProcess(process.get(), 1);
    WaitForSingleObject(process.get(), INFINITE);
    return std::unexpected(error);
  }
  ResumeThread(thread.get());
  // The child's own pipe ends stay behind in input and output and go with them on return. A write
  // end kept here would stop the reader from ever seeing the end of the output.
  return ChildProcess(std::move(process), std::move(*job), std::move(input->write_end), std::move(output->read_end));
}

// Blocks while the pipe is full and the child is not reading. The input is closed after a failure
// too, since a child that reads to the end waits for that close.
std::expected<void, std::string> ChildProcess::write_input_and_close(std::string_view bytes) {
  std::expected<void, std::string> outcome;
  while (!bytes.empty()) {
    DWORD written = 0;
    // WriteFile counts in 32 bits, so a larger input goes in pieces: 5 GiB would ask for
    // 4294967295 bytes first and for the rest in later rounds.
    const DWORD wanted = bytes.size() > MAXDWORD ? MAXDWORD : static_cast<DWORD>(bytes.size());
    if (!WriteFile(input_.get(), bytes.data(), wanted, &written, nullptr)) {
      outcome = std::unexpected(last_os_error_text());
      break;
    }
    bytes.remove_prefix(written);
  }
  input_.close();
  return outcome;
}

// Moves the read end out, so the output can be taken only once.
ProcessOutput ChildProcess::take_output() { return ProcessOutput(std::move(output_)); }

// A wait of zero milliseconds asks without blocking. A process no longer held counts as ended.
std::expected<bool, std::string> ChildProcess::try_wait() {
  if (!process_.is_open()) return true;
  switch (WaitForSingleObject(process_.get(), 0)) {
    case WAIT_OBJECT_0:
      return true;
    case WAIT_TIMEOUT:
      return false;
    default:
      return std::unexpected(last_os_error_text());
  }
}

// TerminateProcess only begins the end, so a caller that needs the child gone must wait
// afterwards.
std::expected<void, std::string> ChildProcess::kill() {
  if (!process_.is_open()) return {};
  if (TerminateProcess(process_.get(), 1)) return {};
  const std::string error = last_os_error_text();
  // Refused because it has ended already: that is what was asked for.
  if (WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0) return {};
  return std::unexpected(error);
}

void ChildProcess::wait() {
  if (process_.is_open()) WaitForSingleObject(process_.get(), INFINITE);
}

void ChildProcess::kill_and_wait() {
  (void)kill();
  wait();
}

void ChildProcess::wait_until_ended() const {
  if (process_.is_open()) WaitForSingleObject(process_.get(), INFINITE);
}

}  // namespace vexa_pdf_reader::platform
