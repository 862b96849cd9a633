#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/View.h"
#include "player/DUDurodiAVURLAssetResourceLoaderDelegate.h"
#include "player/YQAudioPlayControls.h"

namespace platform {
class ActivityIndicator;
}  // namespace platform

// A rounded bar that plays one audio address in place inside a list row: an animated speaker
// icon that is the play button, a progress bar the user cannot drag and a length label. Each
// view has its own platform player; views stop one another through the stop notification,
// which a view posts before it prepares its own player.
class YQAudioPlayView : public platform::View, public DUDurodiAVURLAssetResourceLoaderDelegate {
 public:
  // Every inline audio view and recorded-audio view stops on it, whoever posts it.
  static constexpr const char* kShouldDownNotification =
      "syw.com.DetailAudioContentAudioShouldDownNotification";
  static constexpr double kFallbackProgressInterval =
      YQAudioPlayControls::kFallbackProgressInterval;

  static std::shared_ptr<YQAudioPlayView> init() { return initWithFrame({}); }
  static std::shared_ptr<YQAudioPlayView> initWithFrame(const platform::Rect& frame);
  explicit YQAudioPlayView(const platform::Rect& frame);
  ~YQAudioPlayView() override;

  const std::optional<std::string>& audioUrl() const { return audioUrl_; }
  // A different address releases the player, so the next tap prepares it.
  void setAudioUrl(const std::optional<std::string>& url);
  const std::optional<std::string>& duration() const { return duration_; }
  void setDuration(const std::optional<std::string>& duration);

  void prepareForReuse();
  void stopPlayer();
  void playGesture();
  bool isPlaying() const { return controls_.isPlaying(); }

  const std::shared_ptr<platform::ImageView>& playingView() const {
    return controls_.playingView();
  }
  const std::shared_ptr<platform::Slider>& playSlider() const { return controls_.playSlider(); }
  const std::shared_ptr<platform::Label>& dateLabel() const { return controls_.lengthLabel(); }
  // Present only while loading.
  const std::shared_ptr<platform::ActivityIndicator>& loadingView() const { return loadingView_; }
  const std::shared_ptr<platform::Player>& avPlayer() const { return controls_.player(); }
  const std::shared_ptr<platform::PlayerItem>& avPlayerItem() const { return controls_.item(); }
  // The interval of the running progress observer; nothing while none runs.
  std::optional<double> progressInterval() const { return controls_.progressInterval(); }

  // "mm:ss" of the seconds rounded up; hours are dropped.
  static std::string formatStringFromSeconds(double seconds);

  void resourceLoader(DUDurodiAVURLAssetResourceLoader&, double) override {}
  std::string className() const override { return "YQAudioPlayView"; }

 private:
  void setupSubviews();
  void setupNotification();
  void prepareForPlay();
  void startLoading();
  void stopLoading();
  void playerStatusChanged(platform::Player::Status status);
  void itemStatusChanged(platform::PlayerItem::Status status);

  std::optional<std::string> audioUrl_;
  std::optional<std::string> duration_;
  YQAudioPlayControls controls_{11};
  std::shared_ptr<platform::ActivityIndicator> loadingView_;
  // Owner of the observations of the latest preparation.
  std::shared_ptr<int> observation_;
};
