// The host application's texts, exactly as the page receives (and
// translates) them. The conversions' texts are in main/conversion_messages.h,
// the updater's in update/messages.h.
#pragma once

#include <string>
#include <string_view>

namespace vexa_pdf_reader::messages {

// Printed when the program cannot start its window.
inline constexpr const char* kStartFailure = "无法启动VexaPDF阅读器";

// The command bridge's refusals.
inline std::string unknown_command(std::string_view command) { return "未知命令 " + std::string(command); }
inline std::string arguments_not_an_object(std::string_view command) {
  return "命令 " + std::string(command) + " 的参数必须是一个 JSON 对象";
}
inline std::string argument_missing(std::string_view command, std::string_view key) {
  return "命令 " + std::string(command) + " 缺少参数 " + std::string(key);
}
inline std::string argument_invalid(std::string_view command, std::string_view key) {
  return "命令 " + std::string(command) + " 的参数 " + std::string(key) + " 无效";
}

// The document registry.
inline constexpr const char* kFileInaccessible = "文件不存在或无法访问，请重新选择文件。";
inline constexpr const char* kNotAPdf = "请选择 PDF 文件。";
inline constexpr const char* kFileInfoUnreadable = "无法读取文件信息。";
inline constexpr const char* kDocumentClosed = "文档已关闭。";
inline constexpr const char* kFileUnreadable = "文件无法读取。";

// Desktop integration.
inline constexpr const char* kDefaultAppsUnavailable = "无法打开 Windows 默认应用设置";
inline constexpr const char* kLinkNotOpened = "无法打开此链接，请检查系统的默认浏览器或邮件程序。";
inline constexpr const char* kUserDataFolderUnknown = "无法确定用户数据目录";
// The desktop's own texts for these are English whatever the interface's language.
inline constexpr const char* kNoProgramToOpen = "系统中没有可以打开它的程序，请设置默认应用后重试。";
inline constexpr const char* kOpenerFailed = "无法启动打开它的程序。";

// Printing.
inline constexpr const char* kSheetImageUnreadable = "打印页面的图像无法读取。";
inline constexpr const char* kPrintFailed = "打印失败。";
inline constexpr const char* kPrintRequestInvalid = "打印请求无效。";

}  // namespace vexa_pdf_reader::messages
