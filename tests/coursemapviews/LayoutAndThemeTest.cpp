/*
 * Checks the course map's theme values, the sizes and stacking its collection layout produces, and
 * the placement inside its footer. The stacking test feeds the layout through Column, which is
 * both data source and delegate, so the heights a test picks come back as attribute frames once a
 * layout pass has run. The size, stacking and footer tests first build a ThemedScreen, whose
 * default width of 375 points lies behind the expected numbers; the theme test needs no screen.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "coursemapviews/YQClassroomCourseMapFlowLayout.h"
#include "coursemapviews/YQClassroomCourseMapFooterView.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {
using platform::Size;

// Members are built in declaration order, so the test home exists before the driver starts and is
// torn down after it. A test keeps the object as a local for its whole body.
struct ThemedScreen {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  explicit ThemedScreen(Size size = {375, 667}) : driver(size) {}
};

TEST(YQClassroomCourseMapConfig, DefaultThemeForTypeZeroAndNothingForOthers) {
  auto theme = YQClassroomCourseMapConfig::configWithMapType(0);
  // Asserted rather than expected, because the next line dereferences the value.
  ASSERT_TRUE(theme->backgoundColor);
  EXPECT_EQ(*theme->backgoundColor, platform::Color::rgb(121, 175, 66));
  EXPECT_EQ(theme->channelNameFont->name(), "Menlo-Bold");
  EXPECT_EQ(theme->channelNameFont->size(), 22);
  EXPECT_EQ(theme->numberFont->size(), 26);
  EXPECT_EQ(*theme->courseColor, platform::Color::rgb(252, 190, 0));
  EXPECT_EQ(*theme->babyShowBgColor, platform::Color::white(1, 0.5));
  // A type without a theme still gives an object, so the caller has to test the single fields for
  // a value and not the returned pointer.
  auto other = YQClassroomCourseMapConfig::configWithMapType(1);
  EXPECT_FALSE(other->backgoundColor);
  EXPECT_FALSE(other->channelNameFont);
  EXPECT_FALSE(other->numberFont);
  EXPECT_FALSE(other->babyShowBgColor);
}

TEST(YQClassroomCourseMapFlowLayout, ItemSizesFollowThePicturesPixelSize) {
  ThemedScreen screen;
  struct Case {
    std::optional<std::string> address;
    bool demonstration;
    Size expected;
  };
  // The height is the screen width times h / w: for w=750 and h=375 that is 375 × 375 / 750 =
  // 187.5. A missing address, a missing h or a zero on either side gives an empty size. A
  // demonstration item is 375 × 225 whatever its address says, even with w=1 and h=1.
  const std::vector<Case> cases = {
      {"https://img.example/a.png?w=750&h=1334", false, {375, 667}},
      {"https://img.example/a.png?w=750&h=375", false, {375, 187.5}},
      {"https://img.example/a.png?w=750", false, {0, 0}},
      {"https://img.example/a.png?w=750&h=0", false, {0, 0}},
      // A height without a width would be infinitely high: no size instead.
      {"https://img.example/a.png?w=0&h=300", false, {0, 0}},
      {std::nullopt, false, {0, 0}},
      {"https://img.example/a.png?w=1&h=1", true, {375, 225}},
      {std::nullopt, true, {375, 225}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(YQClassroomCourseMapFlowLayout::itemSize(c.address, c.demonstration), c.expected)
        << c.address.value_or("(none)");
  }
  EXPECT_EQ(YQClassroomCourseMapFlowLayout::footerSize(), (Size{375, 100}));
}

// Items of given heights and a footer, laid out by the map's layout.
struct Column : platform::CollectionViewDataSource, platform::CollectionViewDelegateFlowLayout {
  // One height in points per item, where 0 plays a picture without a usable size. Fill it before
  // the layout pass, which asks for the count and the sizes.
  std::vector<double> heights;
  int numberOfItemsInSection(platform::CollectionView&, int) override {
    return static_cast<int>(heights.size());
  }
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView& c,
                                                         const platform::IndexPath& i) override {
    return c.dequeueReusableCell("cell", i);
  }
  std::shared_ptr<platform::CollectionReusableView> viewForSupplementaryElementOfKind(
      platform::CollectionView& c, const std::string& kind, const platform::IndexPath& i) override {
    return c.dequeueReusableSupplementaryView(kind, "footer", i);
  }
  std::optional<Size> sizeForItemAtIndexPath(platform::CollectionView&,
                                             platform::CollectionViewFlowLayout&,
                                             const platform::IndexPath& i) override {
    // There is no range check: the index is valid because the item count comes from the same
    // vector.
    return Size{375, heights[i.item]};
  }
  std::optional<Size> referenceSizeForFooterInSection(platform::CollectionView&,
                                                      platform::CollectionViewFlowLayout&,
                                                      int) override {
    return YQClassroomCourseMapFlowLayout::footerSize();
  }
};

TEST(YQClassroomCourseMapFlowLayout, EveryItemThenTheFooterStackedByIndex) {
  ThemedScreen screen;
  auto column = std::make_shared<Column>();
  column->heights = {200, 0, 300, 150, 100};
  auto layout = std::make_shared<YQClassroomCourseMapFlowLayout>();
  auto collection =
      std::make_shared<platform::CollectionView>(platform::Rect{0, 0, 375, 667}, layout);
  // The identifiers "cell" and "footer" must match those Column dequeues with, and both
  // registrations come before the layout pass that may ask for them.
  collection->registerCellClass<platform::CollectionViewCell>("cell");
  collection->registerSupplementaryViewClass<platform::CollectionReusableView>(
      platform::CollectionView::kElementKindSectionFooter, "footer");
  collection->setDataSource(column);
  collection->setDelegate(column);
  collection->layoutIfNeeded();
  // Any rectangle: all five items and the footer, in order.
  auto all = layout->layoutAttributesForElementsInRect({0, 0, 1, 1});
  // Stops here on a wrong count, since the checks below index up to all[5].
  ASSERT_EQ(all.size(), 6u);
  double y = 0;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(all[i].indexPath.item, i);
    // The z index follows the item number, so a later picture lies above an earlier one where they
    // overlap.
    EXPECT_EQ(all[i].zIndex, i);
    // The zero-size item takes no room: the pictures touch.
    if (column->heights[i] > 0) {
      EXPECT_DOUBLE_EQ(all[i].frame.minY(), y);
    }
    // The running sum of the heights gives tops of 0, 200, 200, 500 and 650, and leaves 750 as the
    // top of the footer.
    y += column->heights[i];
  }
  EXPECT_EQ(all[5].category, platform::CollectionElementCategory::SupplementaryView);
  EXPECT_EQ(all[5].zIndex, 0);
  EXPECT_DOUBLE_EQ(all[5].frame.minY(), y);
  EXPECT_DOUBLE_EQ(all[5].frame.height(), 100);
  EXPECT_EQ(layout->layoutAttributesForItemAtIndexPath({0, 3})->zIndex, 3);
}

TEST(YQClassroomCourseMapFooterView, ShowsTheChannelNameBesideItsIcon) {
  ThemedScreen screen;
  auto footer = std::make_shared<YQClassroomCourseMapFooterView>();
  footer->setFrame({0, 0, 375, 100});
  footer->setChannelName("欢乐的巴士之旅");
  // The frames compared below are read after this pass, which places the icon and the label.
  footer->layoutIfNeeded();
  EXPECT_EQ(footer->channelLabel()->text(), "欢乐的巴士之旅");
  EXPECT_EQ(footer->channelLabel()->font().name(), "Menlo-Bold");
  EXPECT_DOUBLE_EQ(footer->iconView()->frame().minX(), 32);
  EXPECT_DOUBLE_EQ(footer->channelLabel()->frame().minX(), footer->iconView()->frame().maxX() + 14);
  // The middle of the footer's height of 100.
  EXPECT_DOUBLE_EQ(footer->channelLabel()->frame().midY(), 50);
  EXPECT_EQ(YQClassroomCourseMapFooterView::reuseIdentifier(), "YQClassroomCourseMapFooterView");
}

}  // namespace
