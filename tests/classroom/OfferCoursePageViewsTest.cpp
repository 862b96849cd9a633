/*
 * Lays out the video, audio and article pages of a course list at given screen widths and checks
 * their geometry, their taps and their lock and read marks. Most tests open JSON records through
 * OfferCourseFixture and read the page views out of its list, where page order is record order.
 * The flag test skips the list: it parses a record into a content model and hands that to a video
 * view of its own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "OfferCourseFixture.h"
#include "classroom/YQClassroomOfferCourseArticleView.h"
#include "classroom/YQClassroomOfferCourseListViewController.h"
#include "classroom/YQClassroomOfferCourseLockView.h"
#include "classroom/YQClassroomOfferCourseVideoView.h"
#include "platform/base/Log.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ShapeLayer.h"
#include "platform/ui/Window.h"
#include "records/YQCourseContentModel.h"

using nlohmann::json;

namespace {
// The cast gives null when the first page is of another kind, and at(0) throws when there is no
// page, so open records first and let the first one match Page.
template <class Page>
std::shared_ptr<Page> firstPage(OfferCourseFixture& f) {
  return std::dynamic_pointer_cast<Page>(f.list()->pageViews().at(0));
}
}  // namespace

TEST(OfferCoursePageViews, TheCardsFollowTheScreenWidth) {
  // The screen width, then the card's top edge, the least space between card and type label, and
  // the space left under that label.
  struct Case {
    double width, top, gap, bottom;
  };
  for (const auto& c : std::vector<Case>{{320, 90, 16.5, 0}, {375, 100, 26.5, 10}}) {
    SCOPED_TRACE(c.width);
    OfferCourseFixture f(c.width);
    // Long enough to overflow the three lines of the description label; the check for "truncated"
    // in the dump depends on it.
    auto longSummary = OfferCourseFixture::video("c1");
    longSummary["summary"] = std::string(300, 'a');
    f.open(json::array({longSummary, OfferCourseFixture::article("c2")}));
    auto video = firstPage<YQClassroomOfferCourseVideoView>(f);
    const auto card = video->videoBgView()->frame();
    EXPECT_NEAR(card.origin.y, c.top, 1e-6);
    EXPECT_EQ(card.width(), c.width - 40);
    // The frame picture keeps its proportions (375 × 200).
    EXPECT_NEAR(card.height(), (c.width - 40) * 200 / 375, 1e-6);
    // A 16:9 cover, 82 points narrower than the screen: 238 by 133.875 at 320 points, 293 by
    // 164.8125 at 375.
    EXPECT_NEAR(video->coverView()->frame().height(), (c.width - 82) * 9 / 16, 1e-6);
    // A lower bound only: the next check fixes the label from the page's bottom edge, so spare
    // height falls between card and label.
    EXPECT_GE(video->typeLabel()->frame().minY(), card.maxY() + c.gap - 1e-6);
    EXPECT_NEAR(video->typeLabel()->frame().maxY(), video->bounds().height() - c.bottom, 1e-6);
    EXPECT_EQ(video->stateView()->frame().minX(), video->typeLabel()->frame().maxX() + 7.5);
    EXPECT_EQ(video->descLabel()->numberOfLines(), 3);
    EXPECT_TRUE(f.driver.dump(video).find("truncated") != std::string::npos);

    f.scrollTo(f.width());
    auto article =
        std::dynamic_pointer_cast<YQClassroomOfferCourseArticleView>(f.list()->pageViews()[1]);
    const auto articleCard = article->coverBgView()->frame();
    EXPECT_EQ(articleCard.width(), c.width - 40);
    // Width over height is fixed, so 280 points give about 234.06 and 335 give about 280.03.
    EXPECT_NEAR(articleCard.height(), (c.width - 40) / 1.1962963342666626, 1e-6);
    EXPECT_EQ(article->readAllButton()->frame().height(), 44);
    // Compared with the card's height, not its maxY, because the button's frame is in the card's
    // own coordinates.
    EXPECT_NEAR(article->readAllButton()->frame().maxY(), articleCard.height(), 1e-6);
  }
}

// Every page settles one layout, as pushed and as turned: its caption keeps its height when the
// page is short for it (no "ambiguous layout" warning).
TEST(OfferCoursePageViews, EveryPageLaysOutWithoutAmbiguity) {
  for (const double width : {320.0, 375.0}) {
    SCOPED_TRACE(width);
    OfferCourseFixture f(width);
    std::vector<std::string> warnings;
    // Installed before the pages open, so that their first layout is heard too. The sink writes to
    // a local vector that dies before the fixture does, so it has to be removed at the end of the
    // pass.
    platform::Log::setSink([&](platform::LogLevel level, const std::string& line) {
      if (level == platform::LogLevel::Warning) warnings.push_back(line);
    });
    auto locked = OfferCourseFixture::article("c4");
    locked["is_lock"] = 1;
    f.open(json::array({OfferCourseFixture::video("c1"),
                        OfferCourseFixture::audio("c2", "http://127.0.0.1:1/a.mp3"),
                        OfferCourseFixture::article("c3"), locked}));
    for (int page = 1; page <= 3; ++page) f.scrollTo(page * f.width());
    f.scrollTo(0);
    for (const auto& line : warnings) {
      EXPECT_EQ(line.find("ambiguous layout"), std::string::npos) << line;
    }
    platform::Log::setSink(nullptr);
  }
}

TEST(OfferCoursePageViews, TheVideoPageHandsTheCoverRectangleInWindowCoordinates) {
  OfferCourseFixture f;
  f.open(json::array({OfferCourseFixture::video("c1")}));
  auto video = firstPage<YQClassroomOfferCourseVideoView>(f);
  std::optional<platform::Rect> handed;
  video->setPlayAction([&](const platform::Rect& frame) { handed = frame; });
  f.tap(video->playButton());
  ASSERT_TRUE(handed);
  // A null target means window coordinates, so the block must get the cover's place in the window,
  // not its frame within the page.
  EXPECT_EQ(*handed, video->coverView()->convertRectTo(video->coverView()->bounds(), nullptr));
  EXPECT_EQ(video->shapeLayer()->frame(), video->coverView()->bounds());

  // Without a block a tap does nothing.
  auto bare = std::make_shared<YQClassroomOfferCourseVideoView>();
  bare->playAction();
}

TEST(OfferCoursePageViews, ReadMarksAndVeilsFollowTheRecordsFlags) {
  struct Case {
    json visible, read;
    bool locked, marked;
  };
  // A visible flag of 1 or null leaves the page open, while "0" and 2 lock it. A read flag of 1 or
  // null sets the mark, while 0 and "x" leave it off.
  for (const auto& c : std::vector<Case>{{1, 0, false, false},
                                         {nullptr, nullptr, false, true},
                                         {"0", 1, true, true},
                                         {2, "x", true, false}}) {
    SCOPED_TRACE(c.visible.dump() + " " + c.read.dump());
    json record = OfferCourseFixture::video("c1");
    record["is_visible"] = c.visible;
    record["is_read"] = c.read;
    auto content = YQCourseContentModel::fromJSON(record);
    ASSERT_TRUE(content);
    auto video = std::make_shared<YQClassroomOfferCourseVideoView>();
    video->updateWithContentModel(content);
    EXPECT_EQ(video->lockView()->isHidden(), !c.locked);
    EXPECT_EQ(video->playButton()->isHidden(), c.locked);
    EXPECT_EQ(video->stateView()->isHighlighted(), c.marked);
    // Marking as read works from either starting state and on locked pages as well.
    video->updateReadedState(true);
    EXPECT_TRUE(video->stateView()->isHighlighted());
  }
  auto lock = std::make_shared<YQClassroomOfferCourseLockView>();
  EXPECT_EQ(lock->lockLabel()->text(), "专享文章，需要购买对应\n书籍才有权限查看");
  EXPECT_EQ(lock->lockLabel()->numberOfLines(), 2);
}
