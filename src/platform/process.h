// A child program with its standard input and output connected to the host
// by pipes, its standard error discarded, no other descriptor of the host
// and no console window. The process object owns the child (its pid and a
// pidfd on Linux; its process handle and a job object on Windows) and the
// input pipe; the output pipe is handed to whoever reads it. Everything is
// released by its owner's destructor, and a child that was never waited for
// is killed and reaped there, so no child outlives its object as a zombie or
// an orphan. A child also ends with the host when the host itself is killed.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#ifndef _WIN32
#include <sys/types.h>
#endif

#include "platform/file_descriptor.h"

namespace vexa_pdf_reader::platform {

// The read end of a child's standard output.
class ProcessOutput {
 public:
  explicit ProcessOutput(FileDescriptor fd) : fd_(std::move(fd)) {}
  // Reads at most `size` bytes; 0 means the end of the stream.
  std::expected<std::size_t, std::string> read(char* buffer, std::size_t size);
  void close() { fd_.close(); }

 private:
  FileDescriptor fd_;
};

class ChildProcess {
 public:
  // Starts `program` without arguments, with the host's environment and
  // working folder. Errors are operating-system texts.
  static std::expected<ChildProcess, std::string> spawn(const std::filesystem::path& program);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // Writes all of `bytes` to the child's input and closes it, also after a
  // failure. A child that has gone away yields the system's text for a
  // broken pipe, never a signal that would end the host.
  std::expected<void, std::string> write_input_and_close(std::string_view bytes);
  // Hands over the output pipe; call once.
  ProcessOutput take_output();

  // True once the child has ended (it is then reaped); never blocks.
  std::expected<bool, std::string> try_wait();
  // SIGKILL, or TerminateProcess with exit code 1. A child that has already
  // ended counts as terminated.
  std::expected<void, std::string> kill();
  // Blocks until the child has ended and reaps it.
  void wait();
  // Ends the child whatever its state: kill, a failure to signal ignored, then
  // wait.
  void kill_and_wait();
  // Blocks until the child has ended without reaping it. Unlike the members
  // above, which the owner serialises, this one may run on another thread at
  // the same time: it only waits on the pidfd (the process handle), which
  // stays valid and refers to this child alone until the object goes, so a
  // reaped and reused pid can never be confused with it.
  void wait_until_ended() const;

 private:
#ifdef _WIN32
  ChildProcess(FileDescriptor process, FileDescriptor job, FileDescriptor input, FileDescriptor output);

  FileDescriptor process_;
  // Closed last, with the host if need be: the job kills what is left in it.
  FileDescriptor job_;
#else
  ChildProcess(pid_t pid, FileDescriptor pidfd, FileDescriptor input, FileDescriptor output);

  pid_t pid_ = -1;
  bool reaped_ = false;
  FileDescriptor pidfd_;
#endif
  FileDescriptor input_;
  FileDescriptor output_;
};

}  // namespace vexa_pdf_reader::platform
