#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

using namespace platform;

namespace {

// Each character is as wide as the face draws it: Latin letters each their own width (an m
// three times an i), the ellipsis, quotes, bullets and arrows a whole em, ideographs an em.
TEST(TextMetricsTest, WidthsAreTheAdvancesOfTheFaceTheTextIsDrawnWith) {
  Font f = Font::system(10);
  struct Case {
    const char* text;
    double regular, bold;
  };
  for (const auto& c : std::vector<Case>{{"a", 5.63, 5.91},
                                         {"m", 9.26, 9.64},
                                         {"i", 2.75, 3.04},
                                         {"w", 8.02, 8.63},
                                         {"A", 6.08, 6.41},
                                         {"1", 5.55, 5.90},
                                         {" ", 2.24, 2.27},
                                         {".", 2.78, 3.25},
                                         {"@", 9.46, 10.07},
                                         {"é", 5.54, 5.81},
                                         {"…", 10, 10},
                                         {"“”", 20, 20},
                                         {"•·×→★", 50, 50},
                                         {"登录", 20, 20},
                                         {"😀", 10, 10},
                                         {"\n\t", 0, 0},
                                         {"Tom 的", 33.55, 34.42}}) {
    EXPECT_NEAR(TextMetrics::width(c.text, f), c.regular, 1e-9) << c.text;
    EXPECT_NEAR(TextMetrics::width(c.text, Font::boldSystem(10)), c.bold, 1e-9) << c.text;
  }
  EXPECT_DOUBLE_EQ(TextMetrics::lineHeight(Font::system(15)), 18);
}

TEST(TextMetricsTest, WrapsAtSpacesAroundWideCharactersAndInsideLongWords) {
  Font f = Font::system(10);
  auto words = TextMetrics::layout("aaaa bbbb cccc", f, 50);
  ASSERT_EQ(words.lines.size(), 2u);
  EXPECT_EQ(words.lines[0].text, "aaaa bbbb ");
  EXPECT_DOUBLE_EQ(words.lines[0].width, 49.48);  // the trailing space does not count
  EXPECT_EQ(words.size, (Size{49.48, 24}));

  auto chinese = TextMetrics::layout("课程即将进入下一小节", f, 35);
  ASSERT_EQ(chinese.lines.size(), 4u);
  EXPECT_EQ(chinese.lines[0].text, "课程即");

  auto longWord = TextMetrics::layout(std::string(12, 'x'), f, 30);
  EXPECT_EQ(longWord.lines.size(), 2u);
  EXPECT_EQ(longWord.lines[0].text, "xxxxxx");

  auto limited = TextMetrics::layout("aaaa bbbb cccc", f, 50, 1);
  EXPECT_EQ(limited.lines.size(), 1u);
  EXPECT_TRUE(limited.truncated);

  auto paragraphs = TextMetrics::layout("a\n\nb", f, 0);
  EXPECT_EQ(paragraphs.lines.size(), 3u);
  EXPECT_DOUBLE_EQ(paragraphs.size.height, 36);
  EXPECT_EQ(TextMetrics::layout("", f, 0).size, (Size{0, 0}));
}

TEST(TextMetricsTest, AttributedTextUsesEachRunsFontAndTheParagraphSpacing) {
  AttributedString text("ab");
  TextAttributes big;
  big.font = Font::system(20);
  text.addAttributes(big, {1, 1});
  ParagraphStyle style;
  style.lineSpacing = 6;
  TextAttributes paragraph;
  paragraph.paragraphStyle = style;
  text.addAttributes(paragraph, {0, 2});
  auto one = TextMetrics::layout(text, Font::system(10), 0);
  EXPECT_DOUBLE_EQ(one.size.width, 5.63 + 12.36);  // a at 10 points, b at 20
  EXPECT_DOUBLE_EQ(one.size.height, 24);           // the tall run's line
  text.append("\nc");
  EXPECT_DOUBLE_EQ(TextMetrics::boundingSize(text, Font::system(10), 0).height, 24 + 6 + 12);
  EXPECT_EQ(text.runs().size(), 3u);
  EXPECT_EQ(text.attributesAt(1).font, Font::system(20));
}

TEST(TextMetricsTest, AttributedRangesCountUtf16Units) {
  AttributedString text("😀ab");
  EXPECT_EQ(text.length(), 4u);
  TextAttributes red;
  red.foregroundColor = Color::rgb(255, 0, 0);
  text.addAttributes(red, {2, 1});
  EXPECT_EQ(text.substring({2, 1}), "a");
  EXPECT_EQ(text.attributesAt(2).foregroundColor, Color::rgb(255, 0, 0));
  EXPECT_FALSE(text.attributesAt(3).foregroundColor);
}

TEST(TextMetricsTest, ViewsRoundTextSizesUpToWholePoints) {
  Label label("登录中...");
  label.setFont(Font::boldSystem(16));
  // 3 × 16 + 3 × 0.325 × 16 (the bold face's full stop) = 63.6, 19.2 high.
  EXPECT_EQ(label.intrinsicContentSize(), (Size{64, 20}));
  Button system(ButtonType::System);
  system.setTitle("忘记密码？");
  EXPECT_EQ(system.intrinsicContentSize(), (Size{75, 18 + 12}));
  Button custom(ButtonType::Custom);
  custom.setImage(std::make_shared<Image>(Size{44, 44}));
  EXPECT_EQ(custom.intrinsicContentSize(), (Size{44, 44}));
}

// A label as wide as its measured text shows it whole: 15 bold characters of 16.8 points add up
// to a rounding error over 252, which is neither a wider label nor a text cut short.
TEST(TextMetricsTest, ALabelSizedToItsTextIsNotCutShort) {
  Label label("正在确认内容是否已发表，请稍候");
  label.setFont(Font::boldSystem(16.8));
  const Size size = label.intrinsicContentSize();
  EXPECT_EQ(size.width, 252);
  label.setFrame({0, 0, size.width, size.height});
  const auto layout = label.textLayout(size.width);
  EXPECT_FALSE(layout.truncated);
  ASSERT_EQ(layout.lines.size(), 1u);
  EXPECT_EQ(layout.lines[0].text, label.text());
  std::vector<std::string> facts;
  label.describe(facts);
  EXPECT_EQ(std::count(facts.begin(), facts.end(), "truncated"), 0) << "as the dump says";
  label.setFrame({0, 0, size.width - 1, size.height});
  EXPECT_TRUE(label.textLayout(size.width - 1).truncated) << "a point less does cut it";
}

// A one-line label is measured no wider than a line can show: a text of megabytes costs what
// that width holds, and a short one measures as before.
TEST(TextMetricsTest, AOneLineLabelOfMegabytesIsMeasuredToTheWidestLine) {
  Label label(std::string(8 << 20, 'x') + "\nsecond");
  label.setFont(Font::system(16));
  const Size size = label.intrinsicContentSize();
  EXPECT_LE(size.width, Label::kWidestLine);
  EXPECT_GT(size.width, Label::kWidestLine - 8) << "a line full of it";
  EXPECT_EQ(size.height, std::ceil(TextMetrics::lineHeight(Font::system(16))));
  EXPECT_EQ(label.sizeThatFits({0, 0}), size);
  EXPECT_EQ(label.sizeThatFits({200, 0}), (Size{200, size.height}));
  AttributedString attributed(std::string(4 << 20, 'y'));
  label.setAttributedText(attributed);
  EXPECT_LE(label.intrinsicContentSize().width, Label::kWidestLine);
  label.setText("Brown bear");
  EXPECT_EQ(label.intrinsicContentSize(),
            (Size{std::ceil(TextMetrics::width("Brown bear", Font::system(16))), size.height}));
}

// Long texts wrap exactly as short ones do, also where a line's rest is just as wide as the
// width (digits of 13 points are 7.15 wide, which sums of many cannot hold exactly).
TEST(TextMetricsTest, LongTextsWrapLineByLineAsShortOnes) {
  Font digitFont = Font::system(13);
  const double lineWidth = TextMetrics::width("1234567890", digitFont);
  std::string digits;
  for (int i = 0; i < 26'214; ++i) digits += "1234567890";
  auto exact = TextMetrics::layout(digits, digitFont, lineWidth);
  ASSERT_EQ(exact.lines.size(), 26'214u);
  for (const auto& line : exact.lines) {
    ASSERT_EQ(line.text, "1234567890");
    ASSERT_EQ(line.width, lineWidth);
  }
  EXPECT_EQ(exact.lines.back().location, 262'130u);
  EXPECT_FALSE(exact.truncated);

  // Words and paragraphs: each paragraph wraps as it does alone.
  Font f = Font::system(10);
  const std::string paragraph =
      "aaaa bbbb cccc 课程即将进入下一小节 " + std::string(12, 'x') + "  ";
  std::string text;
  for (int i = 0; i < 2'000; ++i) text += paragraph + "\n";
  text.pop_back();
  auto alone = TextMetrics::layout(paragraph, f, 50);
  auto all = TextMetrics::layout(text, f, 50);
  ASSERT_EQ(all.lines.size(), alone.lines.size() * 2'000);
  for (std::size_t n = 0; n < all.lines.size(); ++n) {
    const auto& expected = alone.lines[n % alone.lines.size()];
    ASSERT_EQ(all.lines[n].text, expected.text) << n;
    ASSERT_DOUBLE_EQ(all.lines[n].width, expected.width) << n;
  }
  EXPECT_EQ(all.size.width, alone.size.width);

  // A few lines of a long text: the first ones, cut short.
  auto three = TextMetrics::layout(digits, digitFont, lineWidth, 3);
  ASSERT_EQ(three.lines.size(), 3u);
  EXPECT_EQ(three.lines[2].text, "1234567890");
  EXPECT_TRUE(three.truncated);
  EXPECT_EQ(three.size, (Size{lineWidth, 3 * TextMetrics::lineHeight(digitFont)}));
}

// A layout cut after n lines is the first n lines of the whole layout (texts, locations and
// sizes), and is cut short exactly when the text has more.
TEST(TextMetricsTest, AFewLinesAreTheFirstLinesOfTheWholeText) {
  const Font f = Font::system(10);
  const std::string texts[] = {
      "aaaa bbbb cccc dddd eeee",
      "aaaa    bbbb\n\ncccc 课程即将进入下一小节 dddd\n",
      std::string(40, 'x') + " yy\n\n\nzz   ",
      "😀😀😀 emoji 😀 and wide 读绘本 text that runs on and on " + std::string(7, ' ') + "end",
  };
  for (const auto& text : texts) {
    const auto whole = TextMetrics::layout(text, f, 50);
    for (int lines = 1; lines <= static_cast<int>(whole.lines.size()) + 1; ++lines) {
      SCOPED_TRACE(text + " in " + std::to_string(lines) + " lines");
      const auto cut = TextMetrics::layout(text, f, 50, lines);
      const auto shown = std::min<std::size_t>(lines, whole.lines.size());
      ASSERT_EQ(cut.lines.size(), shown);
      double height = 0;
      for (std::size_t n = 0; n < shown; ++n) {
        EXPECT_EQ(cut.lines[n].text, whole.lines[n].text) << n;
        EXPECT_EQ(cut.lines[n].location, whole.lines[n].location) << n;
        EXPECT_DOUBLE_EQ(cut.lines[n].width, whole.lines[n].width) << n;
        height += whole.lines[n].height;
      }
      EXPECT_EQ(cut.truncated, whole.lines.size() > shown);
      EXPECT_DOUBLE_EQ(cut.size.height, height);
    }
  }
}

TEST(TextMetricsTest, LabelsMeasureTheirCurrentText) {
  Label label(std::string(262'144, 'a'));
  label.setFont(Font::system(10));
  label.setNumberOfLines(0);
  // 17 a of 5.63 points a line: 95.71 wide.
  EXPECT_EQ(label.intrinsicContentSizeForWidth(100), (Size{96, 15'421 * 12}));
  EXPECT_EQ(label.sizeThatFits({100, 0}), (Size{96, 15'421 * 12}));
  label.setText("aaaa bbbb cccc");
  EXPECT_EQ(label.intrinsicContentSizeForWidth(50), (Size{50, 24}));  // "aaaa bbbb" is 49.48
  label.setFont(Font::system(20));
  EXPECT_EQ(label.intrinsicContentSizeForWidth(50), (Size{50, 72}));  // "bbbb" is 49.44
  label.setNumberOfLines(2);
  EXPECT_EQ(label.intrinsicContentSizeForWidth(50), (Size{50, 48}));
  label.setAttributedText(AttributedString("aaa"));
  EXPECT_EQ(label.intrinsicContentSizeForWidth(50), (Size{34, 24}));  // 33.78
  label.setText(std::string(8, 'a'));
  label.setNumberOfLines(1);
  EXPECT_EQ(label.sizeThatFits({50, 0}), (Size{46, 24}));  // the four a (45.04) that fit
}

// A label keeps what it laid out between layout passes, pictures and dumps; every change of
// what decides the layout gives what a fresh layout gives, and the same text set again too.
TEST(TextMetricsTest, WhatALabelKeepsOfItsLayoutFollowsEveryChange) {
  const std::string words = "Tom and Mia read Brown Bear, Brown Bear 和妈妈一起读绘本";
  AttributedString large(words);
  TextAttributes larger;
  larger.font = Font::system(30);
  large.addAttributes(larger, {0, 3});
  struct Change {
    const char* what;
    std::function<void(Label&)> apply;
  };
  const std::vector<Change> changes = {
      {"a text", [&](Label& l) { l.setText(words); }},
      {"the same text again", [&](Label& l) { l.setText(words); }},
      {"a shorter text", [](Label& l) { l.setText("Tom"); }},
      {"the words again", [&](Label& l) { l.setText(words); }},
      {"the same string with a larger first word", [&](Label& l) { l.setAttributedText(large); }},
      {"that again", [&](Label& l) { l.setAttributedText(large); }},
      {"the same string plain", [&](Label& l) { l.setText(words); }},
      {"a larger font", [](Label& l) { l.setFont(Font::system(20)); }},
      {"two lines at most", [](Label& l) { l.setNumberOfLines(2); }},
      {"one line", [](Label& l) { l.setNumberOfLines(1); }},
      {"any number of lines", [](Label& l) { l.setNumberOfLines(0); }},
  };
  Label label;
  label.setNumberOfLines(0);
  for (const auto& change : changes) {
    change.apply(label);
    for (double width : {60.0, 120.0, 60.0}) {
      SCOPED_TRACE(std::string(change.what) + " at " + std::to_string(width));
      const auto fresh = label.textLayout(width);
      const auto kept = label.measure(width);
      EXPECT_EQ(kept.size, fresh.size);
      EXPECT_EQ(kept.lines, fresh.lines.size());
      EXPECT_EQ(kept.truncated, fresh.truncated);
      // As a picture asks: two lines at most, within the label's own limit.
      const int most = label.numberOfLines() > 0 ? std::min(label.numberOfLines(), 2) : 2;
      const auto& shown = label.shownLayout(width, most);
      ASSERT_EQ(shown.lines.size(), std::min<std::size_t>(most, fresh.lines.size()));
      for (std::size_t i = 0; i < shown.lines.size(); ++i)
        EXPECT_EQ(shown.lines[i].text, fresh.lines[i].text);
    }
  }
}

}  // namespace
