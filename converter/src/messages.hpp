/*
 * Gives the jobs and the error handling one shared set of user texts. Fixed texts are inline
 * constants, so every including file can use them without a separate definition; texts that
 * contain a number are functions. The groups run from those shared by several jobs to those of a
 * single job.
 */
#pragma once
// Every text the converter shows the user. The reader's page translates these
// by exact comparison, so each one lives here once and is never rebuilt from
// pieces elsewhere.
#include <cstddef>
#include <string>

namespace vexa::msg {

inline constexpr const char* kBadRequest = "转换请求无效，请重新开始转换。";
inline constexpr const char* kMissingInput = "文件或输出目录不存在，请重新选择。";
inline constexpr const char* kUnwritable = "无法写入输出位置，文件可能被占用或没有权限。请选择其他路径。";
// Also the fallback in run_request for any standard exception without a handler of its own, so it
// can appear for causes other than the file.
inline constexpr const char* kDamaged = "文件不是有效的 PDF，可能已损坏或无法读取。";
inline constexpr const char* kWrongPassword = "密码不正确，无法打开此 PDF。";
inline constexpr const char* kOutOfMemory = "内存不足，无法完成转换。";

// images
inline constexpr const char* kBadImageFormat = "请选择有效的图片格式。";
inline constexpr const char* kBadDpi = "请选择有效的图片分辨率。";
// For text that does not parse, such as "1-2-3" or "a". Text that parses but names impossible
// pages, such as "5-3" or "0", gets pages_out_of_range instead.
inline constexpr const char* kPagesMalformed = "页码格式不正确，请使用 1-3,5,8。";
inline constexpr const char* kRendering = "正在渲染页面";
inline constexpr const char* kImagesDone = "图片转换完成";
std::string pages_out_of_range(std::size_t page_count);
std::string pages_completed(std::size_t completed, std::size_t total);
// Used when work on a single page fails for a reason other than memory; the number is 1-based, as
// the user counts.
std::string page_damaged(std::size_t page_number);

// word
inline constexpr const char* kCheckingText = "正在检查文字层";
inline constexpr const char* kAnalysing = "正在分析文档布局…";
inline constexpr const char* kRebuilding = "正在重建段落与表格";
inline constexpr const char* kWritingWord = "正在写入 Word 页面";
inline constexpr const char* kWordDone = "Word 转换完成";
inline constexpr const char* kWordDoneWithAppendix = "Word 转换完成，原版式页的可编辑文字在文末";
inline constexpr const char* kNoTextLayer =
    "此 PDF 没有可提取的文字层，可能是扫描件。当前版本暂不支持 OCR 转 Word；可使用 PDF 转图片。";
std::string pages_without_text(std::size_t count);
inline constexpr const char* kWordSameAsInput = "请选择与原文件不同的文件名，Word 文件不能覆盖原 PDF。";
// Headings inside the produced document, above the text of pages kept as
// pictures.
inline constexpr const char* kAppendixHeading = "原版式页的可编辑文字";
std::string appendix_page(std::size_t page_number);

// compress
inline constexpr const char* kBadMethod = "请选择有效的压缩模式。";
inline constexpr const char* kNoOutputName = "请选择压缩后 PDF 的文件名。";
inline constexpr const char* kSameAsInput = "请选择与原文件不同的文件名，压缩副本不能覆盖原文件。";
inline constexpr const char* kEncrypted = "此 PDF 已加密，暂不支持压缩加密文件。";
inline constexpr const char* kSigned = "此 PDF 包含数字签名或签名字段，压缩可能使签名失效。";
inline constexpr const char* kValidationFailed = "压缩后的 PDF 校验失败，请尝试其他文件。";
inline constexpr const char* kChecking = "正在检查文档";
inline constexpr const char* kCompressingImages = "正在压缩文档中的图片";
inline constexpr const char* kSaving = "正在优化并保存 PDF";
inline constexpr const char* kCompressDone = "PDF 压缩完成";
inline constexpr const char* kNotSmaller = "此设置未能进一步缩小文件，未生成副本。";

}  // namespace vexa::msg
