#include "compress_job.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include "compress_images.hpp"
#include "files.hpp"
#include "messages.hpp"
#include "mupdf.hpp"
#include "platform.hpp"

namespace vexa {
namespace {

using Handle = QPDFObjectHandle;

// Ghostscript's "ebook" setting, which the balanced mode is measured
// against: colour and grey at 150 dpi, bilevel at 300.
constexpr RecodeTargets kBalanced{150, 300, 75};

// qpdf cannot read the document as it stands; MuPDF's repair may still.
struct Unreadable {};

// What qpdf reads: the file itself, or the repaired form MuPDF wrote of it.
struct Source {
  std::string path;
  std::string repaired;  // empty: the file as it is
};

bool is_signature_dictionary(Handle object) {
  if (object.isStream()) object = object.getDict();
  if (!object.isDictionary()) return false;
  return object.getKey("/FT").isNameAndEquals("/Sig") || object.getKey("/Type").isNameAndEquals("/Sig") ||
         object.getKey("/Type").isNameAndEquals("/DocTimeStamp");
}

// Replaces, inside one object, every reference found in `targets`. Direct
// containers form trees, so the walk stops at indirect objects: those are
// visited on their own.
void redirect_references(Handle object, const std::map<QPDFObjGen, Handle>& targets) {
  if (object.isStream()) object = object.getDict();
  auto redirected = [&](Handle value) -> std::optional<Handle> {
    if (value.isIndirect()) {
      auto it = targets.find(value.getObjGen());
      if (it != targets.end()) return it->second;
      return std::nullopt;
    }
    redirect_references(value, targets);
    return std::nullopt;
  };
  if (object.isDictionary()) {
    for (const auto& key : object.getKeys())
      if (auto target = redirected(object.getKey(key))) object.replaceKey(key, *target);
  } else if (object.isArray()) {
    int n = object.getArrayNItems();
    for (int i = 0; i < n; ++i)
      if (auto target = redirected(object.getArrayItem(i))) object.setArrayItem(i, *target);
  }
}

void write_optimised(QPDF& pdf, const std::string& partial) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::open_for_writing(partial), std::fclose);
  if (!file) throw_file_error(errno);
  QPDFWriter writer(pdf);
  // qpdf neither checks the last flush nor the close, and a full disk often
  // shows only there; left unseen, the cut copy would fail the check after
  // it and be reported as a bad document instead of a write failure.
  writer.setOutputFile(partial.c_str(), file.get(), false);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  writer.setDecodeLevel(qpdf_dl_generalized);
  writer.setRecompressFlate(true);
  Pl_Flate::setCompressionLevel(9);
  writer.write();
  if (std::fflush(file.get()) != 0 || std::ferror(file.get())) throw_file_error(errno);
  if (std::fclose(file.release()) != 0) throw_file_error(errno);
}

// The copy must open again, in both libraries, with every page.
bool validates(const std::string& partial, std::size_t page_count) {
  try {
    QPDF copy;
    copy.setSuppressWarnings(true);
    copy.processFile(partial.c_str());
    if (QPDFPageDocumentHelper(copy).getAllPages().size() != page_count) return false;
    mu::Context context;
    mu::Document document(context, partial, "");
    return document.page_count() == page_count;
  } catch (...) {
    return false;
  }
}

CompressionMethod compression_method(const Request& request) {
  if (request.compression == "lossless") return CompressionMethod::Lossless;
  if (request.compression == "balanced") return CompressionMethod::Balanced;
  throw JobError(msg::kBadMethod);
}

bool same_path(const std::string& a, const std::string& b) {
  namespace fs = std::filesystem;
  std::error_code error;
  auto absolute_a = fs::absolute(utf8_path(a), error).lexically_normal();
  auto absolute_b = fs::absolute(utf8_path(b), error).lexically_normal();
  return absolute_a == absolute_b || same_file(a, b);
}

void open_source(QPDF& pdf, const Source& source, const std::string& password) {
  pdf.setSuppressWarnings(true);
  try {
    if (source.repaired.empty())
      pdf.processFile(source.path.c_str(), password.c_str());
    else
      pdf.processMemoryFile(source.path.c_str(), source.repaired.data(), source.repaired.size());
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) throw JobError(msg::kEncrypted);
    throw Unreadable{};
  } catch (const std::exception&) {
    throw Unreadable{};
  }
}

// MuPDF's reading of the bytes qpdf reads, for the images only MuPDF
// decodes; the balanced mode goes on without it when MuPDF cannot open them.
void open_decoder(std::optional<mu::Document>& decoder, mu::Context& context, const Source& source) {
  try {
    if (source.repaired.empty())
      decoder.emplace(context, source.path, "");
    else
      decoder.emplace(context, std::string_view(source.repaired));
  } catch (const JobError&) {
  }
}

// Runs one step on qpdf's reading of the document. A library failure in it
// means qpdf cannot make sense of the bytes, and the caller tries MuPDF's
// repair; the job's own refusals and a lack of memory pass as they are.
template <class Step>
auto or_unreadable(Step&& step) -> decltype(step()) {
  try {
    return step();
  } catch (const JobError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw Unreadable{};
  }
}

