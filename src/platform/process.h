// A child program with its standard input and output connected to the host
// by pipes, its standard error discarded and no other descriptor of the host. The process object owns the pid,
// a pidfd of the child and the input pipe; the output pipe is handed to whoever
// reads it. Every descriptor and the pid are released by their owner's
// destructor, and a child that was never waited for is killed and reaped there,
// so no child outlives its object as a zombie or an orphan. A child also ends
// with the host when the host itself is killed.
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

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
  // failure. A child that has gone away yields "Broken pipe" instead of a
  // SIGPIPE that would end the host.
  std::expected<void, std::string> write_input_and_close(std::string_view bytes);
  // Hands over the output pipe; call once.
  ProcessOutput take_output();

  // True once the child has ended (it is then reaped); never blocks.
  std::expected<bool, std::string> try_wait();
  // SIGKILL. A child that has already ended counts as terminated.
  std::expected<void, std::string> kill();
  // Blocks until the child has ended and reaps it.
  void wait();
  // Ends the child whatever its state: kill, a failure to signal ignored, then
  // wait.
  void kill_and_wait();
  // Blocks until the child has ended without reaping it. Unlike the members
  // above, which the owner serialises, this one may run on another thread at
  // the same time: it only polls the pidfd, which stays valid and refers to
  // this child alone until the object goes, so a reaped and reused pid can
  // never be confused with it.
  void wait_until_ended() const;

 private:
  ChildProcess(pid_t pid, FileDescriptor pidfd, FileDescriptor input, FileDescriptor output);

  pid_t pid_ = -1;
  bool reaped_ = false;
  FileDescriptor pidfd_;
  FileDescriptor input_;
  FileDescriptor output_;
};

}  // namespace vexa_pdf_reader::platform
