#include "main/host_commands.h"

#include <mutex>

#include "main/registry.h"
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
}

}  // namespace vexa_pdf_reader
