/*
 * Checks how windows and screen controllers hand over to one another: root replacement, push and
 * pop, tabs, alerts, modal presentation, message overlays and extra windows. Screens write their
 * life-cycle calls into one journal owned by the fixture, and the tests compare it with the exact
 * order expected. Animated changes split in two, with the "will" calls made at once and the "did"
 * calls and completions made when the main queue's clock reaches the end of the transition. Tests
 * therefore clear the journal before the step they examine and advance the clock by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayerAnimation.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ProgressRingView.h"
#include "platform/ui/SnapshotView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TabBarItem.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// A screen that records its life cycle into a shared journal.
class JournalScreen : public ViewController {
 public:
  // The journal is held by reference and shared between screens, which is what puts their calls in
  // one sequence. It must outlive the screens that write to it.
  JournalScreen(std::string name, std::vector<std::string>& journal)
      : name_(std::move(name)), journal_(journal) {}
  void viewDidLoad() override { journal_.push_back(name_ + ".load"); }
  void viewWillAppear(bool a) override { log("willAppear", a); }
  void viewDidAppear(bool a) override { log("didAppear", a); }
  void viewWillDisappear(bool a) override { log("willDisappear", a); }
  void viewDidDisappear(bool a) override { log("didDisappear", a); }

 private:
  // Marks animated calls with "(a)", so "A.willAppear(a)" and "A.willAppear" tell the two kinds
  // apart in the expected lists.
  void log(const char* what, bool animated) {
    journal_.push_back(name_ + "." + what + (animated ? "(a)" : ""));
  }
  std::string name_;
  std::vector<std::string>& journal_;
};

class ScreensTest : public ::testing::Test {
 protected:
  ScreensTest() {
    // The application and the display are shared by the whole process, so windows or settings from
    // an earlier test would otherwise show up here.
    Application::shared().resetForTesting();
    Display::main().reset();
  }
  // Runs before the members are destroyed, so a life-cycle call made during the reset still has a
  // journal to write to.
  ~ScreensTest() override { Application::shared().resetForTesting(); }

  std::shared_ptr<JournalScreen> screen(const std::string& name) {
    return std::make_shared<JournalScreen>(name, journal);
  }
  // Some callers drop the result. The window stays alive while it is shown, and its root screen
  // with it.
  WindowPtr showWindow(const ViewControllerPtr& root) {
    auto window = std::make_shared<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    return window;
  }

  platform::testing::TestHome home;
  std::vector<std::string> journal;
};

using Journal = std::vector<std::string>;

TEST_F(ScreensTest, WindowRootAppearsWhenShownAndIsReplacedWithCallbacksInOrder) {
  auto a = screen("A");
  auto window = showWindow(a);
  EXPECT_EQ(journal, (Journal{"A.load", "A.willAppear", "A.didAppear"}));
  EXPECT_EQ(a->view()->frame(), Rect(0, 0, 375, 667));
  EXPECT_EQ(Application::shared().keyWindow(), window);

  journal.clear();
  auto b = screen("B");
  window->setRootViewController(b);
  // The new root is loaded first. Then the "will" calls go out for the old and the new screen, and
  // after them the "did" calls in the same order.
  EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear",
                              "B.didAppear"}));
  EXPECT_EQ(a->view()->superview(), nullptr);
  EXPECT_EQ(b->view()->superview(), window);
}

TEST_F(ScreensTest, AnimatedPushDeliversAppearanceInOrderAndCompletesOnTheClock) {
  auto a = screen("A");
  auto nav = NavigationController::make(a);
  auto window = showWindow(nav);
  journal.clear();
  auto b = screen("B");
  bool completed = false;
  nav->pushViewController(b, true, [&] { completed = true; });
  // The push loads the new screen and sends the "will" calls before it returns; the "did" calls
  // wait for the clock.
  EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear(a)", "B.willAppear(a)"}));
  // The stack already has its final content while the animation is still running.
  EXPECT_EQ(nav->topViewController(), b);
  EXPECT_EQ(b->navigationController(), nav);
  // Stops just before the end, to show that the completion waits for the full duration.
  MainQueue::shared().advance(ViewController::kTransitionDuration - 0.01);
  EXPECT_FALSE(completed);
  MainQueue::shared().advance(0.01);
  EXPECT_TRUE(completed);
  EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear(a)", "B.willAppear(a)",
                              "A.didDisappear(a)", "B.didAppear(a)"}));

  journal.clear();
  // Without animation the four calls are all made before popViewController returns, with no clock
  // involved.
  EXPECT_EQ(nav->popViewController(false), b);
  EXPECT_EQ(journal, (Journal{"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->parent(), nullptr);
  EXPECT_EQ(nav->viewControllers(), (std::vector<ViewControllerPtr>{a}));
}

TEST_F(ScreensTest, NavigationBarShowsTitleAndBackButtonThatPops) {
  auto a = screen("A");
  a->setTitle("首页");
  auto nav = NavigationController::make(a);
  auto window = showWindow(nav);
  auto b = screen("B");
  b->setTitle("登录");
  nav->pushViewController(b, false);
  window->layoutIfNeeded();
  auto bar = nav->navigationBar();
  EXPECT_EQ(bar->frame(), Rect(0, 20, 375, 44));
  EXPECT_EQ(bar->titleLabel()->text(), "登录");
  ASSERT_NE(bar->backButton(), nullptr);
  // The back button takes its text from the title of the screen below.
  EXPECT_EQ(bar->backButton()->currentTitle(), "首页");
  // The status bar's 20 points plus the bar's 44.
  EXPECT_EQ(b->topLayoutGuideLength(), 64);
  bar->backButton()->touchUp(true);
  // More than enough time for the pop to finish, after which the root has no back button.
  MainQueue::shared().advance(1);
  EXPECT_EQ(nav->topViewController(), a);
  EXPECT_EQ(bar->backButton(), nullptr);
}

// Each tab holds its own navigation stack. Screens load on first showing, and whether the tab bar
// is visible depends on the screen on top of the selected stack.
TEST_F(ScreensTest, TabSelectionSwitchesScreensAndPushedScreensCanHideTheBar) {
  auto a = screen("A"), b = screen("B");
  a->setTabBarItem(std::make_shared<TabBarItem>("课堂", nullptr, nullptr));
  b->setTabBarItem(std::make_shared<TabBarItem>("书架", nullptr, nullptr));
  auto navA = NavigationController::make(a);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({navA, NavigationController::make(b)});
  std::vector<std::size_t> selections;
  tabs->setDidSelectViewController([&](TabBarController& t, const ViewControllerPtr&) {
    selections.push_back(t.selectedIndex());
  });
  auto window = showWindow(tabs);
  // B is missing because its tab has not been selected yet; its load appears in the next list.
  EXPECT_EQ(journal, (Journal{"A.load", "A.willAppear", "A.didAppear"}));
  journal.clear();
  tabs->tabBar()->buttonAt(1)->touchUp(true);
  EXPECT_EQ(journal, (Journal{"B.load", "A.willDisappear", "B.willAppear", "A.didDisappear",
                              "B.didAppear"}));
  EXPECT_EQ(selections, (std::vector<std::size_t>{1}));

  tabs->setSelectedIndex(0);
  auto pushed = screen("C");
  // Set before the push, since the bar is hidden as part of it. Popping brings the bar back
  // without any further call.
  pushed->setHidesBottomBarWhenPushed(true);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  navA->pushViewController(pushed, false);
  EXPECT_TRUE(tabs->tabBar()->isHidden());
  navA->popViewController(false);
  EXPECT_FALSE(tabs->tabBar()->isHidden());
  EXPECT_EQ(tabs->visibleScreen(), a);
}

TEST_F(ScreensTest, AlertActionDismissesThenRunsItsHandler) {
  auto root = screen("Root");
  auto window = showWindow(root);
  auto alert = AlertController::make("提示", "您需要重新登录");
  std::vector<std::string> order;
  alert->addAction(AlertAction::make("确定", AlertActionStyle::Cancel, [&](AlertAction&) {
    // Records the state at the moment the handler runs. A handler called before the dismissal
    // would leave "handler while shown" in the list.
    order.push_back(root->presentedViewController() ? "handler while shown" : "handler after");
  }));
  root->present(alert, true);
  EXPECT_EQ(root->presentedViewController(), alert);
  EXPECT_EQ(alert->presentingViewController(), root);
  EXPECT_EQ(alert->view()->superview(), window);
  EXPECT_TRUE(root->isVisible());  // an alert does not cover its presenter

  auto second = AlertController::make("again", std::nullopt);
  root->present(second, false);  // already presenting: refused
  EXPECT_EQ(root->presentedViewController(), alert);

  // No time has passed since the animated presentation, so an alert can be answered while it is
  // still coming in.
  EXPECT_TRUE(alert->choose(alert->actionTitled("确定")));
  EXPECT_EQ(order, (std::vector<std::string>{"handler after"}));
  EXPECT_EQ(alert->view()->superview(), nullptr);
}

TEST_F(ScreensTest, FullScreenPresentationCoversThePresenterUntilDismissed) {
  auto root = screen("Root");
  auto window = showWindow(root);
  journal.clear();
  auto modal = screen("Modal");
  root->present(modal, false);
  // Here the arriving screen gets its "will" call first, unlike the root replacement above, where
  // the leaving screen does.
  EXPECT_EQ(journal, (Journal{"Modal.load", "Modal.willAppear", "Root.willDisappear",
                              "Root.didDisappear", "Modal.didAppear"}));
  // A covered presenter's view is taken out of the window, not merely hidden behind the modal.
  EXPECT_EQ(root->view()->superview(), nullptr);
  journal.clear();
  bool done = false;
  modal->dismiss(true, [&] { done = true; });
  // The presenter's view must be back as soon as the dismissal starts, because it is seen behind
  // the departing modal.
  EXPECT_EQ(root->view()->superview(), window);
  EXPECT_FALSE(done);
  MainQueue::shared().advance(ViewController::kTransitionDuration);
  EXPECT_TRUE(done);
  EXPECT_EQ(journal, (Journal{"Modal.willDisappear(a)", "Root.willAppear(a)",
                              "Modal.didDisappear(a)", "Root.didAppear(a)"}));
  EXPECT_EQ(root->presentedViewController(), nullptr);
}

// Runs both styles through the same steps: start, halfway and end of the presentation, then the
// dismissal. The values come from the layer's presentation side, as the view's own properties
// already hold the final state.
TEST_F(ScreensTest, TransitionStylesAnimateThePresentedViewOnTheClock) {
  struct Case {
    ModalTransitionStyle style;
    std::string keyPath;
    double hidden, shown;  // the animated value off screen and on screen
  };
  const double middle = Display::main().bounds().midY();
  const double height = Display::main().bounds().height();
  // On a 667-point screen the middle is 333.5, so the covering view starts at 1000.5, one full
  // height lower. The dissolve goes from 0 to 1 in opacity.
  const std::vector<Case> cases = {
      {ModalTransitionStyle::CoverVertical, "position.y", middle + height, middle},
      {ModalTransitionStyle::CrossDissolve, "opacity", 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keyPath);
    // Clears the previous round's window, so each case starts with a fresh one.
    Application::shared().resetForTesting();
    auto root = screen("Root");
    showWindow(root);
    auto modal = screen("Modal");
    EXPECT_EQ(modal->modalTransitionStyle(), ModalTransitionStyle::CoverVertical);
    modal->setModalTransitionStyle(c.style);
    journal.clear();
    bool presented = false;
    root->present(modal, true, [&] { presented = true; });
    // A reference into the modal's view. It stays valid because the local pointer keeps the modal
    // alive past the dismissal.
    auto& layer = modal->view()->layer();
    auto animation = layer.animationForKey(ViewController::kTransitionAnimationKey);
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->keyPath, c.keyPath);
    EXPECT_EQ(layer.presentationValue(c.keyPath), c.hidden);
    MainQueue::shared().advance(ViewController::kTransitionDuration / 2);
    // Halfway in time is halfway in value: (1000.5 + 333.5) / 2 = 667 for the cover, and 0.5 for
    // the dissolve.
    EXPECT_DOUBLE_EQ(*layer.presentationValue(c.keyPath), (c.hidden + c.shown) / 2);
    EXPECT_FALSE(presented);
    MainQueue::shared().advance(ViewController::kTransitionDuration / 2);
    EXPECT_TRUE(presented);
    // The finished animation is removed, so it cannot go on overriding the layer's own values.
    EXPECT_FALSE(layer.animationForKey(ViewController::kTransitionAnimationKey));
    EXPECT_EQ(journal.back(), "Modal.didAppear(a)");
    // The view rests in place, fully shown.
    EXPECT_EQ(modal->view()->frame(), Display::main().bounds());
    EXPECT_EQ(modal->view()->alpha(), 1);

    bool dismissed = false;
    modal->dismiss(true, [&] { dismissed = true; });
    // The dismissal starts from the fully shown value, so the view does not jump.
    EXPECT_EQ(layer.presentationValue(c.keyPath), c.shown);
    MainQueue::shared().advance(ViewController::kTransitionDuration);
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(root->presentedViewController(), nullptr);
  }
  // Without animation nothing runs.
  auto root = screen("Root");
  showWindow(root);
  auto modal = screen("Modal");
  modal->setModalTransitionStyle(ModalTransitionStyle::CrossDissolve);
  root->present(modal, false);
  EXPECT_FALSE(modal->view()->layer().animationForKey(ViewController::kTransitionAnimationKey));
}

TEST_F(ScreensTest, AScreenInAContainerSeesWhatItAskedToPresentUntilItIsDismissed) {
  auto inner = screen("Inner");
  auto navigation = NavigationController::make(inner);
  showWindow(navigation);
  auto modal = screen("Modal");
  // Asked of the inner screen, which is not the one that ends up presenting.
  inner->present(modal, false);
  // The outermost container presents; the asking screen sees it too.
  EXPECT_EQ(navigation->presentedViewController(), modal);
  EXPECT_EQ(inner->presentedViewController(), modal);
  EXPECT_EQ(navigation->visibleViewController(), modal);
  // Dismissing on the container clears what the inner screen sees as well, so the two cannot
  // disagree.
  navigation->dismiss(false);
  EXPECT_EQ(inner->presentedViewController(), nullptr);
  EXPECT_EQ(navigation->visibleViewController(), inner);
}

TEST_F(ScreensTest, MessageOverlayHidesAfterDelayThenRunsItsCompletion) {
  auto window = showWindow(screen("Root"));
  auto hud = ProgressHUD::showAdded(window, true);
  hud->setMode(ProgressHUDMode::Text);
  hud->label()->setText("登录失败");
  hud->setOffset({0, -100});
  bool completed = false;
  hud->setCompletion([&] { completed = true; });
  // Hides after 1.5 s, and then with a fade. The completion runs after both.
  hud->hideAnimated(true, 1.5);
  window->layoutIfNeeded();
  EXPECT_EQ(hud->frame(), window->bounds());
  Rect bezel = hud->bezelView()->frame();
  // The offset moves the box up by 100 from the window's middle, to 233.5, and leaves it centred
  // across.
  EXPECT_DOUBLE_EQ(bezel.midY(), 667.0 / 2 - 100);
  EXPECT_DOUBLE_EQ(bezel.midX(), 375.0 / 2);

  auto second = ProgressHUD::showAdded(window, true);  // several at once
  // With several overlays on one window, the lookup returns the one added last.
  EXPECT_EQ(ProgressHUD::hudFor(window), second);
  MainQueue::shared().advance(1.49);
  EXPECT_EQ(hud->superview(), window);
  MainQueue::shared().advance(0.01);
  // The property takes its final value when the fade begins, while the overlay is still in the
  // window and the completion has not run.
  EXPECT_EQ(hud->alpha(), 0);  // fading
  EXPECT_FALSE(completed);
  MainQueue::shared().advance(ProgressHUD::kAnimationDuration);
  EXPECT_TRUE(completed);
  EXPECT_EQ(hud->superview(), nullptr);
  // The second overlay was never told to hide, so the first one's timer must leave it alone.
  EXPECT_EQ(second->superview(), window);
}

TEST_F(ScreensTest, OverlayModesChangeWhileShownAndHideAtOnce) {
  auto window = showWindow(screen("Root"));
  auto hud = ProgressHUD::showAdded(window, true);
  window->layoutIfNeeded();
  // The front entry of the box's subviews is its indicator. Changing the mode swaps that view,
  // which is why the ring is looked up at the same place below.
  Size spinner = hud->bezelView()->subviews().front()->frame().size;
  EXPECT_EQ(spinner, (Size{37, 37}));
  hud->setMode(ProgressHUDMode::AnnularDeterminate);
  hud->setProgress(0.25);
  auto ring = std::dynamic_pointer_cast<ProgressRingView>(hud->bezelView()->subviews().front());
  ASSERT_NE(ring, nullptr);
  EXPECT_DOUBLE_EQ(ring->progress(), 0.25);
  auto check = std::make_shared<ImageView>(Image::named("public-checkmark"));
  hud->setCustomView(check);
  hud->setMode(ProgressHUDMode::CustomView);
  hud->label()->setText("已完成");
  hud->detailsLabel()->setText("详情");
  window->layoutIfNeeded();
  EXPECT_EQ(check->superview(), hud->bezelView());
  // Image above the label above the details, 4 points apart, inside a 20-point margin.
  EXPECT_DOUBLE_EQ(check->frame().minY(), 20);
  EXPECT_DOUBLE_EQ(hud->label()->frame().minY(), check->frame().maxY() + 4);
  EXPECT_DOUBLE_EQ(hud->detailsLabel()->frame().minY(), hud->label()->frame().maxY() + 4);
  bool done = false;
  hud->setCompletion([&] { done = true; });
  // Without animation the overlay is removed and its completion run before the call returns. The
  // result says whether there was one to hide, so the second call gives false.
  EXPECT_TRUE(ProgressHUD::hideFor(window, false));
  EXPECT_TRUE(done);
  EXPECT_EQ(hud->superview(), nullptr);
  EXPECT_FALSE(ProgressHUD::hideFor(window, false));
}

TEST_F(ScreensTest, RootSwitchSlidesASnapshotOfTheOldScreenAway) {
  auto old = screen("Old");
  auto window = showWindow(old);
  old->view()->addSubview(std::make_shared<Label>("旧"));
  // Taken while the old screen is still the root, since it is what will be seen of that screen
  // after the switch.
  auto snapshot = window->snapshotView(true);
  auto next = screen("Next");
  // Laid over the next screen before the switch, so the window goes on looking the same until the
  // slide starts.
  next->view()->addSubview(snapshot);
  window->setRootViewController(next);
  EXPECT_EQ(window->rootViewController(), next);
  bool finished = false;
  View::animate(
      0.4,
      [&] {
        Rect f = snapshot->frame();
        snapshot->setFrame(f.offsetBy(0, f.height()));
      },
      [&](bool) {
        snapshot->removeFromSuperview();
        finished = true;
      });
  // The frame is already at its target, one height down, when animate returns; only the completion
  // waits for the clock.
  EXPECT_EQ(snapshot->frame(), Rect(0, 667, 375, 667));
  MainQueue::shared().advance(0.39);
  EXPECT_EQ(snapshot->superview(), next->view());
  MainQueue::shared().advance(0.01);
  EXPECT_TRUE(finished);
  EXPECT_EQ(snapshot->superview(), nullptr);
  // The picture still holds the old label's text although that screen has left the window, so the
  // snapshot is a record and not a live view.
  auto picture = std::static_pointer_cast<SnapshotView>(snapshot)->picture();
  EXPECT_NE(picture.find("\"旧\""), std::string::npos);
}

TEST_F(ScreensTest, AlertLevelWindowIsShownWithoutBecomingKeyAndReleasedWhenHidden) {
  auto main = showWindow(screen("Root"));
  // Held weakly so that the test's own reference does not hide whether the window is kept or
  // released.
  std::weak_ptr<Window> weakPopup;
  {
    auto popup = std::make_shared<Window>();
    popup->setWindowLevel(WindowLevel::Alert);
    popup->setHidden(false);
    // The local pointer ends with this block. After it, whatever still owns the window does so
    // because the window is shown.
    weakPopup = popup;
  }
  ASSERT_FALSE(weakPopup.expired());  // kept alive while shown
  EXPECT_EQ(Application::shared().keyWindow(), main);
  ASSERT_EQ(Application::shared().windows().size(), 2u);
  EXPECT_EQ(Application::shared().windows().back(), weakPopup.lock());
  // The temporary pointer keeps the window alive during the call and is gone at the end of the
  // statement, so the release can be checked right after.
  weakPopup.lock()->setHidden(true);
  EXPECT_TRUE(weakPopup.expired());
  EXPECT_EQ(Application::shared().windows().size(), 1u);
}

}  // namespace
