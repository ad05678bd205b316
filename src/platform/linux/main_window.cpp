#include "platform/main_window.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "core/identity.h"
#include "core/messages.h"
#include "platform/browser_view.h"
#include "platform/file_dialogs.h"
#include "platform/file_drops.h"
#include "platform/full_screen.h"
#include "platform/main_loop.h"
#include "platform/page_scheme.h"
#include "platform/paths.h"
#include "platform/print_request.h"
#include "platform/sheet_printing.h"
#include "platform/view_guards.h"

namespace vexa_pdf_reader::platform {
namespace {

// How long the page may take to save its state before the window goes anyway.
constexpr guint kCloseGraceMs = 2000;
// How long a renewed page may take to start before its window shows it.
constexpr guint kRenewalGraceMs = 10000;

using OptionsOperation = std::function<void(const nlohmann::json& options, Respond respond)>;

// The page sends these operations a JSON object, which they read leniently:
// a value of another type is passed over, not refused.
BodyHandler with_options(OptionsOperation operation) {
  return [operation = std::move(operation)](std::string body, Respond respond) {
    const nlohmann::json options = nlohmann::json::parse(body, nullptr, false);
    if (!options.is_object()) return respond(Reply::fail("invalid shell request"));
    operation(options, std::move(respond));
  };
}

}  // namespace

// The window and its WebKitGTK view, which is the browser view of this build.
struct MainWindow::Impl final : BrowserView {
  const CommandBridge& commands;
  CommandBridge window_operations;
  WebKitWebContext* context = nullptr;
  GtkWidget* window = nullptr;
  // Holds the view, and while the page is renewed its successor beneath it.
  GtkWidget* stage = nullptr;
  // The view whose page gets the events: the one shown, or its successor.
  WebKitWebView* view = nullptr;
  // The view that stays on screen until its successor's page has started.
  WebKitWebView* leaving = nullptr;
  WebKitUserContentManager* content = nullptr;
  bool page_listening = false;
  bool close_requested = false;
  guint close_timeout = 0;
  guint renewal_timeout = 0;
  int exit_code = 0;
  bool automation = false;
  std::unique_ptr<SheetPrinter> printer;
  std::unique_ptr<FullScreen> full_screen;
  // The images of the print being handed over, in print order.
  std::vector<std::string> sheet_images;

  explicit Impl(const CommandBridge& commands) : commands(commands) { add_window_operations(); }

  void add_window_operation(std::string name, OptionsOperation operation) {
    window_operations.add_body_handler(std::move(name), with_options(std::move(operation)));
  }

  void add_window_operations() {
    add_window_operation("ready", [this](const nlohmann::json&, Respond respond) {
      page_listening = true;
      respond(Reply::ok());
    });
    // Asked for once the page holds no document: the engine's process keeps
    // much of what the documents took (its allocators hold on to freed
    // memory), and only a new process gives it back. The page has saved its
    // state, and its successor starts from it in a view of its own beneath,
    // so the window never shows a page half drawn.
    add_window_operation("renew_page", [this](const nlohmann::json&, Respond respond) {
      respond(Reply::ok());
      renew_page();
    });
    add_window_operation("page_started", [this](const nlohmann::json&, Respond respond) {
      respond(Reply::ok());
      finish_renewal();
    });
    add_window_operation("set_title", [this](const nlohmann::json& options, Respond respond) {
      if (auto title = options.find("title"); title != options.end() && title->is_string() && window) {
        gtk_window_set_title(GTK_WINDOW(window), title->get<std::string>().c_str());
      }
      respond(Reply::ok());
    });
    window_operations.add("set_full_screen", [this](const Args& args, Respond respond) {
      const bool full = args.boolean("full");
      if (full_screen) full_screen->set(full);
      respond(Reply::ok());
    });
    add_window_operation("close_ready", [this](const nlohmann::json&, Respond respond) {
      respond(Reply::ok());
      if (close_requested) close_now();
    });
    add_window_operation("open_dialog", [this](const nlohmann::json& options, Respond respond) {
      run_open_dialog(GTK_WINDOW(window), options,
                      [respond](nlohmann::ordered_json result) { respond(Reply::ok(std::move(result))); });
    });
    add_window_operation("save_dialog", [this](const nlohmann::json& options, Respond respond) {
      run_save_dialog(GTK_WINDOW(window), options,
                      [respond](nlohmann::ordered_json result) { respond(Reply::ok(std::move(result))); });
    });
    // One sheet's PNG image, kept until the print that names it.
    window_operations.add_body_handler("print_sheet", [this](std::string body, Respond respond) {
      sheet_images.push_back(std::move(body));
      respond(Reply::ok());
    });
    // Answered once the print dialog has closed and the sheets are printed.
    window_operations.add_body_handler("print", [this](std::string body, Respond respond) {
      auto sheets = parse_print_request(body, std::exchange(sheet_images, {}));
      if (!sheets) return respond(Reply::fail(messages::kPrintRequestInvalid));
      printer->print(GTK_WINDOW(window), std::move(*sheets), [respond](std::optional<std::string> failure) {
        respond(failure ? Reply::fail(std::move(*failure)) : Reply::ok());
      });
    });
    // The page's Cancel after its sheets were handed over: the sheets not yet
    // printed are dropped, and the print's own answer follows.
    add_window_operation("cancel_print", [this](const nlohmann::json&, Respond respond) {
      sheet_images.clear();
      printer->cancel();
      respond(Reply::ok());
    });
  }

