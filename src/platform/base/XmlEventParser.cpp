/*
 * Feeds the stored document to expat and turns its C callbacks into delegate calls. parse() keeps
 * the state of one pass in a Run on its own stack, hands it to expat as user data, and points run_
 * at it so that abortParsing() can reach it from a delegate call. The depth limit, refused
 * declarations and aborts go through Run::stop, whose code parse() reports in place of expat's.
 */
#include "platform/base/XmlEventParser.h"

#include <expat.h>

#include <climits>

namespace platform {

std::string XmlParseError::description() const {
  return "XML parse error " + std::to_string(code) + " at line " + std::to_string(line) +
         ", column " + std::to_string(column) + ": " + message;
}

struct XmlEventParser::Run {
  XmlEventParser* owner = nullptr;
  XML_Parser expat = nullptr;
  std::shared_ptr<XmlEventParserDelegate> delegate;
  int depth = 0;
  int stopCode = 0;  // why we stopped expat ourselves
  std::string stopMessage;

  void stop(int code, std::string message) {
    // The first reason wins, so a later stop cannot replace the code that parse() reports.
    if (stopCode) return;
    stopCode = code;
    stopMessage = std::move(message);
    // XML_FALSE makes the stop final, not a pause: XML_Parse then returns an error, which ends the
    // loop in parse().
    XML_StopParser(expat, XML_FALSE);
  }

  static void onStart(void* user, const XML_Char* name, const XML_Char** attributes) {
    auto* run = static_cast<Run*>(user);
    // expat may still deliver an event after XML_StopParser, such as the end of an empty element,
    // so the handlers check stopCode themselves.
    if (run->stopCode) return;
    // The root has depth 1; 256 open elements pass, and the 257th stops the parse before the
    // delegate hears of it.
    if (++run->depth > kMaxDepth) {
      run->stop(XmlParseError::kTooDeep, "elements nest too deeply");
      return;
    }
    std::map<std::string, std::string> values;
    for (int i = 0; attributes[i] && attributes[i + 1]; i += 2) {
      values.emplace(attributes[i], attributes[i + 1]);
    }
    if (run->delegate) run->delegate->didStartElement(*run->owner, name, values);
  }

  static void onEnd(void* user, const XML_Char* name) {
    auto* run = static_cast<Run*>(user);
    if (run->stopCode) return;
    --run->depth;
    if (run->delegate) run->delegate->didEndElement(*run->owner, name);
  }

  static void onCharacters(void* user, const XML_Char* text, int length) {
    auto* run = static_cast<Run*>(user);
    if (run->stopCode || !run->delegate) return;
    // expat's text is not null-terminated, so the length must bound the copy.
    run->delegate->foundCharacters(*run->owner,
                                   std::string(text, static_cast<std::size_t>(length)));
  }

  static void onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<Run*>(user)->stop(XmlParseError::kDocumentType,
                                  "document type declarations are not accepted");
  }

  static void onEntityDecl(void* user, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                           const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<Run*>(user)->stop(XmlParseError::kDocumentType,
                                  "entity declarations are not accepted");
  }

  static int onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                              const XML_Char*) {
    return XML_STATUS_ERROR;  // never fetched
  }
};

XmlEventParser::XmlEventParser(std::string data) : data_(std::move(data)) {}

void XmlEventParser::abortParsing() {
  if (run_) run_->stop(XmlParseError::kAborted, "the parse was stopped");
}

bool XmlEventParser::parse() {
  if (run_) return false;  // not re-entrant
  Run run;
  run.owner = this;
  // The strong reference keeps the delegate alive through the final error call; without a delegate
  // the document is still checked.
  run.delegate = delegate_.lock();
  // The encoding given here overrides the document's declaration.
  run.expat = XML_ParserCreate("UTF-8");
  // This failure shows only as false, with no call to parseErrorOccurred.
  if (!run.expat) return false;
  XML_SetUserData(run.expat, &run);
  XML_SetElementHandler(run.expat, &Run::onStart, &Run::onEnd);
  XML_SetCharacterDataHandler(run.expat, &Run::onCharacters);
  XML_SetStartDoctypeDeclHandler(run.expat, &Run::onDoctype);
  XML_SetEntityDeclHandler(run.expat, &Run::onEntityDecl);
  XML_SetExternalEntityRefHandler(run.expat, &Run::onExternalEntity);
  XML_SetParamEntityParsing(run.expat, XML_PARAM_ENTITY_PARSING_NEVER);
  run_ = &run;

  bool ok = true;
  std::size_t offset = 0;
  // Runs once even for empty data, so that expat gets its final call and reports the missing root
  // element.
  do {
    // expat takes at most INT_MAX bytes at a time.
    const std::size_t chunk = std::min<std::size_t>(data_.size() - offset, INT_MAX);
    const bool last = offset + chunk == data_.size();
    ok =
        XML_Parse(run.expat, data_.data() + offset, static_cast<int>(chunk), last) == XML_STATUS_OK;
    offset += chunk;
  } while (ok && offset < data_.size());

  XmlParseError error;
  if (!ok) {
    error.line = static_cast<long>(XML_GetCurrentLineNumber(run.expat));
    error.column = static_cast<long>(XML_GetCurrentColumnNumber(run.expat));
    if (run.stopCode) {
      error.code = run.stopCode;
      error.message = run.stopMessage;
    } else {
      error.code = static_cast<int>(XML_GetErrorCode(run.expat));
      error.message = XML_ErrorString(XML_GetErrorCode(run.expat));
    }
  }
  XML_ParserFree(run.expat);
  // Cleared before the error call, so the delegate can call parse() again from there, while
  // abortParsing() does nothing.
  run_ = nullptr;
  if (!ok && run.delegate) run.delegate->parseErrorOccurred(*this, error);
  return ok;
}

}  // namespace platform
