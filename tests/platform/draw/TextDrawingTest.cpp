// Texts are drawn where the text model lays them, in the one pinned font, the same bytes
// every time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DrawFixtures.h"
#include "platform/draw/PictureCache.h"
#include "platform/draw/PinnedFont.h"
#include "platform/draw/Renderer.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Button.h"
#include "platform/ui/FontAdvances.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/ui/ViewController.h"

namespace platform {
namespace {

using namespace drawtest;

class TextDrawingTest : public ::testing::Test {
 protected:
  RgbaPicture draw(const View& view) { return renderer.drawView(view, 2); }

  static std::shared_ptr<Label> label(const std::string& text, double width,
                                      TextAlignment alignment = TextAlignment::Left) {
    auto made = std::make_shared<Label>(text);
    made->setFont(Font::system(10));
    made->setTextAlignment(alignment);
    made->setBackgroundColor(Color::white());
    made->setFrame({0, 0, width, 12});
    return made;
  }

  testing::TestHome home;
  PictureCache cache;
  Renderer renderer{cache};
};

TEST_F(TextDrawingTest, TheFontIsThePinnedFileOfItsPackage) {
  EXPECT_EQ(PinnedFont::file(false), "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");
  EXPECT_EQ(PinnedFont::file(true), "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc");
  EXPECT_EQ(PinnedFont::shared().familyName(false), "Noto Sans CJK SC");
  EXPECT_EQ(PinnedFont::shared().familyName(true), "Noto Sans CJK SC");
  EXPECT_NE(PinnedFont::shared().glyph(U'读', false).index, 0u);
  EXPECT_NE(PinnedFont::shared().glyph(U'A', true).index, 0u);
}

// The text model's table of advances was written from the installed faces: every character
// it measures is as wide as the face draws it (the Latin, Greek and Cyrillic letters, the
// punctuation, symbols and arrows, the kana and full-width forms all read, the rest sampled).
TEST_F(TextDrawingTest, TheTextModelMeasuresEachCharacterAsTheFaceDrawsIt) {
  for (bool bold : {false, true}) {
    std::size_t compared = 0;
    for (char32_t c = 0x20; c < 0x30000; c += c < 0x3100 || (c >= 0xFF00 && c < 0xFFF0) ? 1 : 97) {
      if (c >= 0xD800 && c < 0xE000) continue;
      ASSERT_NEAR(FontAdvances::advance(c, bold), PinnedFont::shared().glyph(c, bold).advance, 1e-9)
          << std::hex << static_cast<unsigned>(c) << (bold ? " bold" : "");
      ++compared;
    }
    EXPECT_GT(compared, 14000u);
  }
}

// Glyphs follow one another at the face's advances: "Tom" draws as one word, the o between the
// T and the m, not as "Tcm" (each glyph centred in a room of the width of its class).
TEST_F(TextDrawingTest, LettersStandAtTheFacesAdvancesWithoutGaps) {
  const auto columns = inkColumns(draw(*label("mmmm", 60)), kWhite);
  // Four m of 9.26 points: ink over all but the side bearings of 37 points (it was 24 points,
  // the glyphs overlapping, when each had 5).
  EXPECT_NEAR((columns.last - columns.first) / 2.0, 4 * 9.26, 2.5);
}

// A date that fits without the spaces after it shows whole: trailing spaces take no room in
// the painter, as in the layout.
TEST_F(TextDrawingTest, TrailingSpacesDoNotCutALineThatFits) {
  const double width = TextMetrics::width("2026-12-16", Font::system(10)) + 0.5;
  EXPECT_EQ(draw(*label("2026-12-16      ", width)), draw(*label("2026-12-16", width)));
}

TEST_F(TextDrawingTest, TheSameLabelDrawsTheSameBytes) {
  auto first = label("读故事 Brown Bear, 1 2 3", 200);
  PictureCache otherCache;
  Renderer other(otherCache);
  const auto a = draw(*first);
  const auto b = other.drawView(*label("读故事 Brown Bear, 1 2 3", 200), 2);
  EXPECT_EQ(a, b);
  // And the text is there at all.
  EXPECT_GE(inkColumns(a, kWhite).first, 0);
}

TEST_F(TextDrawingTest, BoldComesFromTheBoldFileAndLooksHeavier) {
  auto regular = label("读故事", 60);
  auto bold = label("读故事", 60);
  bold->setFont(Font::system(10, FontWeight::Bold));
  auto dark = [](const RgbaPicture& picture) {
    int count = 0;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x) count += channel(picture.pixel(x, y), 24) < 128;
    return count;
  };
  EXPECT_GT(dark(draw(*bold)), dark(draw(*regular)) * 5 / 4);
}

TEST_F(TextDrawingTest, EachAlignmentPlacesTheLineWhereTheModelSays) {
  // Three wide characters of 10 points: 30 points of a 100-point label.
  struct Case {
    TextAlignment alignment;
    double left;  // points
  };
  for (const Case& c : {Case{TextAlignment::Left, 0}, Case{TextAlignment::Center, 35},
                        Case{TextAlignment::Right, 70}}) {
    const auto ink = inkColumns(draw(*label("一二三", 100, c.alignment)), kWhite);
    // Ink stays within the 30 points the model gives the line, from where it starts.
    EXPECT_GE(ink.first, c.left * 2) << int(c.alignment);
    EXPECT_LE(ink.last, (c.left + 30) * 2) << int(c.alignment);
    EXPECT_LT(ink.first, (c.left + 3) * 2) << int(c.alignment);
    EXPECT_GT(ink.last, (c.left + 27) * 2) << int(c.alignment);
  }
}

TEST_F(TextDrawingTest, ALineTooLongEndsWithAnEllipsisInTheLabel) {
  // Six wide characters (60 points) in 40 points: three fit with the ellipsis (5.5 points).
  const auto cut = draw(*label("一二三四五六", 40));
  const auto shown = draw(*label("一二三\u2026", 40));
  EXPECT_EQ(cut, shown);
  EXPECT_LE(inkColumns(cut, kWhite).last, 40 * 2);
}

TEST_F(TextDrawingTest, OneLineIsCutByCharactersNotAtAWord) {
  // At 10 points "Brown " is 32.87 points wide and the ellipsis 10: they take 42.87 of the 45
  // points, "B" (6.57) would not fit too.
  EXPECT_EQ(draw(*label("Brown Bear", 45)), draw(*label("Brown \u2026", 45)));
  EXPECT_NE(draw(*label("Brown Bear", 45)), draw(*label("Brown\u2026", 45)));
}

TEST_F(TextDrawingTest, HeadAndMiddleTruncationKeepTheEndsTheModeSays) {
  auto head = label("一二三四五六", 40);
  head->setLineBreakMode(LineBreakMode::TruncateHead);
  EXPECT_EQ(draw(*head), draw(*label("\u2026四五六", 40)));
  auto middle = label("一二三四五六", 40);
  middle->setLineBreakMode(LineBreakMode::TruncateMiddle);
  // 17.25 points a side: one wide character each.
  EXPECT_EQ(draw(*middle), draw(*label("一\u2026六", 40, TextAlignment::Left)));
}

TEST_F(TextDrawingTest, AnAttributedStringDrawsEachRunInItsColour) {
  TextAttributes red, blue;
  red.foregroundColor = Color::rgb(255, 0, 0);
  blue.foregroundColor = Color::rgb(0, 0, 255);
  AttributedString text("一二", red);
  text.append("三四", blue);
  auto view = label("", 40);
  view->setAttributedText(text);
  const auto picture = draw(*view);
  auto reddest = [&](int fromX, int toX) {
    int red = 0, blue = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = fromX; x < toX; ++x) {
        const uint32_t p = picture.pixel(x, y);
        if (channel(p, 24) > 200 && channel(p, 8) < 100) ++red;
        if (channel(p, 8) > 200 && channel(p, 24) < 100) ++blue;
      }
    }
    return std::make_pair(red, blue);
  };
  auto [leftRed, leftBlue] = reddest(0, 40);
  auto [rightRed, rightBlue] = reddest(40, 80);
  EXPECT_GT(leftRed, 20);
  EXPECT_EQ(leftBlue, 0);
  EXPECT_GT(rightBlue, 20);
  EXPECT_EQ(rightRed, 0);
}

