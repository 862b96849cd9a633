/*
 * Feeds short XML texts to XmlEventParser and compares the events its delegate receives. run()
 * parses with an Events delegate that writes each start, end and error as one line, so order and
 * content are checked together; a stop name makes the delegate abort from inside a callback. Where
 * a parse fails, the error is the last line, after the elements seen before it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/base/XmlEventParser.h"

namespace {
using platform::XmlEventParser;
using platform::XmlParseError;

// Writes the events as lines; may stop the parse at an element.
struct Events : platform::XmlEventParserDelegate {
  std::vector<std::string> lines;
  std::string stopAt;
  void didStartElement(XmlEventParser& parser, const std::string& name,
                       const std::map<std::string, std::string>& attributes) override {
    std::string line = "<" + name;
    // The map hands out attributes sorted by name, not in document order, so c:z is written before
    // xmlns:c although the text has them the other way round.
    for (const auto& [key, value] : attributes) line += " " + key + "=" + value;
    lines.push_back(line + ">");
    if (name == stopAt) parser.abortParsing();
  }
  void didEndElement(XmlEventParser&, const std::string& name) override {
    lines.push_back("</" + name + ">");
  }
  void parseErrorOccurred(XmlEventParser&, const XmlParseError& error) override {
    lines.push_back("error " + std::to_string(error.code));
  }
};

std::shared_ptr<Events> run(const std::string& text, std::string stopAt = "") {
  auto events = std::make_shared<Events>();
  events->stopAt = std::move(stopAt);
  XmlEventParser parser(text);
  parser.setDelegate(events);
  parser.parse();
  return events;
}

TEST(XmlEventParser, ReportsElementsWithAttributesAndNoText) {
  auto events = run(R"(<?xml version="1.0" encoding="gb2312"?>
      <a x="1" y="&amp;&#x4F60;"><b/>text<c:d xmlns:c="urn:c" c:z="2"/></a>)");
  EXPECT_EQ(events->lines,
            (std::vector<std::string>{"<a x=1 y=&你>", "<b>", "</b>", "<c:d c:z=2 xmlns:c=urn:c>",
                                      "</c:d>", "</a>"}));
}

TEST(XmlEventParser, AStopIsReportedAsAnErrorAndEndsTheEvents) {
  auto events = run("<a><b/><c/></a>", "b");
  // No end of b follows, though b closes in its own tag: the abort takes effect within the
  // element.
  EXPECT_EQ(events->lines, (std::vector<std::string>{
                               "<a>", "<b>", "error " + std::to_string(XmlParseError::kAborted)}));
}

TEST(XmlEventParser, Errors) {
  EXPECT_EQ(run("")->lines.back().rfind("error ", 0), 0u);
  auto unclosed = run("<a>")->lines;
  ASSERT_EQ(unclosed.size(), 2u);
  EXPECT_EQ(unclosed[1].rfind("error ", 0), 0u);
  // The document type is refused before the root element is reached, so the error is the only
  // line.
  EXPECT_EQ(run("<!DOCTYPE a><a/>")->lines,
            (std::vector<std::string>{"error " + std::to_string(XmlParseError::kDocumentType)}));
  std::string deep;
  // The <= makes kMaxDepth + 1 open elements, one more than the limit.
  for (int i = 0; i <= XmlEventParser::kMaxDepth; ++i) deep += "<a>";
  EXPECT_EQ(run(deep)->lines.back(), "error " + std::to_string(XmlParseError::kTooDeep));
  EXPECT_EQ(run("<a>&undefined;</a>")->lines.back().rfind("error ", 0), 0u);
}

TEST(XmlEventParser, WithoutADelegateItStillParses) {
  XmlEventParser good("<a/>");
  EXPECT_TRUE(good.parse());
  XmlEventParser bad("<a>");
  EXPECT_FALSE(bad.parse());
}

}  // namespace
