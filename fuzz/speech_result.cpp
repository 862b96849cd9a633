// Result documents of the speech-evaluation engine: the bytes as GB 18030 and as UTF-8, through
// the XML reader into the result tree, then each report made of that tree.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzHome.h"
#include "coursetest/ISEResult.h"
#include "coursetest/ISEResultXmlParser.h"
#include "platform/base/TextEncoding.h"

namespace {

class Reports : public ISEResultXmlParserDelegate {
 public:
  void onISEResultXmlParserResult(const std::shared_ptr<ISEResult>& result) override {
    if (!result) return;
    (void)result->toString();
    // Both reports: the readings choose theirs by the language.
    for (const char* language : {"cn", "en"}) {
      result->language = language;
      (void)result->toString();
    }
  }
  void onISEResultXmlParser(platform::XmlEventParser&, const platform::XmlParseError&) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::home();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  auto reports = std::make_shared<Reports>();
  for (const char* charset : {"GB18030", "UTF-8"}) {
    ISEResultXmlParser parser;
    parser.setDelegate(reports);
    parser.parserXml(platform::TextEncoding::decode(bytes, charset).value_or(""));
  }
  // The attribute readers on the raw text.
  (void)ISEResultXmlParser::integerValue(bytes);
  (void)ISEResultXmlParser::floatValue(bytes);
  (void)ISEResultXmlParser::boolValue(bytes);
  return 0;
}
