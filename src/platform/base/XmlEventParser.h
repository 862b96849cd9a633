#pragma once

#include <map>
#include <memory>
#include <string>

namespace platform {

class XmlEventParser;

// Why a parse ended early: the document's own fault (expat's code and text) or a stop the
// delegate asked for.
struct XmlParseError {
  // The delegate stopped the parse.
  static constexpr int kAborted = 512;
  // The document declares a document type (its entities are never read).
  static constexpr int kDocumentType = 513;
  // Elements nest deeper than the parser follows.
  static constexpr int kTooDeep = 514;

  int code = 0;
  std::string message;
  long line = 0;
  long column = 0;

  std::string description() const;
};

// What an event-driven parse reports, in document order, on the calling thread.
class XmlEventParserDelegate {
 public:
  virtual ~XmlEventParserDelegate() = default;
  virtual void didStartElement(XmlEventParser& parser, const std::string& name,
                               const std::map<std::string, std::string>& attributes) = 0;
  virtual void didEndElement(XmlEventParser& parser, const std::string& name) = 0;
  virtual void parseErrorOccurred(XmlEventParser& parser, const XmlParseError& error) = 0;
  // Text between tags, possibly in several pieces; delegates that read only tags ignore it.
  virtual void foundCharacters(XmlEventParser&, const std::string&) {}
};

// Reads one UTF-8 document with expat and reports start and end elements, character data and
// errors. Namespaces stay unprocessed (a prefixed name arrives as written), the
// bytes are read as UTF-8 whatever the declaration says, and a document-type declaration is an
// error, so no entity is ever defined, expanded or fetched.
class XmlEventParser {
 public:
  static constexpr int kMaxDepth = 256;

  explicit XmlEventParser(std::string data);
  XmlEventParser(const XmlEventParser&) = delete;
  XmlEventParser& operator=(const XmlEventParser&) = delete;

  void setDelegate(std::weak_ptr<XmlEventParserDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  // Parses to the end or to the first error (a stop included, reported as kAborted); true when
  // the whole document was read without one.
  bool parse();
  // From a delegate call: no further event is reported, then the stop is reported as an error.
  void abortParsing();

 private:
  struct Run;
  std::string data_;
  std::weak_ptr<XmlEventParserDelegate> delegate_;
  Run* run_ = nullptr;
};

}  // namespace platform
