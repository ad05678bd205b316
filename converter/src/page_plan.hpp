#pragma once
// Which pages a job works on, from the user's page text ("", "7", "1-3,5,8").
#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace vexa {

// Page numbers (1-based), ascending and without repeats. Throws JobError
// with the malformed or out-of-range text.
std::vector<std::size_t> plan_pages(std::string_view text, std::size_t page_count);

// The order in which workers take `pages`: as planned, except that the last
// `tail` go heaviest first by `weight`, so that a long page is not the one
// started when the other workers have nothing left, while a cancelled job
// still leaves mostly the leading pages.
std::vector<std::size_t> work_order(std::vector<std::size_t> pages, std::size_t tail,
                                    const std::function<double(std::size_t)>& weight);

}  // namespace vexa
