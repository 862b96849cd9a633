/*
 * Drives the comment input bar in a 375 by 667 window on a simulated screen. Most tests build a
 * BarFixture, call open() to raise the bar, type through the driver into the toolbar's text view,
 * and then read back the text, the frame or what the Sent delegate recorded. Text and sizes belong
 * to the toolbar, while the bar itself handles showing, dismissing and the delegate. The last test
 * resizes a toolbar on its own, without window or keyboard.
 */
#include <gtest/gtest.h>

#include "content/JCInputBarView.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Unicode.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {
// Keeps every sent text in order, so a test can tell an empty text that was sent (one entry, "")
// from no send at all (no entry).
struct Sent : JCInputBarViewDelegate {
  std::vector<std::string> texts;
  void inputBarView(JCInputBarView&, const std::string& didSendText) override {
    texts.push_back(didSendText);
  }
};

// Members are built in the order written and destroyed in reverse, so the test home and the driver
// outlive the window and the views.
struct BarFixture {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver{platform::Size{375, 667}};
  std::shared_ptr<platform::Window> window =
      std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
  std::shared_ptr<platform::ViewController> screen = std::make_shared<platform::ViewController>();
  std::shared_ptr<JCInputBarView> bar = JCInputBarView::make();
  std::shared_ptr<Sent> sent = std::make_shared<Sent>();

  BarFixture() {
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->view()->addSubview(bar);
    bar->setDelegate(sent);
    driver.settle();
  }
  ~BarFixture() {
    // Runs for tests that end with the bar still up too, so the bar is closed while its window is
    // still shown.
    bar->dismiss();
    window->setHidden(true);
  }
  const std::shared_ptr<YQTextView>& textView() { return bar->inputToolbar()->textView(); }
  // The placeholder is set before the bar shows, and settling afterwards lets the frames and the
  // first responder reach their final state before a test reads them.
  void open(const std::string& placeholder = "我来评论...") {
    textView()->setPlaceholder(placeholder);
    bar->show();
    driver.settle();
  }
  double barHeight() { return bar->inputToolbar()->frame().height(); }
};

// Counts UTF-16 units, the measure the 512 limit uses, because size() on a UTF-8 string counts
// bytes: "😀" is 4 bytes, one code point and 2 units.
std::size_t utf16Length(const std::string& text) {
  std::size_t units = 0;
  for (char32_t c : platform::Unicode::decode(text)) units += platform::Unicode::utf16Units(c);
  return units;
}
}  // namespace

TEST(JCInputBarView, TakesNoRoomWhateverFrameItIsGiven) {
  BarFixture f;
  EXPECT_EQ(f.bar->frame(), platform::Rect());
  f.bar->setFrame({10, 20, 300, 44});
  EXPECT_EQ(f.bar->frame(), platform::Rect());
  EXPECT_EQ(f.bar->textField()->inputAccessoryView(), f.bar->inputToolbar());
  EXPECT_EQ(f.bar->textField()->returnKeyType(), platform::ReturnKeyType::Send);
  EXPECT_EQ(f.textView()->returnKeyType(), platform::ReturnKeyType::Send);
  EXPECT_EQ(f.bar->maxLength(), 512);
}

TEST(JCInputBarView, ShowBringsTheBarUpWithTheCaretInIt) {
  BarFixture f;
  f.open();
  EXPECT_TRUE(f.textView()->isFirstResponder());
  EXPECT_TRUE(platform::Keyboard::current().isVisible());
  EXPECT_EQ(f.bar->inputToolbar()->window(), platform::Keyboard::current().window());
  EXPECT_DOUBLE_EQ(f.barHeight(), 44);
  EXPECT_EQ(f.bar->inputToolbar()->frame().width(), 375);
  // The text view sits 10 in from each side and 4 from top and bottom: 375 - 20 = 355 wide, 44 - 8
  // = 36 high.
  EXPECT_EQ(f.textView()->frame(), (platform::Rect{10, 4, 355, 36}));
  f.bar->dismiss();
  f.driver.settle();
  EXPECT_FALSE(platform::Keyboard::current().isVisible());
}

TEST(JCInputBarView, TheSendKeySendsClearsAndCloses) {
  BarFixture f;
  f.open();
  ASSERT_TRUE(f.driver.type(f.textView(), "Hello there"));
  EXPECT_TRUE(f.driver.pressReturn(f.textView()) == false) << "no line break goes in";
  EXPECT_EQ(f.sent->texts, (std::vector<std::string>{"Hello there"}));
  EXPECT_EQ(f.textView()->text(), "");
  EXPECT_FALSE(f.textView()->isFirstResponder());
  f.driver.settle();
  EXPECT_FALSE(platform::Keyboard::current().isVisible());

  // An empty text is sent as it is: judging it is the owner's business.
  f.open();
  f.driver.pressReturn(f.textView());
  EXPECT_EQ(f.sent->texts, (std::vector<std::string>{"Hello there", ""}));

  // Without a delegate the text is still cleared and the bar closes.
  f.bar->setDelegate(nullptr);
  f.open();
  ASSERT_TRUE(f.driver.type(f.textView(), "Nobody"));
  f.driver.pressReturn(f.textView());
  // Still the two earlier texts: "Nobody" reached no delegate.
  EXPECT_EQ(f.sent->texts.size(), 2u);
  EXPECT_EQ(f.textView()->text(), "");
}

