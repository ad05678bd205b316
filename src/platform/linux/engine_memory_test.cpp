/*
 * Checks, in two tables of cases, what engine_malloc_tunables and engine_settings return for what
 * a user may have set. The user's values come in as a parameter or through a lambda, so the tests
 * neither read nor change the environment of their own process.
 */
#include "platform/engine_memory.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// The threshold is appended after a ":" to whatever is there. A list that already names it, at the
// start or further on, comes back unchanged.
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

struct SettingCase {
  // The user's own value, or null when the variable is unset.
  const char* user;
  // Empty whenever the user has set the variable, even to the value the host would choose.
  std::vector<std::pair<std::string, std::string>> expected;
};

class EngineSettings : public ::testing::TestWithParam<SettingCase> {};

TEST_P(EngineSettings, PaintsOnTheWebProcesssThreadUnlessTheUserChoseOtherwise) {
  const char* user = GetParam().user;
  // Stands in for getenv and reports every other variable as unset, so a further setting in the
  // engine's list would show up in each result and fail these cases.
  const auto settings = engine_settings([user](const char* name) {
    return std::string_view(name) == "WEBKIT_SKIA_GPU_PAINTING_THREADS" ? user : nullptr;
  });
  EXPECT_EQ(settings, GetParam().expected);
}

using Settings = std::vector<std::pair<std::string, std::string>>;
INSTANTIATE_TEST_SUITE_P(Cases, EngineSettings,
                         ::testing::Values(SettingCase{nullptr, Settings{{"WEBKIT_SKIA_GPU_PAINTING_THREADS", "0"}}},
                                           SettingCase{"0", Settings{}}, SettingCase{"1", Settings{}},
                                           SettingCase{"4", Settings{}},
                                           // Set, even to nothing, is the user's choice.
                                           SettingCase{"", Settings{}}),
                         [](const ::testing::TestParamInfo<SettingCase>& info) {
                           // Test names must be unique and made of letters and digits, so null and
                           // the empty string get words of their own, while "4" gives
                           // "UserChose4". Null is tested before the pointer is read.
                           const char* user = info.param.user;
                           if (!user) return std::string("Unset");
                           return *user ? "UserChose" + std::string(user) : std::string("UserChoseNothing");
                         });

}  // namespace
}  // namespace vexa_pdf_reader::platform
