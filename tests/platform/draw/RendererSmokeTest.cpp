/*
 * Draws one red view and checks the picture's size and two opposite corners.
 */
#include <gtest/gtest.h>

#include "platform/draw/Renderer.h"

namespace platform {
namespace {

TEST(RendererSmokeTest, DrawsAViewAtTheScale) {
  auto view = std::make_shared<View>(Rect{0, 0, 10, 5});
  view->setBackgroundColor(Color::rgb(255, 0, 0));
  Renderer renderer;
  auto picture = renderer.drawView(*view, 2);
  ASSERT_EQ(picture.width, 20);
  ASSERT_EQ(picture.height, 10);
  EXPECT_EQ(picture.pixel(0, 0), 0xff0000ffu);
  // 10 × 5 points at scale 2 make (19, 9) the last pixel.
  EXPECT_EQ(picture.pixel(19, 9), 0xff0000ffu);
}

}  // namespace
}  // namespace platform