TEST(JCInputBarView, APasteIsCutTo512UnitsNeverHalfAPair) {
  BarFixture f;
  f.open();
  ASSERT_TRUE(f.driver.type(f.textView(), std::string(600, 'a')));
  EXPECT_EQ(f.textView()->text(), std::string(512, 'a'));
  f.driver.clear(f.textView());
  ASSERT_TRUE(f.driver.type(f.textView(), std::string(512, 'b')));
  EXPECT_EQ(f.textView()->text(), std::string(512, 'b')) << "512 stay whole";
  f.driver.clear(f.textView());
  // The emoji would take units 512 and 513: it goes whole.
  ASSERT_TRUE(f.driver.type(f.textView(), std::string(511, 'c') + "😀" + "ddd"));
  // 511 units plus the emoji's 2 would make 513. The "ddd" behind it goes too, although one "d"
  // would still fit: the text ends at the cut.
  EXPECT_EQ(f.textView()->text(), std::string(511, 'c'));
  f.driver.clear(f.textView());
  ASSERT_TRUE(f.driver.type(f.textView(), std::string(510, 'e') + "😀😀"));
  EXPECT_EQ(utf16Length(f.textView()->text()), 512u);
  EXPECT_EQ(f.textView()->text(), std::string(510, 'e') + "😀");
  // A paste with line breaks keeps them; only the send key sends.
  f.driver.clear(f.textView());
  ASSERT_TRUE(f.driver.type(f.textView(), "one\ntwo"));
  EXPECT_EQ(f.textView()->text(), "one\ntwo");
  EXPECT_TRUE(f.sent->texts.empty());
}

TEST(JCInputBarView, TheBarGrowsUpwardsTo100AndShrinksBackTo44) {
  BarFixture f;
  f.open();
  const auto start = f.bar->inputToolbar()->frame();
  const double bottom = start.origin.y + start.height();
  // Height of the bar for 1 to 6 lines. Each is 18 per line plus 10 of inset, held between 44 and
  // 100: one line gives 28, raised to 44; two give 46; five give exactly 100; six would give 118
  // and stay at 100.
  std::vector<double> heights;
  std::string text = "line";
  ASSERT_TRUE(f.driver.type(f.textView(), text));
  heights.push_back(f.barHeight());
  for (int line = 2; line <= 6; ++line) {
    ASSERT_TRUE(f.driver.type(f.textView(), "\nline"));
    heights.push_back(f.barHeight());
    const auto frame = f.bar->inputToolbar()->frame();
    EXPECT_NEAR(frame.origin.y + frame.height(), bottom, 0.001) << "the bottom edge stays";
  }
  // 15 pt lines are 18 high with 5 of inset above and below the text; from 5 lines on the
  // content would pass 100 and the bar stays.
  EXPECT_EQ(heights, (std::vector<double>{44, 46, 64, 82, 100, 100}));
  EXPECT_LE(f.barHeight(), 100);
  f.driver.clear(f.textView());
  EXPECT_DOUBLE_EQ(f.barHeight(), 44);
}

TEST(JCInputBarView, PlaceholderHidesWhileThereIsText) {
  BarFixture f;
  f.open("回复Tom：");
  EXPECT_EQ(f.bar->placeholder(), "回复Tom：");
  ASSERT_TRUE(f.driver.type(f.textView(), "a"));
  // The text view's placeholder is empty while there is text and comes back with the same words
  // once the text is cleared.
  EXPECT_FALSE(f.textView()->placeholder());
  f.driver.clear(f.textView());
  EXPECT_EQ(f.textView()->placeholder(), "回复Tom：");
}

TEST(JCInputToolbar, RefusesFramesTallerThan100AndRaisesLowOnes) {
  platform::testing::TestHome home;
  JCInputToolbar toolbar(platform::Rect{0, 0, 375, 44});
  toolbar.setFrame({0, -56, 375, 100});
  EXPECT_EQ(toolbar.frame(), (platform::Rect{0, -56, 375, 100}));
  // The height is cut from 114 to 100 and the bottom edge is kept: -70 + 114 and -56 + 100 are
  // both 44. The low frame below keeps its top edge instead and grows from 20 to 44.
  toolbar.setFrame({0, -70, 375, 114});
  EXPECT_EQ(toolbar.frame(), (platform::Rect{0, -56, 375, 100}));
  toolbar.setFrame({0, 0, 375, 20});
  EXPECT_EQ(toolbar.frame(), (platform::Rect{0, 0, 375, 44}));
}
