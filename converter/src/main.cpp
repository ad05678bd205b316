#include <csignal>
#include <cstdio>

#include "jobs.hpp"

int main() {
  // A reader that goes away must end the job quietly, not by a signal while
  // a record is half written.
  std::signal(SIGPIPE, SIG_IGN);
  vexa::Reporter reporter(stdout);
  vexa::run_converter(stdin, reporter);
  return reporter.finished() ? 0 : 1;
}
