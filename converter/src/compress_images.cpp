#include "compress_images.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <utility>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

extern "C" {
#include <mupdf/pdf.h>
}

#include "encode.hpp"

namespace vexa {
namespace {

using Handle = QPDFObjectHandle;

// A lossy copy is worth its loss only for a clear gain.
bool clearly_smaller(std::size_t candidate, std::size_t original) { return candidate * 10 < original * 9; }

bool has_single_filter(Handle dict, const char* name) {
  Handle filter = dict.getKey("/Filter");
  if (filter.isArray() && filter.getArrayNItems() == 1) filter = filter.getArrayItem(0);
  return filter.isNameAndEquals(name);
}

int integer_key(Handle dict, const char* key) {
  Handle value = dict.getKey(key);
  return value.isInteger() ? static_cast<int>(value.getIntValue()) : 0;
}

// Components of a colour space the recompression can carry over unchanged:
// device grey and RGB and ICC profiles of one or three components.
int plain_components(Handle space) {
  if (space.isNameAndEquals("/DeviceGray")) return 1;
  if (space.isNameAndEquals("/DeviceRGB")) return 3;
  if (space.isArray() && space.getArrayNItems() == 2 && space.getArrayItem(0).isNameAndEquals("/ICCBased")) {
    Handle profile = space.getArrayItem(1);
    if (profile.isStream()) {
      int n = integer_key(profile.getDict(), "/N");
      if (n == 1 || n == 3) return n;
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

struct Decoded {
  Samples samples;      // 8 bits per sample; a bilevel image holds 0 and 255
  Handle colour_space;  // what the new stream declares
  bool bilevel = false;
};

std::optional<Decoded> decode_with_qpdf(Handle image) {
  Handle dict = image.getDict();
  if (integer_key(dict, "/BitsPerComponent") != 8) return std::nullopt;
  Decoded decoded;
  decoded.colour_space = dict.getKey("/ColorSpace");
  Samples& samples = decoded.samples;
  samples.components = plain_components(decoded.colour_space);
  samples.width = integer_key(dict, "/Width");
  samples.height = integer_key(dict, "/Height");
  if (samples.components == 0 || samples.width <= 0 || samples.height <= 0) return std::nullopt;
  std::shared_ptr<Buffer> data;
  try {
    data = image.getStreamData(qpdf_dl_all);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  std::size_t expected = static_cast<std::size_t>(samples.width) * samples.height * samples.components;
  if (data->getSize() != expected) return std::nullopt;
  samples.data.assign(data->getBuffer(), data->getBuffer() + expected);
  return decoded;
}

// JPEG 2000 and JBIG2 through MuPDF. JPEG 2000 that names no colour space
// carries its own, which becomes the device space of its kind; alpha kept
// in the JPEG 2000 data would need a mask of its own and is left alone.
std::optional<Decoded> decode_with_mupdf(Handle image, const mu::Document& decoder) {
  Handle dict = image.getDict();
  Decoded decoded;
  decoded.colour_space = dict.getKey("/ColorSpace");
  int declared = plain_components(decoded.colour_space);
  if (has_single_filter(dict, "/JBIG2Decode")) {
    if (!decoded.colour_space.isNameAndEquals("/DeviceGray") || integer_key(dict, "/BitsPerComponent") != 1)
      return std::nullopt;
    decoded.bilevel = true;
  } else if (integer_key(dict, "/SMaskInData") != 0 || (!decoded.colour_space.isNull() && declared == 0)) {
    return std::nullopt;
  }

  fz_context* ctx = decoder.ctx();
  pdf_document* pdf = pdf_specifics(ctx, decoder.get());
  if (!pdf) return std::nullopt;
  QPDFObjGen id = image.getObjGen();
  pdf_obj* raw_reference = nullptr;
  mu::guarded(ctx, [&] { raw_reference = pdf_new_indirect(ctx, pdf, id.getObj(), id.getGen()); });
  mu::Owned<pdf_obj, pdf_drop_obj> reference(ctx, raw_reference);
  // Both readings must see the same image under this number.
  bool same = false;
  mu::guarded(ctx, [&] {
    same = pdf_is_stream(ctx, raw_reference) &&
           pdf_name_eq(ctx, pdf_dict_get(ctx, raw_reference, PDF_NAME(Subtype)), PDF_NAME(Image)) &&
           pdf_dict_get_int(ctx, raw_reference, PDF_NAME(Width)) == integer_key(dict, "/Width") &&
           pdf_dict_get_int(ctx, raw_reference, PDF_NAME(Height)) == integer_key(dict, "/Height");
  });
  if (!same) return std::nullopt;
  fz_image* raw_image = nullptr;
  mu::guarded(ctx, [&] { raw_image = pdf_load_image(ctx, pdf, raw_reference); });
  mu::Image loaded(ctx, raw_image);
  fz_pixmap* raw_pixmap = nullptr;
  mu::guarded(ctx, [&] {
    raw_pixmap = fz_get_pixmap_from_image(ctx, raw_image, nullptr, nullptr, nullptr, nullptr);
  });
  mu::Pixmap pixmap(ctx, raw_pixmap);
  if (fz_pixmap_alpha(ctx, raw_pixmap) || fz_pixmap_colorants(ctx, raw_pixmap) != fz_pixmap_components(ctx, raw_pixmap))
    return std::nullopt;
  std::optional<mu::Pixmap> converted;
  if (declared != 0) {
    if (fz_pixmap_components(ctx, raw_pixmap) != declared) return std::nullopt;
  } else {
    fz_colorspace* own = fz_pixmap_colorspace(ctx, raw_pixmap);
    fz_colorspace* device = fz_colorspace_is_gray(ctx, own) ? fz_device_gray(ctx)
                            : fz_colorspace_is_rgb(ctx, own) ? fz_device_rgb(ctx)
                                                               : nullptr;
    if (!device) return std::nullopt;
    if (own != device) {
      fz_pixmap* raw_converted = nullptr;
      mu::guarded(ctx, [&] {
        raw_converted = fz_convert_pixmap(ctx, raw_pixmap, device, nullptr, nullptr, fz_default_color_params, 0);
      });
      converted.emplace(ctx, raw_converted);
      raw_pixmap = raw_converted;
    }
    decoded.colour_space = Handle::newName(device == fz_device_gray(ctx) ? "/DeviceGray" : "/DeviceRGB");
  }
  Samples& samples = decoded.samples;
  samples.width = fz_pixmap_width(ctx, raw_pixmap);
  samples.height = fz_pixmap_height(ctx, raw_pixmap);
  samples.components = fz_pixmap_components(ctx, raw_pixmap);
  const std::size_t row = static_cast<std::size_t>(samples.width) * samples.components;
  samples.data.resize(row * samples.height);
  const std::uint8_t* from = fz_pixmap_samples(ctx, raw_pixmap);
  for (int y = 0; y < samples.height; ++y)
    std::memcpy(samples.data.data() + y * row, from + y * fz_pixmap_stride(ctx, raw_pixmap), row);
  return decoded;
}

// A margin of a fifth keeps images that are only a little sharper than
// needed from being resampled (and softened) for a small gain.
Samples fitted(Samples samples, double extent_points, unsigned dpi) {
  double target = std::ceil(extent_points / 72.0 * dpi);
  int long_side = std::max(samples.width, samples.height);
  if (target <= 0 || long_side <= target * 1.2) return samples;
  double factor = target / long_side;
  return downsample(samples, std::max(1, static_cast<int>(std::lround(samples.width * factor))),
                    std::max(1, static_cast<int>(std::lround(samples.height * factor))));
}

std::string ccitt_g4(fz_context* ctx, const Samples& bilevel) {
  std::vector<std::uint8_t> packed = pack_bilevel(bilevel);
  fz_buffer* raw = nullptr;
  mu::guarded(ctx, [&] { raw = fz_compress_ccitt_fax_g4(ctx, packed.data(), bilevel.width, bilevel.height); });
  mu::Owned<fz_buffer, fz_drop_buffer> buffer(ctx, raw);
  unsigned char* data = nullptr;
  std::size_t size = fz_buffer_storage(ctx, raw, &data);
  return {reinterpret_cast<const char*>(data), size};
}

bool store_bilevel(Handle image, const Samples& samples, fz_context* ctx, std::size_t original) {
  std::string g4 = ccitt_g4(ctx, samples);
  if (!clearly_smaller(g4.size(), original)) return false;
  Handle parameters = Handle::newDictionary();
  parameters.replaceKey("/K", Handle::newInteger(-1));
  parameters.replaceKey("/Columns", Handle::newInteger(samples.width));
  parameters.replaceKey("/Rows", Handle::newInteger(samples.height));
  image.replaceStreamData(g4, Handle::newName("/CCITTFaxDecode"), parameters);
  Handle dict = image.getDict();
  dict.replaceKey("/Width", Handle::newInteger(samples.width));
  dict.replaceKey("/Height", Handle::newInteger(samples.height));
  return true;
}

bool store_jpeg(Handle image, Samples samples, Handle colour_space, unsigned dpi, int quality, std::size_t original) {
  bool grey = samples.components == 3 && colour_space.isNameAndEquals("/DeviceRGB") &&
              fold_to_grey(samples.data.data(), samples.width, samples.height,
                           static_cast<std::ptrdiff_t>(samples.width) * 3);
  int components = grey ? 1 : samples.components;
  RasterView raster{samples.data.data(), samples.width, samples.height, components,
                    static_cast<std::ptrdiff_t>(samples.width) * components};
  std::string jpeg = encode_jpeg(raster, dpi, quality);
  if (!clearly_smaller(jpeg.size(), original)) return false;
  image.replaceStreamData(jpeg, Handle::newName("/DCTDecode"), Handle::newNull());
  Handle dict = image.getDict();
  dict.replaceKey("/Width", Handle::newInteger(samples.width));
  dict.replaceKey("/Height", Handle::newInteger(samples.height));
  dict.replaceKey("/BitsPerComponent", Handle::newInteger(8));
  dict.replaceKey("/ColorSpace", grey ? Handle::newName("/DeviceGray") : colour_space);
  dict.removeKey("/SMaskInData");
  return true;
}

bool recompress_image(Handle image, double extent_points, const mu::Document* decoder, const RecodeTargets& targets) {
  Handle dict = image.getDict();
  if (!image.isImage() || dict.hasKey("/Decode") || dict.getKey("/Mask").isArray()) return false;
  bool mupdf_decodes = has_single_filter(dict, "/JPXDecode") || has_single_filter(dict, "/JBIG2Decode");
  if (mupdf_decodes && !decoder) return false;
  std::optional<Decoded> decoded = mupdf_decodes ? decode_with_mupdf(image, *decoder) : decode_with_qpdf(image);
  if (!decoded) return false;
  std::size_t original = image.getRawStreamData()->getSize();
  if (decoded->bilevel)
    return store_bilevel(image, fitted(std::move(decoded->samples), extent_points, targets.bilevel_dpi),
                         decoder->ctx(), original);
  return store_jpeg(image, fitted(std::move(decoded->samples), extent_points, targets.colour_dpi),
                    decoded->colour_space, targets.colour_dpi, targets.jpeg_quality, original);
}

}  // namespace

std::string raw_bytes(Handle stream) {
  auto buffer = stream.getRawStreamData();
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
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

std::size_t recompress_images(QPDF& pdf, const mu::Document* decoder, const RecodeTargets& targets) {
  std::size_t count = 0;
  for (auto& [id, entry] : images_by_page_extent(pdf)) {
    try {
      if (recompress_image(entry.first, entry.second, decoder, targets)) ++count;
    } catch (const std::bad_alloc&) {
      throw;
    } catch (const mu::Failure& failure) {
      if (failure.memory) throw std::bad_alloc();
    } catch (const std::exception&) {
    }
  }
  return count;
}

std::vector<std::uint8_t> pack_bilevel(const Samples& grey) {
  const std::size_t row = (static_cast<std::size_t>(grey.width) + 7) / 8;
  std::vector<std::uint8_t> packed(row * grey.height, 0);
  for (int y = 0; y < grey.height; ++y) {
    const std::uint8_t* from = grey.data.data() + static_cast<std::size_t>(y) * grey.width;
    std::uint8_t* to = packed.data() + y * row;
    for (int x = 0; x < grey.width; ++x)
      if (from[x] > 128) to[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  return packed;
}

}  // namespace vexa
