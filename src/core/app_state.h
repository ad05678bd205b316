// The host's one shared state record. Each field has its own lock; where two
// are held together the conversion lock (`job_lock`) comes first, then the
// registry lock or a job's process lock. The locks of `open_files` and
// `outputs` are never held together with another.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vexa_pdf_reader {

struct ConversionJob;  // defined by the conversion job manager

struct AppState {
  std::mutex open_files_lock;
  std::vector<std::string> open_files;

  std::mutex outputs_lock;
  std::vector<std::string> outputs;

  std::mutex job_lock;  // the conversion lock
  std::shared_ptr<ConversionJob> job;

  std::mutex documents_lock;  // the registry lock
  std::map<std::string, std::string> documents;  // id -> canonical path

  std::atomic<bool> updating{false};
};

}  // namespace vexa_pdf_reader
