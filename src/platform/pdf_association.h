// Desktop integration: make this program the default for PDF files.
#pragma once

#include <chrono>
#include <expected>
#include <functional>
#include <string>

namespace vexa_pdf_reader::platform {

using DefaultAppDone = std::function<void(std::expected<void, std::string>)>;

// Long enough for xdg-mime on a desktop that rebuilds its caches; a tool that
// hangs must not leave the settings dialog waiting for ever.
inline constexpr std::chrono::milliseconds kDefaultAppLimit = std::chrono::seconds(20);

// On Linux: asks xdg-mime to make the installed desktop entry the default
// handler of application/pdf, waits for it, then asks xdg-mime which entry is
// the default now. `done` runs once, on the main loop: with success only when
// the installed entry answers, otherwise with the default-apps failure text
// (xdg-mime missing, failing or still running after `limit`, or another entry
// still the default, as when this program's entry is not installed).
// On Windows: starts explorer.exe (found by the program search) with the
// settings link of the default apps registered for "VexaPDFReader" and does
// not wait for it; `done` runs once before this returns, with success when
// the program started, otherwise with the default-apps failure text.
void make_default_pdf_app(DefaultAppDone done, std::chrono::milliseconds limit = kDefaultAppLimit);

}  // namespace vexa_pdf_reader::platform
