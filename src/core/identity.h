// What the program is called and how it presents itself; fixed at build time.
#pragma once

namespace vexa_pdf_reader::identity {

inline constexpr const char* kProductName = "VexaPDF阅读器";
inline constexpr const char* kPackageName = "vexa-pdf-reader";
inline constexpr const char* kVersion = VEXA_VERSION;  // from package.json, through the build
inline constexpr const char* kIdentifier = "com.vexa.pdfreader";
inline constexpr const char* kStartFailure = "无法启动VexaPDF阅读器";

// Sent with every page response. The page reaches nothing but its own origin,
// which also carries the command bridge.
inline constexpr const char* kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' blob: data:; font-src 'self' blob: data:; worker-src 'self' blob:; connect-src 'self'; "
    "object-src 'none'; base-uri 'self'";

}  // namespace vexa_pdf_reader::identity
