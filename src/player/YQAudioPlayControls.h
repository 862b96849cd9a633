#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"

namespace platform {
class ImageView;
class Label;
class Slider;
}  // namespace platform

// The play controls of a small audio bar, as the inline audio of a list row and the bar of the
// downloaded audios show them: an animated speaker icon that is the play button, a progress bar
// the user cannot drag and a length label, driven by the bar's one player. The bar places the
// views, makes the player and decides what a tap on the icon does.
class YQAudioPlayControls {
 public:
  static constexpr double kFallbackProgressInterval = 0.1;

  explicit YQAudioPlayControls(double lengthFontSize);
  ~YQAudioPlayControls();
  YQAudioPlayControls(const YQAudioPlayControls&) = delete;
  YQAudioPlayControls& operator=(const YQAudioPlayControls&) = delete;

  const std::shared_ptr<platform::ImageView>& playingView() const { return playingView_; }
  const std::shared_ptr<platform::Slider>& playSlider() const { return playSlider_; }
  const std::shared_ptr<platform::Label>& lengthLabel() const { return lengthLabel_; }
  // What a tap on the icon does.
  void onTap(std::function<void()> action);

  // Audio goes to the speaker, as media playback.
  static void setupAudionSession();

  const std::shared_ptr<platform::Player>& player() const { return player_; }
  const std::shared_ptr<platform::PlayerItem>& item() const { return item_; }
  void setItem(std::shared_ptr<platform::PlayerItem> item);
  void setPlayer(std::shared_ptr<platform::Player> player);
  // Stops following the progress and drops the player; the item stays, so its end still counts.
  void releasePlayer();

  bool isPlaying() const { return player_ && player_->rate() != 0; }
  void play();
  void pause();
  // Pauses a playing player and plays a paused one.
  void toggle();

  // The item's length once player and item are ready to play; NaN before.
  double itemDuration() const;
  // Moves the progress bar with the play position, about every half point of the bar's width;
  // answers the length it follows, nothing while the item is not ready.
  std::optional<double> followProgress();
  void stopFollowingProgress();
  // The interval of the running progress observer; nothing while none runs.
  std::optional<double> progressInterval() const { return progressInterval_; }
  // An item that played to its end: the bar's own goes back to its start, with the icon still.
  void itemDidReachEnd(const void* item);

 private:
  void syncProgress();

  std::shared_ptr<platform::ImageView> playingView_;
  std::shared_ptr<platform::Slider> playSlider_;
  std::shared_ptr<platform::Label> lengthLabel_;
  std::shared_ptr<platform::Player> player_;
  std::shared_ptr<platform::PlayerItem> item_;
  std::optional<platform::Player::TimeObserverId> timeObserver_;
  std::optional<double> progressInterval_;
  // Lets the progress observer outlive neither these controls nor the player it watches.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
