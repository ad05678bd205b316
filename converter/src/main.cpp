#include <cstdio>

#include "jobs.hpp"
#include "platform.hpp"

int main() {
  // A reader that goes away must end the job quietly, not by a signal while
  // a record is half written.
  vexa::platform::prepare_standard_streams();
  vexa::Reporter reporter(stdout);
  vexa::run_converter(stdin, reporter);
  return reporter.finished() ? 0 : 1;
}
