// Security attributes that give the current user alone full access, for the
// files and folders the updater keeps its installers in.
#pragma once

#include <windows.h>

#include <expected>
#include <memory>
#include <string>

namespace vexa_pdf_reader::platform::windows {

class OwnerOnly {
 public:
  // The error is the operating-system text.
  static std::expected<OwnerOnly, std::string> make();
  SECURITY_ATTRIBUTES* attributes() { return &attributes_; }

 private:
  struct LocalFreer {
    void operator()(void* memory) const { LocalFree(memory); }
  };
  std::unique_ptr<void, LocalFreer> descriptor_;
  SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace vexa_pdf_reader::platform::windows
