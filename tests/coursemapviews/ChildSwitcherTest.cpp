/*
 * Tests the list of children and the marker on their own, in a plain window without the map screen
 * or a service. The list takes its entries from setBabies, opens and closes through setShow, and
 * on a row tap closes itself and reports the child through didSelectedBaby. Opening and closing
 * are animated, so the driver is advanced by 0.3 s before a height is read. The marker test checks
 * its geometry and that a tap on the picture is reported.
 */
#include <gtest/gtest.h>

#include "coursemapviews/YQClassroomCourseMapAvatarView.h"
#include "coursemapviews/YQClassroomCourseMapChangeBabyCell.h"
#include "coursemapviews/YQClassroomCourseMapChangeBabyView.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "records/YQBabyModel.h"

namespace {
using Babies = std::vector<std::shared_ptr<YQBabyModel>>;

// The mark may be absent altogether, which is a different case from "0". Without an avatar the
// address is built from the id, so id 2 gets 2.png.
std::shared_ptr<YQBabyModel> baby(const std::string& id, std::optional<std::string> selected,
                                  std::optional<std::string> avatar = std::nullopt) {
  auto b = std::make_shared<YQBabyModel>();
  b->baby_id = id;
  b->name = "baby" + id;
  b->is_selected = std::move(selected);
  b->avatar_thumb = avatar ? avatar : "https://img.example/" + id + ".png";
  return b;
}

// Members are built in this order and destroyed in reverse, so home and driver exist before the
// window and outlive it.
struct SwitcherFixture {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<YQClassroomCourseMapChangeBabyView> list;

