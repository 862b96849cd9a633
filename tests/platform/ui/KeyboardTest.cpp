/*
 * Checks how the on-screen keyboard appears, moves focus and hides, as seen through its state and
 * the notices it posts. The fixture records the four show and hide notices in order, and the tests
 * compare that list with the steps they drove. Will-notices and the new frame are there at once,
 * while did-notices arrive only after the driver's clock has advanced by the animation's duration.
 * The expected frames assume a screen 375 wide and 667 high.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

class KeyboardTest : public ::testing::Test {
 protected:
  KeyboardTest() {
    for (const char* name : {Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                             Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}) {
      // Notices are stored whole, not just by name, so that a test can also read the frames and
      // duration they carry.
      NotificationCenter::defaultCenter().addObserver(
          name, [this](const Notification& n) { notices.push_back(n); });
    }
  }
  // Adds the field to the shown screen before returning it, so it can be tapped straight away.
  // Callers pick y values that keep the 40-high fields apart.
  std::shared_ptr<TextField> field(double y) {
    auto f = std::make_shared<TextField>();
    f->setFrame({10, y, 300, 40});
    shown.screen()->view()->addSubview(f);
    return f;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> all;
    for (const auto& n : notices) all.push_back(n.name);
    return all;
  }
  platform::testing::TestHome home;
  ScreenDriver driver;
  platform::testing::ShownScreen shown{std::make_shared<ViewController>()};
  std::vector<Notification> notices;
};

}  // namespace

TEST_F(KeyboardTest, TheWillShowNoticeMovesABarAboveTheKeyboardAndWillHideBringsItBack) {
  // A comment bar at the bottom that follows the keyboard, as screens do with the notices.
  auto bar = std::make_shared<TextView>();
  bar->setFrame({0, 667 - 44, 375, 44});
  shown.screen()->view()->addSubview(bar);
  // One handler serves both notices because it reads only the end frame. On show the keyboard's
  // top is 667 - 216 = 451, so the bar goes to 407; on hide the top is 667 and the bar returns to
  // 623.
  auto follow = [bar](const Notification& n) {
    auto end = Keyboard::frameEnd(n);
    View::animate(Keyboard::duration(n), [&] { bar->setFrame({0, end.minY() - 44, 375, 44}); });
  };
  NotificationCenter::defaultCenter().addObserver(Keyboard::kWillShowNotification, follow);
  NotificationCenter::defaultCenter().addObserver(Keyboard::kWillHideNotification, follow);

  ASSERT_TRUE(driver.type(bar, "很好"));
  EXPECT_TRUE(Keyboard::current().isVisible());
  EXPECT_EQ(Keyboard::current().frame(), (Rect{0, 667 - 216, 375, 216}));
  // The bar's frame already holds its final value although no time has passed since the animation
  // began.
  EXPECT_EQ(bar->frame().minY(), 667 - 216 - 44);
  ASSERT_EQ(names(), std::vector<std::string>{Keyboard::kWillShowNotification});
  // The keyboard starts just below the screen at full size, so the animation is a pure slide
  // upwards.
  EXPECT_EQ(Keyboard::frameBegin(notices[0]), (Rect{0, 667, 375, 216}));
  EXPECT_EQ(Keyboard::duration(notices[0]), 0.25);
  // Advancing by exactly the announced duration is enough to bring the did-show notice.
  driver.advance(0.25);
  EXPECT_EQ(names().back(), Keyboard::kDidShowNotification);

  driver.endEditing();
  EXPECT_FALSE(Keyboard::current().isVisible());
  EXPECT_EQ(bar->frame().minY(), 667 - 44);
  driver.advance(0.25);
  EXPECT_EQ(names(), (std::vector<std::string>{
                         Keyboard::kWillShowNotification, Keyboard::kDidShowNotification,
                         Keyboard::kWillHideNotification, Keyboard::kDidHideNotification}));
}

TEST_F(KeyboardTest, FocusMovingBetweenFieldsKeepsTheKeyboardUp) {
  auto first = field(100), second = field(160);
  ASSERT_TRUE(driver.tap(first));
  ASSERT_TRUE(driver.tap(second));
  EXPECT_TRUE(Keyboard::current().isVisible());
  // Moving focus posts a second will-show and no will-hide, so a handler for will-show must cope
  // with being called while the keyboard is already up. No did-show is listed because the clock
  // was never advanced.
  EXPECT_EQ(names(), (std::vector<std::string>{Keyboard::kWillShowNotification,
                                               Keyboard::kWillShowNotification}));
  // A button the keys lie over still takes a tap (the keys themselves are not modelled).
  auto button = Button::make();
  button->setTitle("下一步");
  // The button spans y 600 to 640, well below the keyboard's top edge at 451.
  button->setFrame({10, 600, 200, 40});
  shown.screen()->view()->addSubview(button);
  EXPECT_TRUE(driver.tap(button));
}

TEST_F(KeyboardTest, ATapOnAnEditableTextViewStartsEditingAndOnAReadOnlyOneDoesNot) {
  auto notes = std::make_shared<TextView>();
  notes->setFrame({10, 100, 300, 80});
  shown.screen()->view()->addSubview(notes);
  auto shownText = std::make_shared<TextView>();
  shownText->setEditable(false);
  shownText->setFrame({10, 200, 300, 80});
  shown.screen()->view()->addSubview(shownText);

  // The driver reports false for a tap that nothing handles, and focus stays where it was.
  EXPECT_FALSE(driver.tap(shownText));
  EXPECT_FALSE(Keyboard::current().isVisible());
  ASSERT_TRUE(driver.tap(notes));
  EXPECT_EQ(driver.focusedView(), notes);
  EXPECT_TRUE(Keyboard::current().isVisible());
}

TEST_F(KeyboardTest, AnInputViewShowsInPlaceOfTheKeysWithItsAccessoryBar) {
  auto birthday = field(100);
  auto picker = std::make_shared<DatePicker>();
  birthday->setInputView(picker);
  auto bar = std::make_shared<Toolbar>(Rect{0, 0, 375, 44});
  int done = 0;
  bar->setItems({BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace),
                 BarButtonItem::withSystemItem(BarButtonSystemItem::Done, [&](BarButtonItem&) {
                   // Ending editing from inside the button's own action is the usual way such a
                   // bar closes its input view; the count shows that the action ran once.
                   ++done, driver.endEditing();
                 })});
  birthday->setInputAccessoryView(bar);

  ASSERT_TRUE(driver.tap(birthday));
  // The height covers both parts: 44 for the accessory bar plus 216 for the picker gives 260, so
  // the top edge is at 407.
  EXPECT_EQ(Keyboard::current().frame(), (Rect{0, 667 - 260, 375, 260}));
  EXPECT_EQ(picker->window(), Keyboard::current().window());
  // The picker replaces the standard keys, so no view named "keyboard" may be found.
  EXPECT_EQ(driver.findName("keyboard"), nullptr);
  EXPECT_NE(driver.dump().find("DatePicker"), std::string::npos);
  ASSERT_TRUE(driver.tap("完成"));
  EXPECT_EQ(done, 1);
  EXPECT_FALSE(birthday->isFirstResponder());
  EXPECT_FALSE(Keyboard::current().isVisible());
  // The picker leaves the window on hiding, although the field still holds it as its input view.
  EXPECT_EQ(picker->window(), nullptr);
}

TEST_F(KeyboardTest, ATextViewInsideTheAccessoryTakesTheCaretAndKeepsTheKeyboard) {
  auto hidden = field(100);
  auto bar = std::make_shared<Toolbar>(Rect{0, 0, 375, 44});
  auto input = std::make_shared<TextView>();
  input->setFrame({10, 4, 355, 36});
  bar->addSubview(input);
  hidden->setInputAccessoryView(bar);

  // The outer field must take focus first: that puts the bar, and the text view inside it, into
  // the keyboard's window, from where the text view can take focus itself.
  ASSERT_TRUE(hidden->becomeFirstResponder());
  const auto window = Keyboard::current().window();
  ASSERT_EQ(bar->window(), window);
  ASSERT_TRUE(input->becomeFirstResponder());
  EXPECT_TRUE(input->isFirstResponder());
  EXPECT_EQ(Keyboard::current().window(), window);
  // Unlike a move between two separate fields, this one posts no second will-show, since the same
  // window and accessory bar stay in place.
  EXPECT_EQ(names(), (std::vector<std::string>{Keyboard::kWillShowNotification}));
  ASSERT_TRUE(driver.type(input, "好"));
  EXPECT_EQ(input->text(), "好");
  // The inner view now holds focus, so resigning it hides the keyboard; focus does not fall back
  // to the outer field.
  input->resignFirstResponder();
  EXPECT_FALSE(Keyboard::current().isVisible());
}
