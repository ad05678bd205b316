/*
 * Builds the messages that contain a page number or a count, by joining fixed wording with the
 * decimal number.
 */
#include "messages.hpp"

namespace vexa::msg {

using std::to_string;

std::string pages_out_of_range(std::size_t page_count) {
  return "页码必须在 1–" + to_string(page_count) + " 之间，起始页不能大于结束页。";
}

std::string pages_completed(std::size_t completed, std::size_t total) {
  return "已完成 " + to_string(completed) + "/" + to_string(total) + " 页";
}

std::string page_damaged(std::size_t page_number) {
  return "PDF 文件已损坏，第 " + to_string(page_number) + " 页无法读取。";
}

// Starts with a semicolon because it continues another sentence and cannot stand alone.
std::string pages_without_text(std::size_t count) {
  return "；其中 " + to_string(count) + " 页没有文字层，无法变为可编辑文字。";
}

std::string appendix_page(std::size_t page_number) { return "第 " + to_string(page_number) + " 页"; }

}  // namespace vexa::msg
