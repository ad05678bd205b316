/*
 * Runs a GTK window with a WebKit view whose page is served through the vexa scheme. Impl::serve
 * sorts each request into a command, a shell operation or a compiled-in file, and the respond
 * functions send the answer; events travel the other way, as scripts run in the page. The page
 * must send "ready" before it receives events, and the same flag decides whether closing waits for
 * it to save. The shared state sits in Impl, and emit, present_main_window and request_exit reach
 * it through on_main_loop. The order of use is create, open_main_window, run.
 */
#include "platform/desktop_app.h"

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "core/identity.h"
#include "platform/file_dialogs.h"
#include "platform/file_drops.h"
#include "platform/page_files.h"
#include "platform/paths.h"
#include "platform/print_request.h"
#include "platform/sheet_printing.h"

namespace vexa_pdf_reader::platform {
namespace {

constexpr const char* kScheme = "vexa";
constexpr const char* kPageUri = "vexa://localhost/index.html";
// Both prefixes include the closing slash, so cutting one off leaves the bare name: "/shell/print"
// becomes "print".
constexpr std::string_view kCommandPrefix = "/ipc/";
constexpr std::string_view kShellPrefix = "/shell/";
// How long the page may take to save its state before the window goes anyway.
constexpr guint kCloseGraceMs = 2000;

// Marks the page as running inside the host before any of its scripts run;
// the page's bridge module installs `dispatch` to receive events.
constexpr const char* kPresenceScript =
    "Object.defineProperty(window, '__vexaHost', {value: {dispatch: null}, writable: false, configurable: false});";

// Runs `work` on the main loop, from whatever thread calls.
template <typename Work>
void on_main_loop(Work work) {
  // The task lives on the heap because this function may return before it runs; the destroy
  // callback frees it afterwards. A caller that already owns the main context runs the work at
  // once, before this returns, so nobody may count on a delay.
  auto* task = new Work(std::move(work));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<Work*>(data))();
        return G_SOURCE_REMOVE;
      },
      task, [](gpointer data) { delete static_cast<Work*>(data); });
}

// Sends one answer with the headers that answers to the page share. The caller keeps its own
// reference to body and drops it afterwards; the stream holds another for as long as WebKit reads.
void respond_to(WebKitURISchemeRequest* request, guint status, const char* content_type, GBytes* body) {
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", content_type);
  soup_message_headers_append(headers, "Content-Security-Policy", identity::kContentSecurityPolicy);
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respond_text(WebKitURISchemeRequest* request, guint status, const std::string& text) {
  // g_bytes_new copies the text, so the string may go out of scope while WebKit still reads the
  // answer.
  GBytes* body = g_bytes_new(text.data(), text.size());
  respond_to(request, status, "text/plain; charset=utf-8", body);
  g_bytes_unref(body);
}

void respond_reply(WebKitURISchemeRequest* request, Reply reply) {
  switch (reply.kind) {
    case Reply::Kind::Value: {
      // Invalid UTF-8 turns into replacement characters; the default handler would throw instead
      // of producing an answer.
      const std::string text = reply.value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      GBytes* body = g_bytes_new(text.data(), text.size());
      respond_to(request, 200, "application/json", body);
      g_bytes_unref(body);
      break;
    }
    case Reply::Kind::Bytes: {
      // Moving the vector to the heap lets GBytes use its storage without copying the bytes; the
      // free function deletes it when the last reference goes.
      auto* bytes = new std::vector<std::uint8_t>(std::move(reply.bytes));
      GBytes* body = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                                [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                                bytes);
      respond_to(request, 200, "application/octet-stream", body);
      g_bytes_unref(body);
      break;
    }
    case Reply::Kind::Error:
      respond_text(request, 400, reply.error);
      break;
  }
}

// Reads the body to its end, at most 16384 bytes a turn, blocking meanwhile. A missing body gives
// an empty string, and a read error ends the loop just as the end of the stream does, returning
// what has arrived. The stream is used up, so a request's body can be read once.
std::string request_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (!stream) return body;
  char buffer[16384];
  while (true) {
    const gssize count = g_input_stream_read(stream, buffer, sizeof(buffer), nullptr, nullptr);
    if (count <= 0) break;
    body.append(buffer, static_cast<std::size_t>(count));
  }
  g_object_unref(stream);
  return body;
}

}  // namespace

