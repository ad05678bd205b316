// The release feed the Windows tests fetch under Wine, served on this machine
// by the Linux test server (vexa_test_feed_server): each repository below
// answers its manifest path the way its name says.
#pragma once

namespace vexa_pdf_reader::update::testing::windows_feed {

inline constexpr const char* kManifestPath = "latest/download/VexaPDF.update.json";
// A signed manifest of kVersion and its installer.
inline constexpr const char* kRelease = "vexa/release";
inline constexpr const char* kVersion = "9.9.9";
// 302 to kRelease's manifest.
inline constexpr const char* kMoved = "vexa/moved";
// Nothing published: 404.
inline constexpr const char* kMissing = "vexa/missing";
// 500.
inline constexpr const char* kBroken = "vexa/broken";
// kPlainBody without a Content-Length.
inline constexpr const char* kPlain = "vexa/plain";
inline constexpr const char* kPlainBody = "a body without a length";
// Announces kCutAnnounced bytes and sends kCutSent.
inline constexpr const char* kCut = "vexa/cut";
inline constexpr unsigned kCutAnnounced = 100;
inline constexpr unsigned kCutSent = 10;

}  // namespace vexa_pdf_reader::update::testing::windows_feed
