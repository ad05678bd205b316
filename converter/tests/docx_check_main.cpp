// vexa-docx-check DOCX...: prints each file's faults as "FILE: fault" and
// exits 1 when any file has one; the benchmark runs it on every result.
#include <cstdio>

#include "docx_check.hpp"

int main(int argc, char** argv) {
  int status = 0;
  for (int i = 1; i < argc; ++i)
    for (const auto& problem : vexa::test::docx_problems(argv[i])) {
      std::printf("%s: %s\n", argv[i], problem.c_str());
      status = 1;
    }
  return status;
}
