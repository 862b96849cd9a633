/*
 * Builds the result tree from parse events. didStartElement creates a record and fills it from the
 * attributes; didEndElement appends it to its parent, which must still be open. The first
 * evaluation element picks the result class, "rec_paper" sets a flag, and an evaluation element
 * after that only fills in the totals. The close of read_syllable, read_word, read_sentence or
 * FinalResult stops the parse and hands the tree to the delegate. The progress lives in members,
 * so one object reads one document at a time.
 */
#include "coursetest/ISEResultXmlParser.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "coursetest/ISEResultFinal.h"
#include "coursetest/ISEResultReadSentence.h"
#include "coursetest/ISEResultReadSyllable.h"
#include "coursetest/ISEResultReadWord.h"

namespace {

using Attributes = std::map<std::string, std::string>;

// The pointer leads into the map and holds only as long as the map does. Null means the attribute
// is absent, which differs from an empty value.
const std::string* attribute(const Attributes& attributes, const char* name) {
  auto it = attributes.find(name);
  return it == attributes.end() ? nullptr : &it->second;
}

std::optional<std::string> textOf(const Attributes& attributes, const char* name) {
  const auto* value = attribute(attributes, name);
  return value ? std::optional<std::string>(*value) : std::nullopt;
}

std::int32_t integerOf(const Attributes& attributes, const char* name) {
  const auto* value = attribute(attributes, name);
  return value ? ISEResultXmlParser::integerValue(*value) : 0;
}

float floatOf(const Attributes& attributes, const char* name) {
  const auto* value = attribute(attributes, name);
  return value ? ISEResultXmlParser::floatValue(*value) : 0;
}

// Where the number of a text begins: after white space and a plus sign.
std::size_t numberStart(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() &&
         (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) {
    ++i;
  }
  // std::from_chars takes no plus sign, so it is stepped over here. In "+-5" it stays, and both
  // number readers then find no digits and give 0.
  if (i < text.size() && text[i] == '+' && i + 1 < text.size() && text[i + 1] != '-') ++i;
  return i;
}

// A null list means no parent is open, and the record is then dropped. The reset happens in either
// case, so a closed record can't be appended twice or take in later children.
template <class T>
void appendTo(std::optional<std::vector<std::shared_ptr<T>>>* list, std::shared_ptr<T>& open) {
  if (list && *list && open) (*list)->push_back(open);
  open.reset();
}

bool isEvaluation(const std::string& name) {
  return name == "read_syllable" || name == "read_word" || name == "read_sentence" ||
         name == "read_chapter";
}

}  // namespace

std::int32_t ISEResultXmlParser::integerValue(const std::string& text) {
  std::size_t i = numberStart(text);
  bool negative = false;
  if (i < text.size() && text[i] == '-') negative = true, ++i;
  long long value = 0;
  // One past the largest value, 2147483648, because the smallest negative number needs that
  // magnitude.
  constexpr long long kLimit = static_cast<long long>(std::numeric_limits<std::int32_t>::max()) + 1;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Clamping in each round keeps the product within long long however many digits follow.
    // "3000000000" stops at 2147483648 and returns 2147483647; with a minus sign it returns
    // -2147483648. Reading ends at the first other character, so "12ab" gives 12.
    value = std::min(value * 10 + (text[i] - '0'), kLimit);
  }
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min(value, kLimit - 1));
}

float ISEResultXmlParser::floatValue(const std::string& text) {
  const std::size_t start = numberStart(text);
  double value = 0;
  const char* first = text.data() + start;
  const char* last = text.data() + text.size();
  auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Far too large a magnitude reads as infinite, far too small as zero.
    bool tiny = false;
    // The sign of the exponent tells the two cases apart, as value is left untouched on a range
    // error: "1e-999" gives zero, "1e999" infinity.
    for (const char* p = first; p < end; ++p) {
      if (*p == 'e' || *p == 'E') {
        tiny = p + 1 < end && p[1] == '-';
        break;
      }
    }
    const bool negative = first < last && *first == '-';
    if (tiny) return negative ? -0.0f : 0.0f;
    return negative ? -std::numeric_limits<float>::infinity()
                    : std::numeric_limits<float>::infinity();
  }
  // from_chars also accepts "nan", which counts as no number here.
  if (error != std::errc() || std::isnan(value)) return 0;
  // "1e39" fits a double but not a float, and casting such a value would be undefined behaviour.
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return value < 0 ? -std::numeric_limits<float>::infinity()
                     : std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

