/*
 * Checks the settings the build actually configured, without contacting the feed, so a missing
 * host, an unusable key or a stale version string fails here.
 */
#include "update/settings.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "update/signature.h"

namespace vexa_pdf_reader::update {
namespace {

TEST(ProductionSettings, HttpsOn443WithTheSystemTrustStoreAndAUsableKey) {
  auto settings = production_update_settings();
  EXPECT_EQ(settings.feed.port, 443);
  EXPECT_TRUE(settings.feed.certificate_authority.empty());
  EXPECT_FALSE(settings.feed.host.empty());
  // One slash means two parts, as in owner/name; a full URL would contain more.
  EXPECT_EQ(std::count(settings.feed.repository.begin(), settings.feed.repository.end(), '/'), 1);
  EXPECT_TRUE(load_verifying_key(settings.public_key_hex)) << "the configured update key is no Ed25519 key";
  EXPECT_EQ(settings.running_version, "1.0.1");
  EXPECT_EQ(user_agent(settings), "VexaPDFReader/1.0.1");
}

}  // namespace
}  // namespace vexa_pdf_reader::update
