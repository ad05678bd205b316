#pragma once
#include <cstdio>
#include <string_view>

#include "records.hpp"

namespace vexa {

// Decodes one request line, runs its job and writes exactly one final record,
// whatever happens on the way.
void run_request(std::string_view line, Reporter& reporter);

// Reads the request line from `in`, then runs it.
void run_converter(std::FILE* in, Reporter& reporter);

}  // namespace vexa
