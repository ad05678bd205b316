// What the program is called and how it presents itself; fixed at build time.
#pragma once

namespace vexa_pdf_reader::identity {

inline constexpr const char* kProductName = "VexaPDF阅读器";
inline constexpr const char* kPackageName = "vexa-pdf-reader";
// From package.json, through the build.
inline constexpr const char* kVersion = VEXA_VERSION;
inline constexpr unsigned kVersionMajor = VEXA_VERSION_MAJOR;
inline constexpr unsigned kVersionMinor = VEXA_VERSION_MINOR;
inline constexpr unsigned kVersionPatch = VEXA_VERSION_PATCH;
inline constexpr const char* kIdentifier = "com.vexa.pdfreader";

// Sent with every page response. The page reaches nothing but its own origin,
// which also carries the command bridge.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; font-src 'self' blob: data:; worker-src 'self' blob:; connect-src 'self'; "
    "object-src 'none'; base-uri 'self'";

}  // namespace vexa_pdf_reader::identity