TEST_F(TextDrawingTest, AnEmptyFieldShowsItsPlaceholderInItsGrey) {
  auto field = std::make_shared<TextField>();
  field->setFrame({0, 0, 100, 20});
  field->setBackgroundColor(Color::white());
  field->setFont(Font::system(10));
  field->setPlaceholder("密码");
  const auto empty = draw(*field);
  const auto ink = inkColumns(empty, kWhite);
  ASSERT_GE(ink.first, 0);
  // The placeholder's light grey: no pixel darker than it.
  for (int x = ink.first; x <= ink.last; ++x)
    for (int y = 0; y < empty.height; ++y) EXPECT_GE(channel(empty.pixel(x, y), 24), 190);
  field->setText("12");
  field->setSecureTextEntry(true);
  const auto typed = draw(*field);
  EXPECT_NE(typed, empty);
  EXPECT_LT(inkColumns(typed, kWhite).last, 20 * 2) << "two dots, not the placeholder";
}

// The field being typed in shows its caret after its text, in the tint colour; the others none.
TEST_F(TextDrawingTest, TheFocusedFieldShowsItsCaretAfterItsText) {
  testing::ShownScreen shown{std::make_shared<ViewController>()};
  auto field = std::make_shared<TextField>();
  field->setFrame({0, 100, 100, 20});
  field->setBackgroundColor(Color::white());
  field->setFont(Font::system(10));
  field->setText("Tom");
  field->setTintColor(Color::rgb(0, 0, 255));
  shown.screen()->view()->addSubview(field);
  const auto blue = [](const RgbaPicture& picture) {
    InkSpan span{-1, -1};
    for (int x = 0; x < picture.width; ++x) {
      for (int y = 0; y < picture.height; ++y) {
        if (!near(picture.pixel(x, y), kBlue, 40)) continue;
        if (span.first < 0) span.first = x;
        span.last = x;
      }
    }
    return span;
  };
  EXPECT_LT(blue(draw(*field)).first, 0) << "no caret before the field is typed in";
  ASSERT_TRUE(field->becomeFirstResponder());
  const auto caret = blue(draw(*field));
  // "Tom" is 21.31 points wide at 10 points: the caret's 2 points follow it.
  EXPECT_NEAR(caret.first / 2.0, 21.31, 1);
  EXPECT_NEAR((caret.last + 1) / 2.0, 23.31, 1);
}

