#include "platform/engine_memory.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vexa_pdf_reader::platform {

namespace {

// glibc raises its threshold to the size of every mapped block that is
// freed, so after the first page canvas has ended, every later canvas, image
// and texture of that size comes from the heap instead, and the heap keeps
// it when it is freed. With a fixed threshold, each block of 128 KiB or more
// is mapped on its own and goes back to the system when the engine frees it
// (when a document's tab closes, say); smaller ones are as before.
constexpr const char* kMmapThreshold = "glibc.malloc.mmap_threshold=131072";

// What Skia's GPU painting threads drew with stays with them after every tab
// has closed (about 130 MiB with the software GL driver). Painted on the web
// process's own thread instead, it goes, and scrolling is no less smooth:
// see bench/viewer/reading.mjs and tab_memory.mjs.
constexpr std::pair<const char*, const char*> kSettings[] = {{"WEBKIT_SKIA_GPU_PAINTING_THREADS", "0"}};

}  // namespace

std::string engine_malloc_tunables(const std::string& existing) {
  if (existing.find("glibc.malloc.mmap_threshold=") != std::string::npos) return existing;
  return existing.empty() ? kMmapThreshold : existing + ":" + kMmapThreshold;
}

std::vector<std::pair<std::string, std::string>> engine_settings(
    const std::function<const char*(const char*)>& user_value) {
  std::vector<std::pair<std::string, std::string>> settings;
  for (const auto& [name, value] : kSettings) {
    if (!user_value(name)) settings.emplace_back(name, value);
  }
  return settings;
}

void prepare_engine_memory() {
  const char* existing = std::getenv("GLIBC_TUNABLES");
  setenv("GLIBC_TUNABLES", engine_malloc_tunables(existing ? existing : "").c_str(), 1);
  for (const auto& [name, value] : engine_settings([](const char* name) { return std::getenv(name); })) {
    setenv(name.c_str(), value.c_str(), 1);
  }
}

}  // namespace vexa_pdf_reader::platform
