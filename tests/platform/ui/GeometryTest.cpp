/*
 * Checks rectangle intersection, transforms that carry a depth offset, and the resizing of
 * subviews by their autoresizing masks. Expected values are exact.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

using platform::Rect;

TEST(GeometryTest, IntersectionOfDisjointRectsIsEmpty) {
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 5, 5)).isEmpty());
  EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

TEST(GeometryTest, ADepthTranslationIsKeptThroughConcatenationAndInversion) {
  using platform::Transform;
  // The translation acts before the scale: x is (1 + 10) * 2 = 22 and y is (1 + 0) * 2 = 2. The
  // depth of 40 is not scaled.
  auto lifted = Transform::translation3D(10, 0, 40).scaled(2, 2);
  EXPECT_EQ(lifted.tz, 40);
  EXPECT_EQ(lifted.apply({1, 1}), (platform::Point{22, 2}));
  EXPECT_EQ(lifted.inverted().tz, -40);
  EXPECT_FALSE(Transform::translation3D(0, 0, 1).isIdentity());
  EXPECT_EQ(platform::describe(Transform::translation3D(0, 0, 5)), "[1,0,0,1,0,0,z5]");
}

TEST(GeometryTest, AutoresizingSubviewsFollowTheirSuperviewsSize) {
  auto parent = std::make_shared<platform::View>(Rect{0, 0, 300, 200});
  auto fill = std::make_shared<platform::View>(Rect{10, 10, 280, 180});
  fill->setAutoresizingMask(platform::AutoresizingFlexibleWidth |
                            platform::AutoresizingFlexibleHeight);
  auto corner = std::make_shared<platform::View>(Rect{250, 150, 40, 40});
  corner->setAutoresizingMask(platform::AutoresizingFlexibleLeftMargin |
                              platform::AutoresizingFlexibleTopMargin);
  auto fixed = std::make_shared<platform::View>(Rect{5, 5, 20, 20});
  for (const auto& v : {fill, corner, fixed}) parent->addSubview(v);
  // The parent grows by 75 and 467. Flexible sizes take that growth (280 + 75 = 355), flexible
  // left and top margins pass it to the origin (250 + 75 = 325), and a view without a mask stays
  // put.
  parent->setFrame({0, 0, 375, 667});
  EXPECT_EQ(fill->frame(), (Rect{10, 10, 355, 647}));
  EXPECT_EQ(corner->frame(), (Rect{325, 617, 40, 40}));
  EXPECT_EQ(fixed->frame(), (Rect{5, 5, 20, 20}));
}
