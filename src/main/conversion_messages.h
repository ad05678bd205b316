// The texts of conversions as the host reports them, exactly as the page
// receives (and translates) them. The converter's own are in
// converter/src/messages.*.
#pragma once

#include <string>
#include <string_view>

namespace vexa_pdf_reader::conversion_messages {

// Starting a conversion.
inline constexpr const char* kUpdateInstalling = "正在安装软件更新，请稍后重试。";
inline constexpr const char* kConversionRunning = "已有转换正在进行，请等待或取消。";
inline constexpr const char* kDocumentUnknown = "请重新选择 PDF 文件。";
inline constexpr const char* kKindUnsupported = "不支持的转换类型。";
inline constexpr const char* kConverterMissing = "转换组件缺失，请重新安装软件。";
inline std::string converter_not_started(std::string_view reason) { return "无法启动转换组件：" + std::string(reason); }

// Opening what a conversion produced.
inline constexpr const char* kNotProducedHere = "只能打开本次转换产生的文件。";
inline constexpr const char* kOutputGone = "输出文件已移动或删除。";

// The final record of a converter that ended without one, or was cancelled.
inline constexpr const char* kCancelled = "已取消转换。";
inline constexpr const char* kCompressionBroken = "PDF 压缩意外中断，请重试。";
inline constexpr const char* kConverterStopped = "转换组件意外停止。已完成的图片保留在输出目录。";

}  // namespace vexa_pdf_reader::conversion_messages