// State behind DesktopApp. Its address goes to GTK and WebKit callbacks and to queued tasks as a
// bare pointer, so it must stay in place and outlive them; the command bridge is held by reference
// and must outlive it in turn.
struct DesktopApp::Impl {
  const CommandBridge& bridge;
  DesktopApp* owner = nullptr;
  WebKitWebContext* context = nullptr;
  // The window's destroy handler nulls both window and view, so that later tasks can tell they are
  // gone.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  // Set by the page's "ready" and cleared when a new load starts. While it is false, events are
  // dropped and closing does not wait.
  bool page_listening = false;
  // Set by the first close attempt that waits for the page, and not cleared again. It is what
  // allows "close_ready" to close the window.
  bool close_requested = false;
  // Source id of the running grace timer, 0 when there is none.
  guint close_timeout = 0;
  int exit_code = 0;
  // Stays false outside test builds.
  bool automation = false;
  std::unique_ptr<SheetPrinter> printer;

  explicit Impl(const CommandBridge& bridge) : bridge(bridge) {}

  // Routes one request of the page. A missing method counts as no POST, and a POST that matches
  // none of the special paths is looked up as a file.
  void serve(WebKitURISchemeRequest* request) {
    const std::string path = webkit_uri_scheme_request_get_path(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    const bool post = method && std::string_view(method) == "POST";
    if (post && path.starts_with(kCommandPrefix)) return run_command(request, path.substr(kCommandPrefix.size()));
    if (post && path.starts_with(kShellPrefix)) return run_shell_operation(request, path.substr(kShellPrefix.size()));
#ifdef VEXA_TEST_AUTOMATION
    if (post && path == "/bench/memory") return serve_from_memory(request);
#endif
    const PageFile* file = find_page_file(path == "/" ? "/index.html" : path);
    // An unknown path and a file that fails to decompress both end in the 404 below.
    std::optional<std::string> content = file ? decompress(*file) : std::nullopt;
    if (!content) return respond_text(request, 404, "not found");
    // The text moves to the heap to outlive this call; GBytes deletes it when its last reference
    // goes.
    auto* owned = new std::string(std::move(*content));
    GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                              [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
    respond_to(request, 200, file->content_type, body);
    g_bytes_unref(body);
  }

#ifdef VEXA_TEST_AUTOMATION
  // Benchmarks compare command answers with the same number of bytes served
  // straight from memory on the same scheme: the view's own ceiling.
  void serve_from_memory(WebKitURISchemeRequest* request) {
    // With exceptions off, bad JSON parses to a discarded value, which is no object and so gets
    // the 400 below.
    const nlohmann::json options = nlohmann::json::parse(request_body(request), nullptr, false);
    std::uint64_t length = 0;
    // The answer points straight into the zero block, so the length may not exceed it: 4194304 is
    // served, 4194305 is refused.
    if (!options.is_object() || !as_unsigned64(options.value("length", nlohmann::json()), length) ||
        length > kMaxBenchAnswer) {
      return respond_text(request, 400, "length");
    }
    // Allocated on the first call and kept until the program ends, as g_bytes_new_static requires
    // of its data.
    static const std::vector<std::uint8_t> zeros(kMaxBenchAnswer);
    GBytes* body = g_bytes_new_static(zeros.data(), static_cast<gsize>(length));
    respond_to(request, 200, "application/octet-stream", body);
    g_bytes_unref(body);
  }
  static constexpr std::uint64_t kMaxBenchAnswer = 4194304;
#endif

  void run_command(WebKitURISchemeRequest* request, const std::string& name) {
    // The reply may come after this function has returned, so the request is held here and
    // released once answered. The bridge has to call back exactly once: a second call would answer
    // and release the request again, and no call would leave the page waiting.
    g_object_ref(request);
    const std::string body = request_body(request);
    bridge.dispatch(name, body, [request](Reply reply) {
      // Commands that finish on a worker answer through the main loop, which
      // owns the request.
      on_main_loop([request, reply = std::move(reply)]() mutable {
        respond_reply(request, std::move(reply));
        g_object_unref(request);
      });
    });
  }

  void run_shell_operation(WebKitURISchemeRequest* request, const std::string& operation) {
    // This comes before the parsing because print_sheets reads the body itself, and the stream can
    // be read once.
    if (operation == "print") return print_sheets(request);
    const nlohmann::json options = nlohmann::json::parse(request_body(request), nullptr, false);
    // Even operations that take no options need an object such as {}; an empty body does not parse
    // and is refused.
    if (!options.is_object()) return respond_text(request, 400, "invalid shell request");
    if (operation == "ready") {
      page_listening = true;
      return respond_reply(request, Reply::ok());
    }
    if (operation == "set_title") {
      // A missing title, one that is no string, or a window already gone changes nothing and still
      // answers with success.
      if (auto title = options.find("title"); title != options.end() && title->is_string() && window) {
        gtk_window_set_title(GTK_WINDOW(window), title->get<std::string>().c_str());
      }
      return respond_reply(request, Reply::ok());
    }
    if (operation == "close_ready") {
      // The answer goes out first, since closing destroys the view that the request came from.
      // Unless a close was requested before, the message has no further effect.
      respond_reply(request, Reply::ok());
      if (close_requested) close_now();
      return;
    }
    if (operation == "open_dialog" || operation == "save_dialog") {
      // The user may take any time over the dialog, so the request is held until done has answered
      // it. Each dialog must call done once, since that call gives the reference back.
      g_object_ref(request);
      auto done = [request](nlohmann::ordered_json result) {
        respond_reply(request, Reply::ok(std::move(result)));
        g_object_unref(request);
      };
      if (operation == "open_dialog") {
        run_open_dialog(GTK_WINDOW(window), options, done);
      } else {
        run_save_dialog(GTK_WINDOW(window), options, done);
      }
      return;
    }
    respond_text(request, 404, "unknown shell operation");
  }

  // Answered once the print dialog has closed and the sheets are printed.
  void print_sheets(WebKitURISchemeRequest* request) {
    std::string body = request_body(request);
    auto sheets = parse_print_request(body);
    if (!sheets) return respond_text(request, 400, "invalid print request");
    // Held for the printer's callback, which releases it on success and failure alike. The refusal
    // above comes before this line and so has no reference to give back.
    g_object_ref(request);
    printer->print(GTK_WINDOW(window), std::move(body), std::move(*sheets), [request](std::optional<std::string> failure) {
      if (failure) {
        respond_text(request, 400, *failure);
      } else {
        respond_reply(request, Reply::ok());
      }
      g_object_unref(request);
    });
  }

  void send_event(const std::string& event, const nlohmann::json& payload) {
    // Events sent before "ready", or after the window has gone, are dropped and not queued.
    if (!view || !page_listening) return;
    // The script spreads this two-element array into two arguments: event "a" with a null payload
    // becomes dispatch(...["a",null]). Its && skips the call while the page has not installed
    // dispatch.
    const nlohmann::json call = {event, payload};
    const std::string script = "window.__vexaHost.dispatch && window.__vexaHost.dispatch(..." +
                               call.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
    // A length of -1 means the script ends at its zero byte. No callback is given, so an error
    // inside the page does not come back here.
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
          // Cleared first, so that close_now does not remove the source that is just running; the
          // return value ends it.
          impl->close_timeout = 0;
          impl->close_now();
          return G_SOURCE_REMOVE;
        },
        this);
    return TRUE;
  }

