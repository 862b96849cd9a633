#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

// The inline player of a recorded audio message: a light-blue pill with a sound icon, the
// remaining time and a play button. While it plays a darker fill grows from the left and the
// time counts down. Starting one stops every other inline audio view; the audio streams from
// its address (never cached).
class YQWriteRecordAudioPlayView : public platform::View {
 public:
  // Posted (no object, {"object": "all"}) just before an inline audio view makes its player;
  // every inline audio view stops on it, whoever posts it.
  static constexpr const char* kAudioShouldDownNotification =
      "syw.com.DetailAudioContentAudioShouldDownNotification";
  static constexpr const char* kLoadFailedMessage = "获取音频资源失败";
  static constexpr double kFallbackInterval = 0.1;

  static std::shared_ptr<YQWriteRecordAudioPlayView> initWithFrame(const platform::Rect& frame);
  explicit YQWriteRecordAudioPlayView(const platform::Rect& frame);
  ~YQWriteRecordAudioPlayView() override;

  const std::optional<std::string>& audioUrl() const { return audioUrl_; }
  // A new address drops the current player; the look stays as it is.
  void setAudioUrl(const std::optional<std::string>& url);
  // "minutes:seconds": sets realDuration and the time text; without ":" nothing changes.
  void setDuration(const std::string& text);
  double realDuration() const { return realDuration_; }
  double currentProgress() const { return currentProgress_; }
  void setCurrentProgress(double progress);

  const std::shared_ptr<platform::ImageView>& playingView() const { return playingView_; }
  const std::shared_ptr<platform::Label>& dateLabel() const { return dateLabel_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<platform::Player>& avPlayer() const { return avPlayer_; }
  const std::shared_ptr<platform::PlayerItem>& avPlayerItem() const { return avPlayerItem_; }
  // The position observer's interval, once installed.
  std::optional<double> progressInterval() const { return progressInterval_; }

  // For a reused cell: no player, no time text, empty fill, still icon.
  void prepareForReuse();
  // The play button and a tap on the pill.
  void playAction();

  void draw(platform::GraphicsContext& context, const platform::Rect& rect) override;

  // The remaining seconds taken up to a whole one: "MM'SS\"" from a minute on, else "SS\"";
  // minutes are taken modulo an hour.
  static std::string remainingTimeText(double seconds);

 private:
  void setUp();
  void makeLayout();
  void preparePlayback();
  void dropPlayer();
  void stopOnNotice();
  void itemDidReachEnd();
  void installPositionObserver();
  void positionChanged(double seconds);

  std::optional<std::string> audioUrl_;
  double realDuration_ = 0;
  double currentProgress_ = 0;
  std::shared_ptr<platform::ImageView> playingView_;
  std::shared_ptr<platform::Label> dateLabel_;
  std::shared_ptr<platform::Button> playButton_;
  std::shared_ptr<platform::Player> avPlayer_;
  std::shared_ptr<platform::PlayerItem> avPlayerItem_;
  std::shared_ptr<int> observation_;
  std::optional<platform::Player::TimeObserverId> timeObserver_;
  std::optional<double> progressInterval_;
};
