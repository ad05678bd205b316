// The desktop program's one window: a GTK window holding the WebKit view that
// shows the compiled-in page, and the operations the page asks of the window
// (dialogs, title, close, printing). Host code reaches both through `Shell`.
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

class MainWindow : public Shell {
 public:
  // Initialises the window system; none when there is no display to use.
  // The window system never sees the command line: the program has no
  // options, and every argument is a file to open. `commands` must outlive
  // the window.
  static std::unique_ptr<MainWindow> create(const CommandBridge& commands);
  ~MainWindow() override;

  // Creates the window and its view and starts loading the page.
  void open(const WindowSettings& settings);
  // Runs the event loop until the window has closed or an exit is requested.
  int run();

  void emit(const std::string& event, const nlohmann::json& payload) override;
  void present_main_window() override;
  void request_exit(int code) override;

  struct Impl;

 private:
  explicit MainWindow(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace vexa_pdf_reader::platform
