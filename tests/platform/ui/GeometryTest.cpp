#include <gtest/gtest.h>

#include "platform/ui/Geometry.h"

using platform::Rect;

TEST(GeometryTest, IntersectionOfDisjointRectsIsEmpty) {
  EXPECT_TRUE(Rect(0, 0, 10, 10).intersection(Rect(20, 20, 5, 5)).isEmpty());
  EXPECT_EQ(Rect(0, 0, 10, 10).intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
}
