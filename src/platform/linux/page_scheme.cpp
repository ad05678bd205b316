/*
 * Answers WebKit's requests on the page's own URI scheme. Each request is routed by its method and
 * path to a command, a window operation or a built-in page file, and the answers come together in
 * respond_to, which builds the response and its headers. Commands and window operations may answer
 * after the handler has returned, so their request is kept referenced until the reply has been
 * sent. Replies to commands pass through the main loop, while window operations reply directly.
 */
#include "platform/page_scheme.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <libsoup/soup.h>

#include "platform/main_loop.h"
#include "platform/page_files.h"

namespace vexa_pdf_reader::platform {
namespace {

constexpr const char* kScheme = "vexa";

// Holds references, not copies: both bridges must outlive the scheme handler that was registered
// with them.
struct Tables {
  const CommandBridge& commands;
  const CommandBridge& window_operations;
};

void respond_to(WebKitURISchemeRequest* request, guint status, const std::string& content_type, GBytes* body) {
  // The stream takes its own reference to the bytes, so callers may drop theirs as soon as this
  // function returns.
  GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
  WebKitURISchemeResponse* response =
      webkit_uri_scheme_response_new(stream, static_cast<gint64>(g_bytes_get_size(body)));
  webkit_uri_scheme_response_set_status(response, status, nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : page_headers(content_type)) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);  // takes the headers
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
  g_object_unref(stream);
}

void respond_answer(WebKitURISchemeRequest* request, PageAnswer answer) {
  // The body moves to the heap so that the GBytes can point at it without a copy. WebKit may still
  // be reading after this function has returned; the vector is deleted with the last reference to
  // the bytes.
  auto* bytes = new std::vector<std::uint8_t>(std::move(answer.body));
  GBytes* body = g_bytes_new_with_free_func(bytes->data(), bytes->size(),
                                            [](gpointer data) { delete static_cast<std::vector<std::uint8_t>*>(data); },
                                            bytes);
  respond_to(request, static_cast<guint>(answer.status), answer.content_type, body);
  g_bytes_unref(body);
}

void respond_text(WebKitURISchemeRequest* request, guint status, const std::string& text) {
  respond_answer(request, text_answer(static_cast<int>(status), text));
}

void respond_reply(WebKitURISchemeRequest* request, Reply reply) { respond_answer(request, answer_for(std::move(reply))); }

std::string request_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  // A request without a body reads as an empty string.
  if (!stream) return body;
  char buffer[16384];
  while (true) {
    const gssize count = g_input_stream_read(stream, buffer, sizeof(buffer), nullptr, nullptr);
    // A read may return less than the buffer holds, so only 0, the end of the stream, finishes a
    // normal body: 40000 bytes take at least three passes. Appending by count keeps zero bytes
    // within the body.
    if (count <= 0) break;
    body.append(buffer, static_cast<std::size_t>(count));
  }
  g_object_unref(stream);
  return body;
}

void serve_page_file(WebKitURISchemeRequest* request, const std::string& path) {
  const PageFile* file = find_page_file(path);
  std::optional<std::string> content = file ? decompress(*file) : std::nullopt;
  // An unknown path and a file that fails to unpack get the same 404. Past this line file cannot
  // be null, since content is only filled from a file that was found.
  if (!content) return respond_text(request, 404, "not found");
  auto* owned = new std::string(std::move(*content));
  GBytes* body = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                            [](gpointer data) { delete static_cast<std::string*>(data); }, owned);
  respond_to(request, 200, file->content_type, body);
  g_bytes_unref(body);
}

void run_command(const CommandBridge& commands, WebKitURISchemeRequest* request, std::string_view name) {
  // This reference keeps the request alive until its reply is sent, and the callback releases it.
  // The command must therefore reply exactly once: a second reply would release the request twice,
  // and a missing one would leak it.
  g_object_ref(request);
  commands.dispatch(name, request_body(request), [request](Reply reply) {
    // Commands that finish on a worker answer through the main loop, which
    // owns the request.
    on_main_loop([request, reply = std::move(reply)]() mutable {
      // The lambda is mutable so that the reply can be moved out of it; in a const one, std::move
      // would make a copy.
      respond_reply(request, std::move(reply));
      g_object_unref(request);
    });
  });
}

// The window's operations run and answer on the window's thread, so their
// answers go out at once, before whatever the operation does next.
void run_window_operation(const CommandBridge& operations, WebKitURISchemeRequest* request, std::string_view name) {
  // Checked before the extra reference is taken, so this early return has nothing to release.
  if (!operations.has(name)) return respond_text(request, 404, "unknown shell operation");
  g_object_ref(request);
  operations.dispatch(name, request_body(request), [request](Reply reply) {
    respond_reply(request, std::move(reply));
    g_object_unref(request);
  });
}

#ifdef VEXA_TEST_AUTOMATION
// Benchmarks compare command answers with the same number of bytes served
// straight from memory on the same scheme: the view's own ceiling.
constexpr std::uint64_t kMaxBenchAnswer = 4194304;

void serve_from_memory(WebKitURISchemeRequest* request) {
  const nlohmann::json options = nlohmann::json::parse(request_body(request), nullptr, false);
  std::uint64_t length = 0;
  // The upper limit also keeps the answer within the zeros vector below: 4194304 is still served,
  // 4194305 gets a 400.
  if (!options.is_object() || !as_unsigned64(options.value("length", nlohmann::json()), length) ||
      length > kMaxBenchAnswer) {
    return respond_text(request, 400, "length");
  }
  // Allocated once, on the first request, and kept until the program exits, which lets
  // g_bytes_new_static point into it with neither a copy nor a free function.
  static const std::vector<std::uint8_t> zeros(kMaxBenchAnswer);
  GBytes* body = g_bytes_new_static(zeros.data(), static_cast<gsize>(length));
  respond_to(request, 200, "application/octet-stream", body);
  g_bytes_unref(body);
}
#endif

void serve(const Tables& tables, WebKitURISchemeRequest* request) {
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // A null method is routed as an empty string, since a string must not be built from a null
  // pointer.
  const PageRoute route = route_page_request(method ? method : "", webkit_uri_scheme_request_get_path(request));
  switch (route.kind) {
    case PageRoute::Kind::Command:
      return run_command(tables.commands, request, route.name);
    case PageRoute::Kind::WindowOperation:
      return run_window_operation(tables.window_operations, request, route.name);
    case PageRoute::Kind::Benchmark:
#ifdef VEXA_TEST_AUTOMATION
      return serve_from_memory(request);
#else
      [[fallthrough]];  // only a test build answers it; elsewhere it names no file
#endif
    case PageRoute::Kind::File:
      break;
  }
  serve_page_file(request, route.name);
}

}  // namespace

void serve_page_scheme(WebKitWebContext* context, const CommandBridge& commands,
                       const CommandBridge& window_operations) {
  // The context keeps the Tables for as long as the handler is registered and deletes them through
  // the last argument.
  webkit_web_context_register_uri_scheme(
      context, kScheme,
      [](WebKitURISchemeRequest* request, gpointer data) { serve(*static_cast<const Tables*>(data), request); },
      new Tables{commands, window_operations}, [](gpointer data) { delete static_cast<Tables*>(data); });
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  // Counted as secure, the scheme is treated like HTTPS where the engine asks for a secure origin;
  // CORS-enabled, it may be the target of cross-origin requests made in CORS mode.
  webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
}

}  // namespace vexa_pdf_reader::platform
