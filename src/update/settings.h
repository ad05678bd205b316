// What the updater needs to know about the deployment and the running program.
// Passed explicitly, so tests can name their own feed and key.
#pragma once

#include <string>

#include "platform/http.h"

namespace vexa_pdf_reader::update {

struct UpdateSettings {
  platform::ReleaseFeed feed{};
  std::string public_key_hex;   // 32-byte Ed25519 key as 64 hex digits
  std::string running_version;  // Semantic Versioning text of this program
};

// The deployment's feed (port 443, the system's trust store), key and version,
// as the build configured them.
UpdateSettings production_update_settings();

// "VexaPDFReader/" followed by the running version.
std::string user_agent(const UpdateSettings& settings);

}  // namespace vexa_pdf_reader::update
