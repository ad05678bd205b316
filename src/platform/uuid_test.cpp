/*
 * Tests the UUID bit setting and text with fixed bytes, where the result is known exactly, then
 * the random functions by pattern and distinctness.
 */
#include "platform/random_id.h"

#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "platform/uuid_text.h"

namespace vexa_pdf_reader::platform {
namespace {

TEST(Uuid, VersionAndVariantBitsAreSetWhateverTheBytes) {
  struct Case {
    std::uint8_t fill;
    const char* hyphenated;
  };
  // Zeros show that bits get set and 0xff that others get cleared; 0x5a shows that the remaining
  // bits survive, as bytes 6 and 8 become 0x4a and 0x9a.
  const Case cases[] = {
      {0x00, "00000000-0000-4000-8000-000000000000"},
      {0xff, "ffffffff-ffff-4fff-bfff-ffffffffffff"},
      {0x5a, "5a5a5a5a-5a5a-4a5a-9a5a-5a5a5a5a5a5a"},
  };
  for (const auto& c : cases) {
    UuidBytes bytes{};
    bytes.fill(c.fill);
    EXPECT_EQ(uuid_text(as_version4(bytes), true), c.hyphenated);
    std::string plain = c.hyphenated;
    std::erase(plain, '-');
    EXPECT_EQ(uuid_text(as_version4(bytes), false), plain);
  }
}

TEST(Uuid, TheSystemSourceGivesDistinctVersion4Texts) {
  const std::regex hyphenated("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  // Without hyphens the version is digit 13 and the variant digit 17.
  const std::regex plain("[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}");
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string id = new_uuid();
    EXPECT_TRUE(std::regex_match(id, hyphenated)) << id;
    EXPECT_TRUE(std::regex_match(new_uuid_hex(), plain));
    seen.insert(id);
  }
  // The set drops duplicates, so one repeated text would make it smaller.
  EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
}  // namespace vexa_pdf_reader::platform