// A text view being typed in showed its caret only while empty: it follows the text, on the
// text's last line (or at the start of the next after a line break).
TEST_F(TextDrawingTest, TheFocusedTextViewShowsItsCaretAfterItsText) {
  testing::ShownScreen shown{std::make_shared<ViewController>()};
  auto view = std::make_shared<TextView>();
  view->setFrame({0, 100, 100, 40});
  view->setBackgroundColor(Color::white());
  view->setFont(Font::system(10));
  view->setTextContainerInset({0, 0, 0, 0});
  view->setTintColor(Color::rgb(0, 0, 255));
  shown.screen()->view()->addSubview(view);
  ASSERT_TRUE(view->becomeFirstResponder());
  const auto caretAt = [&](const std::string& text) {
    view->setText(text);
    const auto picture = draw(*view);
    int left = -1, top = -1;
    for (int y = 0; y < picture.height && left < 0; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (near(picture.pixel(x, y), kBlue, 40)) {
          left = x, top = y;
          break;
        }
      }
    }
    return std::pair{left / 2.0, top / 2.0};
  };
  const double padding = view->lineFragmentPadding();
  const auto empty = caretAt("");
  EXPECT_NEAR(empty.first, padding, 1);
  const auto typed = caretAt("Tom");
  // "Tom" is 21.31 points wide at 10 points.
  EXPECT_NEAR(typed.first, padding + 21.31, 1);
  EXPECT_NEAR(typed.second, empty.second, 1) << "on the first line";
  const auto nextLine = caretAt("Tom\n");
  EXPECT_NEAR(nextLine.first, padding, 1);
  EXPECT_NEAR(nextLine.second, empty.second + 12, 1) << "a line of 12 points down";
}

// A system button (a bar's items among them) draws its image in its tint, its own or the
// nearest enclosing view's: the white × of a practice was drawn white on a light bar.
TEST_F(TextDrawingTest, ASystemButtonDrawsItsImageInItsTint) {
  auto bar = std::make_shared<View>(Rect{0, 0, 40, 40});
  bar->setBackgroundColor(Color::rgb(250, 250, 250));
  bar->setTintColor(Color::rgb(0, 0, 255));
  auto button = std::make_shared<Button>(ButtonType::System);
  button->setFrame({0, 0, 40, 40});
  button->setImage(Image::named("navigation-bar-close-2"));
  bar->addSubview(button);
  const auto blueShare = [](const RgbaPicture& picture) {
    int blue = 0, white = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        blue += near(picture.pixel(x, y), kBlue, 40);
        white += near(picture.pixel(x, y), kWhite, 2);
      }
    }
    return std::pair{blue, white};
  };
  const auto system = blueShare(draw(*bar));
  EXPECT_GT(system.first, 40) << "the × in the bar's tint";
  EXPECT_EQ(system.second, 0) << "nothing of it white";
  // A custom button shows its image as it is.
  auto custom = std::make_shared<Button>();
  custom->setFrame({0, 0, 40, 40});
  custom->setImage(Image::named("navigation-bar-close-2"));
  button->removeFromSuperview();
  bar->addSubview(custom);
  EXPECT_EQ(blueShare(draw(*bar)).first, 0);
  // An image that asks for its own colours keeps them in a system button too.
  custom->removeFromSuperview();
  button->setImage(Image::named("navigation-bar-close-2")
                       ->withRenderingMode(ImageRenderingMode::AlwaysOriginal));
  bar->addSubview(button);
  EXPECT_EQ(blueShare(draw(*bar)).first, 0);
}

