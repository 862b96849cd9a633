/*
 * Checks the player's strip of controls without the screen that normally owns it. The strip is
 * built, laid out at a width of 375 points and then measured, so the expected positions follow
 * from the spacing rules and not from a stored picture. The last test shows that the strip does
 * not change its own state when a button is pressed.
 */
#include <gtest/gtest.h>

#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Slider.h"
#include "player/YQMusicPlayerControlView.h"

namespace {

class YQMusicPlayerControlViewTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen{platform::Size{375, 667}};
};

// Gives an empty string for a missing or unnamed image, so a wrong setup shows up as a failed
// comparison and not as a null access.
std::string imageName(const platform::Button& button, unsigned state) {
  auto image = button.image(state);
  return image ? image->name().value_or("") : "";
}

TEST_F(YQMusicPlayerControlViewTest, ControlsShowTheirImagesAndStartBlank) {
  auto strip = YQMusicPlayerControlView::make();
  // Loop and play need a second picture for the selected state. The other three list the same name
  // twice, because asking for the selected state must not give a different picture.
  const struct {
    std::shared_ptr<platform::Button> button;
    const char* normal;
    const char* selected;
  } buttons[] = {
      {strip->loopButton(), "music-player-loop-list", "music-player-loop-single"},
      {strip->forwardButton(), "music-player-step-forward", "music-player-step-forward"},
      {strip->playButton(), "music-player-play", "music-player-pause"},
      {strip->backwardButton(), "music-player-step-backward", "music-player-step-backward"},
      {strip->listButton(), "music-player-menu-list", "music-player-menu-list"},
  };
  for (const auto& b : buttons) {
    EXPECT_EQ(imageName(*b.button, platform::ControlStateNormal), b.normal);
    EXPECT_EQ(imageName(*b.button, platform::ControlStateSelected), b.selected) << b.normal;
  }
  EXPECT_EQ(strip->dateLabel()->text(), "     ");
  EXPECT_EQ(strip->durationLabel()->text(), "     ");
  EXPECT_EQ(strip->dateSlider()->thumbImage()->name(), "music-player-progress-track");
  EXPECT_EQ(strip->dateSlider()->value(), 0);
  EXPECT_EQ(strip->dateSlider()->layer().cornerRadius(), 2);
}

TEST_F(YQMusicPlayerControlViewTest, ButtonsSpreadAroundThePlayButton) {
  auto strip = YQMusicPlayerControlView::make();
  strip->layoutIfNeeded();
  // Slider, two 42 pt gaps and the play button's image give the strip its height.
  const double height = strip->systemLayoutSizeFitting(375).height;
  const double sliderHeight = strip->dateSlider()->intrinsicContentSize().height;
  EXPECT_DOUBLE_EQ(height, sliderHeight + 42 + 24 + 42);
  // The 400 places the strip in its parent only. The frames checked below are in the strip's own
  // coordinates, so the slider still starts at 0.
  strip->setFrame({0, 400, 375, height});
  strip->layoutIfNeeded();

  // Here (375 - 66 - 69) / 4 = 60 points. The forward button ends 60 points left of the play
  // button, and the backward button begins 60 points right of it.
  const double gap = (375.0 - 66 - 69) / 4;
  const auto play = strip->playButton()->frame();
  EXPECT_DOUBLE_EQ(play.midX(), 187.5);
  EXPECT_DOUBLE_EQ(play.minY(), sliderHeight + 42);
  EXPECT_DOUBLE_EQ(strip->forwardButton()->frame().maxX(), play.minX() - gap);
  EXPECT_DOUBLE_EQ(strip->backwardButton()->frame().minX(), play.maxX() + gap);
  EXPECT_DOUBLE_EQ(strip->loopButton()->frame().minX(), 12);
  EXPECT_DOUBLE_EQ(strip->listButton()->frame().maxX(), 375 - 12);
  for (const auto& button : {strip->forwardButton(), strip->backwardButton(), strip->loopButton(),
                             strip->listButton()}) {
    EXPECT_DOUBLE_EQ(button->frame().midY(), play.midY());
  }
  // The top row runs label, slider, label, with 12 points at both edges and between neighbours, so
  // the slider takes whatever width the two labels leave.
  const auto slider = strip->dateSlider()->frame();
  EXPECT_DOUBLE_EQ(slider.minY(), 0);
  EXPECT_DOUBLE_EQ(strip->dateLabel()->frame().minX(), 12);
  EXPECT_DOUBLE_EQ(slider.minX(), strip->dateLabel()->frame().maxX() + 12);
  EXPECT_DOUBLE_EQ(strip->durationLabel()->frame().minX(), slider.maxX() + 12);
  EXPECT_DOUBLE_EQ(strip->durationLabel()->frame().maxX(), 375 - 12);
  EXPECT_DOUBLE_EQ(strip->dateLabel()->frame().midY(), slider.midY());
}

// The press is sent with no handler attached by the test. Selection must stay off, since whoever
// owns the strip decides when it changes.
TEST_F(YQMusicPlayerControlViewTest, WithoutTheScreensActionsNothingHappens) {
  auto strip = YQMusicPlayerControlView::make();
  strip->playButton()->sendActions(platform::ControlEventTouchUpInside);
  EXPECT_FALSE(strip->playButton()->isSelected());
  EXPECT_FALSE(strip->loopButton()->isSelected());
}

}  // namespace
