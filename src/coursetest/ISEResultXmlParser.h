#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "coursetest/ISEResult.h"
#include "coursetest/ISEResultXmlParserDelegate.h"
#include "platform/base/XmlEventParser.h"

// Reads one result document of the speech-evaluation engine into a result tree and hands the
// top record to its delegate before parserXml returns. Two forms are read: "xml_result" (an
// evaluation element, "rec_paper", the scored element with sentences, words, syllables and
// phones) and the plain "FinalResult" (a return code and a total score). The first closing
// evaluation element delivers and stops the parse; the stop then arrives as an error too.
class ISEResultXmlParser : private platform::XmlEventParserDelegate {
 public:
  void setDelegate(std::weak_ptr<ISEResultXmlParserDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // No text at all hands over the current result (none on a new parser) at once.
  void parserXml(const std::optional<std::string>& text);

  // Attribute values as the document's numbers: the leading decimal integer (clamped to 32
  // bits) or number, 0 when there is none; a truth value from its first character.
  static std::int32_t integerValue(const std::string& text);
  static float floatValue(const std::string& text);
  static bool boolValue(const std::string& text);

 private:
  using Attributes = std::map<std::string, std::string>;

  void didStartElement(platform::XmlEventParser& parser, const std::string& name,
                       const Attributes& attributes) override;
  void didEndElement(platform::XmlEventParser& parser, const std::string& name) override;
  void parseErrorOccurred(platform::XmlEventParser& parser,
                          const platform::XmlParseError& error) override;
  void readTotals(const Attributes& attributes);
  void deliver(platform::XmlEventParser& parser);

  std::weak_ptr<ISEResultXmlParserDelegate> delegate_;
  std::shared_ptr<ISEResult> xmlResult_;
  bool isPlainResult_ = false;
  bool isRecPaperPassed_ = false;
  std::shared_ptr<ISEResultSentence> sentence_;
  std::shared_ptr<ISEResultWord> word_;
  std::shared_ptr<ISEResultSyll> syll_;
  std::shared_ptr<ISEResultPhone> phone_;
};