  // Reached from "close_ready" or from the timer, whichever comes first. Removing the timer in the
  // first case keeps it from firing after the window has gone.
  void close_now() {
    if (close_timeout) {
      g_source_remove(close_timeout);
      close_timeout = 0;
    }
    if (window) gtk_widget_destroy(window);
  }

  // Prepares everything the page load relies on: the scheme handler, the presence script and the
  // signal handlers must be in place before open_main_window loads the address.
  bool create_view() {
    const auto data_folder = user_data_folder();
    // Without a user data folder the view keeps its website data in memory for this run. The
    // temporary paths live until the end of the statement, so their c_str pointers stay valid for
    // the call.
    WebKitWebsiteDataManager* data_manager =
        data_folder ? webkit_website_data_manager_new("base-data-directory", (*data_folder / "webview").c_str(),
                                                      "base-cache-directory", (*data_folder / "webview-cache").c_str(),
                                                      nullptr)
                    : webkit_website_data_manager_new_ephemeral();
    context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);

    webkit_web_context_register_uri_scheme(
        context, kScheme,
        [](WebKitURISchemeRequest* request, gpointer data) { static_cast<Impl*>(data)->serve(request); }, this,
        nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    // Content of the scheme counts as secure and may be asked for by CORS requests; WebKit grants
    // a custom scheme neither by itself.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);

#ifdef VEXA_TEST_AUTOMATION
    // Only a test build, and only when WebKitWebDriver started the program.
    automation = std::getenv("WEBKIT_INSPECTOR_SERVER") != nullptr;
    if (automation) {
      webkit_web_context_set_automation_allowed(context, TRUE);
      g_signal_connect(context, "automation-started",
                       G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
                         WebKitApplicationInfo* info = webkit_application_info_new();
                         webkit_application_info_set_name(info, identity::kPackageName);
                         webkit_application_info_set_version(info, 1, 0, 1);
                         webkit_automation_session_set_application_info(session, info);
                         webkit_application_info_unref(info);
                         // The driver is given the view already in the window instead of a new
                         // one, so tests work on the page the program itself loads.
                         g_signal_connect(session, "create-web-view",
                                          G_CALLBACK(+[](WebKitAutomationSession*, gpointer data) -> WebKitWebView* {
                                            return static_cast<Impl*>(data)->view;
                                          }),
                                          data);
                       }),
                       this);
    }
