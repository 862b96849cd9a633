/*
 * These tests state constraints on views, run a layout pass and compare the solved frames with
 * hand-worked numbers. The fixture gives each test a 375 by 667 root and collects logged warnings,
 * so a test can also tell a clean solution from one where a constraint was dropped or a size left
 * open. Constraints only take effect at the next layout pass, so each change is followed by one
 * before frames are read. The later tests cover text whose height depends on its width, the bars
 * of container controllers, and scroll views whose content size comes from constraints.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Log.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

class ConstraintLayoutTest : public ::testing::Test {
 protected:
  ConstraintLayoutTest() : root(std::make_shared<View>(Rect(0, 0, 375, 667))) {
    // Keeps warnings only, so that an empty list means the solver had nothing to complain about.
    Log::setSink([this](LogLevel level, const std::string& line) {
      if (level == LogLevel::Warning) warnings.push_back(line);
    });
  }
  std::shared_ptr<View> add(const Rect& frame = {}) {
    auto v = std::make_shared<View>(frame);
    root->addSubview(v);
    return v;
  }
  // Matches part of a line, so tests need not know how the rest of it is worded.
  bool warned(const std::string& part) const {
    for (const auto& w : warnings) {
      if (w.find(part) != std::string::npos) return true;
    }
    return false;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<View> root;
  std::vector<std::string> warnings;
};

TEST_F(ConstraintLayoutTest, EdgesSizesCentresMultipliersAndNestedViews) {
  auto card = add();
  card->makeConstraints([&](ConstraintMaker& make) {
    make.center().equalTo(root);
    make.width().equalTo(root).multipliedBy(0.8);
    make.height().equalTo(card->widthAnchor()).dividedBy(2);
  });
  auto inner = std::make_shared<View>();
  card->addSubview(inner);
  inner->makeConstraints([&](ConstraintMaker& make) {
    make.edges().equalTo(card).insets({10, 20, 30, 40});
  });
  root->layoutIfNeeded();
  // 0.8 × 375 = 300 wide and half that high. Centring gives x = (375 - 300) / 2 = 37.5 and y =
  // 333.5 - 75.
  EXPECT_EQ(card->frame(), Rect(37.5, 333.5 - 75, 300, 150));
  // Insets run top, left, bottom, right: 300 - 20 - 40 = 240 wide and 150 - 10 - 30 = 110 high, in
  // the card's own coordinates.
  EXPECT_EQ(inner->frame(), Rect(20, 10, 240, 110));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ConstraintLayoutTest, ALineWithoutATargetRelatesToTheSuperview) {
  auto frame = add(Rect(10, 20, 200, 100));
  auto cover = std::make_shared<View>();
  auto badge = std::make_shared<View>();
  auto bare = std::make_shared<View>();
  frame->addSubview(cover);
  frame->addSubview(badge);
  frame->addSubview(bare);
  cover->makeConstraints([&](ConstraintMaker& make) { make.edges().insets({4, 4, 4, 4}); });
  badge->makeConstraints([&](ConstraintMaker& make) {
    // A positive inset points inward on either edge, so top moves down and right moves left: 200 -
    // 8 - 20 = 172.
    make.top().right().inset(8);
    // With no target, the offset is the size itself, 20 by 10, and is not added to the superview's
    // 200 by 100.
    make.size().sizeOffset({20, 10});
  });
  // Naming the edges and nothing more is already a full constraint: equal to the superview's.
  bare->makeConstraints([&](ConstraintMaker& make) { make.edges(); });
  root->layoutIfNeeded();
  EXPECT_EQ(cover->frame(), Rect(4, 4, 192, 92));
  EXPECT_EQ(badge->frame(), Rect(172, 8, 20, 10));
  EXPECT_EQ(bare->frame(), Rect(0, 0, 200, 100));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ConstraintLayoutTest, HigherPriorityWinsAndInequalitiesBound) {
  auto box = add();
  box->makeConstraints([&](ConstraintMaker& make) {
    make.left().top().equalTo(root);
    make.height().equalTo(10);
    make.width().equalTo(500).priorityLow();
    make.width().equalTo(100).priority(251);
    // No priority is given, so this one is required: at most 375 - 300 = 75.
    make.width().lessThanOrEqualTo(root).offset(-300);
  });
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(box->frame().width(), 75);  // the required bound beats both wishes

  // Finds the existing upper bound and changes its constant to allow 275. Were it added as a
  // second bound, the old 75 would still win.
  box->updateConstraints(
      [&](ConstraintMaker& make) { make.width().lessThanOrEqualTo(root).offset(-100); });
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(box->frame().width(), 100);  // now the 251 wish fits and beats 250
}

TEST_F(ConstraintLayoutTest, UnsatisfiableRequiredConstraintIsLeftOutAndLogged) {
  auto box = add();
  box->makeConstraints([&](ConstraintMaker& make) {
    make.left().top().equalTo(root);
    make.width().equalTo(50);
    make.height().equalTo(20);
    // Contradicts the width of 50 above. Both are required, and the one made first is kept.
    make.width().equalTo(80);
  });
  root->layoutIfNeeded();
  EXPECT_EQ(box->frame(), Rect(0, 0, 50, 20));
  EXPECT_TRUE(warned("unable to satisfy constraint, left out: View.width == 80"));
}

TEST_F(ConstraintLayoutTest, AmbiguousLayoutIsLoggedAndKeepsTheFrameItHad) {
  auto box = add(Rect(5, 5, 30, 40));
  box->setName("loose");
  box->makeConstraints([&](ConstraintMaker& make) { make.left().top().equalTo(root).offset(10); });
  root->layoutIfNeeded();
  // Left and top are solved; width and height have no constraint and stay at the 30 by 40 the view
  // was created with.
  EXPECT_EQ(box->frame(), Rect(10, 10, 30, 40));
  EXPECT_TRUE(warned("ambiguous layout: View #loose (width,height)"));
}

TEST_F(ConstraintLayoutTest, IntrinsicSizesHugAndResistWithTheirPriorities) {
  auto label = std::make_shared<Label>("abcd");  // 39.29 → 40 wide at 17 points, 20.4 → 21 high
  root->addSubview(label);
  label->makeConstraints([&](ConstraintMaker& make) { make.left().top().equalTo(root); });
  auto image = std::make_shared<ImageView>(std::make_shared<Image>(Size{40, 30}));
  root->addSubview(image);
  image->setContentHuggingPriority(200, LayoutAxis::Horizontal);  // else the two hug equally
  image->makeConstraints([&](ConstraintMaker& make) {
    // Label and image together have to fill 375 points but want only 40 + 40, so one must stretch.
    // The lower hugging priority decides that it is the image: 375 - 40 = 335.
    make.left().equalTo(label->rightAnchor());
    make.right().equalTo(root).priority(500);  // stronger than hugging: the image stretches
    make.top().equalTo(root);
  });
  root->layoutIfNeeded();
  EXPECT_EQ(label->frame(), Rect(0, 0, 40, 21));
  EXPECT_EQ(image->frame(), Rect(40, 0, 335, 30));
  EXPECT_TRUE(warnings.empty());

  // Now both hug with the same strength, and nothing says which of them should take the spare
  // width.
  image->setContentHuggingPriority(250, LayoutAxis::Horizontal);
  root->layoutIfNeeded();
  EXPECT_TRUE(warned("ambiguous layout: Label (width); ImageView (left,width);"));
}

TEST_F(ConstraintLayoutTest, UpdateChangesTheConstantRemakeReplacesAndHandlesMoveLater) {
  auto box = add();
  ConstraintHandle top;
  box->makeConstraints([&](ConstraintMaker& make) {
    // The handle keeps hold of this one constraint, so its offset can be changed later without
    // describing it again.
    top = make.top().equalTo(root).offset(10).handle();
    make.left().equalTo(root);
    make.size().equalTo(Size{20, 20});
  });
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(box->frame().minY(), 10);
  top->setOffset(30);
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(box->frame().minY(), 30);
  box->updateConstraints([&](ConstraintMaker& make) { make.top().equalTo(root).offset(50); });
  root->layoutIfNeeded();
  EXPECT_DOUBLE_EQ(box->frame().minY(), 50);
  // Top, left, and size counted as width and height. The update changed the top constraint in
  // place and added none.
  EXPECT_EQ(box->constraints().size(), 4u);
  box->remakeConstraints([&](ConstraintMaker& make) {
    make.bottom().right().equalTo(root);
    make.size().equalTo(Size{10, 10});
  });
  root->layoutIfNeeded();
  EXPECT_EQ(box->frame(), Rect(365, 657, 10, 10));
  // Again four, because remaking drops the old set first; the old top and left would otherwise
  // clash with bottom and right.
  EXPECT_EQ(box->constraints().size(), 4u);
}

TEST_F(ConstraintLayoutTest, RemovedViewTakesNoConstraintWithItsOldTreeAlong) {
  auto a = add(), b = add();
  a->makeConstraints(
      [&](ConstraintMaker& make) { make.left().top().size().equalTo(root).multipliedBy(0.5); });
  b->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(a->bottomAnchor());
    make.left().size().equalTo(a);
  });
  // Leaving the tree drops the constraints that tied b to a. Had they survived, b would have to be
  // both half the root's size and all of it, which would log a warning.
  b->removeFromSuperview();
  EXPECT_TRUE(b->constraints().empty());
  root->addSubview(b);
  b->makeConstraints([&](ConstraintMaker& make) { make.edges().equalTo(root); });
  root->layoutIfNeeded();
  EXPECT_EQ(b->frame(), Rect(0, 0, 375, 667));
  EXPECT_TRUE(warnings.empty());
}

TEST_F(ConstraintLayoutTest, FittingSizeOfACardWithWrappingText) {
  auto card = std::make_shared<View>();
  auto label = std::make_shared<Label>();
  label->setNumberOfLines(0);
  label->setText(std::string(30, 'a'));  // 30 × 9.571 = 287.13 points on one line
  card->addSubview(label);
  label->makeConstraints([&](ConstraintMaker& make) {
    make.edges().equalTo(card).insets({10, 15, 10, 15});
  });
  // 200 wide: 170 points of text a line (17 letters), two lines of 20.4.
  EXPECT_EQ(card->systemLayoutSizeFitting(200), (Size{200, 41 + 20}));
  // With no width given the text stays on one line, and the card takes the label's rounded size
  // plus the insets.
  EXPECT_EQ(card->systemLayoutSizeFitting(), (Size{288 + 30, 21 + 20}));
}

TEST_F(ConstraintLayoutTest, MultiLineLabelTakesItsHeightFromTheWidthItGets) {
  auto label = std::make_shared<Label>(std::string(100, 'a'));  // 957.1 points of text
  label->setNumberOfLines(0);
  root->addSubview(label);
  label->makeConstraints([&](ConstraintMaker& make) {
    make.left().right().equalTo(root).inset(20);
    make.top().equalTo(root);
  });
  root->layoutIfNeeded();
  // 335 wide: 35 letters (334.99) a line, 3 lines.
  EXPECT_EQ(label->frame(), Rect(20, 0, 335, 62));
}

TEST_F(ConstraintLayoutTest, LayoutGuidesFollowTheBarsOfTheContainers) {
  auto screen = std::make_shared<ViewController>();
  auto nav = NavigationController::make(screen);
  auto tabs = std::make_shared<TabBarController>();
  tabs->setViewControllers({nav});
  auto window = std::make_shared<Window>();
  window->setRootViewController(tabs);
  window->makeKeyAndVisible();
  auto content = std::make_shared<View>();
  screen->view()->addSubview(content);
  content->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(screen->topLayoutGuide()->bottomAnchor());
    make.bottom().equalTo(screen->bottomLayoutGuide()->topAnchor());
    make.left().right().equalTo(screen->view());
  });
  driver.layout();
  // The bars take 64 points at the top and 49 at the bottom, which leaves 554.
  EXPECT_EQ(content->frame(), Rect(0, 64, 375, 667 - 64 - 49));
  nav->setNavigationBarHidden(true);
  driver.layout();
  // Hiding the bar leaves 20 points at the top. The constraints are untouched; the guide moved and
  // the content followed.
  EXPECT_EQ(content->frame(), Rect(0, 20, 375, 667 - 20 - 49));
}

}  // namespace

TEST_F(ConstraintLayoutTest, ContentCentredOnItsScrollViewIsAsWideAsTheFrame) {
  // The other usual page: edges pinned, centred horizontally, a fixed height taller than the
  // frame; the scroll view's centre is its frame's, so the content takes the frame's width.
  auto scroll = std::make_shared<ScrollView>();
  root->addSubview(scroll);
  scroll->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(20);
    make.left().equalTo(0);
    make.right().equalTo(0);
    // A plain number relates to the superview's same edge, so the scroll view runs from 20 to 667
    // - 105 = 562, a frame 542 high.
    make.bottom().equalTo(-105);
  });
  auto content = std::make_shared<View>();
  scroll->addSubview(content);
  content->makeConstraints([&](ConstraintMaker& make) {
    // Against a scroll view, edges describe the content size and do not fix the content's own
    // width.
    make.top().left().right().bottom().equalTo(0);
    // This settles the width: with the left at 0 and the centre at 187.5, the content must be 375
    // wide.
    make.centerX().equalTo(scroll);
    make.height().equalTo(800);
  });
  auto label = std::make_shared<Label>();
  label->setText("0分");
  content->addSubview(label);
  label->makeConstraints([&](ConstraintMaker& make) {
    make.top().equalTo(45);
    make.left().right().equalTo(0);
  });
  root->layoutIfNeeded();
  EXPECT_EQ(content->frame(), Rect(0, 0, 375, 800));
  EXPECT_EQ(scroll->contentSize(), (Size{375, 800}));
  EXPECT_EQ(label->frame().size.width, 375);
}

TEST_F(ConstraintLayoutTest, AScrollPageGrowsWithItsTextAndTheContentSizeFollows) {
  // A page built with constraints: a content view pinned to the scroll view's edges and as wide
  // as it, holding a wrapping label pinned inside with margins.
  auto scroll = std::make_shared<ScrollView>();
  root->addSubview(scroll);
  scroll->makeConstraints([&](ConstraintMaker& make) { make.edges().equalTo(root); });
  auto content = std::make_shared<View>();
  scroll->addSubview(content);
  content->makeConstraints([&](ConstraintMaker& make) {
    make.edges().equalTo(scroll);
    // The edges alone would leave the width open, and the label could then run on as one long
    // line.
    make.width().equalTo(scroll);
  });
  auto label = std::make_shared<Label>();
  label->setNumberOfLines(0);
  label->setFont(Font::system(20));
  content->addSubview(label);
  label->makeConstraints([&](ConstraintMaker& make) { make.edges().equalTo(content).inset(15); });

  label->setText("短");
  root->layoutIfNeeded();
  // One line of 24 points plus the 15-point margins above and below.
  EXPECT_EQ(content->frame(), Rect(0, 0, 375, 24 + 30));
  EXPECT_EQ(scroll->contentSize(), (Size{375, 54}));
  EXPECT_EQ(scroll->frame(), Rect(0, 0, 375, 667));

  // 100 wide characters at 20 pt in 345 pt: 17 a line, 6 lines of 24 pt.
  std::string longText;
  for (int i = 0; i < 100; ++i) longText += "书";
  // Only the text changes; the new height has to travel from the label through the content view to
  // the scroll view's content size.
  label->setText(longText);
  root->layoutIfNeeded();
  // 17 characters take 340 of the 345 points, and 100 / 17 rounds up to 6 lines, so the height is
  // 144 + 30 = 174.
  EXPECT_EQ(scroll->contentSize(), (Size{375, 6 * 24 + 30}));
  EXPECT_EQ(label->frame(), Rect(15, 15, 345, 6 * 24));
  EXPECT_FALSE(warned("ambiguous")) << (warnings.empty() ? "" : warnings.front());
}
