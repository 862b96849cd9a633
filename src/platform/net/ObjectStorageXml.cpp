/*
 * Reads a small XML reply into a flat structure and escapes text for XML going out. While the
 * parser runs, its delegate counts element depth: depth 1 names the root, depth 2 becomes a field
 * or a record, and depth 3 fills the open record. The delegate collects everything in one
 * document, which is handed over only when the whole parse succeeded.
 */
#include "platform/net/ObjectStorageXml.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

#include "platform/base/XmlEventParser.h"

namespace platform {

namespace {
class Reader : public XmlEventParserDelegate {
 public:
  ObjectStorageXml document;
  bool failed = false;

  void didStartElement(XmlEventParser&, const std::string& name,
                       const std::map<std::string, std::string>&) override {
    ++depth_;
    text_.clear();
    if (depth_ == 1) document.root = name;
    if (depth_ == 2) {
      // Each depth 2 element starts as a possible record; only a child seen before its end tag
      // makes it one.
      record_ = {name, {}};
      hasChildren_ = false;
    }
    if (depth_ == 3) hasChildren_ = true;
  }
  void didEndElement(XmlEventParser&, const std::string& name) override {
    if (depth_ == 3) record_.fields[name] = text_;
    // For <R><Code>X</Code><Part><N>1</N></Part></R>, Code becomes a field with X and Part a
    // record with N = 1. A repeated leaf name keeps its last text, while repeated records are all
    // kept in order.
    if (depth_ == 2) {
      if (hasChildren_) {
        document.records.push_back(record_);
      } else {
        document.fields[name] = text_;
      }
    }
    text_.clear();
    // Lowered last, since the checks above need the depth of the element being closed.
    --depth_;
  }
  void parseErrorOccurred(XmlEventParser&, const XmlParseError&) override { failed = true; }
  // Appended, because a parser may deliver one text in several pieces.
  void foundCharacters(XmlEventParser&, const std::string& text) override { text_ += text; }

 private:
  int depth_ = 0;
  std::string text_;
  ObjectStorageXml::Record record_;
  bool hasChildren_ = false;
};
}  // namespace

std::optional<ObjectStorageXml> ObjectStorageXml::parse(const std::string& text) {
  auto reader = std::make_shared<Reader>();
  XmlEventParser parser(text);
  parser.setDelegate(reader);
  if (!parser.parse() || reader->failed || reader->document.root.empty()) return std::nullopt;
  return reader->document;
}

std::string ObjectStorageXml::field(const std::string& name) const {
  auto found = fields.find(name);
  // A missing field and an empty one look the same to the caller.
  return found == fields.end() ? std::string() : found->second;
}

std::string ObjectStorageXml::escape(const std::string& text) {
  // Bytes that are not UTF-8 and characters XML 1.0 cannot carry (control characters but tab,
  // line feed and carriage return; U+FFFE, U+FFFF) become U+FFFD: a parser refuses the whole
  // document for any of them.
  static const std::string kReplacement = "\xEF\xBF\xBD";
  std::string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(
      std::min<std::size_t>(text.size(), std::numeric_limits<std::int32_t>::max()));
  std::int32_t next = 0;
  while (next < length) {
    const std::int32_t start = next;
    UChar32 c;
    // Moves next past one character and makes c negative for ill-formed bytes; start lets the
    // default case copy the original bytes.
    U8_NEXT(bytes, next, length, c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\r':
        out += "&#13;";  // a bare one would be read back as a line feed
        break;
      default:
        if (c < 0 || (c < 0x20 && c != '\t' && c != '\n') || c == 0xFFFE || c == 0xFFFF) {
          out += kReplacement;
        } else {
          out.append(text, static_cast<std::size_t>(start), static_cast<std::size_t>(next - start));
        }
    }
  }
  return out;
}

}  // namespace platform