#endif

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    // Injected at document start, so the page's scripts already find window.__vexaHost and can set
    // its dispatch.
    WebKitUserScript* presence =
        webkit_user_script_new(kPresenceScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content, presence);
    webkit_user_script_unref(presence);

    // These properties can be given at construction only, hence g_object_new. The new view has a
    // floating reference, which the window takes over when the view is added to it.
    view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager", content,
                                        "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    WebKitSettings* settings = webkit_web_view_get_settings(view);
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    // The page is the only thing this view shows: navigation elsewhere and new
    // windows are refused.
    g_signal_connect(view, "decide-policy",
                     G_CALLBACK(+[](WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer) -> gboolean {
                       // Returning TRUE tells WebKit that the decision has been made here; FALSE
                       // leaves it to the default handling.
                       if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
                         webkit_policy_decision_ignore(decision);
                         return TRUE;
                       }
                       if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
                         WebKitNavigationAction* action =
                             webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
                         const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
                         if (!uri || !g_str_has_prefix(uri, "vexa://localhost/")) {
                           webkit_policy_decision_ignore(decision);
                           return TRUE;
                         }
                       }
                       return FALSE;
                     }),
                     nullptr);
    // Without this reset a reload would leave page_listening true, and a close during the load
    // would wait for a page that cannot answer yet.
    g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent event, gpointer data) {
                       // A new document listens anew once its bridge says so.
                       if (event == WEBKIT_LOAD_STARTED) static_cast<Impl*>(data)->page_listening = false;
                     }),
                     this);
    // Drops travel like other events and are lost while the page is not listening.
    attach_file_drops(GTK_WIDGET(view), [this](nlohmann::json notification) {
      send_event("shell:drag-drop", notification);
    });
    std::optional<std::string> print_export;
#ifdef VEXA_TEST_AUTOMATION
    // No driver can work the system's print dialog: when the driver started
    // the program, prints may go straight into a PDF file instead.
    if (const char* path = std::getenv("VEXA_TEST_PRINT_EXPORT"); automation && path && *path) print_export = path;
