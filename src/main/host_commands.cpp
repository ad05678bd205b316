#include "main/host_commands.h"

#include <mutex>

#include "core/messages.h"
#include "main/registry.h"
#include "main/web_links.h"
#include "platform/off_window_thread.h"
#include "platform/open_externally.h"
#include "platform/pdf_association.h"

namespace vexa_pdf_reader {

std::vector<std::string> take_open_files(AppState& state) {
  std::lock_guard lock(state.open_files_lock);
  return std::exchange(state.open_files, {});
}

void add_host_commands(CommandBridge& bridge, AppState& state) {
  bridge.add("take_open_files", [&state](const Args&, Respond respond) {
    respond(Reply::ok(take_open_files(state)));
  });

  // The file work of these two runs off the window's thread: on a stalled
  // network share it would hold the window for good.
  bridge.add("register_pdf", [&state](const Args& args, Respond respond) {
    platform::run_off_window_thread(
        [path = args.string("path")] { return inspect_pdf(path); },
        [&state, respond](std::expected<InspectedPdf, std::string> pdf) {
          respond(pdf ? Reply::ok(record_pdf(state, *pdf)) : Reply::fail(pdf.error()));
        },
        [respond](std::string text) { respond(Reply::fail(std::move(text))); });
  });

  bridge.add("read_pdf_chunk", [&state](const Args& args, Respond respond) {
    const auto id = args.string("id");
    const auto offset = args.unsigned64("offset");
    const auto length = args.unsigned64("length");
    auto path = path_to_read(state, id);
    if (!path) return respond(Reply::fail(path.error()));
    platform::run_off_window_thread(
        [path = std::move(*path), offset, length] { return read_pdf_range(path, offset, length); },
        [respond](std::expected<std::vector<std::uint8_t>, std::string> bytes) {
          respond(bytes ? Reply::data(std::move(*bytes)) : Reply::fail(bytes.error()));
        },
        [respond](std::string text) { respond(Reply::fail(std::move(text))); });
  });

  bridge.add("close_pdf", [&state](const Args& args, Respond respond) {
    const auto id = args.string("id");
    close_pdf(state, id);
    respond(Reply::ok());
  });

  bridge.add("pdf_defaults", [](const Args&, Respond respond) {
    platform::make_default_pdf_app([respond = std::move(respond)](std::expected<void, std::string> made) {
      respond(made ? Reply::ok() : Reply::fail(made.error()));
    });
  });

  // A web or mail link of a document, for the desktop's browser or mail
  // program; no other address leaves the reader.
  bridge.add("open_link", [](const Args& args, Respond respond) {
    const auto url = args.string("url");
    if (!is_openable_link(url)) args.refuse("url");
    // GLib's own text names no link and is not in the interface's language.
    respond(platform::open_uri_with_default_handler(url) ? Reply::ok() : Reply::fail(messages::kLinkNotOpened));
  });
}

}  // namespace vexa_pdf_reader
