/*
 * Drives a share sheet from outside and checks its action row, handlers, shares and layout. Each
 * test builds its own ShareWorld, makes a sheet on that world's presenter and sets flags, handlers
 * or share data on it. Flags decide which captions the action row holds, while taps sent through
 * the driver lead to the handlers or to the recording share client. Tests that show the sheet
 * advance the driver's clock by 0.3 before they read positions or tap, and again before they
 * expect the window to be gone.
 */
#include <gtest/gtest.h>

#include "ShareTestWorld.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"
#include "share/YQShareContentView.h"

namespace {
using sharetest::captions;
using sharetest::iconNamed;
using sharetest::ShareWorld;

// The cases below fill this by position, so the order of the fields is part of their meaning:
// {true, false, true} is offline possible, not yet done, and favourited. Reordering them would
// change the cases without a compile error.
struct Flags {
  bool canOffline = false, offlined = false, favorited = false, currentUser = false,
       columnist = false, visible = false, canDelete = false;
};

void apply(YQShareContentView& sheet, const Flags& f) {
  sheet.setIsCanOffline(f.canOffline);
  sheet.setIsOfflined(f.offlined);
  sheet.setIsFavorited(f.favorited);
  sheet.setIsCurrentUser(f.currentUser);
  sheet.setIsColumnist(f.columnist);
  sheet.setIsReadClubVisible(f.visible);
  sheet.setIsCanDelete(f.canDelete);
}

TEST(YQShareContentView, ActionRowFollowsTheFlags) {
  struct Case {
    Flags flags;
    std::vector<std::string> actions;
  };
  // Captions are compared in order as well as by content. In the third case canOffline without
  // offlined gives "离线", favorited gives "已收藏", and the owner's content with visible off gives
  // "仅自己可见"; canDelete is off, so the row ends there.
  const std::vector<Case> cases = {
      {{}, {"收藏"}},
      // Owner, not a columnist, visible, deletable, offline possible and done.
      {{true, true, false, true, false, true, true}, {"已离线", "收藏", "阅读圈可见", "删除"}},
      {{true, false, true, true, false, false, false}, {"离线", "已收藏", "仅自己可见"}},
      // A columnist's own content: no visibility; delete only when allowed.
      {{false, false, false, true, true, true, true}, {"收藏", "删除"}},
      {{false, false, false, true, true, true, false}, {"收藏"}},
      // Someone else's content: offline and favourite only.
      {{true, false, true, false, false, true, true}, {"离线", "已收藏"}},
      {{false, false, false, false, true, false, true}, {"收藏"}},
  };
  for (const auto& c : cases) {
    ShareWorld world;
    // The sheet is never shown here: the row has to be right from the setters alone.
    auto sheet = std::make_shared<YQShareContentView>(world.presenter);
    apply(*sheet, c.flags);
    EXPECT_EQ(captions(sheet->bottomIconViews()), c.actions);
  }
}

TEST(YQShareContentView, AFlagChangedWhileShownRebuildsTheRowOnlyWhenItDiffers) {
  ShareWorld world;
  auto sheet = std::make_shared<YQShareContentView>(world.presenter);
  sheet->show();
  world.driver.advance(0.3);
  EXPECT_EQ(captions(sheet->bottomIconViews()), std::vector<std::string>{"收藏"});
  sheet->setIsFavorited(true);
  EXPECT_EQ(captions(sheet->bottomIconViews()), std::vector<std::string>{"已收藏"});
  world.driver.layout();
  EXPECT_TRUE(world.driver.findText("已收藏"));
  // "收藏" is also the tail of "已收藏", which is on the screen, so this holds only because findText
  // matches a whole text and not a part of one.
  EXPECT_FALSE(world.driver.findText("收藏"));
  // A copy, taken so that the comparison below is between the views themselves. A rebuilt row
  // would have the same caption but other views.
  const auto views = sheet->bottomIconViews();
  sheet->setIsFavorited(true);
  EXPECT_EQ(sheet->bottomIconViews(), views) << "the same value changes nothing";
  sheet->dismiss();
  world.driver.advance(0.3);
  EXPECT_FALSE(sheet->window());
}

TEST(YQShareContentView, HandlersRunOnceBeforeTheSheetCloses) {
  ShareWorld world;
  auto sheet = std::make_shared<YQShareContentView>(world.presenter);
  apply(*sheet, {true, false, false, true, false, true, true});
  int offline = 0, favorite = 0, visible = 0, remove = 0;
  // Gets one entry for each run of the favourite handler: true if the sheet's top was still above
  // 667, the bottom edge of the screen, at that moment.
  std::vector<bool> shownDuringHandler;
  // Kept as a lambda because a handler is spent by its run, and the test has to install the set a
  // second time.
  const auto setHandlers = [&] {
    sheet->setDidOfflineHandler([&] { ++offline; });
    sheet->setDidFavoriteHandler([&] {
      ++favorite;
      shownDuringHandler.push_back(sheet->frame().origin.y < 667);
    });
    sheet->setDidVisibleHandler([&] { ++visible; });
    sheet->setDidDeleteHandler([&] { ++remove; });
  };
  // Shows the sheet, taps one action and waits for the close. A failed ASSERT in here leaves only
  // the lambda, so the test goes on with its next step.
  const auto tap = [&](const std::string& caption) {
    sheet->show();
    world.driver.advance(0.3);
    auto icon = iconNamed(sheet->bottomIconViews(), caption);
    ASSERT_TRUE(icon) << caption;
    auto touch = world.driver.tap(icon->iconButton());
    ASSERT_TRUE(touch) << touch.reason;
    world.driver.advance(0.3);
    EXPECT_FALSE(sheet->window()) << caption << " closes the sheet";
  };
  setHandlers();
  tap("离线");
  // The tap on "离线" has already closed the sheet once, yet this handler still runs. A close does
  // not drop the handlers that were not used.
  tap("收藏");
  tap("阅读圈可见");
  tap("删除");
  EXPECT_EQ(std::vector<int>({offline, favorite, visible, remove}), std::vector<int>({1, 1, 1, 1}));
  EXPECT_EQ(shownDuringHandler, std::vector<bool>{true});
  // Shown again without new handlers: a tap only closes.
  sheet->setIsFavorited(true);
  tap("已收藏");
  tap("删除");
  EXPECT_EQ(favorite, 1);
  EXPECT_EQ(remove, 1);
  // "已收藏" reaches the same favourite handler as "收藏".
  setHandlers();
  tap("已收藏");
  EXPECT_EQ(favorite, 2);
}

TEST(YQShareContentView, SharesBeforeClosingAndIs293AndAHalfHigh) {
  ShareWorld world;
  world.installApps(true, true, true);
  auto sheet = std::make_shared<YQShareContentView>(world.presenter);
  sheet->setShareUrl("http://web.example/c");
  sheet->setShareText("summary");
  sheet->setShareTitle("Title");
  std::vector<double> sheetYAtShare;
  // Notes where the sheet's top is at the moment the share reaches the client, which tells a share
  // before the slide from one after it.
  world.social->onShare = [&] { sheetYAtShare.push_back(sheet->frame().origin.y); };
  sheet->show();
  world.driver.advance(0.3);
  // The heights add up from the top: 120 for the targets, 0.5 for the line, a gap of 9, 120 for
  // the actions and 44 for the bottom view make 293.5. The sheet's top is then at 373.5.
  EXPECT_EQ(sheet->frame(), (platform::Rect{0, 667 - 293.5, 375, 293.5}));
  EXPECT_EQ(sheet->window()->windowLevel(), platform::WindowLevel::Alert);
  EXPECT_EQ(sheet->topScrollView()->frame(), (platform::Rect{0, 0, 375, 120}));
  EXPECT_EQ(sheet->lineView()->frame(), (platform::Rect{0, 120, 375, 0.5}));
  EXPECT_FALSE(sheet->lineView()->isHidden());
  EXPECT_EQ(sheet->bottomScrollView()->frame(), (platform::Rect{0, 129.5, 375, 120}));
  EXPECT_EQ(sheet->bottomView()->frame(), (platform::Rect{0, 249.5, 375, 44}));

  // The sixth target lies beyond the screen's edge until the row is moved.
  world.driver.scroll(sheet->topScrollView(), {200, 0});
  auto touch = world.driver.tap(iconNamed(sheet->topIconViews(), "微信收藏")->iconButton());
  ASSERT_TRUE(touch) << touch.reason;
  // Asked before the clock is advanced again, so the share may not wait for the sheet to close.
  ASSERT_EQ(sheetYAtShare.size(), 1u);
  EXPECT_DOUBLE_EQ(sheetYAtShare[0], 667 - 293.5) << "the share goes before the slide";
  EXPECT_EQ(world.social->calls().back().platform, "wxfavorite");
  EXPECT_EQ(world.social->targetSettings("wxfavorite")->title, "Title");
  world.driver.advance(0.3);
  EXPECT_FALSE(sheet->window());
}

TEST(YQShareContentView, ARowWiderThanTheScreenScrollsSideways) {
  ShareWorld world;
  world.installApps(true, true, true);
  auto sheet = std::make_shared<YQShareContentView>(world.presenter);
  sheet->show();
  world.driver.advance(0.3);
  const auto& top = sheet->topIconViews();
  ASSERT_EQ(top.size(), 7u);
  // The width is measured from the first icon instead of written down, so the checks below fix the
  // spacing and not the icon's size.
  const double width = top[0]->frame().width();
  EXPECT_GT(width, 0);
  for (std::size_t i = 0; i < top.size(); ++i) {
    EXPECT_DOUBLE_EQ(top[i]->frame().width(), width) << i;
    EXPECT_DOUBLE_EQ(top[i]->frame().origin.y, 12) << i;
    // A margin of 20, then a step of one width plus a gap of 31. If the width were 60, the icon at
    // index 2 would start at 20 + 2 * 91 = 202.
    EXPECT_DOUBLE_EQ(top[i]->frame().origin.x, 20 + i * (width + 31)) << i;
  }
  // The right margin is 20 too. Seven icons with six gaps give 226 plus seven widths, which passes
  // 375 once an icon is wider than about 21.3.
  EXPECT_DOUBLE_EQ(sheet->topScrollView()->contentSize().width, top.back()->frame().maxX() + 20);
  EXPECT_GT(sheet->topScrollView()->contentSize().width, 375);
  world.driver.scroll(sheet->topScrollView(), {200, 0});
  EXPECT_DOUBLE_EQ(sheet->topScrollView()->contentOffset().x, 200);

  // One action fits: it stays at the left.
  const auto& bottom = sheet->bottomIconViews();
  ASSERT_EQ(bottom.size(), 1u);
  EXPECT_DOUBLE_EQ(bottom[0]->frame().origin.x, 20);
  EXPECT_LE(sheet->bottomScrollView()->contentSize().width, 375);
  sheet->dismiss();
  world.driver.advance(0.3);
}

}  // namespace