  void load_page() override { webkit_web_view_load_uri(view, kPageUri); }

  void send_event(const std::string& event, const nlohmann::json& payload) override {
    if (!view || !page_listening) return;
    const std::string script = event_script(event, payload);
    webkit_web_view_evaluate_javascript(view, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
  }

  // The page saves its state when asked; the window goes once it has answered
  // or the grace time has run out.
  gboolean on_delete() {
    if (close_requested) return TRUE;
    if (!page_listening) return FALSE;
    close_requested = true;
    send_event("shell:close-requested", nullptr);
    close_timeout = g_timeout_add(
        kCloseGraceMs,
        [](gpointer data) -> gboolean {
          auto* impl = static_cast<Impl*>(data);
          impl->close_timeout = 0;
          impl->close_now();
          return G_SOURCE_REMOVE;
        },
        this);
    return TRUE;
  }

  void close_now() {
    if (close_timeout) {
      g_source_remove(close_timeout);
      close_timeout = 0;
    }
    if (window) gtk_widget_destroy(window);
  }

  void renew_page() {
    if (leaving || !view || !stage) return;
    leaving = view;
    // What lands on the page that is leaving would be lost with it.
    gtk_widget_set_sensitive(GTK_WIDGET(leaving), FALSE);
    // A successor that never says it has started is shown all the same.
    renewal_timeout = g_timeout_add(
        kRenewalGraceMs,
        +[](gpointer data) -> gboolean {
          auto* impl = static_cast<Impl*>(data);
          impl->renewal_timeout = 0;
          impl->finish_renewal();
          return G_SOURCE_REMOVE;
        },
        this);
    view = make_view();
    page_listening = false;
    gtk_overlay_add_overlay(GTK_OVERLAY(stage), GTK_WIDGET(view));
    gtk_overlay_reorder_overlay(GTK_OVERLAY(stage), GTK_WIDGET(view), 0);
    gtk_widget_show(GTK_WIDGET(view));
    load_page();
  }

  void finish_renewal() {
    if (renewal_timeout) g_source_remove(std::exchange(renewal_timeout, 0));
    if (!leaving) return;
    gtk_widget_destroy(GTK_WIDGET(std::exchange(leaving, nullptr)));
    gtk_widget_grab_focus(GTK_WIDGET(view));
  }

  void create_context() {
    const auto data_folder = user_data_folder();
    WebKitWebsiteDataManager* data_manager =
        data_folder ? webkit_website_data_manager_new("base-data-directory", (*data_folder / "webview").c_str(),
                                                      "base-cache-directory", (*data_folder / "webview-cache").c_str(),
                                                      nullptr)
                    : webkit_website_data_manager_new_ephemeral();
    context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    serve_page_scheme(context, commands, window_operations);

#ifdef VEXA_TEST_AUTOMATION
    // Only a test build, and only when WebKitWebDriver started the program.
    automation = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    if (automation) {
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, identity::kPackageName);
                         webkit_application_info_set_version(info, identity::kVersionMajor, identity::kVersionMinor,
                                                             identity::kVersionPatch);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                            return static_cast<Impl*>(data)->view;
                                          }),
                                          data);
                       }),
                       this);
    }
