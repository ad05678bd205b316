#include "platform/engine_memory.h"

#include <cstdlib>
#include <string>

namespace vexa_pdf_reader::platform {

namespace {

// glibc raises its threshold to the size of every mapped block that is
// freed, so after the first page canvas has ended, every later canvas, image
// and texture of that size comes from the heap instead, and the heap keeps
// it when it is freed. With a fixed threshold, each block of 128 KiB or more
// is mapped on its own and goes back to the system when the engine frees it
// (when a document's tab closes, say); smaller ones are as before.
constexpr const char* kMmapThreshold = "glibc.malloc.mmap_threshold=131072";

}  // namespace

std::string engine_malloc_tunables(const std::string& existing) {
  if (existing.find("glibc.malloc.mmap_threshold=") != std::string::npos) return existing;
  return existing.empty() ? kMmapThreshold : existing + ":" + kMmapThreshold;
}

void prepare_engine_memory() {
  const char* existing = std::getenv("GLIBC_TUNABLES");
  setenv("GLIBC_TUNABLES", engine_malloc_tunables(existing ? existing : "").c_str(), 1);
}

}  // namespace vexa_pdf_reader::platform
