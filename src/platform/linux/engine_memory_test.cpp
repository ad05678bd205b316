#include "platform/engine_memory.h"

#include <string>

#include <gtest/gtest.h>

namespace vexa_pdf_reader::platform {
namespace {

struct TunablesCase {
  std::string existing;
  std::string expected;
};

class EngineMallocTunables : public ::testing::TestWithParam<TunablesCase> {};

TEST_P(EngineMallocTunables, AddsTheThresholdUnlessTheUserNamedOne) {
  EXPECT_EQ(engine_malloc_tunables(GetParam().existing), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EngineMallocTunables,
    ::testing::Values(
        TunablesCase{"", "glibc.malloc.mmap_threshold=131072"},
        TunablesCase{"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=131072"},
        TunablesCase{"glibc.malloc.mmap_threshold=4096", "glibc.malloc.mmap_threshold=4096"},
        TunablesCase{"glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=65536",
                     "glibc.malloc.arena_max=2:glibc.malloc.mmap_threshold=65536"},
        // A neighbouring tunable whose name merely begins alike is no threshold.
        TunablesCase{"glibc.malloc.mmap_max=0", "glibc.malloc.mmap_max=0:glibc.malloc.mmap_threshold=131072"}));

}  // namespace
}  // namespace vexa_pdf_reader::platform