#endif

    content = webkit_user_content_manager_new();
    WebKitUserScript* presence =
        webkit_user_script_new(kPresenceScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, presence);
    webkit_user_script_unref(presence);

    // The engine fades overlay scrollbars in whenever a scrolling area appears
    // or moves, and every frame of that fade redraws the whole window: seconds
    // of compositing after each open and each scroll, which in software
    // drawing take several processors. Classic scrollbars, as on Windows,
    // cost nothing at rest. The engine's processes follow this setting.
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
    std::optional<std::string> print_export;
#ifdef VEXA_TEST_AUTOMATION
    // No driver can work the system's print dialog: when the driver started
    // the program, prints may go straight into a PDF file instead.
    if (const char* path = std::getenv("VEXA_TEST_PRINT_EXPORT"); automation && path && *path) print_export = path;
#endif
    printer = std::make_unique<SheetPrinter>(std::move(print_export));
  }

  WebKitWebView* make_view() {
    auto* made =
        WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                     "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    WebKitSettings* settings = webkit_web_view_get_settings(made);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    guard_view(made);
    g_signal_connect(made, "load-changed",
                     G_CALLBACK(+[](WebKitWebView* loading, WebKitLoadEvent event, gpointer data) {
                       // A new document listens anew once its bridge says so.
                       auto* impl = static_cast<Impl*>(data);
                       if (event == WEBKIT_LOAD_STARTED && loading == impl->view) impl->page_listening = false;
                     }),
                     this);
    attach_file_drops(GTK_WIDGET(made),
                      [this](nlohmann::json notification) { send_event("shell:drag-drop", notification); });
    return made;
  }
};

MainWindow::MainWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

MainWindow::~MainWindow() {
  if (impl_->content) g_object_unref(impl_->content);
  if (impl_->context) g_object_unref(impl_->context);
}

std::unique_ptr<MainWindow> MainWindow::create(const CommandBridge& commands) {
  // Given the arguments, GTK would take --display, --gtk-module and the like
  // for itself, and an argument could load a module.
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  g_set_prgname(identity::kPackageName);
  g_set_application_name(identity::kProductName);
  return std::unique_ptr<MainWindow>(new MainWindow(std::make_unique<Impl>(commands)));
}

void MainWindow::open(const WindowSettings& settings) {
  Impl& impl = *impl_;
  impl.create_context();
  impl.view = impl.make_view();
  impl.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(impl.window, "main");
  gtk_window_set_title(GTK_WINDOW(impl.window), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(impl.window), settings.width, settings.height);
  GdkGeometry minimum{};
  minimum.min_width = settings.min_width;
  minimum.min_height = settings.min_height;
  gtk_window_set_geometry_hints(GTK_WINDOW(impl.window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(impl.window), TRUE);
  impl.stage = gtk_overlay_new();
  gtk_overlay_add_overlay(GTK_OVERLAY(impl.stage), GTK_WIDGET(impl.view));
  gtk_container_add(GTK_CONTAINER(impl.window), impl.stage);
  g_signal_connect(impl.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     return static_cast<Impl*>(data)->on_delete();
                   }),
                   &impl);
  impl.full_screen = std::make_unique<FullScreen>(GTK_WINDOW(impl.window),
                                                  [&impl](bool full) { impl.send_event("shell:full-screen", full); });
  g_signal_connect(impl.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* impl = static_cast<Impl*>(data);
                     impl->full_screen.reset();
                     impl->window = nullptr;
                     impl->view = nullptr;
                     impl->leaving = nullptr;
                     impl->stage = nullptr;
                     gtk_main_quit();
                   }),
                   &impl);
  impl.load_page();
  gtk_widget_show_all(impl.window);
  gtk_window_present(GTK_WINDOW(impl.window));
}

int MainWindow::run() {
  gtk_main();
  return impl_->exit_code;
}

void MainWindow::emit(const std::string& event, const nlohmann::json& payload) {
  on_main_loop([impl = impl_.get(), event, payload] { impl->send_event(event, payload); });
}

void MainWindow::present_main_window() {
  on_main_loop([impl = impl_.get()] {
    if (!impl->window) return;
    gtk_window_deiconify(GTK_WINDOW(impl->window));
    gtk_widget_show(impl->window);
    gtk_window_present(GTK_WINDOW(impl->window));
  });
}

void MainWindow::request_exit(int code) {
  on_main_loop([impl = impl_.get(), code] {
    impl->exit_code = code;
    if (impl->window) {
      gtk_widget_destroy(impl->window);
    } else {
      gtk_main_quit();
    }
  });
}

}  // namespace vexa_pdf_reader::platform