#endif
    // print_sheets uses the printer without a check, so it relies on create_view having run.
    printer = std::make_unique<SheetPrinter>(std::move(print_export));
    return true;
  }
};

DesktopApp::DesktopApp(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

// The context is null when no window was ever opened.
DesktopApp::~DesktopApp() {
  if (impl_->context) g_object_unref(impl_->context);
}

// gtk_init_check takes the options GTK knows out of argc and argv, so the program's own arguments
// are best read afterwards. A null result means that GTK could not start.
std::unique_ptr<DesktopApp> DesktopApp::create(const CommandBridge& bridge, int& argc, char**& argv) {
  if (!gtk_init_check(&argc, &argv)) return nullptr;
  g_set_prgname(identity::kPackageName);
  g_set_application_name(identity::kProductName);
  return std::unique_ptr<DesktopApp>(new DesktopApp(std::make_unique<Impl>(bridge)));
}

// To be called once, between create and run: a second call would overwrite the pointers to the
// first window and view. The view is built first because the window takes it in as its child.
bool DesktopApp::open_main_window(const WindowSettings& settings) {
  Impl& impl = *impl_;
  if (!impl.create_view()) return false;
  impl.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_widget_set_name(impl.window, "main");
  gtk_window_set_title(GTK_WINDOW(impl.window), settings.title.c_str());
  gtk_window_set_default_size(GTK_WINDOW(impl.window), settings.width, settings.height);
  GdkGeometry minimum{};
  minimum.min_width = settings.min_width;
  minimum.min_height = settings.min_height;
  // The flag names the fields GTK should read, so the zeroed rest of the structure has no effect.
  gtk_window_set_geometry_hints(GTK_WINDOW(impl.window), nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(GTK_WINDOW(impl.window), TRUE);
  gtk_container_add(GTK_CONTAINER(impl.window), GTK_WIDGET(impl.view));
  g_signal_connect(impl.window, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer data) -> gboolean {
                     return static_cast<Impl*>(data)->on_delete();
                   }),
                   &impl);
  // Runs however the window ends, be it by the user, close_now or request_exit. Nulling the
  // pointers turns later events and tasks into no-ops, and quitting the loop lets run return.
  g_signal_connect(impl.window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     auto* impl = static_cast<Impl*>(data);
                     impl->window = nullptr;
                     impl->view = nullptr;
                     gtk_main_quit();
                   }),
                   &impl);
  webkit_web_view_load_uri(impl.view, kPageUri);
  gtk_widget_show_all(impl.window);
  gtk_window_present(GTK_WINDOW(impl.window));
  return true;
}

int DesktopApp::run() {
  gtk_main();
  return impl_->exit_code;
}

void DesktopApp::emit(const std::string& event, const nlohmann::json& payload) {
  // Event and payload are captured by value, since the caller may be on another thread and its
  // arguments gone by the time the task runs. The bare impl pointer means that the app must
  // outlive its queued tasks.
  on_main_loop([impl = impl_.get(), event, payload] { impl->send_event(event, payload); });
}

void DesktopApp::present_main_window() {
  on_main_loop([impl = impl_.get()] {
    // The window may have closed between the call and this task.
    if (!impl->window) return;
    gtk_window_deiconify(GTK_WINDOW(impl->window));
    gtk_widget_show(impl->window);
    gtk_window_present(GTK_WINDOW(impl->window));
  });
}

// Ends the program without asking the page to save: destroying the window directly emits no
// delete-event, so on_delete and its grace time are skipped.
void DesktopApp::request_exit(int code) {
  on_main_loop([impl = impl_.get(), code] {
    // Stored before the loop is told to quit, because run reads it as soon as gtk_main returns.
    impl->exit_code = code;
    if (impl->window) {
      gtk_widget_destroy(impl->window);
    } else {
      // With no window left there is no destroy handler to end the loop.
      gtk_main_quit();
    }
  });
}

}  // namespace vexa_pdf_reader::platform
