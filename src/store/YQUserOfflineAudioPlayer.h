#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/media/Player.h"
#include "platform/ui/View.h"
#include "player/YQAudioPlayControls.h"

namespace platform {
class MediaAsset;
}  // namespace platform

// A 70 pt bar that slides up from the bottom of the key window and plays one downloaded audio
// file: its title, an animated icon that plays and pauses when tapped, a progress bar and the
// file's length. A file that cannot be opened is offered for download again through
// `redownloadAction`.
class YQUserOfflineAudioPlayer : public platform::View {
 public:
  static constexpr double kHeight = 70;
  static constexpr double kAnimationDuration = 0.3;
  using RedownloadAction = std::function<void(const std::string& localURL)>;

  // The plain initializer: a zero frame, every subview made and placed.
  static std::shared_ptr<YQUserOfflineAudioPlayer> make();
  YQUserOfflineAudioPlayer();
  ~YQUserOfflineAudioPlayer() override;

  const std::optional<std::string>& localAudioURL() const { return localAudioURL_; }
  void setLocalAudioURL(const std::optional<std::string>& url);
  const std::optional<std::string>& audioTitle() const { return audioTitle_; }
  void setAudioTitle(const std::optional<std::string>& title);
  void setRedownloadAction(RedownloadAction action) { redownloadAction_ = std::move(action); }
  bool isShowing() const { return isShowing_; }

  // Shows the bar if it is hidden and plays `localAudioURL` from its start.
  void playInWindow();
  // Hides the bar and pauses.
  void dismiss();

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::ImageView>& playingView() const {
    return controls_.playingView();
  }
  const std::shared_ptr<platform::Slider>& playSlider() const { return controls_.playSlider(); }
  const std::shared_ptr<platform::Label>& dateLabel() const { return controls_.lengthLabel(); }
  const std::shared_ptr<platform::Player>& avPlayer() const { return controls_.player(); }
  const std::shared_ptr<platform::PlayerItem>& avPlayerItem() const { return controls_.item(); }

  // "mm:ss" of the whole seconds rounded up, "h:mm:ss" from one hour on.
  static std::string formatStringFromSeconds(double seconds);

  using View::updateConstraints;
  void updateConstraints() override;
  std::string className() const override { return "YQUserOfflineAudioPlayer"; }

 private:
  void setupSubviews();
  void setupNotification();
  void loadAudioAsset();
  void prepareToPlayAsset(const std::shared_ptr<platform::MediaAsset>& asset,
                          const std::vector<std::string>& keys);
  void prepareToPalyAsset(const std::shared_ptr<platform::MediaAsset>& asset);
  void initPlaySliderTimer();
  void playGesture();
  void showDamagedFileAlert();

  std::optional<std::string> localAudioURL_;
  std::optional<std::string> audioTitle_;
  RedownloadAction redownloadAction_;
  bool isShowing_ = false;
  std::shared_ptr<platform::Label> titleLabel_;
  YQAudioPlayControls controls_{12};
  // Each load counts; a load's late answer after a newer one started is dropped.
  unsigned long long loadGeneration_ = 0;
};
