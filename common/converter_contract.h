// What the reader and its converter agree on, built into both programs: the
// one JSON line the reader writes to the converter's standard input, and the
// file in which the converter builds a Word or compression output, which the
// reader removes when the job ends unfinished.
#pragma once

#include <filesystem>
#include <string_view>

namespace vexa::converter_contract {

// The keys of the request line. All but "path" (the registered document's
// file) and the stage id's carry the page's request field of the same name.
inline constexpr const char* kId = "id";
inline constexpr const char* kKind = "kind";
inline constexpr const char* kOutput = "output";
inline constexpr const char* kFormat = "format";
inline constexpr const char* kDpi = "dpi";
inline constexpr const char* kPages = "pages";
inline constexpr const char* kPassword = "password";
inline constexpr const char* kCompression = "compression";
inline constexpr const char* kPath = "path";

// The kinds of job.
inline constexpr const char* kImages = "images";
inline constexpr const char* kWord = "word";
inline constexpr const char* kCompress = "compress";

// The key of the stage id, which a Word or compression request carries and
// which names its partial file: Word's has a name of its own.
constexpr const char* stage_id_key(std::string_view kind) { return kind == kWord ? "word_stage_id" : "stage_id"; }

// `output` with its last component replaced by ".vexa-{stage id}.partial".
std::filesystem::path partial_path_for(std::string_view output, std::string_view stage_id);

}  // namespace vexa::converter_contract