bool ISEResultXmlParser::boolValue(const std::string& text) {
  std::size_t i = numberStart(text);
  if (i >= text.size()) return false;
  const char c = text[i];
  // Only the first character after white space or a plus sign counts: "true", "Yes" and "1" are
  // true; "false", "0" and "01" are not.
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

void ISEResultXmlParser::parserXml(const std::optional<std::string>& text) {
  // State from an earlier document must go first. A leftover isRecPaperPassed_ would make the
  // first evaluation element look for a result to fill instead of creating one.
  isPlainResult_ = false;
  isRecPaperPassed_ = false;
  sentence_.reset();
  word_.reset();
  syll_.reset();
  phone_.reset();
  if (!text) {
    if (auto delegate = delegate_.lock()) delegate->onISEResultXmlParserResult(xmlResult_);
    return;
  }
  // Cleared only after the check above, which still hands over the previous result when there is
  // no text.
  xmlResult_.reset();
  platform::XmlEventParser parser(*text);
  // The parse is synchronous, so the event parser may borrow this object for its length.
  std::shared_ptr<platform::XmlEventParserDelegate> self(
      static_cast<platform::XmlEventParserDelegate*>(this), [](auto*) {});
  // The empty deleter means that releasing self does not destroy this object.
  parser.setDelegate(self);
  parser.parse();
}

// Writes onto the result made by the earlier evaluation element, whose class, category and
// language stay. An absent attribute sets its field to zero, none or false.
void ISEResultXmlParser::readTotals(const Attributes& attributes) {
  if (!xmlResult_) return;
  xmlResult_->beg_pos = integerOf(attributes, "beg_pos");
  xmlResult_->end_pos = integerOf(attributes, "end_pos");
  xmlResult_->content = textOf(attributes, "content");
  xmlResult_->total_score = floatOf(attributes, "total_score");
  xmlResult_->time_len = integerOf(attributes, "time_len");
  xmlResult_->except_info = textOf(attributes, "except_info");
  const auto* rejected = attribute(attributes, "is_rejected");
  xmlResult_->is_rejected = rejected && boolValue(*rejected);
}

void ISEResultXmlParser::didStartElement(platform::XmlEventParser&, const std::string& name,
                                         const Attributes& attributes) {
  if (name == "rec_paper") {
    isRecPaperPassed_ = true;
  } else if (isEvaluation(name)) {
    if (isRecPaperPassed_) {
      readTotals(attributes);
      return;
    }
    // Returns before "lan" is read, because the constructor has already set the language to "cn".
    if (name == "read_syllable") {
      xmlResult_ = std::make_shared<ISEResultReadSyllable>();
      return;
    }
    if (name == "read_word") {
      xmlResult_ = std::make_shared<ISEResultReadWord>();
    } else {
      xmlResult_ = std::make_shared<ISEResultReadSentence>();
    }
    auto language = textOf(attributes, "lan");
    xmlResult_->language = language ? *language : "cn";
  } else if (name == "sentence") {
    // The list is created when the first sentence opens and later ones join it. Without a sentence
    // it stays none. Words, syllables and phones follow the same pattern.
    if (xmlResult_ && !xmlResult_->sentences) xmlResult_->sentences.emplace();
    sentence_ = std::make_shared<ISEResultSentence>();
    sentence_->beg_pos = integerOf(attributes, "beg_pos");
    sentence_->end_pos = integerOf(attributes, "end_pos");
    sentence_->content = textOf(attributes, "content");
    sentence_->time_len = integerOf(attributes, "time_len");
    sentence_->index = integerOf(attributes, "index");
    sentence_->word_count = integerOf(attributes, "word_count");
  } else if (name == "word") {
    if (sentence_ && !sentence_->words) sentence_->words.emplace();
    word_ = std::make_shared<ISEResultWord>();
    word_->beg_pos = integerOf(attributes, "beg_pos");
    word_->end_pos = integerOf(attributes, "end_pos");
    word_->content = textOf(attributes, "content");
    word_->symbol = textOf(attributes, "symbol");
    word_->dp_message = integerOf(attributes, "dp_message");
    word_->time_len = integerOf(attributes, "time_len");
    word_->total_score = floatOf(attributes, "total_score");
    word_->global_index = integerOf(attributes, "global_index");
    word_->index = integerOf(attributes, "index");
  } else if (name == "syll") {
    if (word_ && !word_->sylls) word_->sylls.emplace();
    syll_ = std::make_shared<ISEResultSyll>();
    syll_->beg_pos = integerOf(attributes, "beg_pos");
    syll_->end_pos = integerOf(attributes, "end_pos");
    syll_->content = textOf(attributes, "content");
    syll_->symbol = textOf(attributes, "symbol");
    syll_->dp_message = integerOf(attributes, "dp_message");
    syll_->time_len = integerOf(attributes, "time_len");
  } else if (name == "phone") {
    if (syll_ && !syll_->phones) syll_->phones.emplace();
    phone_ = std::make_shared<ISEResultPhone>();
    phone_->beg_pos = integerOf(attributes, "beg_pos");
    phone_->end_pos = integerOf(attributes, "end_pos");
    phone_->content = textOf(attributes, "content");
    phone_->dp_message = integerOf(attributes, "dp_message");
    phone_->time_len = integerOf(attributes, "time_len");
  } else if (name == "FinalResult") {
    isPlainResult_ = true;
    xmlResult_ = std::make_shared<ISEResultFinal>();
  } else if (name == "ret") {
    // Only the plain form carries a return code.
    if (auto final = std::dynamic_pointer_cast<ISEResultFinal>(xmlResult_)) {
      final->ret = integerOf(attributes, "value");
    }
  } else if (name == "total_score") {
    // In this form the score is the "value" of an element of its own; readTotals takes it from an
    // attribute instead.
    if (xmlResult_) xmlResult_->total_score = floatOf(attributes, "value");
  } else if (name == "xml_result") {
    isPlainResult_ = false;
  }
}

void ISEResultXmlParser::didEndElement(platform::XmlEventParser& parser, const std::string& name) {
  if (name == "phone") {
    // The parent is still open here because an inner element closes before its outer one.
    appendTo(syll_ ? &syll_->phones : nullptr, phone_);
  } else if (name == "syll") {
    appendTo(word_ ? &word_->sylls : nullptr, syll_);
  } else if (name == "word") {
    appendTo(sentence_ ? &sentence_->words : nullptr, word_);
  } else if (name == "sentence") {
    appendTo(xmlResult_ ? &xmlResult_->sentences : nullptr, sentence_);
  } else if (name == "read_syllable" || name == "read_word" || name == "read_sentence" ||
             name == "FinalResult") {
    deliver(parser);
  }
}

// xmlResult_ stays set afterwards, so a later parserXml call without text hands over the same
// object again.
void ISEResultXmlParser::deliver(platform::XmlEventParser& parser) {
  parser.abortParsing();
  if (auto delegate = delegate_.lock()) delegate->onISEResultXmlParserResult(xmlResult_);
}

// Only the error is passed on; records read so far stay in xmlResult_ until the next text is
// parsed.
void ISEResultXmlParser::parseErrorOccurred(platform::XmlEventParser& parser,
                                            const platform::XmlParseError& error) {
  if (auto delegate = delegate_.lock()) delegate->onISEResultXmlParser(parser, error);
}
