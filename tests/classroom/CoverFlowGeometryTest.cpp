/*
 * Checks the carousel's arithmetic through static functions of the layout, with no view on screen.
 * It covers sizes and insets, the depth and transform a card gets from its distance to the centre,
 * and the shift that centres a card. The expected values belong together: on a screen 375 wide a
 * card is 312 wide and cards lie 17.5 apart, so neighbouring centres are 329.5 apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "classroom/YQClassroomCourseCoverFlowLayout.h"

using Layout = YQClassroomCourseCoverFlowLayout;

TEST(CoverFlowGeometry, CardMeasuresFollowTheScreenWidth) {
  struct Case {
    double screen, width, height, picture, carousel;
  };
  // Each width is the screen less 63, so 375 gives 312; the height is 560/625 of that, 279.552,
  // and the carousel adds 10.
  for (const Case& c :
       {Case{320, 257, 257 * 560.0 / 625, 257 * 352.0 / 625, 257 * 560.0 / 625 + 10},
        Case{375, 312, 279.552, 312 * 352.0 / 625, 289.552},
        Case{414, 351, 351 * 560.0 / 625, 351 * 352.0 / 625, 351 * 560.0 / 625 + 10}}) {
    SCOPED_TRACE(c.screen);
    EXPECT_DOUBLE_EQ(Layout::cardWidth(c.screen), c.width);
    EXPECT_NEAR(Layout::cardHeight(c.screen), c.height, 1e-9);
    EXPECT_NEAR(Layout::pictureHeight(c.screen), c.picture, 1e-9);
    EXPECT_NEAR(Layout::carouselHeight(c.screen), c.carousel, 1e-9);
  }
}

TEST(CoverFlowGeometry, SectionInsetsKeepEveryGap) {
  struct Case {
    int groups, section;
    double left, right;
  };
  // The 31.5 at the outer ends is (375 - 312) / 2, which lets an end card reach the middle.
  // Between two sections just one side carries the 17.5, since both would double the gap.
  for (const Case& c :
       {Case{0, 0, 0, 0}, Case{1, 0, 31.5, 31.5}, Case{2, 0, 31.5, 17.5}, Case{2, 1, 0, 31.5},
        Case{3, 0, 31.5, 0}, Case{3, 1, 17.5, 17.5}, Case{3, 2, 0, 31.5}}) {
    SCOPED_TRACE(std::to_string(c.groups) + " groups, section " + std::to_string(c.section));
    const auto inset = Layout::sectionInset(c.groups, c.section);
    EXPECT_EQ(inset.top, 0);
    EXPECT_EQ(inset.bottom, 0);
    EXPECT_EQ(inset.left, c.left);
    EXPECT_EQ(inset.right, c.right);
  }
}

TEST(CoverFlowGeometry, CardsShrinkTowardsTheShortestPointAndGrowBackBehind) {
  // On a screen 375 wide the shortest point lies at the card width.
  const double t = Layout::shortestDistance(375, 312);
  EXPECT_DOUBLE_EQ(t, 312);
  struct Case {
    double distance, scale;
    int zIndex;
  };
  // Up to t the scale is 1 - 0.25 * d / t, beyond it 1 - 0.25 * t / d, so 156 and 624 both give
  // 0.875. At 312 itself the card is not yet moved behind.
  for (const Case& c : {Case{0, 1, 0}, Case{156, 0.875, 0}, Case{312, 0.75, 0},
                        Case{312 + 17.5, 1 - 0.25 * 312 / 329.5, -100}, Case{624, 0.875, -100}}) {
    SCOPED_TRACE(c.distance);
    const auto depth = Layout::depthAt(c.distance, t);
    EXPECT_NEAR(depth.verticalScale, c.scale, 1e-12);
    EXPECT_EQ(depth.zIndex, c.zIndex);
  }
  // A resting neighbour is about 0.763 of full height.
  EXPECT_NEAR(Layout::depthAt(329.5, t).verticalScale, 0.763, 1e-3);
}

TEST(CoverFlowGeometry, TransformCarriesPerspectiveAndVerticalScale) {
  const auto centred = Layout::transformAt(0, 375, 312);
  EXPECT_DOUBLE_EQ(centred.m22, 1);
  EXPECT_DOUBLE_EQ(centred.m11, 1);
  // The perspective term depends on the card width and not on the distance, so the shortest card
  // below must show the same value.
  EXPECT_NEAR(centred.m34, -1 / (312 * 4.6777), 1e-15);
  const auto shortest = Layout::transformAt(312, 375, 312);
  EXPECT_DOUBLE_EQ(shortest.m22, 0.75);
  EXPECT_NEAR(shortest.m34, centred.m34, 1e-15);
}

TEST(CoverFlowGeometry, FlickCentresTheNearestCardAndTiesKeepTheEarlier) {
  // Cards 312 wide, 17.5 apart, the first centred at 187.5.
  const std::vector<double> centres = {187.5, 517, 846.5};
  // The result is the nearest centre less the proposed one: 517 - 500 = 17.
  EXPECT_DOUBLE_EQ(*Layout::flickAdjustment(centres, 500), 17);
  EXPECT_DOUBLE_EQ(*Layout::flickAdjustment(centres, 200), -12.5);
  // Exactly half-way between the first two: the earlier wins.
  EXPECT_DOUBLE_EQ(*Layout::flickAdjustment(centres, (187.5 + 517) / 2), -164.75);
  // Without a card there is nothing to centre.
  EXPECT_FALSE(Layout::flickAdjustment({}, 300));
}
