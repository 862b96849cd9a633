/*
 * Checks how a star rating picks an image for each star and how it divides its width among them.
 * Both tests work on a bare view without a window, changing its properties and then reading the
 * image views back.
 */
#include <gtest/gtest.h>

#include "coursetest/YQRatingView.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImageView.h"

namespace yq_rating_view_test {

namespace {

// Turns the stars into image names from left to right, so that a whole row can be compared at
// once. A star without an image or without a name reads "none".
std::vector<std::string> drawn(const YQRatingView& view) {
  std::vector<std::string> names;
  for (const auto& star : view.imageViews()) {
    names.push_back(star->image() && star->image()->name() ? *star->image()->name() : "none");
  }
  return names;
}

TEST(YQRatingView, DrawsFullHalfAndEmptyStars) {
  platform::testing::TestHome home;
  auto shared = std::make_shared<YQRatingView>(platform::Rect{0, 0, 100, 11});
  auto& view = *shared;
  // By default: five stars, all full, and the half star is the empty one.
  EXPECT_EQ(view.maxRating(), 5);
  EXPECT_EQ(drawn(view), std::vector<std::string>(5, "classroom-star-full"));
  view.setRating(2.5);
  EXPECT_EQ(drawn(view), (std::vector<std::string>{"classroom-star-full", "classroom-star-full",
                                                   "classroom-star-empty", "classroom-star-empty",
                                                   "classroom-star-empty"}));
  // The rating of 2.5 survives the change to three stars, so the third one, half reached, now
  // shows the new half image.
  view.setMaxRating(3);
  view.setHalfStarImage(platform::Image::named("course-test-half-star"));
  EXPECT_EQ(view.imageViews().size(), 3u);
  EXPECT_EQ(drawn(view), (std::vector<std::string>{"classroom-star-full", "classroom-star-full",
                                                   "course-test-half-star"}));
  view.setRating(0);
  EXPECT_EQ(drawn(view), std::vector<std::string>(3, "classroom-star-empty"));
}

TEST(YQRatingView, StarsShareTheWidthAboveTheirLeastSize) {
  platform::testing::TestHome home;
  auto shared = std::make_shared<YQRatingView>(platform::Rect{0, 0, 40, 5});
  auto& view = *shared;
  view.setMaxRating(3);
  view.setMarginLeft(12);
  view.setMinImageSize({22, 21});
  // Layout is called by hand. Two gaps of 12 leave (40 - 24) / 3 = 5.33 per star, below the least
  // width of 22, and the height of 5 is raised to 21. The third star starts at 2 * (22 + 12) = 68.
  view.layoutSubviews();
  // The width would give 5.33 a star: the least size holds.
  EXPECT_EQ(view.imageViews()[2]->frame(), (platform::Rect{68, 0, 22, 21}));
  view.setFrame({0, 0, 150, 30});
  view.layoutSubviews();
  // (150 - 24) / 3 = 42 is above the least width, so the second star starts at 42 + 12 = 54 and
  // takes the full height of 30.
  EXPECT_EQ(view.imageViews()[1]->frame(), (platform::Rect{54, 0, 42, 30}));
}

}  // namespace

}  // namespace yq_rating_view_test
