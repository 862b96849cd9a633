#pragma once

#include <memory>

#include "platform/base/XmlEventParser.h"

class ISEResult;

// Receives what one parse of a result document gives.
class ISEResultXmlParserDelegate {
 public:
  virtual ~ISEResultXmlParserDelegate() = default;
  // The top record of the document; none when the document named no evaluation.
  virtual void onISEResultXmlParserResult(const std::shared_ptr<ISEResult>& result) = 0;
  virtual void onISEResultXmlParser(platform::XmlEventParser& parser,
                                    const platform::XmlParseError& error) = 0;
};