// Checks, optimises and writes one reading of the document to `partial`;
// returns its page count. Throws Unreadable where qpdf fails on the bytes.
std::size_t compress_into(const std::string& partial, const Source& source, const Request& request,
                          CompressionMethod method, Reporter& reporter) {
  QPDF pdf;
  open_source(pdf, source, request.password);
  std::size_t page_count = or_unreadable([&] { return QPDFPageDocumentHelper(pdf).getAllPages().size(); });
  if (pdf.isEncrypted()) throw JobError(msg::kEncrypted);
  if (page_count == 0) throw Unreadable{};
  or_unreadable([&] {
    if (has_signatures(pdf)) throw JobError(msg::kSigned);
    merge_duplicate_streams(pdf);
    reporter.progress(msg::kCompressingImages);
    optimise_jpeg_streams(pdf);
    if (method == CompressionMethod::Balanced) {
      mu::Context context;
      std::optional<mu::Document> decoder;
      open_decoder(decoder, context, source);
      recompress_images(pdf, decoder ? &*decoder : nullptr, kBalanced);
    }
  });

  reporter.progress(msg::kSaving);
  or_unreadable([&] {
    try {
      write_optimised(pdf, partial);
    } catch (const QPDFSystemError& error) {
      throw_file_error(error.getErrno());
    }
  });
  return page_count;
}

// The document as MuPDF repairs it, for files qpdf cannot read. Encrypted
// files are refused here as they are on qpdf's side, also those that open
// without a password.
Source repaired_source(const std::string& path) {
  mu::Context context;
  std::optional<mu::Document> document;
  try {
    document.emplace(context, path, "");
  } catch (const JobError& error) {
    if (std::string_view(error.what()) == msg::kWrongPassword) throw JobError(msg::kEncrypted);
    throw;
  }
  if (document->encrypted()) throw JobError(msg::kEncrypted);
  document->page_count();
  return {path, document->saved()};
}


}  // namespace

bool has_signatures(QPDF& pdf) {
  if (pdf.getRoot().getKey("/Perms").isDictionary()) return true;
  for (auto& object : pdf.getAllObjects())
    if (is_signature_dictionary(object)) return true;
  return false;
}

std::size_t merge_duplicate_streams(QPDF& pdf) {
  // Merged copies stay in the object table until the writer drops them, so
  // they are remembered and skipped by later passes.
  std::set<QPDFObjGen> merged;
  // Merging images can make the dictionaries that point at them identical in
  // turn (two equal images with equal masks), so a few passes find those too.
  for (int pass = 0; pass < 4; ++pass) {
    std::unordered_map<std::string, std::vector<Handle>> groups;
    std::map<QPDFObjGen, Handle> targets;
    for (auto& object : pdf.getAllObjects()) {
      if (!object.isStream() || merged.count(object.getObjGen())) continue;
      try {
        Handle dict = object.getDict().shallowCopy();
        dict.removeKey("/Length");
        std::string bytes = raw_bytes(object);
        std::string key = dict.unparse() + '\n' + std::to_string(bytes.size()) + ':' +
                          std::to_string(std::hash<std::string>{}(bytes));
        auto& group = groups[key];
        bool found = false;
        for (auto& candidate : group)
          if (raw_bytes(candidate) == bytes) {
            targets.emplace(object.getObjGen(), candidate);
            found = true;
            break;
          }
        if (!found) group.push_back(object);
      } catch (const std::exception&) {
        // A stream that cannot be read is left alone; the writer copies it.
      }
    }
    if (targets.empty()) break;
    for (auto& object : pdf.getAllObjects()) redirect_references(object, targets);
    redirect_references(pdf.getTrailer(), targets);
    for (const auto& entry : targets) merged.insert(entry.first);
  }
  return merged.size();
}

json run_compress(const Request& request, Reporter& reporter) {
  CompressionMethod method = compression_method(request);
  if (request.output.empty()) throw JobError(msg::kNoOutputName);
  if (!is_regular_file(request.path)) throw JobError(msg::kMissingInput);
  if (same_path(request.output, request.path)) throw JobError(msg::kSameAsInput);
  if (!is_directory(utf8_string(std::filesystem::absolute(utf8_path(request.output)).parent_path())))
    throw JobError(msg::kMissingInput);

  reporter.progress(msg::kChecking);
  long long original_bytes = file_size(request.path);
  PartialFile partial(partial_path_for(request.output, request.stage_id));
  std::size_t page_count = 0;
  try {
    page_count = compress_into(partial.path(), {request.path, {}}, request, method, reporter);
  } catch (const Unreadable&) {
    try {
      page_count = compress_into(partial.path(), repaired_source(request.path), request, method, reporter);
    } catch (const Unreadable&) {
      throw JobError(msg::kDamaged);
    }
  }
  if (!validates(partial.path(), page_count)) throw JobError(msg::kValidationFailed);

  long long output_bytes = file_size(partial.path());
  json sizes = {{"originalBytes", original_bytes}, {"outputBytes", output_bytes}};
  if (output_bytes >= original_bytes) return done_record(msg::kNotSmaller, sizes);
  partial.move_to(request.output);
  sizes["output"] = request.output;
  return done_record(msg::kCompressDone, sizes);
}

}  // namespace vexa
