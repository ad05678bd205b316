// Desktop integration: make this program the default for PDF files.
#pragma once

#include <expected>
#include <string>

namespace vexa_pdf_reader::platform {

// Asks xdg-mime to make the installed desktop entry the default handler of
// application/pdf. Answers once the request has been started.
std::expected<void, std::string> make_default_pdf_app();

}  // namespace vexa_pdf_reader::platform
