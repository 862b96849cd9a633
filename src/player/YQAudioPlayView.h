#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/View.h"
#include "player/DUDurodiAVURLAssetResourceLoaderDelegate.h"

namespace platform {
class ActivityIndicator;
class ImageView;
class Label;
class Slider;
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
  static constexpr double kFallbackProgressInterval = 0.1;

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
  bool isPlaying() const { return avPlayer_ && avPlayer_->rate() != 0; }

  const std::shared_ptr<platform::ImageView>& playingView() const { return playingView_; }
  const std::shared_ptr<platform::Slider>& playSlider() const { return playSlider_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  // Present only while loading.
  const std::shared_ptr<platform::ActivityIndicator>& loadingView() const { return loadingView_; }
  const std::shared_ptr<platform::Player>& avPlayer() const { return avPlayer_; }
  const std::shared_ptr<platform::PlayerItem>& avPlayerItem() const { return avPlayerItem_; }
  // The interval of the running progress observer; nothing while none runs.
  std::optional<double> progressInterval() const { return progressInterval_; }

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
  void initPlaySliderTimer();
  void syncPlaySlider();
  double playerItemDuration() const;
  void removeTimeObserver();
  void releasePlayer();
  void playerItemDidReachEnd();

  std::optional<std::string> audioUrl_;
  std::optional<std::string> duration_;
  std::shared_ptr<platform::ImageView> playingView_;
  std::shared_ptr<platform::Slider> playSlider_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::ActivityIndicator> loadingView_;
  std::shared_ptr<platform::Player> avPlayer_;
  std::shared_ptr<platform::PlayerItem> avPlayerItem_;
  // Owner of the observations of the latest preparation.
  std::shared_ptr<int> observation_;
  std::optional<platform::Player::TimeObserverId> timeObserver_;
  std::optional<double> progressInterval_;
};
