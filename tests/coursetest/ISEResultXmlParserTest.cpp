/*
 * Feeds XML texts to the result parser and checks the tree it builds, the moment it hands the tree
 * over and the errors it reports. The parse helper gives each text a fresh parser and an Outcome
 * as delegate, and both lists are complete when it returns. A delivery and an error do not exclude
 * each other: the parser stops itself after delivering, and that stop arrives as an abort error.
 * The later tests use cut, damaged, deeply nested and document-type inputs to check that the
 * counts stay bounded and that refused input delivers nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "coursetest/ISEResultFinal.h"
#include "coursetest/ISEResultReadSentence.h"
#include "coursetest/ISEResultReadSyllable.h"
#include "coursetest/ISEResultReadWord.h"
#include "coursetest/ISEResultXmlParser.h"
#include "platform/base/TextEncoding.h"
#include "platform/testing/TestHome.h"

namespace ise_result_xml_parser_test {

namespace {

// Keeps what one parse hands over.
struct Outcome : ISEResultXmlParserDelegate {
  // An entry may be a null pointer, because the parser can deliver without having a result. The
  // size counts deliveries, so a test that needs a real result must check the pointer as well.
  std::vector<std::shared_ptr<ISEResult>> results;
  std::vector<platform::XmlParseError> errors;
  void onISEResultXmlParserResult(const std::shared_ptr<ISEResult>& result) override {
    results.push_back(result);
  }
  void onISEResultXmlParser(platform::XmlEventParser&,
                            const platform::XmlParseError& error) override {
    errors.push_back(error);
  }
};

// The outcome is held here for the whole parse and returned afterwards, so the results stay valid
// after the parser is gone. No text at all and an empty text are different inputs.
std::shared_ptr<Outcome> parse(const std::optional<std::string>& text) {
  auto outcome = std::make_shared<Outcome>();
  ISEResultXmlParser parser;
  parser.setDelegate(outcome);
  parser.parserXml(text);
  return outcome;
}

// A sentence reading as the engine writes it: an outer "read_sentence" in English and a scored
// "read_chapter".
const char* const kChapter = R"(<?xml version="1.0" ?>
<xml_result>
  <read_sentence lan="en" type="study" version="7,0,0,1024">
    <rec_paper>
      <read_chapter beg_pos="0" content="Brown bear" end_pos="160" except_info="28676"
                    is_rejected="false" total_score="3.913506" time_len="160" word_count="2">
        <sentence beg_pos="0" content="Brown bear" end_pos="160" index="0" time_len="160"
                  word_count="2" total_score="4.5">
          <word beg_pos="0" content="sil" end_pos="30" dp_message="0" time_len="30"/>
          <word beg_pos="30" content="brown" dp_message="0" end_pos="90" global_index="0"
                index="0" symbol="br'aun" time_len="60" total_score="4.102">
            <syll beg_pos="30" content="b r aw n" end_pos="90" symbol="br'aun" time_len="60"
                  dp_message="0">
              <phone beg_pos="30" content="b" dp_message="0" end_pos="40" time_len="10"/>
              <phone beg_pos="40" content="r" dp_message="16" end_pos="50" time_len="10"/>
              <phone beg_pos="50" content="aw" dp_message="0" end_pos="80" time_len="30"/>
              <phone beg_pos="80" content="n" dp_message="0" end_pos="90" time_len="10"/>
            </syll>
          </word>
          <word beg_pos="90" content="bear" dp_message="128" end_pos="160" global_index="1"
                index="1" symbol="b'er" time_len="70" total_score="3.7">
            <syll beg_pos="90" content="b ar" end_pos="160" symbol="b'er" time_len="70">
              <phone beg_pos="90" content="b" end_pos="120" time_len="30"/>
              <phone beg_pos="120" content="ar" end_pos="160" time_len="40"/>
            </syll>
          </word>
        </sentence>
      </read_chapter>
    </rec_paper>
  </read_sentence>
</xml_result>)";

TEST(ISEResultXmlParser, ReadsAChapterIntoOneTreeAtTheEndOfTheOuterElement) {
  auto outcome = parse(kChapter);
  // The counts are asserted before the lists are indexed, since a failed parse leaves them empty.
  ASSERT_EQ(outcome->results.size(), 1u);
  auto result = std::dynamic_pointer_cast<ISEResultReadSentence>(outcome->results[0]);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->language, "en");
  // The category comes from the outer element, while the score and content below come from the
  // "read_chapter" inside it.
  EXPECT_EQ(result->category, "read_sentence");
  EXPECT_FLOAT_EQ(result->total_score, 3.913506f);
  EXPECT_EQ(result->end_pos, 160);
  EXPECT_EQ(result->time_len, 160);
  EXPECT_EQ(result->content, "Brown bear");
  EXPECT_EQ(result->except_info, "28676");
  EXPECT_FALSE(result->is_rejected);
  ASSERT_TRUE(result->sentences);
  ASSERT_EQ(result->sentences->size(), 1u);
  const auto& sentence = *result->sentences->at(0);
  EXPECT_EQ(sentence.word_count, 2);
  // The document does give this sentence total_score="4.5", so the zero shows that the attribute
  // is not taken over.
  EXPECT_EQ(sentence.total_score, 0) << "no attribute fills a sentence's score";
  ASSERT_TRUE(sentence.words);
  ASSERT_EQ(sentence.words->size(), 3u);
  EXPECT_EQ(sentence.words->at(0)->content, "sil");
  // A word without syllable elements has no list at all, not an empty one. Code that walks the
  // tree must test for the list before using it.
  EXPECT_FALSE(sentence.words->at(0)->sylls);
  const auto& brown = *sentence.words->at(1);
  EXPECT_EQ(brown.symbol, "br'aun");
  EXPECT_FLOAT_EQ(brown.total_score, 4.102f);
  ASSERT_TRUE(brown.sylls);
  ASSERT_EQ(brown.sylls->at(0)->phones->size(), 4u);
  // The phones keep document order: index 1 is "r", the one marked 16 in the text.
  EXPECT_EQ(brown.sylls->at(0)->phones->at(1)->dp_message, 16);
  EXPECT_EQ(brown.sylls->at(0)->phones->at(2)->content, "aw");
  EXPECT_EQ(sentence.words->at(2)->global_index, 1);
  EXPECT_EQ(sentence.words->at(2)->dp_message, 128);
  // The stop after the delivery arrives as an error, once.
  ASSERT_EQ(outcome->errors.size(), 1u);
  EXPECT_EQ(outcome->errors[0].code, platform::XmlParseError::kAborted);
}

// The outer and inner elements share one name here, and it is the inner one, inside "rec_paper",
// that carries the score. Its end triggers the delivery, so the "FinalResult" that follows does
// not lead to a second one.
TEST(ISEResultXmlParser, AScoredSentenceDeliversAtItsOwnEnd) {
  auto outcome = parse(R"(<xml_result><read_sentence lan="en"><rec_paper>
      <read_sentence total_score="2.5" is_rejected="1" except_info="x">
        <sentence content="Hi"><word content="hi" total_score="2.5"/></sentence>
      </read_sentence></rec_paper></read_sentence>
      <FinalResult/></xml_result>)");
  ASSERT_EQ(outcome->results.size(), 1u);
  auto result = outcome->results[0];
  EXPECT_FLOAT_EQ(result->total_score, 2.5f);
  // The text "1" counts as true, as "true" does in the conversion table further down.
  EXPECT_TRUE(result->is_rejected);
  ASSERT_EQ(result->sentences->size(), 1u);
  EXPECT_EQ(result->sentences->at(0)->words->size(), 1u);
}

TEST(ISEResultXmlParser, AChineseWordAndASyllable) {
  // The outer element chooses the result type, and the inner one of the same name fills in the
  // scores. Without "lan" the language falls back to "cn".
  auto word = parse(R"(<xml_result><read_word><rec_paper>
      <read_word total_score="4.0" time_len="50"/></rec_paper></read_word></xml_result>)");
  ASSERT_EQ(word->results.size(), 1u);
  auto w = std::dynamic_pointer_cast<ISEResultReadWord>(word->results[0]);
  ASSERT_TRUE(w);
  EXPECT_EQ(w->language, "cn") << "an evaluation element without \"lan\"";
  EXPECT_EQ(w->category, "read_word");
  EXPECT_FLOAT_EQ(w->total_score, 4.0f);

  // The document says "en" here, yet the result must say "cn": for syllables the attribute does
  // not decide the language.
  auto syllable = parse(R"(<xml_result><read_syllable lan="en"><rec_paper>
      <read_syllable total_score="1.5"/></rec_paper></read_syllable></xml_result>)");
  ASSERT_EQ(syllable->results.size(), 1u);
  auto s = std::dynamic_pointer_cast<ISEResultReadSyllable>(syllable->results[0]);
  ASSERT_TRUE(s);
  EXPECT_EQ(s->language, "cn") << "a syllable reading is always Chinese";
  EXPECT_EQ(s->category, "read_syllable");
  EXPECT_FLOAT_EQ(s->total_score, 1.5f);
}

// In this form the numbers sit in the "value" attributes of child elements. There is no evaluation
// element, so category and language stay unset.
TEST(ISEResultXmlParser, ThePlainForm) {
  auto outcome = parse(R"(<FinalResult><ret value="0"/><total_score value="3.2"/></FinalResult>)");
  ASSERT_EQ(outcome->results.size(), 1u);
  auto final = std::dynamic_pointer_cast<ISEResultFinal>(outcome->results[0]);
  ASSERT_TRUE(final);
  EXPECT_EQ(final->ret, 0);
  EXPECT_FLOAT_EQ(final->total_score, 3.2f);
  EXPECT_FALSE(final->category);
  EXPECT_FALSE(final->language);
  EXPECT_EQ(final->toString(), "返回值：0，总分：3.200000");

  // A return code may be negative, and the score element may be left out.
  auto code = parse(R"(<FinalResult><ret value="-7"/></FinalResult>)");
  EXPECT_EQ(std::dynamic_pointer_cast<ISEResultFinal>(code->results.at(0))->ret, -7);
}

// The "ret" element has a meaning only inside "FinalResult". Within a reading it must neither
// replace the result nor disturb its score.
TEST(ISEResultXmlParser, AReturnCodeOutsideThePlainFormChangesNothing) {
  auto outcome = parse(R"(<xml_result><read_sentence><ret value="5"/><rec_paper>
      <read_sentence total_score="1"/></rec_paper></read_sentence></xml_result>)");
  ASSERT_EQ(outcome->results.size(), 1u);
  EXPECT_FLOAT_EQ(outcome->results[0]->total_score, 1.0f);
}

TEST(ISEResultXmlParser, AttributeConversions) {
  // One attribute text with what each of the three conversions makes of it. They read the text
  // independently, so their answers may differ for the same input.
  struct Case {
    std::string text;
    std::int32_t integer;
    float number;
    bool truth;
  };
  // Leading spaces and a sign are accepted, and reading stops at the first character that does not
  // fit: "  17abc" gives 17. The integer conversion stops at a point or an exponent, so "1e999" is
  // 1 as an integer but infinity as a float. Integers too large for 32 bits are held at the
  // limits. Truth does not follow the number: "-3.75" is false, and "Yes" is true although its
  // number is 0.
  const std::vector<Case> cases = {
      {"42", 42, 42, true},
      {"  17abc", 17, 17, true},
      {"-3.75", -3, -3.75f, false},
      {"+8", 8, 8, true},
      {"3.913506", 3, 3.913506f, true},
      {"abc", 0, 0, false},
      {"", 0, 0, false},
      {"true", 0, 0, true},
      {"Yes", 0, 0, true},
      {"false", 0, 0, false},
      {"0", 0, 0, false},
      {"99999999999999999999", 2147483647, 1e20f, true},
      {"-99999999999999999999", -2147483647 - 1, -1e20f, false},
      {"1e999", 1, std::numeric_limits<float>::infinity(), true},
      {"1e-999", 1, 0, true},
      {"nan", 0, 0, false},
  };
  // The text is added to each message because one failing line would otherwise not tell which case
  // it belongs to.
  for (const auto& c : cases) {
    EXPECT_EQ(ISEResultXmlParser::integerValue(c.text), c.integer) << c.text;
    EXPECT_FLOAT_EQ(ISEResultXmlParser::floatValue(c.text), c.number) << c.text;
    EXPECT_EQ(ISEResultXmlParser::boolValue(c.text), c.truth) << c.text;
  }
}

// A missing text attribute leaves the field without a value, an empty one gives an empty string,
// and missing numbers and flags become zero and false. The same line runs through the language:
// lan="" stays empty, whereas leaving "lan" out gives "cn".
TEST(ISEResultXmlParser, MissingAttributesAndEmptyTexts) {
  auto outcome = parse(R"(<xml_result><read_sentence lan=""><rec_paper><read_sentence>
      <sentence><word content=""/></sentence></read_sentence></rec_paper></read_sentence>
      </xml_result>)");
  ASSERT_EQ(outcome->results.size(), 1u);
  const auto& result = *outcome->results[0];
  EXPECT_EQ(result.language, "") << "an empty language stays empty";
  EXPECT_FALSE(result.content);
  EXPECT_EQ(result.total_score, 0);
  EXPECT_FALSE(result.is_rejected);
  const auto& word = *result.sentences->at(0)->words->at(0);
  EXPECT_EQ(word.content, "");
  EXPECT_FALSE(word.symbol);
  EXPECT_EQ(word.time_len, 0);
}

TEST(ISEResultXmlParser, NoTextHandsOverTheCurrentResultAndEmptyTextIsAnError) {
  // Without text nothing is parsed: the parser passes on the result it currently holds, which is
  // null for a fresh one. The delegate is still called, so the list has one entry.
  auto none = parse(std::nullopt);
  ASSERT_EQ(none->results.size(), 1u);
  EXPECT_FALSE(none->results[0]);
  EXPECT_TRUE(none->errors.empty());

  // An empty text does go through the parser and fails there, because a document needs a root
  // element.
  auto empty = parse("");
  EXPECT_TRUE(empty->results.empty());
  EXPECT_EQ(empty->errors.size(), 1u);

  // The same parser keeps its result for a later call without text.
  auto outcome = std::make_shared<Outcome>();
  ISEResultXmlParser parser;
  parser.setDelegate(outcome);
  parser.parserXml(R"(<FinalResult><total_score value="2"/></FinalResult>)");
  parser.parserXml(std::nullopt);
  ASSERT_EQ(outcome->results.size(), 2u);
  // This compares pointers, not contents: the second call hands over the very same object, so a
  // change made through one entry is seen through the other.
  EXPECT_EQ(outcome->results[0], outcome->results[1]);
}

// No outer evaluation element comes before "rec_paper", so there is no result to fill when the
// scored element ends. The delivery still takes place, with a null pointer that delegates must
// expect.
TEST(ISEResultXmlParser, ADeliveringElementWithoutEvaluationDeliversNone) {
  auto outcome = parse(R"(<xml_result><rec_paper><read_sentence total_score="2"/></rec_paper>
      </xml_result>)");
  ASSERT_EQ(outcome->results.size(), 1u);
  EXPECT_FALSE(outcome->results[0]);
}

TEST(ISEResultXmlParser, BrokenDocumentsGiveAnErrorAndNoCrash) {
  // A copy as std::string, so that the texts below can be cut at positions found by searching.
  const std::string full = kChapter;
  const std::vector<std::string> broken = {
      full.substr(0, full.size() / 2),
      full.substr(0, full.find("</read_chapter>")),
      "<xml_result><read_sentence><rec_paper></read_sentence></xml_result>",
      "<xml_result><read_sentence a='1' a='2'/></xml_result>",
      "not xml at all",
      "<a><b></a>",
      "\x01\x02\x03",
      "<xml_result>\xff\xfe</xml_result>",
      "<phone></phone></syll></word></sentence>",
  };
  for (const auto& text : broken) {
    auto outcome = parse(text);
    // A break may come before or after the delivering element, so zero or one result is accepted.
    // The error count is exact: either the break itself or the stop after a delivery is reported,
    // never both.
    EXPECT_LE(outcome->results.size(), 1u) << text;
    EXPECT_EQ(outcome->errors.size(), 1u) << text;
  }
  // Well-formed but odd: a phone inside a phone, a word outside any sentence.
  auto odd = parse(
      "<xml_result><read_sentence><rec_paper><read_sentence><word/><sentence><word><syll>"
      "<phone><phone/></phone></syll></word></sentence></read_sentence></rec_paper>"
      "</read_sentence></xml_result>");
  ASSERT_EQ(odd->results.size(), 1u);
  // The inner phone adds no second entry to the list. The word outside the sentence is not
  // attached either, because the first word found here is the one that has syllables.
  EXPECT_EQ(odd->results[0]->sentences->at(0)->words->at(0)->sylls->at(0)->phones->size(), 1u);
  // A truncated document that reached its delivering element still delivers the whole tree.
  auto late = parse(full.substr(0, full.rfind("</xml_result>") + 3));
  ASSERT_EQ(late->results.size(), 1u);
  EXPECT_EQ(late->results[0]->sentences->at(0)->words->size(), 3u);
}

// Tries each cut position and each single damaged byte of the sample. The aim is that parsing
// comes to an end with bounded counts, not that a certain input gives a certain tree.
TEST(ISEResultXmlParser, EveryPrefixAndDamagedByteOfADocumentIsSafe) {
  const std::string full = kChapter;
  // The range includes both ends: length 0 is the empty text, which is an error, and the full
  // length gives the abort error that follows a delivery. That is why exactly one error is
  // expected throughout.
  for (std::size_t length = 0; length <= full.size(); ++length) {
    auto outcome = parse(full.substr(0, length));
    EXPECT_LE(outcome->results.size(), 1u) << length;
    EXPECT_EQ(outcome->errors.size(), 1u) << length;
  }
  for (std::size_t at = 0; at < full.size(); ++at) {
    // The markup characters upset the structure, 0xFF cannot occur in UTF-8, and XML does not
    // allow a zero byte. The error count is only bounded here, unlike for the prefixes above.
    for (char replacement : {'<', '&', '"', '\xff', '\0'}) {
      auto damaged = full;
      damaged[at] = replacement;
      auto outcome = parse(damaged);
      EXPECT_LE(outcome->results.size(), 1u) << at;
      EXPECT_LE(outcome->errors.size(), 1u) << at;
    }
  }
}

TEST(ISEResultXmlParser, DeepNestingIsAnError) {
  std::string deep;
  // None of these elements is closed, so the code checked below matters: the parser has to give up
  // because of the depth, not because the text ends too early.
  for (int i = 0; i < 100000; ++i) deep += "<a>";
  auto outcome = parse(deep);
  EXPECT_TRUE(outcome->results.empty());
  ASSERT_EQ(outcome->errors.size(), 1u);
  EXPECT_EQ(outcome->errors[0].code, platform::XmlParseError::kTooDeep);
}

// The three documents declare an entity that points to a file, name a file as the external
// document type, and nest one entity in another. The last would expand "b" to 6 * 10 = 60
// characters. All are refused for the document type itself, before a result is delivered.
TEST(ISEResultXmlParser, ADocumentTypeIsRefusedAndNoEntityIsRead) {
  platform::testing::TestHome home;
  const auto secret = home.path() / "secret.txt";
  // The temporary stream closes at the end of this statement, so the words are on disk before the
  // first document is parsed.
  std::ofstream(secret) << "TOPSECRETWORDS";
  const std::vector<std::string> documents = {
      "<!DOCTYPE x [<!ENTITY e SYSTEM \"file://" + secret.string() +
          "\">]><xml_result><read_sentence><rec_paper><read_sentence content=\"&e;\"/>"
          "</rec_paper></read_sentence></xml_result>",
      "<!DOCTYPE x SYSTEM \"file://" + secret.string() + "\"><FinalResult/>",
      "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
      "<FinalResult><ret value=\"&b;\"/></FinalResult>",
  };
  for (const auto& document : documents) {
    auto outcome = parse(document);
    EXPECT_TRUE(outcome->results.empty()) << document;
    ASSERT_EQ(outcome->errors.size(), 1u);
    EXPECT_EQ(outcome->errors[0].code, platform::XmlParseError::kDocumentType);
    // The error text must not carry any of the file's contents either, as it may end up in a log
    // or on screen.
    EXPECT_EQ(outcome->errors[0].description().find("TOPSECRET"), std::string::npos);
  }
}

// Names are compared with their prefix. So "x:total_score" is not the score element and "x:value"
// is not the value attribute, which leaves 3 as the score and not 1 or 2.
TEST(ISEResultXmlParser, NamespacesStayUnprocessed) {
  auto outcome = parse(R"(<FinalResult xmlns:x="urn:x"><x:total_score value="1"/>
      <total_score x:value="2" value="3"/></FinalResult>)");
  ASSERT_EQ(outcome->results.size(), 1u);
  EXPECT_FLOAT_EQ(outcome->results[0]->total_score, 3.0f);
}

TEST(ISEResultXmlParser, ReadsAGB18030DocumentAfterDecoding) {
  // The declaration names another encoding; the decoded text is read as UTF-8 whatever it says.
  const std::string gb =
      "<?xml version=\"1.0\" encoding=\"gb2312\"?><xml_result><read_sentence lan=\"cn\">"
      "<rec_paper><read_sentence content=\"\xc4\xe3\xba\xc3\" total_score=\"4.5\"/>"
      "</rec_paper></read_sentence></xml_result>";
  auto text = platform::TextEncoding::decode(gb, "GB18030");
  // Decoding can fail and return nothing, so this is checked before the text is used.
  ASSERT_TRUE(text);
  auto outcome = parse(*text);
  ASSERT_EQ(outcome->results.size(), 1u);
  // The four bytes C4 E3 BA C3 are two characters of two bytes each in GB18030. They match this
  // UTF-8 literal only if the decoding took place before the parse.
  EXPECT_EQ(outcome->results[0]->content, "你好");
}

}  // namespace

}  // namespace ise_result_xml_parser_test
