#include "compress_job.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include <qpdf/Buffer.hh>
#include <qpdf/Pl_Flate.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFSystemError.hh>
#include <qpdf/QPDFWriter.hh>

#include "encode.hpp"
#include "files.hpp"
#include "jpeg_tools.hpp"
#include "messages.hpp"
#include "mupdf.hpp"

namespace vexa {
namespace {

using Handle = QPDFObjectHandle;

// Ghostscript's "ebook" setting, which the balanced mode is measured against.
constexpr unsigned kBalancedDpi = 150;
constexpr int kBalancedJpegQuality = 75;

std::string raw_bytes(Handle stream) {
  auto buffer = stream.getRawStreamData();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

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

bool has_single_filter(Handle dict, const char* name) {
  Handle filter = dict.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  return filter.isNameAndEquals(name);
}

// Components of a colour space the recompression can carry over unchanged:
// device grey and RGB and ICC profiles of one or three components.
int plain_components(Handle space) {
  if (space.isNameAndEquals("/DeviceGray")) return 1;
  if (space.isNameAndEquals("/DeviceRGB")) return 3;
  if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isNameAndEquals("/ICCBased")) {
    Handle profile = space.getArrayItem(1);
    if (profile.isStream()) {
      Handle n = profile.getDict().getKey("/N");
      if (n.isInteger() && (n.getIntValue() == 1 || n.getIntValue() == 3)) return static_cast<int>(n.getIntValue());
    }
  }
  return 0;
}

double long_side_points(QPDFPageObjectHelper& page) {
  Handle box = page.getMediaBox();
  if (!box.isRectangle()) return 0;
  auto r = box.getArrayAsRectangle();
  return std::max(std::fabs(r.urx - r.llx), std::fabs(r.ury - r.lly));
}

// Each image's largest possible display: it cannot usefully cover more than
// the largest page it is drawn on.
std::map<QPDFObjGen, std::pair<Handle, double>> images_by_page_extent(QPDF& pdf) {
  std::map<QPDFObjGen, std::pair<Handle, double>> images;
  for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) {
    double extent = long_side_points(page);
    page.forEachImage(true, [&](Handle& image, Handle&, const std::string&) {
      if (!image.isIndirect()) return;
      auto [it, inserted] = images.try_emplace(image.getObjGen(), image, extent);
      if (!inserted) it->second.second = std::max(it->second.second, extent);
    });
  }
  return images;
}

bool recompress_image(Handle image, double extent_points, unsigned dpi) {
  Handle dict = image.getDict();
  if (!image.isImage() || !dict.getKey("/BitsPerComponent").isInteger() ||
      dict.getKey("/BitsPerComponent").getIntValue() != 8 || dict.hasKey("/Decode") ||
      dict.getKey("/Mask").isArray())
    return false;
  int components = plain_components(dict.getKey("/ColorSpace"));
  if (components == 0 || !dict.getKey("/Width").isInteger() || !dict.getKey("/Height").isInteger()) return false;
  Samples source;
  source.width = static_cast<int>(dict.getKey("/Width").getIntValue());
  source.height = static_cast<int>(dict.getKey("/Height").getIntValue());
  source.components = components;
  if (source.width <= 0 || source.height <= 0) return false;

  std::string original = raw_bytes(image);
  std::shared_ptr<Buffer> decoded;
  try {
    decoded = image.getStreamData(qpdf_dl_all);
  } catch (const std::exception&) {
    return false;  // JPX, JBIG2 and the like: qpdf cannot decode them
  }
  std::size_t expected = static_cast<std::size_t>(source.width) * source.height * components;
  if (decoded->getSize() != expected) return false;
  source.data.assign(decoded->getBuffer(), decoded->getBuffer() + expected);

  // A margin of a fifth keeps images that are only a little sharper than
  // needed from being resampled (and softened) for a small gain.
  double target = std::ceil(extent_points / 72.0 * dpi);
  int long_side = std::max(source.width, source.height);
  if (target > 0 && long_side > target * 1.2) {
    double factor = target / long_side;
    source = downsample(source, std::max(1, static_cast<int>(std::lround(source.width * factor))),
                        std::max(1, static_cast<int>(std::lround(source.height * factor))));
  }
  bool grey = components == 3 && dict.getKey("/ColorSpace").isNameAndEquals("/DeviceRGB") &&
              fold_to_grey(source.data.data(), source.width, source.height,
                           static_cast<std::ptrdiff_t>(source.width) * 3);
  RasterView raster{source.data.data(), source.width, source.height, grey ? 1 : components,
                    static_cast<std::ptrdiff_t>(source.width) * (grey ? 1 : components)};
  std::string jpeg = encode_jpeg(raster, dpi, kBalancedJpegQuality);
  // Lossy re-encoding is worth it only for a clear gain.
  if (jpeg.size() * 10 >= original.size() * 9) return false;
  image.replaceStreamData(jpeg, Handle::newName("/DCTDecode"), Handle::newNull());
  dict.replaceKey("/Width", Handle::newInteger(source.width));
  dict.replaceKey("/Height", Handle::newInteger(source.height));
  if (grey) dict.replaceKey("/ColorSpace", Handle::newName("/DeviceGray"));
  return true;
}

void write_optimised(QPDF& pdf, const std::string& partial) {
  std::FILE* file = std::fopen(partial.c_str(), "wb");
  if (!file) throw_file_error(errno);
  QPDFWriter writer(pdf);
  writer.setOutputFile(partial.c_str(), file, true);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.setCompressStreams(true);
  writer.setDecodeLevel(qpdf_dl_generalized);
  writer.setRecompressFlate(true);
  Pl_Flate::setCompressionLevel(9);
  writer.write();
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
  auto absolute_a = fs::absolute(a, error).lexically_normal();
  auto absolute_b = fs::absolute(b, error).lexically_normal();
  return absolute_a == absolute_b || same_file(a, b);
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

std::size_t optimise_jpeg_streams(QPDF& pdf) {
  std::size_t optimised = 0;
  for (auto& object : pdf.getAllObjects()) {
    if (!object.isStream()) continue;
    Handle dict = object.getDict();
    if (!has_single_filter(dict, "/DCTDecode")) continue;
    try {
      if (auto smaller = optimise_jpeg(raw_bytes(object))) {
        object.replaceStreamData(*smaller, dict.getKey("/Filter"), dict.getKey("/DecodeParms"));
        ++optimised;
      }
    } catch (const std::exception&) {
    }
  }
  return optimised;
}

std::size_t recompress_images(QPDF& pdf, unsigned dpi) {
  std::size_t count = 0;
  for (auto& [id, entry] : images_by_page_extent(pdf)) {
    try {
      if (recompress_image(entry.first, entry.second, dpi)) ++count;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const std::exception&) {
    }
  }
  return count;
}

json run_compress(const Request& request, Reporter& reporter) {
  CompressionMethod method = compression_method(request);
  if (request.output.empty()) throw JobError(msg::kNoOutputName);
  if (!is_regular_file(request.path)) throw JobError(msg::kMissingInput);
  if (same_path(request.output, request.path)) throw JobError(msg::kSameAsInput);
  if (!std::filesystem::is_directory(std::filesystem::absolute(request.output).parent_path()))
    throw JobError(msg::kMissingInput);

  reporter.progress(msg::kChecking);
  long long original_bytes = file_size(request.path);
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  std::size_t page_count = 0;
  try {
    pdf.processFile(request.path.c_str(), request.password.c_str());
    page_count = QPDFPageDocumentHelper(pdf).getAllPages().size();
  } catch (const QPDFExc& error) {
    if (error.getErrorCode() == qpdf_e_password) throw JobError(msg::kEncrypted);
    throw JobError(msg::kDamaged);
  } catch (const std::exception&) {
    throw JobError(msg::kDamaged);
  }
  if (pdf.isEncrypted()) throw JobError(msg::kEncrypted);
  if (page_count == 0) throw JobError(msg::kDamaged);
  try {
    if (has_signatures(pdf)) throw JobError(msg::kSigned);
    merge_duplicate_streams(pdf);
    reporter.progress(msg::kCompressingImages);
    optimise_jpeg_streams(pdf);
    if (method == CompressionMethod::Balanced) recompress_images(pdf, kBalancedDpi);
  } catch (const JobError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw JobError(msg::kDamaged);
  }

  reporter.progress(msg::kSaving);
  PartialFile partial(partial_path_for(request.output, request.stage_id));
  try {
    write_optimised(pdf, partial.path());
  } catch (const QPDFSystemError& error) {
    throw_file_error(error.getErrno());
  } catch (const JobError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
    throw JobError(msg::kDamaged);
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
