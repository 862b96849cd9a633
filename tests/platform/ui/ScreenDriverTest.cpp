/*
 * Exercises a driver that works the interface as a person would: it finds views by text or
 * reference, sends taps, presses, pans, swipes and scrolls, answers alerts and goes back. A tap
 * passes through the hit test, and its result says whether it was delivered, to which view, and
 * otherwise why not. The fixture shows a navigation controller in a key window and records button
 * taps by title, so the tests can compare what the driver reports with what the controls received.
 * Transitions run on a clock that the tests advance before reading the final state. The later
 * tests use the driver to check bar items, page containers and the application's record of system
 * requests.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Puts an empty root screen inside a navigation controller, so points near the top lie under a
// status bar of 20 and a navigation bar of 44. Frames in the tests start lower for that reason.
class ScreenDriverTest : public ::testing::Test {
 protected:
  ScreenDriverTest() : root(std::make_shared<ViewController>()) {
    window = std::make_shared<Window>();
    nav = NavigationController::make(root);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
  }
  // Adds a button to the given parent, or to the root screen's view when there is none. Its title
  // is copied into the handler and pushed to taps, so that list shows which buttons really fired
  // and in what order.
  std::shared_ptr<Button> button(const std::string& title, const Rect& frame,
                                 const ViewPtr& parent = nullptr) {
    auto b = Button::make();
    b->setTitle(title);
    b->setFrame(frame);
    (parent ? parent : root->view())->addSubview(b);
    b->addTarget([this, title](Control&) { taps.push_back(title); }, ControlEventTouchUpInside);
    return b;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<ViewController> root;
  std::shared_ptr<NavigationController> nav;
  WindowPtr window;
  // Titles of the buttons that received a touch, oldest first. The handlers reach it through the
  // fixture, so buttons must not be tapped after the fixture is gone.
  std::vector<std::string> taps;
};

TEST_F(ScreenDriverTest, TapsGoThroughTheHitTestAndSayWhyNot) {
  auto ok = button("ok", {10, 100, 80, 40});
  EXPECT_TRUE(driver.tap(ok));

  auto hidden = button("hidden", {10, 150, 80, 40});
  hidden->setHidden(true);
  EXPECT_EQ(driver.tap(hidden).reason, "Button \"hidden\" is hidden");
  EXPECT_EQ(driver.findText("hidden"), nullptr);
  // A search skips hidden views unless asked to include them, hence the null result just above for
  // the same text.
  EXPECT_EQ(driver.find({.text = "hidden", .includeHidden = true}), hidden);

  auto disabled = button("off", {10, 200, 80, 40});
  disabled->setEnabled(false);
  EXPECT_EQ(driver.tap(disabled).reason, "Button \"off\" is disabled");

  auto holder = std::make_shared<View>(Rect(0, 250, 375, 50));
  holder->setUserInteractionEnabled(false);
  root->view()->addSubview(holder);
  auto inside = button("inside", {0, 0, 80, 40}, holder);
  // The hit test passes over the holder and its button; nothing behind them takes the touch.
  EXPECT_EQ(driver.tap(inside).reason, "nothing under View responds to the touch");

  auto under = button("under", {10, 320, 80, 40});
  // Added after the button, so it lies in front. It spans y 300 to 400 and the button 320 to 360,
  // so the whole button is behind it.
  auto cover = std::make_shared<View>(Rect(0, 300, 375, 100));
  root->view()->addSubview(cover);
  EXPECT_EQ(driver.tap(under).reason, "Button \"under\" is covered by View");

  auto clip = std::make_shared<View>(Rect(0, 420, 100, 20));
  clip->setClipsToBounds(true);
  root->view()->addSubview(clip);
  // At x 200 inside a parent that clips at 100, so no part of the button shows, although the
  // screen itself is wide enough for it.
  auto away = button("away", {200, 0, 50, 20}, clip);
  EXPECT_EQ(driver.tap(away).reason, "Button \"away\" is off screen");

  // None of the refused taps reached a handler, including the one on the covered button.
  EXPECT_EQ(taps, (std::vector<std::string>{"ok"}));
  EXPECT_EQ(driver.tap("nothing").reason, "nothing shows \"nothing\"");
}

// A person scrolls a button below the fold (or one scrolled past) into sight before tapping it;
// a scroll view that turns pages is left alone, and one already showing the button does not move.
TEST_F(ScreenDriverTest, ATapScrollsWhatLiesOutsideTheScrollViewIntoSightFirst) {
  auto scroll = std::make_shared<ScrollView>(Rect(0, 0, 375, 667));
  scroll->setContentSize({375, 2000});
  root->view()->addSubview(scroll);
  auto near = button("near", {10, 200, 80, 40}, scroll);
  auto far = button("far", {10, 1500, 80, 40}, scroll);
  driver.layout();
  // Kept as measured, since the scroll view sets its own resting offset under the bar; the later
  // checks compare against it.
  const double start = scroll->contentOffset().y;  // below the navigation bar
  EXPECT_TRUE(driver.tap(near));
  EXPECT_EQ(scroll->contentOffset().y, start);
  // The second tap in the message is evaluated only when the assertion fails, so a passing run
  // taps the button once.
  ASSERT_TRUE(driver.tap(far)) << driver.tap(far).reason;
  // Its bottom at the bottom of what shows.
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 1540 - 667);
  ASSERT_TRUE(driver.tap(near));
  // The button's top, at 200, is brought to the lower edge of the bars, 20 + 44 = 64. The offset
  // becomes 136, the smallest move that shows the whole button when coming from below.
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 200 - 64);  // below the navigation bar
  EXPECT_EQ(taps, (std::vector<std::string>{"near", "far", "near"}));

  scroll->setPagingEnabled(true);
  // Goes back to the start so that the far button is out of sight again. With paging on, the
  // driver reports it instead of scrolling to it.
  scroll->setContentOffset({0, start});
  EXPECT_EQ(driver.tap(far).reason, "Button \"far\" is off screen");
}

// A row whose content takes no touches (a list in edit mode): a tap on the content selects the
// row, and the control inside the content never sees it.
TEST_F(ScreenDriverTest, ATapInsideAViewThatTakesNoTouchesGoesToTheNearestAncestorThatTakesIt) {
  auto row = std::make_shared<View>(Rect(0, 100, 375, 60));
  root->view()->addSubview(row);
  // Counts taps that reach the row's recognizer. Two come from the loop below and one from the tap
  // by text, making three.
  int rowTaps = 0;
  row->addGestureRecognizer(
      std::make_shared<TapGestureRecognizer>([&](GestureRecognizer&) { ++rowTaps; }));
  auto content = std::make_shared<View>(Rect(0, 0, 375, 60));
  content->setUserInteractionEnabled(false);
  row->addSubview(content);
  auto title = std::make_shared<Label>("第一课");
  title->setFrame({10, 10, 100, 20});
  content->addSubview(title);
  auto play = button("play", {300, 10, 60, 40}, content);

  for (const auto& target : std::vector<std::shared_ptr<View>>{title, play}) {
    const auto touch = driver.tap(target);
    ASSERT_TRUE(touch.delivered) << touch.reason;
    // The result names the view that took the touch, not the one that was aimed at.
    EXPECT_EQ(touch.receiver, row);
  }
  const auto byText = driver.tap("第一课");
  ASSERT_TRUE(byText.delivered) << byText.reason;
  EXPECT_EQ(rowTaps, 3);
  EXPECT_TRUE(taps.empty()) << "the button inside took no tap";

  // Once the content takes touches again, its button takes its own.
  content->setUserInteractionEnabled(true);
  // The button is now hit first and takes the touch as a control, so the row's count stays at
  // three.
  EXPECT_EQ(driver.tap(play).receiver, play);
  EXPECT_EQ(taps, std::vector<std::string>{"play"});
  EXPECT_EQ(rowTaps, 3);
}

// The label has no recognizer of its own, so the touch must climb to the card. The card carries
// three recognizers, and the three actions of the driver must each set off the matching one.
TEST_F(ScreenDriverTest, GesturesOfTheViewOrItsAncestorsTakeTouchesUnlessDisabled) {
  auto card = std::make_shared<View>(Rect(20, 100, 200, 100));
  root->view()->addSubview(card);
  auto label = std::make_shared<Label>("中国");
  label->setFrame({10, 10, 40, 20});
  card->addSubview(label);
  int tapped = 0, pressed = 0;
  Point moved;
  auto tap = std::make_shared<TapGestureRecognizer>([&](GestureRecognizer& g) {
    ++tapped;
    EXPECT_EQ(g.view(), card);
    // The label starts at (10, 10) in the card and measures 40 by 20, so its middle is (10 + 20,
    // 10 + 10) in the card's coordinates.
    EXPECT_EQ(g.locationInView(card.get()), (Point{30, 20}));  // the label's middle
  });
  card->addGestureRecognizer(tap);
  card->addGestureRecognizer(std::make_shared<LongPressGestureRecognizer>(
      [&](GestureRecognizer& g) { pressed += g.state() == GestureState::Began; }));
  card->addGestureRecognizer(std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& g) {
    // Overwritten on each callback, so what remains is the translation of the last one, the full
    // distance of the pan.
    moved = static_cast<PanGestureRecognizer&>(g).translationInView(nullptr);
  }));
  EXPECT_TRUE(driver.tap(label));  // the label lets the touch through to its card
  EXPECT_TRUE(driver.longPress(card));
  EXPECT_TRUE(driver.pan(card, {0, 120}));
  EXPECT_EQ(tapped, 1);
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(moved, (Point{0, 120}));
  tap->setEnabled(false);
  // The press and pan recognizers are still enabled, but they do not make a tap count as
  // delivered.
  EXPECT_FALSE(driver.tap(card));
}

// Follows an alert over a pushed screen. While it is up, going back is refused; once it is
// answered, the same call pops the screen.
TEST_F(ScreenDriverTest, AnswersAlertsByActionTitleAndGoesBack) {
  auto next = std::make_shared<ViewController>();
  next->setTitle("详情");
  nav->pushViewController(next, false);
  auto alert = AlertController::make("令牌已过期", "您需要重新登录");
  std::vector<std::string> chosen;
  alert->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
  alert->addAction(AlertAction::make("确定", AlertActionStyle::Default,
                                     [&](AlertAction& a) { chosen.push_back(a.title()); }));
  next->present(alert, true);
  EXPECT_EQ(driver.visibleAlert(), alert);
  EXPECT_NE(driver.dump().find("\"您需要重新登录\""), std::string::npos);
  EXPECT_FALSE(driver.goBack());  // the alert covers the back button
  // No action carries this title, so the alert stays up and the next answer can still find it.
  EXPECT_FALSE(driver.answerAlert("好"));
  EXPECT_TRUE(driver.answerAlert("确定"));
  EXPECT_EQ(chosen, (std::vector<std::string>{"确定"}));
  EXPECT_EQ(driver.visibleAlert(), nullptr);

  EXPECT_EQ(driver.visibleScreen(), next);
  EXPECT_TRUE(driver.goBack());
  // The pop is animated, so the root is read as the visible screen after the transition has run
  // its time.
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(driver.visibleScreen(), root);
  // The root is the bottom of the stack, so there is nothing to go back to.
  EXPECT_FALSE(driver.goBack());
}

// Pins the text format of the dump, two spaces of indent for each level. Colours are printed in
// hexadecimal, so rgb(233, 77, 77) reads #E94D4D. State words such as "key" and "disabled" end the
// line of the view they describe.
TEST_F(ScreenDriverTest, DumpShowsClassNameFrameTextsAndStatesIndented) {
  root->setTitle("首页");
  auto b = button("登录", {20, 100, 335, 50});
  b->setName("login");
  b->setBackgroundColor(Color::rgb(233, 77, 77));
  b->layer().setCornerRadius(7.5);
  b->setEnabled(false);
  std::string dump = driver.dump();
  EXPECT_NE(dump.find("Window (0,0,375,667) key\n"
                      "  View [NavigationController] (0,0,375,667)\n"
                      "    View [ViewController] (0,0,375,667)\n"
                      "      Button #login (20,100,335,50) \"登录\" titleColor=#FFFFFF "
                      "font=system 18 bg=#E94D4D radius=7.5 disabled\n"),
            std::string::npos)
      << dump;
  // Checked apart from the block above, so the test does not depend on what is printed between the
  // two.
  EXPECT_NE(dump.find("    NavigationBar (0,20,375,44)\n      Label #navigation.title"),
            std::string::npos)
      << dump;
}

TEST_F(ScreenDriverTest, ActionSheetSitsAtTheBottomAndIsAnsweredByTitle) {
  auto sheet = AlertController::make(std::nullopt, std::nullopt, AlertControllerStyle::ActionSheet);
  std::string picked;
  for (const char* title : {"拍照", "从相册选择"}) {
    sheet->addAction(AlertAction::make(title, AlertActionStyle::Default,
                                       [&](AlertAction& a) { picked = a.title(); }));
  }
  sheet->addAction(AlertAction::make("取消", AlertActionStyle::Cancel));
  root->present(sheet, false);
  driver.layout();
  auto cancel = sheet->buttonFor(sheet->actionTitled("取消"));
  // Converting to a null view gives window coordinates. The cancel button's lower edge must be at
  // 657, 10 points above the bottom of the screen.
  EXPECT_DOUBLE_EQ(cancel->convertRectTo(cancel->bounds(), nullptr).maxY(), 667 - 10);
  // Answering runs the action and also dismisses the sheet, which the last check confirms.
  EXPECT_TRUE(driver.answerAlert("从相册选择"));
  EXPECT_EQ(picked, "从相册选择");
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ScreenDriverTest, BarItemsAppearanceAndPopsToAScreen) {
  // The appearance is shared by the whole process and is picked up by bars created afterwards, so
  // a fresh controller is needed to see it.
  NavigationBar::appearance().barTintColor = Color::white(250.0 / 255);
  auto fresh = NavigationController::make(std::make_shared<ViewController>());
  EXPECT_EQ(fresh->navigationBar()->barTintColor(), Color::white(250.0 / 255));
  // Puts the defaults back. Otherwise bars made later, in other tests too, would take this tint.
  NavigationBar::appearance() = NavigationBarAppearance{};

  // Mirrors the navigation stack from the bottom up: the root at 0, then the three pushed screens
  // at 1 to 3.
  std::vector<ViewControllerPtr> screens{root};
  for (int i = 0; i < 3; ++i) {
    screens.push_back(std::make_shared<ViewController>());
    nav->pushViewController(screens.back(), false);
  }
  int done = 0;
  screens.back()->navigationItem()->setRightBarButtonItem(
      BarButtonItem::withTitle("完成", BarButtonItemStyle::Done, [&](BarButtonItem&) { ++done; }));
  EXPECT_TRUE(driver.tap("完成"));
  EXPECT_EQ(done, 1);
  bool completed = false;
  auto popped = nav->popToViewController(screens[1], true, [&] { completed = true; });
  // The removed screens come back in stack order, lowest first. The target, screens[1], stays and
  // is not among them.
  EXPECT_EQ(popped, (std::vector<ViewControllerPtr>{screens[2], screens[3]}));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(completed);
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{root, screens[1]}));
  EXPECT_EQ(screens[3]->navigationController(), nullptr);
  EXPECT_EQ(driver.findText("完成"), nullptr);
  nav->setNavigationBarHidden(true, true);
  // With the navigation bar hidden, the 20 points of the status bar remain out of the former 64.
  EXPECT_EQ(screens[1]->topLayoutGuideLength(), 20);
  // Only screens[1] is above the root by now, so one screen is popped.
  EXPECT_EQ(nav->popToRootViewController(false).size(), 1u);
}

// Changes an item after its button is already on the bar. The button is fetched once and checked
// again at the end, so an update must reach that same view and not merely a replacement.
TEST_F(ScreenDriverTest, AShownBarItemTakesItsNewStateAndColourAtOnce) {
  int sent = 0;
  auto item =
      BarButtonItem::withTitle("发表", BarButtonItemStyle::Plain, [&](BarButtonItem&) { ++sent; });
  item->setEnabled(false);
  root->navigationItem()->setRightBarButtonItem(item);
  auto shown = std::dynamic_pointer_cast<Button>(item->barView());
  ASSERT_NE(shown, nullptr);
  EXPECT_FALSE(driver.tap("发表"));
  EXPECT_EQ(sent, 0);

  item->setEnabled(true);
  TextAttributes red;
  red.foregroundColor = Color::rgb(255, 112, 112);
  // Set after the item is shown, so the colour has to be passed on to the existing button.
  item->setTitleTextAttributes(red, ControlStateNormal);
  EXPECT_TRUE(driver.tap("发表"));
  EXPECT_EQ(sent, 1);
  EXPECT_TRUE(shown->isEnabled());
  EXPECT_EQ(shown->titleColor(ControlStateNormal), Color::rgb(255, 112, 112));

  item->setEnabled(false);
  EXPECT_FALSE(driver.tap("发表"));
  EXPECT_EQ(sent, 1);
}

TEST_F(ScreenDriverTest, AShownBarItemTakesANewTitleAndTheBarMakesRoomForIt) {
  // In a toolbar between two flexible spaces, and in the navigation bar.
  auto bar = std::make_shared<Toolbar>(Rect{0, 623, 375, 44});
  root->view()->addSubview(bar);
  auto inToolbar = BarButtonItem::withTitle("删除", BarButtonItemStyle::Plain);
  auto flexible = [] { return BarButtonItem::withSystemItem(BarButtonSystemItem::FlexibleSpace); };
  bar->setItems({flexible(), inToolbar, flexible()});
  auto inNavigationBar = BarButtonItem::withTitle("全选", BarButtonItemStyle::Plain);
  root->navigationItem()->setRightBarButtonItem(inNavigationBar);
  // Lets the bars build and lay out their buttons before they are fetched and measured.
  driver.settle();
  auto toolbarButton = std::dynamic_pointer_cast<Button>(inToolbar->barView());
  auto navigationButton = std::dynamic_pointer_cast<Button>(inNavigationBar->barView());
  // The tests below hold on to these two buttons, so new titles must reach the same views.
  ASSERT_TRUE(toolbarButton && navigationButton);
  const double narrow = toolbarButton->frame().width();

  inToolbar->setTitle("删除(12)");
  inNavigationBar->setTitle("取消全选");
  driver.settle();
  EXPECT_EQ(toolbarButton->title(ControlStateNormal), "删除(12)");
  EXPECT_EQ(navigationButton->title(ControlStateNormal), "取消全选");
  EXPECT_TRUE(driver.findText("删除(12)"));
  EXPECT_TRUE(driver.findText("取消全选"));
  EXPECT_FALSE(driver.findText("全选"));
  // Wider, and still centred between the spaces; the navigation bar's item still ends at its
  // right margin.
  EXPECT_GT(toolbarButton->frame().width(), narrow);
  // The two flexible spaces share what is left equally, so growing the button moves both of its
  // edges and keeps its middle at 187.5.
  EXPECT_DOUBLE_EQ(toolbarButton->frame().midX(), 375.0 / 2);
  // Measured with the long title and compared after the short one is back. An item that kept its
  // left edge instead would end further left.
  const double navigationRight = navigationButton->frame().maxX();
  inNavigationBar->setTitle("全选");
  driver.settle();
  EXPECT_DOUBLE_EQ(navigationButton->frame().maxX(), navigationRight);
  EXPECT_TRUE(driver.findText("全选"));

  // An image, too.
  auto image = Image::withColor(Color::white(0.5), {20, 20});
  inToolbar->setImage(image);
  // Read without settling first: the image reaches the button as soon as it is set.
  EXPECT_EQ(toolbarButton->image(ControlStateNormal), image);
}

// Serves a fixed list of screens as pages and logs finished turns. It acts as both data source and
// delegate, so a test can hand the same object to both.
class Pages : public PageViewControllerDataSource, public PageViewControllerDelegate {
 public:
  explicit Pages(int count) {
    for (int i = 0; i < count; ++i) screens.push_back(std::make_shared<ViewController>());
  }
  ViewControllerPtr viewControllerBefore(PageViewController&, const ViewControllerPtr& s) override {
    int i = indexOf(s);
    // Null before the first page is what makes a backward swipe there fail.
    return i > 0 ? screens[i - 1] : nullptr;
  }
  ViewControllerPtr viewControllerAfter(PageViewController&, const ViewControllerPtr& s) override {
    int i = indexOf(s);
    // Null after the last page: with three screens, index 2 gives 3, which is not below the size.
    return i + 1 < static_cast<int>(screens.size()) ? screens[i + 1] : nullptr;
  }
  void didFinishAnimating(PageViewController&, bool, const std::vector<ViewControllerPtr>& previous,
                          bool completed) override {
    // Stores the index of the page that was left, not the one arrived at. A turn from page 0 to
    // page 1 logs 0, and an abandoned turn logs nothing.
    if (completed) finished.push_back(indexOf(previous.front()));
  }
  // Compares by identity and returns -1 for a screen that is not in the list.
  int indexOf(const ViewControllerPtr& s) const {
    for (std::size_t i = 0; i < screens.size(); ++i) {
      if (screens[i] == s) return static_cast<int>(i);
    }
    return -1;
  }
  std::vector<ViewControllerPtr> screens;
  std::vector<int> finished;
};

TEST_F(ScreenDriverTest, PageContainerSwipesThroughItsDataSourceUntilItIsCleared) {
  auto pages = std::make_shared<PageViewController>();
  auto source = std::make_shared<Pages>(3);
  pages->setDataSource(source);
  pages->setDelegate(source);
  bool set = false;
  pages->setViewControllers({source->screens[0]}, PageNavigationDirection::Forward, false,
                            [&](bool finished) { set = finished; });
  // Without animation the completion has already run when setViewControllers returns.
  EXPECT_TRUE(set);
  nav->pushViewController(pages, false);
  auto page0 = source->screens[0]->view();
  EXPECT_FALSE(driver.swipe(page0, PageNavigationDirection::Reverse));
  EXPECT_TRUE(driver.swipe(page0, PageNavigationDirection::Forward));
  // The swipe was accepted, but the delegate hears of it when the transition ends and not when it
  // starts.
  EXPECT_TRUE(source->finished.empty());
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(source->finished, (std::vector<int>{0}));
  EXPECT_EQ(pages->viewControllers().front(), source->screens[1]);
  EXPECT_EQ(driver.visibleScreen(), source->screens[1]);
  EXPECT_TRUE(source->screens[1]->isVisible());
  EXPECT_FALSE(source->screens[0]->isVisible());
  // With no data source there is no neighbour to ask for, so the next swipe fails although a third
  // screen exists.
  pages->setDataSource(nullptr);
  EXPECT_FALSE(driver.swipe(source->screens[1]->view(), PageNavigationDirection::Forward));
}

TEST_F(ScreenDriverTest, PagesShownLaterStayUnderWhatTheContainerPutOverItsPages) {
  auto pages = std::make_shared<PageViewController>();
  auto source = std::make_shared<Pages>(2);
  pages->setDataSource(source);
  pages->setViewControllers({source->screens[0]}, PageNavigationDirection::Forward, false);
  nav->pushViewController(pages, false);
  // Added to the container's own view, over the first page. Pages shown later must be inserted
  // below it, or they would cover the button and its taps would fail.
  auto back = button("返回", {15, 46, 40, 40}, pages->view());
  for (bool animated : {false, true}) {
    SCOPED_TRACE(animated);
    // The first round shows screen 1 without animation; the second returns to screen 0 with it.
    // The swipe after the loop therefore starts from screen 0.
    const auto& next = source->screens[animated ? 0 : 1];
    pages->setViewControllers({next}, PageNavigationDirection::Forward, animated);
    driver.advance(ViewController::kTransitionDuration);
    // The last subview is the front one.
    EXPECT_EQ(pages->view()->subviews().back(), back);
    EXPECT_EQ(next->view()->superview(), pages->view());
    ASSERT_TRUE(driver.tap(back));
  }
  EXPECT_TRUE(driver.swipe(source->screens[0]->view(), PageNavigationDirection::Forward));
  driver.advance(ViewController::kTransitionDuration);
  EXPECT_EQ(pages->view()->subviews().back(), back);
  EXPECT_EQ(taps, (std::vector<std::string>{"返回", "返回"}));
}

TEST_F(ScreenDriverTest, ApplicationRecordsWhatItAsksOfTheSystem) {
  auto& app = Application::shared();
  bool opened = false;
  app.openURL("https://www.syw.example/about", [&](bool ok) { opened = ok; });
  app.openSettings();
  // Lets the answer to openURL arrive before it is checked.
  driver.settle();
  EXPECT_TRUE(opened);
  // Opening the settings is recorded as a URL as well, in the order of the calls.
  EXPECT_EQ(app.openedURLs(), (std::vector<std::string>{"https://www.syw.example/about",
                                                        Application::kOpenSettingsURL}));
  // A scheme counts as openable after it has been listed, which the test does between the two
  // checks.
  EXPECT_FALSE(app.canOpenURL("weixin://"));
  app.setOpenableSchemes({"weixin"});
  EXPECT_TRUE(app.canOpenURL("weixin://"));
  app.setIconBadgeNumber(3);
  EXPECT_EQ(app.iconBadgeNumber(), 3);
  EXPECT_EQ(app.supportedInterfaceOrientations(window), OrientationPortrait);
}

TEST_F(ScreenDriverTest, AnAttachedDriverSeesTheRunningScreenWithoutResettingIt) {
  auto b = button("继续", {10, 100, 80, 40});
  // Takes hold of the screen that is already up. The window, the button and its handler must all
  // still be there, so the tap is recorded by the fixture.
  auto attached = platform::testing::ScreenDriver::attached();
  EXPECT_EQ(attached.keyWindow(), window);
  EXPECT_TRUE(attached.tap("继续"));
  EXPECT_EQ(taps, (std::vector<std::string>{"继续"}));
}

}  // namespace
