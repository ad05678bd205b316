/*
 * Builds the production settings from compile-time values, with the feed on port 443, and forms
 * the user agent from the running version: 1.0.1 gives "VexaPDFReader/1.0.1".
 */
#include "update/settings.h"

#include "core/identity.h"

namespace vexa_pdf_reader::update {

UpdateSettings production_update_settings() {
  return UpdateSettings{
      .feed = platform::ReleaseFeed{.host = VEXA_UPDATE_FEED_HOST, .port = 443, .repository = VEXA_UPDATE_REPOSITORY},
      .public_key_hex = VEXA_UPDATE_PUBLIC_KEY,
      .running_version = identity::kVersion,
  };
}

std::string user_agent(const UpdateSettings& settings) { return "VexaPDFReader/" + settings.running_version; }

}  // namespace vexa_pdf_reader::update
