#include "docx_check.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace vexa::test {
namespace {

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kWp = "http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing";
constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Word's largest page, and so its largest column or cell: 22 inches.
constexpr long kMaxTwips = 31680;
// Word's smallest page side: a tenth of an inch.
constexpr long kMinPageTwips = 144;
// Word draws no picture side beyond 22 inches either.
constexpr long long kMaxEmu = 22LL * 914400;
// Font sizes in half points: 1 to 1638 points.
constexpr long kMinHalfPoints = 2, kMaxHalfPoints = 3276;

struct XmlDocDeleter {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocDeleter>;

class Package {
 public:
  explicit Package(const std::string& path) {
    int error = 0;
    zip_ = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (!zip_) return;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip_, 0); ++i)
      if (const char* name = zip_get_name(zip_, static_cast<zip_uint64_t>(i), 0)) names_.insert(name);
  }
  ~Package() {
    if (zip_) zip_close(zip_);
  }
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;

  bool opened() const { return zip_ != nullptr; }
  const std::set<std::string>& names() const { return names_; }
  bool has(const std::string& name) const { return names_.count(name) > 0; }

  std::string read(const std::string& name) const {
    std::string content;
    zip_file_t* file = zip_fopen(zip_, name.c_str(), 0);
    if (!file) return content;
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) content.append(buffer, static_cast<std::size_t>(n));
    zip_fclose(file);
    return content;
  }

 private:
  zip_t* zip_ = nullptr;
  std::set<std::string> names_;
};

bool is(const xmlNode* node, const char* ns, const char* name) {
  return node->type == XML_ELEMENT_NODE && node->ns && std::strcmp(reinterpret_cast<const char*>(node->ns->href), ns) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// An attribute's value, namespaced or not; "" when it is absent.
std::string attribute(const xmlNode* node, const char* name, const char* ns = nullptr) {
  xmlChar* value = ns ? xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name), reinterpret_cast<const xmlChar*>(ns))
                      : xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return "";
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

