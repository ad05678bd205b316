#pragma once
// Which pages a job works on, from the user's page text ("", "7", "1-3,5,8").
#include <cstddef>
#include <string_view>
#include <vector>

namespace vexa {

// Page numbers (1-based), ascending and without repeats. Throws JobError
// with the malformed or out-of-range text.
std::vector<std::size_t> plan_pages(std::string_view text, std::size_t page_count);

}  // namespace vexa
