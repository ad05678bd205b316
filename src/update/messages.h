// The updater's texts, exactly as the page receives (and translates) them.
#pragma once

#include <expected>
#include <string>

namespace vexa_pdf_reader::update::messages {

// Manifest and version.
inline constexpr const char* kManifestTooLarge = "更新清单过大";
inline constexpr const char* kManifestMalformed = "更新清单格式不正确";
inline constexpr const char* kPublicKeyInvalid = "更新公钥无效";
inline constexpr const char* kSignatureInvalid = "更新签名无效";
inline constexpr const char* kSignatureMismatch = "更新签名验证失败";
inline constexpr const char* kInstallerNameInvalid = "安装包名称无效";
inline constexpr const char* kVersionInvalid = "版本号无效";
inline constexpr const char* kOfficialRuleBroken = "正式更新包的版本或文件名不匹配。";

// The release feed's answers.
inline constexpr const char* kFeedUnreachable = "无法连接更新服务器，请检查网络后重试。";
inline constexpr const char* kReleaseNotPublished = "正式发布渠道暂未提供所需的更新文件。";
inline constexpr const char* kFeedStatus = "更新服务器返回 HTTP ";  // followed by the status

// Reading a manifest.
inline constexpr const char* kManifestUnreadable = "无法读取更新清单";

// Online install.
inline constexpr const char* kInstallRunning = "已有更新任务正在运行。";
inline constexpr const char* kConversionRunning = "请在文件转换完成后更新。";
inline constexpr const char* kCacheUnavailable = "无法创建更新缓存";

// Installer files.
inline constexpr const char* kInstallerTooLarge = "更新安装包过大。";
inline constexpr const char* kInstallerNotWritable = "无法写入安装包";
inline constexpr const char* kTransferBroken = "下载或读取安装包中断，请重试。";
inline constexpr const char* kInstallerWriteFailed = "写入安装包失败";
inline constexpr const char* kInstallerCheckFailed = "安装包校验失败";
inline constexpr const char* kInstallerUnopenable = "无法读取安装包";
inline constexpr const char* kInstallerReadFailed = "读取安装包失败";
inline constexpr const char* kInstallerNotStarted = "无法启动安装程序";

// Local update.
inline constexpr const char* kInstallerNotBesideManifest = "请将安装程序与更新清单放在同一目录";

// A worker that ended without an answer.
inline constexpr const char* kTaskUnfinished = "更新任务未完成。";

}  // namespace vexa_pdf_reader::update::messages

namespace vexa_pdf_reader::update {

// One of the texts above as a failed result.
inline std::unexpected<std::string> failure(const char* text) { return std::unexpected(std::string(text)); }

}  // namespace vexa_pdf_reader::update
