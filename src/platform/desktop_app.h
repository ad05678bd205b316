// The desktop program: one GTK window holding the WebKit view that shows the
// compiled-in page, and the bridge between that page and the host's commands.
#pragma once

#include <memory>
#include <string>

#include "core/command_bridge.h"
#include "core/shell.h"

namespace vexa_pdf_reader::platform {

struct WindowSettings {
  std::string title;
  int width = 1280;
  int height = 850;
  int min_width = 600;
  int min_height = 440;
};

class DesktopApp : public Shell {
 public:
  // Initialises the window system; false when there is no display to use.
  static std::unique_ptr<DesktopApp> create(const CommandBridge& bridge, int& argc, char**& argv);
  ~DesktopApp() override;

  // Creates the main window and starts loading the page.
  bool open_main_window(const WindowSettings& settings);
  // Runs the event loop until the window has closed or an exit is requested.
  int run();

  void emit(const std::string& event, const nlohmann::json& payload) override;
  void present_main_window() override;
  void request_exit(int code) override;

  struct Impl;

 private:
  explicit DesktopApp(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexa_pdf_reader::platform
