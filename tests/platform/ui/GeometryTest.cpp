#include <gtest/gtest.h>

#include "platform/ui/Geometry.h"

using platform::Rect;

TEST(GeometryTest, IntersectionOfDisjointRectsIsEmpty) {
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 5, 5)).isEmpty());
  EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}

TEST(GeometryTest, ADepthTranslationIsKeptThroughConcatenationAndInversion) {
  using platform::Transform;
  auto lifted = Transform::translation3D(10, 0, 40).scaled(2, 2);
  EXPECT_EQ(lifted.tz, 40);
  EXPECT_EQ(lifted.apply({1, 1}), (platform::Point{22, 2}));
  EXPECT_EQ(lifted.inverted().tz, -40);
  EXPECT_FALSE(Transform::translation3D(0, 0, 1).isIdentity());
  EXPECT_EQ(platform::describe(Transform::translation3D(0, 0, 5)), "[1,0,0,1,0,0,z5]");
}