TEST_F(TextDrawingTest, AButtonCentresItsTitle) {
  auto button = std::make_shared<Button>();
  button->setFrame({0, 0, 100, 30});
  button->setBackgroundColor(Color::rgb(233, 77, 77));
  button->setTitle("登录");
  button->titleLabel()->setFont(Font::system(10));
  const auto ink = inkColumns(draw(*button), 0xe94d4dff);
  EXPECT_GE(ink.first, 40 * 2);
  EXPECT_LE(ink.last, 60 * 2);
}

TEST_F(TextDrawingTest, ATextViewShowsItsLinesAtItsOffset) {
  auto view = [](const std::string& text, double offset) {
    auto made = std::make_shared<TextView>();
    made->setFrame({0, 0, 100, 40});
    made->setBackgroundColor(Color::white());
    made->setFont(Font::system(10));
    made->setText(text);
    made->setTextContainerInset({0, 0, 0, 0});
    made->setContentOffset({0, offset});
    return made;
  };
  // Lines of 12 points: two down, the third line is the first shown.
  EXPECT_EQ(draw(*view("一\n二\n三\n四", 24)), draw(*view("三\n四", 0)));
  EXPECT_NE(draw(*view("一\n二\n三\n四", 0)), draw(*view("三\n四", 0)));
}

TEST_F(TextDrawingTest, ATextOfAMillionCharactersDrawsOnlyWhatShows) {
  std::string longText;
  for (int i = 0; i < 200000; ++i) longText += "读故事 ab";
  auto view = label(longText, 100);
  const auto picture = draw(*view);
  EXPECT_LE(inkColumns(picture, kWhite).last, 100 * 2);
}

// A label of many lines sized to its text, in a screen that shows its first lines, is laid out
// only down to what shows and looks as the same label with only those lines does.
TEST_F(TextDrawingTest, ALabelOfManyLinesIsLaidOutToWhatShows) {
  auto lines = [](int count) {
    std::string text = "第0行";
    for (int i = 1; i < count; ++i) text += "\n第" + std::to_string(i) + "行";
    return text;
  };
  const std::string many = lines(20000), few = lines(40);
  auto screen = [](const std::string& text, int lines) {
    auto root = coloured({0, 0, 200, 300}, Color::white());
    auto made = std::make_shared<Label>(text);
    made->setFont(Font::system(10));
    made->setNumberOfLines(0);
    made->setFrame({0, 0, 200, lines * 12.0});
    root->addSubview(made);
    return root;
  };
  EXPECT_EQ(draw(*screen(many, 20000)), draw(*screen(few, 40)));
}

// A text content of 100,000 lines: sizing its label at the widths a layout pass and the dump ask
// for, and drawing it again and again, lays out only the lines a picture shows, never the whole
// text (which took seconds for each label and width).
TEST_F(TextDrawingTest, ALongLabelIsSizedWithoutLayingOutItsLines) {
  std::string text;
  for (int i = 1; i <= 100'000; ++i)
    text += "第 " + std::to_string(i) + " 行：Tom 和妈妈一起读 Brown Bear。\n";
  auto root = coloured({0, 0, 375, 667}, Color::white());
  auto made = std::make_shared<Label>();
  made->setAttributedText(AttributedString(text));
  made->setFont(Font::system(15));
  made->setNumberOfLines(0);
  root->addSubview(made);
  const auto before = TextMetrics::linesLaidOut();
  const Size size = made->sizeThatFits({355, 0});
  EXPECT_EQ(made->intrinsicContentSizeForWidth(345), made->sizeThatFits({345, 0}));
  made->setFrame({10, 10, 355, size.height});
  std::vector<std::string> facts;
  made->describe(facts);
  const auto first = draw(*root);
  EXPECT_EQ(draw(*root), first);
  EXPECT_EQ(draw(*root), first);
  // A line is 18 points: the picture shows 37 of them; the layout reaches a little past them.
  EXPECT_LE(TextMetrics::linesLaidOut() - before, 300u);
  // The size is the whole text's all the same: 100,000 lines and the empty one after the last
  // line feed.
  EXPECT_EQ(size.height, std::ceil(100'001 * 18.0 - TextMetrics::kRoundingSlack));
  EXPECT_NE(std::find(facts.begin(), facts.end(), "wrapped=100001"), facts.end());
}

}  // namespace
}  // namespace platform
