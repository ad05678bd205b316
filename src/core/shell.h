// How host code reaches the page and the window without knowing the window
// system. The platform layer implements it; every member may be called from
// any thread.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace vexa_pdf_reader {

class Shell {
 public:
  virtual ~Shell() = default;
  // Sends an event to every listener of the page; a failure to send is ignored.
  virtual void emit(const std::string& event, const nlohmann::json& payload) = 0;
  // Un-minimises, shows and focuses the main window, ignoring failures.
  virtual void present_main_window() = 0;
  // Ends the event loop; the process then exits with `code`.
  virtual void request_exit(int code) = 0;
};

}  // namespace vexa_pdf_reader
