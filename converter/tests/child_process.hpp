#pragma once
// What the converter tests ask of the operating system: starting the real
// converter the way the reader does, running the reference tools, and
// scratch folders. One implementation for POSIX systems
// (child_process_posix.cpp), one for Windows (child_process_windows.cpp).
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace vexa::test {

// A program started with piped standard input and output, its standard
// error discarded. Ends it, if still running, when destroyed.
class ChildProcess {
 public:
  explicit ChildProcess(const std::string& program);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `bytes`: false when the program no longer reads.
  bool write_input(std::string_view bytes);
  void close_input();
  // Up to `size` bytes of its output; 0 at its end.
  std::size_t read_output(char* buffer, std::size_t size);
  // Ends it at once, as the reader cancels a job.
  void kill();

  struct Exit {
    bool exited = false;  // it ended on its own, not by a signal or a kill
    int code = -1;
  };
  Exit wait();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

// Runs a shell command line of the reference tools (pdftotext, qpdf,
// LibreOffice), returning its standard output; empty on failure.
std::string run_command(const std::string& command);

// A fresh folder under the temporary folder; its path.
std::string make_scratch_folder();

}  // namespace vexa::test
