/*
 * Runs a countdown dialog in its own alert-level window against the main queue's test clock.
 * Showing it fades the dialog in, then a repeating timer drives tick, which counts down and
 * finally calls dismiss; the fade-out's completion tears the window down and reports the switch.
 * Cancelling takes the same way out but clears the flag that the completion reads. The tests
 * advance the clock by hand and check the label, the order of events and the release of the
 * window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A next-step dialog: its own window at alert level with a veil, a fade-in, a countdown of
// three on a one-second timer, a fade-out, then the switch unless cancelled.
class CountdownDialog : public View {
 public:
  CountdownDialog()
      : card(std::make_shared<ImageView>(Image::named("classroom-course-auto-switch-dialog"))),
        count(std::make_shared<Label>("3")),
        cancel(Button::make(ButtonType::System)) {
    setClipsToBounds(true);
    count->setFont(Font::named("Menlo-Bold", 47));
    cancel->setTitle("不，再学一次");
    cancel->setBackgroundColor(Color::rgb(121, 175, 66));
    cancel->layer().setCornerRadius(18);
    addSubview(card);
    card->addSubview(count);
    card->setUserInteractionEnabled(true);
    card->addSubview(cancel);
    // The flag must be cleared before the fade-out completes, since dismiss reads it there to
    // decide on the switch. Stopping the timer keeps a later tick from calling dismiss a second
    // time.
    cancel->addTarget(
        [this](Control&) {
          if (didCancel) didCancel();
          autoSwitch = false;
          stopTimer();
          dismiss();
        },
        ControlEventTouchUpInside);
  }
  ~CountdownDialog() override { stopTimer(); }

  // Needs the dialog to be owned by a shared_ptr, because it hands itself out through
  // shared_from_this. It resets the counter and the flag, so the same dialog can be shown again
  // after a cancel.
  void show() {
    window = std::make_shared<Window>(Display::main().bounds());
    // Unhiding shows the window without making it key, so the application's window keeps that
    // role.
    window->setHidden(false);
    window->setWindowLevel(WindowLevel::Alert);
    veil = std::make_shared<View>(Display::main().bounds());
    veil->setBackgroundColor(Color::black().withAlpha(0.4));
    window->addSubview(veil);
    setFrame(veil->bounds());
    veil->addSubview(shared_from_this());
    card->makeConstraints(
        [&](ConstraintMaker& make) { make.center().equalTo(shared_from_this()); });
    count->makeConstraints([&](ConstraintMaker& make) {
      make.centerX().equalTo(card);
      make.top().equalTo(card).offset(80);
    });
    cancel->makeConstraints([&](ConstraintMaker& make) {
      make.left().right().equalTo(card).inset(40);
      make.bottom().equalTo(card).offset(-27);
      make.height().equalTo(35);
    });
    counter = 3;
    autoSwitch = true;
    setAlpha(0);
    // The completion and the timer hold the dialog weakly. A strong capture in the repeating
    // timer, which the dialog itself stores, would keep both alive.
    std::weak_ptr<View> weak = weak_from_this();
    View::animate(
        0.3, [this] { setAlpha(1); },
        [weak](bool) {
          auto self = std::static_pointer_cast<CountdownDialog>(weak.lock());
          if (!self) return;
          // Drops a timer left from an earlier showing, so two never count at once.
          self->stopTimer();
          self->timer = MainQueue::shared().every(
              1,
              [weak] {
                if (auto s = std::static_pointer_cast<CountdownDialog>(weak.lock())) s->tick();
              },
              true);
        });
  }

  // Shows the counter first and lowers it afterwards. The first tick comes as the fade-in ends, at
  // 0.3 s, and shows 3; 1.3 s shows 2 and 2.3 s shows 1. The tick at 3.3 s finds 0 and starts the
  // fade-out.
  void tick() {
    if (counter > 0) {
      count->setText(std::to_string(counter));
      shownCounts.push_back(counter);
      --counter;
    } else {
      stopTimer();
      dismiss();
    }
  }

  void dismiss() {
    // A strong reference, so the dialog outlives the fade even if its owner lets go meanwhile.
    auto self = std::static_pointer_cast<CountdownDialog>(shared_from_this());
    View::animate(
        0.3, [this] { setAlpha(0); },
        [self](bool) {
          self->removeFromSuperview();
          self->veil->removeFromSuperview();
          self->window->setHidden(true);
          // Hiding and dropping the window releases it, as the dialog holds no other reference.
          self->window = nullptr;
          self->stopTimer();
          // Comes last, so the callback finds the pop-up already gone.
          if (self->autoSwitch && self->didAutoSwitch) self->didAutoSwitch();
        });
  }

  // May be called repeatedly: the pointer is cleared, so a second call does nothing.
  void stopTimer() {
    if (timer) timer->invalidate();
    timer = nullptr;
  }

  std::shared_ptr<ImageView> card;
  std::shared_ptr<Label> count;
  std::shared_ptr<Button> cancel;
  std::shared_ptr<Window> window;
  std::shared_ptr<View> veil;
  TimerPtr timer;
  int counter = 3;
  bool autoSwitch = false;
  std::vector<int> shownCounts;
  std::function<void()> didCancel, didAutoSwitch;
};

class PopupCountdownTest : public ::testing::Test {
 protected:
  PopupCountdownTest() {
    auto window = std::make_shared<Window>();
    window->setRootViewController(std::make_shared<ViewController>());
    window->makeKeyAndVisible();
    appWindow = window;
    dialog = std::make_shared<CountdownDialog>();
    // The time is appended after the seven characters of "switch@", which is why the test parses
    // from position 7.
    dialog->didAutoSwitch = [this] { events.push_back("switch@" + std::to_string(now())); };
    dialog->didCancel = [this] { events.push_back("cancel"); };
  }
  double now() const { return MainQueue::shared().now(); }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  WindowPtr appWindow;
  std::shared_ptr<CountdownDialog> dialog;
  std::vector<std::string> events;
};

TEST_F(PopupCountdownTest, CountsThreeTwoOneAndSwitchesAfterThreePointSixSeconds) {
  dialog->show();
  EXPECT_EQ(Application::shared().keyWindow(), appWindow);  // shown without becoming key
  EXPECT_EQ(Application::shared().windows().back(), dialog->window);
  driver.layout();
  Size card = Image::named("classroom-course-auto-switch-dialog")->size();
  EXPECT_EQ(dialog->card->frame(),
            Rect((375 - card.width) / 2, (667 - card.height) / 2, card.width, card.height));
  EXPECT_EQ(dialog->cancel->frame().maxY(), card.height - 27);

  driver.advance(0.3);
  EXPECT_EQ(dialog->count->text(), "3");
  driver.advance(1);
  EXPECT_EQ(dialog->count->text(), "2");
  driver.advance(1);
  EXPECT_EQ(dialog->count->text(), "1");
  // Brings the clock to 3.59 s, just short of the 3.3 s of counting plus the 0.3 s fade.
  driver.advance(1.29);
  EXPECT_TRUE(events.empty());
  // Taken weakly before the dialog clears its own pointer, so the test can see the release without
  // delaying it.
  std::weak_ptr<Window> popup = dialog->window;
  driver.advance(0.01);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_DOUBLE_EQ(std::stod(events[0].substr(7)), 3.6);
  EXPECT_EQ(dialog->shownCounts, (std::vector<int>{3, 2, 1}));
  EXPECT_TRUE(popup.expired());  // hidden and dropped: released
}

TEST_F(PopupCountdownTest, CancelAtAnyMomentNeverSwitches) {
  dialog->show();
  driver.advance(1.5);
  auto covered = driver.tap(appWindow);
  EXPECT_FALSE(covered);  // the pop-up window is above it
  ASSERT_TRUE(driver.tap("不，再学一次"));
  // Far past 3.6 s, so a timer left running would have added a switch event by now.
  driver.advance(10);
  EXPECT_EQ(events, (std::vector<std::string>{"cancel"}));
  EXPECT_EQ(Application::shared().windows().size(), 1u);

  events.clear();
  dialog->show();  // shown again: counts from three
  driver.advance(0.3);
  EXPECT_EQ(dialog->count->text(), "3");
  // Completes another 3.6 s. The one event shows that show() turned the switch back on after the
  // cancel.
  driver.advance(3.3);
  EXPECT_EQ(events.size(), 1u);
}

}  // namespace
