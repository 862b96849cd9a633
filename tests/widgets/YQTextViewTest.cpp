/*
 * Checks two text views: an editable form field that draws its own placeholder, and a read-only
 * view that shows text flush with its edges. Changes are made in code or by simulated typing, then
 * the driver lays out the window and the tests read what was drawn, how often and where. A layout
 * pass is needed between a change and a check of the drawing. Line counts and heights are compared
 * for both views, because their different insets make the same text wrap differently.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "widgets/YQDisplayTextView.h"
#include "widgets/YQTextView.h"

using platform::AttributedString;
using platform::Color;
using platform::EdgeInsets;
using platform::Font;
using platform::Rect;
using platform::TextAlignment;

namespace {

class YQTextViewTest : public ::testing::Test {
 protected:
  // Members are initialised in declaration order before this body runs, so the window and field
  // already exist here. The field gets its frame from constraints, and the layout pass must come
  // before a test reads it.
  YQTextViewTest() {
    window->setHidden(false);
    window->addSubview(textView);
    // Forms place the field by constraints.
    textView->makeConstraints([](platform::ConstraintMaker& make) {
      make.left().top().equalTo(20.0);
      make.width().equalTo(300.0);
      make.height().equalTo(100.0);
    });
    driver.layout();
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window = std::make_shared<platform::Window>();
  std::shared_ptr<YQTextView> textView = std::make_shared<YQTextView>();
};

// Covers both ways of making the field, with a frame and without. The look must be the same; the
// one with a frame is in no window and keeps its 200 by 80 size even though it does not turn
// frames into constraints.
TEST_F(YQTextViewTest, IsAWhiteRoundedBoxForFormInput) {
  auto view = std::make_shared<YQTextView>(Rect{0, 0, 200, 80});
  for (auto& v : {view, textView}) {
    EXPECT_FALSE(v->translatesFrameIntoConstraints());
    EXPECT_EQ(v->backgroundColor(), Color::white());
    EXPECT_EQ(v->layer().borderWidth(), 0.5);
    EXPECT_EQ(v->layer().borderColor(), Color::rgba(0.78, 0.78, 0.80, 1));
    EXPECT_EQ(v->layer().cornerRadius(), 6);
    EXPECT_EQ(v->scrollIndicatorInsets(), (EdgeInsets{6, 0, 6, 0}));
    EXPECT_EQ(v->textContainerInset(), (EdgeInsets{4, 8, 4, 2}));
    EXPECT_EQ(v->contentInset(), (EdgeInsets{1, 0, 1, 0}));
    EXPECT_TRUE(v->isScrollEnabled());
    EXPECT_FALSE(v->scrollsToTop());
    EXPECT_TRUE(v->isEditable());
    EXPECT_EQ(v->font(), Font::system(15));
    EXPECT_EQ(v->textColor(), Color::black());
    EXPECT_EQ(v->textAlignment(), TextAlignment::Natural);
    EXPECT_EQ(v->contentMode(), platform::ContentMode::Redraw);
    EXPECT_EQ(v->text(), "");
    EXPECT_FALSE(v->placeholder());
    EXPECT_EQ(v->placeholderColor(), Color::lightGray());
  }
  EXPECT_EQ(view->frame(), (Rect{0, 0, 200, 80}));
  EXPECT_EQ(textView->frame(), (Rect{20, 20, 300, 100}));
}

TEST_F(YQTextViewTest, DrawsThePlaceholderOnlyWhileEmpty) {
  textView->setPlaceholder("说点什么吧");
  driver.layout();
  ASSERT_TRUE(textView->drawnPlaceholder());
  EXPECT_EQ(textView->drawnPlaceholder()->text, "说点什么吧");
  // In the 300 by 100 field the placeholder stands 12 in from the left and right and 5 from the
  // top and bottom: 300 - 24 = 276 and 100 - 10 = 90. The 5 is the text container's top inset of 4
  // plus the content inset of 1.
  EXPECT_EQ(textView->drawnPlaceholder()->rect, (Rect{12, 5, 276, 90}));
  auto attributes = textView->drawnPlaceholder()->attributes;
  EXPECT_EQ(attributes.font, Font::system(15));
  EXPECT_EQ(attributes.foregroundColor, Color::lightGray());
  ASSERT_TRUE(attributes.paragraphStyle);
  EXPECT_EQ(attributes.paragraphStyle->lineBreakMode, platform::LineBreakMode::CharWrap);
  EXPECT_EQ(attributes.paragraphStyle->alignment, TextAlignment::Natural);
  EXPECT_EQ(driver.findText("说点什么吧"), textView) << "a person sees the placeholder";
  // And the renderer draws it: the view's own drawing holds its line, in its grey.
  ASSERT_TRUE(textView->drawing());
  const auto& drawn = textView->drawing()->operations();
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].kind, platform::GraphicsContext::Operation::Kind::Text);
  EXPECT_EQ(drawn[0].text, "说点什么吧");
  // Just the origin is compared, so the size of the drawn line is left open.
  EXPECT_EQ(drawn[0].rect.origin, (platform::Point{12, 5}));
  EXPECT_EQ(drawn[0].color, Color::lightGray());

  // Text set in code hides it though the placeholder is still set.
  textView->setText("今天读了两本书");
  driver.layout();
  EXPECT_FALSE(textView->drawnPlaceholder());
  EXPECT_FALSE(textView->drawing()) << "nothing drawn over the text";
  EXPECT_EQ(textView->placeholder(), "说点什么吧");
  EXPECT_FALSE(driver.findText("说点什么吧"));
  textView->setText("");
  driver.layout();
  EXPECT_TRUE(textView->drawnPlaceholder());
}

TEST_F(YQTextViewTest, OwnersKeepThePlaceholderInStepWithTyping) {
  // As a form does from its text-change handler.
  struct Owner : platform::TextViewDelegate {
    // Runs after an edit: an empty field gets the prompt back and a filled one gets none. The cast
    // is valid because this delegate is attached to nothing but a YQTextView.
    void textViewDidChange(platform::TextView& view) override {
      auto& field = static_cast<YQTextView&>(view);
      field.setPlaceholder(field.text().empty() ? std::optional<std::string>("写下你的想法")
                                                : std::nullopt);
    }
  };
  auto owner = std::make_shared<Owner>();
  textView->setDelegate(owner);
  textView->setPlaceholder("写下你的想法");
  driver.layout();
  ASSERT_TRUE(driver.findText("写下你的想法"));

  ASSERT_TRUE(driver.type(textView, "好"));
  driver.layout();
  EXPECT_FALSE(textView->drawnPlaceholder()) << "gone with the first character";
  ASSERT_TRUE(driver.clear(textView));
  driver.layout();
  ASSERT_TRUE(textView->drawnPlaceholder()) << "back once the field is cleared";
  EXPECT_EQ(textView->drawnPlaceholder()->text, "写下你的想法");
}

TEST_F(YQTextViewTest, RedrawsOnlyWhenSomethingShownChanges) {
  textView->setPlaceholder("标题");
  driver.layout();
  // Baseline taken after the first layout, so the initial draw is not counted against the steps.
  int draws = textView->drawCount();
  // Applies one change, lays out and expects exactly moreDraws further draws, then moves the
  // baseline on. Steps are thus counted singly, but they share the view, so a later step starts
  // from what the earlier ones left.
  auto step = [&](const char* what, const std::function<void()>& change, int moreDraws) {
    change();
    driver.layout();
    EXPECT_EQ(textView->drawCount(), draws + moreDraws) << what;
    draws = textView->drawCount();
  };
  step(
      "the same placeholder", [&] { textView->setPlaceholder("标题"); }, 0);
  // Light grey is the default placeholder colour, so setting it changes nothing on screen.
  step(
      "the same colour", [&] { textView->setPlaceholderColor(Color::lightGray()); }, 0);
  step(
      "a new placeholder", [&] { textView->setPlaceholder("内容"); }, 1);
  step(
      "a new colour", [&] { textView->setPlaceholderColor(Color::gray()); }, 1);
  step(
      "a font", [&] { textView->setFont(Font::system(17)); }, 1);
  step(
      "an alignment", [&] { textView->setTextAlignment(TextAlignment::Center); }, 1);
  // The text hides the placeholder, yet one more draw is due, since the old placeholder has to
  // disappear.
  step(
      "attributed text", [&] { textView->setAttributedText(AttributedString("x")); }, 1);
  // The height goes from 100 to 120 while text is showing, so a resize must redraw even with no
  // placeholder visible.
  step(
      "a new size",
      [&] {
        textView->updateConstraints(
            [](platform::ConstraintMaker& make) { make.height().equalTo(120.0); });
      },
      1);
  step(
      "nothing", [] {}, 0);

  // The placeholder follows the view's font and alignment.
  textView->setText("");
  driver.layout();
  ASSERT_TRUE(textView->drawnPlaceholder());
  EXPECT_EQ(textView->drawnPlaceholder()->attributes.font, Font::system(17));
  EXPECT_EQ(textView->drawnPlaceholder()->attributes.foregroundColor, Color::gray());
  EXPECT_EQ(textView->drawnPlaceholder()->attributes.paragraphStyle->alignment,
            TextAlignment::Center);
  // The height follows the new size: 120 - 2 * 5 = 110, while the width is as before.
  EXPECT_EQ(textView->drawnPlaceholder()->rect, (Rect{12, 5, 276, 110}));
}

// Both views count the lines their content takes at their width (system 15: 18 pt a line,
// 8.445 pt an "a").
TEST_F(YQTextViewTest, CountsTheLinesOfItsContent) {
  auto display = std::make_shared<YQDisplayTextView>(Rect{0, 0, 300, 40});
  // A run in a font 1.5 times as large makes the content 2.5 lines high.
  AttributedString mixed("a\n");
  platform::TextAttributes large;
  large.font = Font::system(22.5);
  mixed.append("b", large);
  // A case sets either text or attributed, and the other stays empty. The letter cases sit on the
  // wrapping limits: 34 letters take 287.1 pt and fit in 290, 35 take 295.6 and fit only in 300,
  // and 36 take 304.0 and fit in neither.
  struct Case {
    const char* what;
    std::optional<std::string> text;
    std::optional<AttributedString> attributed;
    // 300 pt less the container's side insets of 8 and 2.
    int inputLines;    // 290 pt for text in the input box
    int displayLines;  // 300 pt in the display view
  };
  for (const Case& c : {
           Case{"empty", "", std::nullopt, 1, 1},
           Case{"one word", "hello", std::nullopt, 1, 1},
           Case{"34 letters", std::string(34, 'a'), std::nullopt, 1, 1},
           Case{"35 letters", std::string(35, 'a'), std::nullopt, 2, 1},
           Case{"36 letters", std::string(36, 'a'), std::nullopt, 2, 2},
           Case{"three paragraphs", "a\nb\nc", std::nullopt, 3, 3},
           Case{"2.5 line heights", std::nullopt, mixed, 3, 3},
       }) {
    for (platform::TextView* view : {static_cast<platform::TextView*>(textView.get()),
                                     static_cast<platform::TextView*>(display.get())}) {
      if (c.text) view->setText(*c.text);
      if (c.attributed) view->setAttributedText(*c.attributed);
    }
    // No layout pass comes between setting the content and counting, so the count must be right
    // straight away. Empty content still counts as one line.
    EXPECT_EQ(textView->numberLinesOfText(), c.inputLines) << c.what;
    EXPECT_EQ(display->numberLinesOfText(), c.displayLines) << c.what;
  }
}

TEST_F(YQTextViewTest, TheHeightIsTheFramesNotTheTexts) {
  // At 34 letters a line, 200 letters need 6 lines, or 108 pt, which is more than the 100 pt
  // frame. That makes content height and frame height differ, so the test can tell which one
  // calculateHeight returns.
  textView->setText(std::string(200, 'a'));
  driver.layout();
  EXPECT_GT(textView->contentSize().height, 100);
  EXPECT_EQ(textView->calculateHeight(), 100);
  auto display = std::make_shared<YQDisplayTextView>(Rect{0, 0, 300, 40});
  display->setText("a\nb\nc\nd");
  EXPECT_EQ(display->calculateHeight(), 40);
  // Four lines of 18 pt with no insets added.
  EXPECT_EQ(display->contentSize().height, 72);
}

// Zero insets and zero line padding leave the full width for text, which the 300 pt line counts
// above rely on. Unlike the input field, this view keeps turning its frame into constraints.
TEST(YQDisplayTextViewTest, ShowsReadOnlyTextFlushWithItsEdges) {
  platform::testing::TestHome home;
  auto view = std::make_shared<YQDisplayTextView>();
  EXPECT_FALSE(view->isEditable());
  EXPECT_FALSE(view->canBecomeFirstResponder());
  EXPECT_FALSE(view->isScrollEnabled());
  EXPECT_FALSE(view->showsHorizontalScrollIndicator());
  EXPECT_FALSE(view->showsVerticalScrollIndicator());
  EXPECT_EQ(view->backgroundColor(), Color::clear());
  EXPECT_EQ(view->contentInset(), EdgeInsets{});
  EXPECT_EQ(view->contentOffset(), platform::Point{});
  EXPECT_EQ(view->font(), Font::system(15));
  EXPECT_EQ(view->textColor(), Color::white(0.2));
  EXPECT_EQ(view->textContainerInset(), EdgeInsets{});
  EXPECT_EQ(view->lineFragmentPadding(), 0);
  EXPECT_TRUE(view->translatesFrameIntoConstraints());
}

}  // namespace
