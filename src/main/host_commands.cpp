#include "main/host_commands.h"

#include <mutex>

#include "core/messages.h"
#include "main/registry.h"
#include "main/web_links.h"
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

  bridge.add("register_pdf", [&state](const Args& args, Respond respond) {
    const auto path = args.string("path");
    auto handle = register_pdf(state, path);
    respond(handle ? Reply::ok(std::move(*handle)) : Reply::fail(handle.error()));
  });

  bridge.add("read_pdf_chunk", [&state](const Args& args, Respond respond) {
    const auto id = args.string("id");
    const auto offset = args.unsigned64("offset");
    const auto length = args.unsigned64("length");
    auto bytes = read_pdf_chunk(state, id, offset, length);
    respond(bytes ? Reply::data(std::move(*bytes)) : Reply::fail(bytes.error()));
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
