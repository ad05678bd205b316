#pragma once
// PDF compression on qpdf: check → optimise objects (and images in the
// balanced mode) → write to the partial file → validate → keep if smaller.
// A file qpdf cannot read is compressed from the form MuPDF repairs it to.
#include <string>

#include <qpdf/QPDF.hh>

#include "records.hpp"
#include "request.hpp"

namespace vexa {

enum class CompressionMethod { Lossless, Balanced };

// Signature dictionaries, signature fields or DocMDP permissions anywhere in
// the file; compressing such a file would invalidate what they protect.
bool has_signatures(QPDF& pdf);

// Points every reference to a stream at one stream with the same dictionary
// and bytes; the writer then drops the unreferenced copies. Returns how
// many streams became unreferenced.
std::size_t merge_duplicate_streams(QPDF& pdf);

json run_compress(const Request& request, Reporter& reporter);

}  // namespace vexa
