// The page's three update commands, registered on the command bridge.
#pragma once

#include "core/app_state.h"
#include "core/command_bridge.h"
#include "core/shell.h"
#include "platform/worker_pool.h"
#include "update/settings.h"

namespace vexa_pdf_reader::update {

// Everything the commands work with. The handlers keep references to state,
// shell and pool: all three must outlive the bridge, and the pool (which waits
// for running work when destroyed) must go before state and shell.
struct UpdateServices {
  AppState& state;
  Shell& shell;
  platform::WorkerPool& pool;
  UpdateSettings settings = production_update_settings();
};

// Registers `check_online_update`, `install_online_update` and `local_update`.
// Each decodes its arguments on the caller's thread, then works on the pool
// and answers through its Respond from there.
void add_update_commands(CommandBridge& bridge, UpdateServices services);

}  // namespace vexa_pdf_reader::update
