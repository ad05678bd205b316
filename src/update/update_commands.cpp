/*
 * Turns the page's update requests into pool tasks and their results into replies. Each handler
 * runs on the dispatching thread, hands its work to run_update_task and returns; the update step
 * itself runs on a worker, and its outcome goes through as_reply to the Respond. All handlers and
 * queued tasks share one const copy of the services, so a task still waiting keeps the settings
 * alive by itself.
 */
#include "update/update_commands.h"

#include <memory>
#include <utility>

#include "update/local_update.h"
#include "update/online_update.h"
#include "update/update_task.h"

namespace vexa_pdf_reader::update {
namespace {

std::function<void(TaskOutcome)> as_reply(Respond respond) {
  return [respond = std::move(respond)](TaskOutcome outcome) {
    respond(outcome ? Reply::ok(std::move(*outcome)) : Reply::fail(std::move(outcome.error())));
  };
}

}  // namespace

void add_update_commands(CommandBridge& bridge, UpdateServices services) {
  auto shared = std::make_shared<const UpdateServices>(std::move(services));

  bridge.add("check_online_update", [shared](const Args&, Respond respond) {
    run_update_task(
        shared->pool,
        [shared]() -> TaskOutcome {
          auto version = check_online_update(shared->settings);
          if (!version) return std::unexpected(version.error());
          // An empty optional is a success and becomes JSON null; a failure has already left above
          // as an error text.
          return *version ? Json(**version) : Json(nullptr);
        },
        as_reply(std::move(respond)));
  });

  bridge.add("install_online_update", [shared](const Args&, Respond respond) {
    run_update_task(
        shared->pool,
        [shared]() -> TaskOutcome {
          auto started = install_online_update(UpdateContext{shared->state, shared->shell, shared->settings});
          if (!started) return std::unexpected(started.error());
          return Json(*started);
        },
        as_reply(std::move(respond)));
  });

  bridge.add("local_update", [shared](const Args& args, Respond respond) {
    // Decoded into owned values, because the work may run after this handler has returned and args
    // is only a reference.
    std::string path = args.string("path");
    bool install = args.boolean("install");
    run_update_task(
        shared->pool,
        [shared, path = std::move(path), install]() -> TaskOutcome {
          auto version = local_update(path, install, shared->settings);
          if (!version) return std::unexpected(version.error());
          return Json(*version);
        },
        as_reply(std::move(respond)));
  });
}

}  // namespace vexa_pdf_reader::update
