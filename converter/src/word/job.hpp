#pragma once
// PDF to Word: open → extract each page → classify and rebuild → write the
// .docx to the partial file → move it into place.
#include "records.hpp"
#include "request.hpp"

namespace vexa {

json run_word(const Request& request, Reporter& reporter);

}  // namespace vexa