  SwitcherFixture() {
    window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->makeKeyAndVisible();
    list = std::make_shared<YQClassroomCourseMapChangeBabyView>();
    list->setFrame({320, 100, 55, 230});
    window->addSubview(list);
  }
  ~SwitcherFixture() { window->setHidden(true); }
};

TEST(YQClassroomCourseMapChangeBabyView, EntriesAreTheOtherChildrenThenTheAddEntry) {
  SwitcherFixture f;
  f.list->setBabies({baby("1", "1"), baby("2", "0"), baby("3", std::nullopt), baby("4", "2")});
  std::vector<std::string> ids;
  for (const auto& entry : f.list->babies()) ids.push_back(entry->baby_id.value_or(""));
  // A child not marked current is another child, whatever its mark says.
  EXPECT_EQ(ids, (std::vector<std::string>{"2", "3", "4", "-1"}));
  // The add entry has an id but no name, so code that reads names must cope with an empty one.
  EXPECT_FALSE(f.list->babies().back()->name);
}

TEST(YQClassroomCourseMapChangeBabyView, OpensToAHeightByEntriesAndClosesToNothing) {
  SwitcherFixture f;
  // Before any entries: 172.5 and no rows.
  f.list->setShow(true);
  // The flag and the visibility change at once, while the height is read only after the animation.
  EXPECT_TRUE(f.list->isShow());
  EXPECT_FALSE(f.list->isHidden());
  f.driver.advance(0.3);
  EXPECT_DOUBLE_EQ(f.list->frame().height(), 172.5);
  EXPECT_EQ(f.list->collectionView()->numberOfItemsInSection(0), 0);
  // Only child 1 is marked current in the cases below. It drops out and the add entry joins, so
  // the number of entries equals the number of children.
  struct Case {
    Babies babies;
    double height;
  };
  // The height is 57.5 * (n + 1), up to 230: one child gives 115, two give 172.5 and three give
  // 230. Five would give 345 but stay at 230.
  const std::vector<Case> cases = {
      {{baby("1", "1")}, 115},
      {{baby("1", "1"), baby("2", "0")}, 172.5},
      {{baby("1", "1"), baby("2", "0"), baby("3", "0")}, 230},
      {{baby("1", "1"), baby("2", "0"), baby("3", "0"), baby("4", "0"), baby("5", "0")}, 230},
  };
  for (const auto& c : cases) {
    // Closing first makes each round start from height 0, so the result cannot be left over from
    // the round before. The first round closes the empty list opened above.
    f.list->setShow(false);
    f.driver.advance(0.3);
    EXPECT_TRUE(f.list->isHidden());
    EXPECT_DOUBLE_EQ(f.list->frame().height(), 0);
    f.list->setBabies(c.babies);
    f.list->setShow(true);
    f.driver.advance(0.3);
    EXPECT_DOUBLE_EQ(f.list->frame().height(), c.height) << c.babies.size();
    // The top edge stays where the fixture put it; only the bottom edge moves.
    EXPECT_DOUBLE_EQ(f.list->frame().minY(), 100);
    // The limit applies to the height, not to the rows: five children still give five rows within
    // 230 pt.
    EXPECT_EQ(f.list->collectionView()->numberOfItemsInSection(0),
              static_cast<int>(c.babies.size()));
  }
}

TEST(YQClassroomCourseMapChangeBabyView, ChoosingARowClosesTheListAndReportsTheChild) {
  SwitcherFixture f;
  std::vector<std::string> chosen;
  f.list->didSelectedBaby = [&](std::shared_ptr<YQBabyModel> b) {
    chosen.push_back(b->baby_id.value_or(""));
  };
  f.list->setBabies({baby("1", "1"), baby("2", "0"), baby("3", "0", "not an address")});
  f.list->setShow(true);
  f.driver.advance(0.3);
  // Looks the row up anew on each call, so it follows the rows as they are now. The result is null
  // when no such row is found or the view is of another class.
  auto rowOf = [&](const std::string& id) {
    return std::dynamic_pointer_cast<YQClassroomCourseMapChangeBabyCell>(
        f.driver.findName(YQClassroomCourseMapChangeBabyView::rowName(id)));
  };
  ASSERT_TRUE(rowOf("2"));
  EXPECT_FALSE(rowOf("2")->avatarView()->isHidden());
  EXPECT_TRUE(rowOf("2")->addBabyView()->isHidden());
  // A picture address that is no address shows the add picture; the row still chooses.
  ASSERT_TRUE(rowOf("3"));
  EXPECT_TRUE(rowOf("3")->avatarView()->isHidden());
  EXPECT_FALSE(rowOf("3")->addBabyView()->isHidden());
  ASSERT_TRUE(rowOf("-1"));
  EXPECT_EQ(rowOf("-1")->addBabyView()->image()->name(), "classroom-add-baby");
  EXPECT_TRUE(f.driver.tap(rowOf("3")));
  EXPECT_EQ(chosen, (std::vector<std::string>{"3"}));
  // The flag drops with the tap itself; the view is expected to be hidden only after the closing
  // animation.
  EXPECT_FALSE(f.list->isShow());
  f.driver.advance(0.3);
  EXPECT_TRUE(f.list->isHidden());
  // The next marker tap opens it again.
  f.list->setShow(true);
  f.driver.advance(0.3);
  // The add entry comes through the same callback as a child, so the receiver has to recognise the
  // id -1.
  EXPECT_TRUE(f.driver.tap(rowOf("-1")));
  EXPECT_EQ(chosen.back(), "-1");
}

TEST(YQClassroomCourseMapAvatarView, PictureTapsToggleAndTheRimDoesNothing) {
  SwitcherFixture f;
  auto marker = std::make_shared<YQClassroomCourseMapAvatarView>();
  marker->setFrame({320, 90, 55, 43});
  f.window->addSubview(marker);
  int taps = 0;
  marker->didSelectedAvatar = [&] { ++taps; };
  // The background colour comes with the picture address: there is none before setAvatarUrl.
  EXPECT_FALSE(marker->backgroundColor());
  marker->setAvatarUrl("https://img.example/1.png");
  f.driver.layout();
  EXPECT_EQ(marker->backgroundColor(), platform::Color::rgb(106, 157, 55));
  auto picture = marker->avatarView()->convertRectTo(marker->avatarView()->bounds(), marker.get());
  // The picture is centred in the height left above a 1.5 pt rim: (43 - 1.5 - 37.5) / 2 = 2.
  EXPECT_EQ(picture, (platform::Rect{4.5, (43 - 1.5 - 37.5) / 2, 37.5, 37.5}));
  // The rim takes 1.5 pt at the left and the bottom: 55 - 1.5 = 53.5 and 43 - 1.5 = 41.5.
  EXPECT_EQ(marker->avatarBgView()->frame(), (platform::Rect{1.5, 0, 53.5, 41.5}));
  ASSERT_TRUE(marker->layer().mask());
  EXPECT_EQ(marker->layer().mask()->corners,
            unsigned(platform::CornerTopLeft | platform::CornerBottomLeft));
  EXPECT_TRUE(f.driver.tap(f.driver.findName(YQClassroomCourseMapAvatarView::kAvatarName)));
  EXPECT_EQ(taps, 1);
  // The rim holds no picture: a touch there finds nothing that takes taps.
  auto rim = marker->hitTest({0.5, 42});
  EXPECT_NE(rim, marker->avatarView());
  EXPECT_TRUE(!rim || rim->gestureRecognizers().empty());
}

}  // namespace