// A whole decimal number, or nothing when the text is not one.
bool whole_number(const std::string& text, long long& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  value = std::strtoll(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

std::vector<const xmlNode*> element_children(const xmlNode* node) {
  std::vector<const xmlNode*> children;
  for (const xmlNode* c = node->children; c; c = c->next)
    if (c->type == XML_ELEMENT_NODE) children.push_back(c);
  return children;
}

class Checker {
 public:
  explicit Checker(const std::string& path) : package_(path) {}

  std::vector<std::string> run() {
    if (!package_.opened()) return {"not a zip archive"};
    for (const char* required : {"[Content_Types].xml", "_rels/.rels", "word/document.xml"})
      if (!package_.has(required)) fault(std::string("missing part ") + required);
    for (const auto& name : package_.names())
      if (ends_with(name, ".xml") || ends_with(name, ".rels")) parse(name);
    check_content_types();
    for (const auto& name : package_.names())
      if (ends_with(name, ".rels")) check_relationships(name);
    if (const xmlDoc* document = parsed("word/document.xml")) check_document(xmlDocGetRootElement(document));
    return problems_;
  }

 private:
  static bool ends_with(const std::string& s, const std::string& end) {
    return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
  }

  void fault(std::string text) { problems_.push_back(std::move(text)); }

  void parse(const std::string& name) {
    std::string bytes = package_.read(name);
    xmlDoc* doc = xmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), name.c_str(), nullptr,
                                XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc || !xmlDocGetRootElement(doc)) {
      const xmlError* error = xmlGetLastError();
      fault(name + " is not well-formed XML" + (error && error->message ? std::string(": ") + error->message : ""));
      if (doc) xmlFreeDoc(doc);
      return;
    }
    documents_[name] = XmlDoc(doc);
  }

  const xmlDoc* parsed(const std::string& name) const {
    auto it = documents_.find(name);
    return it == documents_.end() ? nullptr : it->second.get();
  }

  void check_content_types() {
    const xmlDoc* types = parsed("[Content_Types].xml");
    if (!types) return;
    std::set<std::string> defaults, overrides;
    for (const xmlNode* n : element_children(xmlDocGetRootElement(types))) {
      std::string local = reinterpret_cast<const char*>(n->name);
      if (local == "Default") defaults.insert(attribute(n, "Extension"));
      if (local == "Override") overrides.insert(attribute(n, "PartName"));
    }
    for (const auto& name : package_.names()) {
      if (name == "[Content_Types].xml" || ends_with(name, "/")) continue;
      std::string extension = name.substr(name.find_last_of('.') + 1);
      if (!overrides.count("/" + name) && !defaults.count(extension)) fault("no content type for " + name);
    }
    for (const auto& part : overrides)
      if (!package_.has(part.substr(1))) fault("content type for a missing part " + part);
  }

  // The part a relationship of `rels` names, as a name inside the package.
  static std::string resolve(const std::string& rels, const std::string& target) {
    if (!target.empty() && target[0] == '/') return target.substr(1);
    // word/_rels/document.xml.rels belongs to word/document.xml: targets are
    // relative to word/.
    std::string folder = rels.substr(0, rels.find("_rels/"));
    std::string path = folder + target;
    // Fold "a/../".
    for (std::size_t at; (at = path.find("/../")) != std::string::npos;) {
      std::size_t start = path.rfind('/', at == 0 ? 0 : at - 1);
      path.erase(start == std::string::npos ? 0 : start + 1, at + 4 - (start == std::string::npos ? 0 : start + 1));
    }
    return path;
  }

  void check_relationships(const std::string& rels) {
    const xmlDoc* doc = parsed(rels);
    if (!doc) return;
    std::set<std::string>& ids = relationship_ids_[rels];
    for (const xmlNode* n : element_children(xmlDocGetRootElement(doc))) {
      std::string id = attribute(n, "Id"), target = attribute(n, "Target");
      if (id.empty()) fault(rels + ": a relationship without an id");
      if (!ids.insert(id).second) fault(rels + ": relationship id " + id + " used twice");
      if (attribute(n, "TargetMode") == "External") continue;
      if (!package_.has(resolve(rels, target))) fault(rels + ": " + id + " points at a missing part " + target);
    }
  }

  void check_count(const std::string& what, const std::string& text, long long low, long long high) {
    long long value = 0;
    if (!whole_number(text, value))
      fault(what + " is not a number: \"" + text + "\"");
    else if (value < low || value > high)
      fault(what + " " + text + " outside " + std::to_string(low) + ".." + std::to_string(high));
  }

  void check_section(const xmlNode* section) {
    long long width = 0, height = 0;
    bool sized = false;
    for (const xmlNode* n : element_children(section)) {
      if (is(n, kW, "pgSz")) {
        check_count("page width", attribute(n, "w", kW), kMinPageTwips, kMaxTwips);
        check_count("page height", attribute(n, "h", kW), kMinPageTwips, kMaxTwips);
        sized = whole_number(attribute(n, "w", kW), width) && whole_number(attribute(n, "h", kW), height);
      }
      if (is(n, kW, "pgMar") && sized) {
        long long margins[5] = {};
        const char* names[5] = {"left", "right", "top", "bottom", "gutter"};
        for (int i = 0; i < 5; ++i) {
          std::string text = attribute(n, names[i], kW);
          if (text.empty()) continue;
          check_count(std::string("page margin ") + names[i], text, 0, kMaxTwips);
          whole_number(text, margins[i]);
        }
        if (width - margins[0] - margins[1] - margins[4] <= 0)
          fault("no text width: page " + std::to_string(width) + " twips, margins leave " +
                std::to_string(width - margins[0] - margins[1] - margins[4]));
        if (height - margins[2] - margins[3] <= 0)
          fault("no text height: page " + std::to_string(height) + " twips, margins leave " +
                std::to_string(height - margins[2] - margins[3]));
      }
    }
    if (!sized) fault("a section without a page size");
  }

  void check_table(const xmlNode* table) {
    std::size_t columns = 0;
    bool grid = false, rows = false;
    for (const xmlNode* n : element_children(table)) {
      if (is(n, kW, "tblGrid")) {
        grid = true;
        for (const xmlNode* col : element_children(n)) {
          check_count("table column width", attribute(col, "w", kW), 0, kMaxTwips);
          ++columns;
        }
      }
      if (!is(n, kW, "tr")) continue;
      rows = true;
      std::size_t spanned = 0, cells = 0;
      for (const xmlNode* cell : element_children(n)) {
        if (!is(cell, kW, "tc")) continue;
        ++cells;
        long long span = 1;
        auto children = element_children(cell);
        for (const xmlNode* property : children)
          if (is(property, kW, "tcPr"))
            for (const xmlNode* p : element_children(property))
              if (is(p, kW, "gridSpan")) {
                check_count("cell span", attribute(p, "val", kW), 1, 63);
                whole_number(attribute(p, "val", kW), span);
              }
        spanned += static_cast<std::size_t>(std::max(1LL, span));
        if (children.empty() || !is(children.back(), kW, "p")) fault("a table cell that does not end in a paragraph");
      }
      if (cells == 0) fault("a table row without cells");
      if (grid && spanned > columns)
        fault("a table row spans " + std::to_string(spanned) + " columns of a grid of " + std::to_string(columns));
    }
    if (!grid) fault("a table without a grid");
    if (!rows) fault("a table without rows");
  }

  void walk(const xmlNode* node) {
    for (const xmlNode* n = node; n; n = n->next) {
      if (n->type != XML_ELEMENT_NODE) continue;
      if (is(n, kW, "sectPr")) check_section(n);
      if (is(n, kW, "tbl")) check_table(n);
      if (is(n, kW, "sz") || is(n, kW, "szCs")) check_count("font size", attribute(n, "val", kW), kMinHalfPoints, kMaxHalfPoints);
      if (is(n, kW, "tcW") || is(n, kW, "tblW")) {
        std::string type = attribute(n, "type", kW);
        if (type.empty() || type == "dxa") check_count("table or cell width", attribute(n, "w", kW), 0, kMaxTwips);
      }
      if (is(n, kWp, "extent") || is(n, kA, "ext")) {
        check_count("picture width", attribute(n, "cx"), 0, kMaxEmu);
        check_count("picture height", attribute(n, "cy"), 0, kMaxEmu);
      }
      if (is(n, kWp, "docPr")) {
        std::string id = attribute(n, "id");
        check_count("drawing id", id, 1, 0xFFFFFFFFLL);
        if (!drawing_ids_.insert(id).second) fault("drawing id " + id + " used twice");
      }
      for (const char* name : {"embed", "id", "link"}) {
        std::string id = attribute(n, name, kR);
        if (!id.empty() && !relationship_ids_["word/_rels/document.xml.rels"].count(id))
          fault(std::string("r:") + name + " " + id + " names no relationship");
      }
      walk(n->children);
    }
  }

  void check_document(const xmlNode* root) {
    if (!is(root, kW, "document")) {
      fault("word/document.xml holds no w:document");
      return;
    }
    auto children = element_children(root);
    if (children.empty() || !is(children.front(), kW, "body")) {
      fault("w:document without a body");
      return;
    }
    auto body = element_children(children.front());
    if (body.empty() || !is(body.back(), kW, "sectPr")) fault("the body does not end with its section properties");
    walk(root);
  }

  Package package_;
  std::map<std::string, XmlDoc> documents_;
  std::map<std::string, std::set<std::string>> relationship_ids_;
  std::set<std::string> drawing_ids_;
  std::vector<std::string> problems_;
};

}  // namespace

std::vector<std::string> docx_problems(const std::string& path) { return Checker(path).run(); }

}  // namespace vexa::test
