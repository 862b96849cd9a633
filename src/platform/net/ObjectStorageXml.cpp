#include "platform/net/ObjectStorageXml.h"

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
      record_ = {name, {}};
      hasChildren_ = false;
    }
    if (depth_ == 3) hasChildren_ = true;
  }
  void didEndElement(XmlEventParser&, const std::string& name) override {
    if (depth_ == 3) record_.fields[name] = text_;
    if (depth_ == 2) {
      if (hasChildren_) {
        document.records.push_back(record_);
      } else {
        document.fields[name] = text_;
      }
    }
    text_.clear();
    --depth_;
  }
  void parseErrorOccurred(XmlEventParser&, const XmlParseError&) override { failed = true; }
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
  return found == fields.end() ? std::string() : found->second;
}

std::string ObjectStorageXml::escape(const std::string& text) {
  std::string out;
  for (char c : text) {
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
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace platform
