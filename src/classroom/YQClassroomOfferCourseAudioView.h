#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/Observable.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/media/RemoteCommand.h"
#include "platform/ui/View.h"

class YQCourseContentModel;
class YQClassroomOfferCourseLockView;
namespace platform {
class ActivityIndicator;
class Button;
class ImageView;
class Label;
class ShapeLayer;
}  // namespace platform

// The page of an audio content. It plays the content's `radio_url` on the platform player
// itself: the cover turns on a dark disc while it plays, a red arc and a knob on the ring show
// the position, and at the end it starts over. One page plays at a time through the pause
// notification; the page the user last played follows audio interruptions; in the background
// the lock screen shows what the page plays and its play and pause commands reach it.
class YQClassroomOfferCourseAudioView : public platform::View {
 public:
  // Every audio page pauses on it unless "contentId" is its own content's id.
  static constexpr const char* kShouldPauseNotification =
      "com.syw.classroomOfferCourseAudioShouldPauseNotification";
  static constexpr const char* kDefaultTitle = "英语启蒙";
  static constexpr const char* kLoadFailedMessage = "获取音频资源失败";
  static constexpr const char* kRotationKey = "rotationAnimation";
  static constexpr double kTurnDuration = 24;
  // The tick when the duration gives none (the single-precision 0.1).
  static constexpr double kDefaultTick = static_cast<double>(0.1f);

  enum AudioState : long { NotPrepared = 0, Playing = 1, Paused = 2, Failed = 3 };

  YQClassroomOfferCourseAudioView();
  ~YQClassroomOfferCourseAudioView() override;

  void setCourseName(std::optional<std::string> name) { courseName_ = std::move(name); }
  const std::optional<std::string>& courseName() const { return courseName_; }
  void updateWithCourseModel(const std::shared_ptr<YQCourseContentModel>& content);
  void updateReadedState(bool read);
  // Run on each tap of the play button, before the page acts on it.
  void setPlayAction(std::function<void()> action) { playAction_ = std::move(action); }

  // The play button's and the cover's actions.
  void playAction();
  void tapGesture();

  void play();
  void pause();
  bool isPlaying() const { return avPlayer_ && avPlayer_->rate() != 0; }
  bool isLoading() const { return loadingView_ != nullptr; }
  // Seconds; NaN unless the current item is ready.
  double playerItemDuration() const;
  // The interval of the ring's ticks; nothing while none is installed.
  const std::optional<double>& tickInterval() const { return tickInterval_; }
  void syncPlaySlider();
  void setPlayCenterInfo();
  void removePlayCenterInfo();

  platform::Observable<long> audioState{NotPrepared};
  bool currentPlayer() const { return currentPlayer_; }

  const std::shared_ptr<YQCourseContentModel>& contentModel() const { return contentModel_; }
  const std::shared_ptr<platform::Label>& descLabel() const { return descLabel_; }
  const std::shared_ptr<platform::View>& audioView() const { return audioView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::View>& coverMaskView() const { return coverMaskView_; }
  const std::shared_ptr<platform::Button>& playButton() const { return playButton_; }
  const std::shared_ptr<platform::ImageView>& trackView() const { return trackView_; }
  const std::shared_ptr<platform::Label>& typeLabel() const { return typeLabel_; }
  const std::shared_ptr<platform::ImageView>& stateView() const { return stateView_; }
  const std::shared_ptr<platform::ActivityIndicator>& loadingView() const { return loadingView_; }
  const std::shared_ptr<YQClassroomOfferCourseLockView>& lockView() const { return lockView_; }
  const std::shared_ptr<platform::ShapeLayer>& bigCycleLayer() const { return bigCycleLayer_; }
  const std::shared_ptr<platform::ShapeLayer>& progressLayer() const { return progressLayer_; }
  const std::shared_ptr<platform::ShapeLayer>& cycleLayer() const { return cycleLayer_; }
  const std::shared_ptr<platform::Player>& avPlayer() const { return avPlayer_; }
  const std::shared_ptr<platform::PlayerItem>& avPlayerItem() const { return avPlayerItem_; }

  void layoutSubviews() override;
  // The constraints are made in the first constraint pass (once the page is owned).
  void updateConstraints() override;
  std::string className() const override { return "YQClassroomOfferCourseAudioView"; }

 private:
  void makeConstraints();
  bool constraintsMade_ = false;
  void setupObservers();
  void audioStateChanged(long state);
  void prepareForPlay();
  void startLoading();
  void endLoading();
  void itemStatusChanged(platform::PlayerItem::Status status);
  void playerStatusChanged(platform::Player::Status status);
  void initPlaySliderTimer();
  void removeTimeObserver();
  void updateTrackViewFrame();
  void beginAnimate();
  void pauseAnimate();
  void resumeAnimate();
  void endAnimate();
  void playerShouldPause(const nlohmann::json& userInfo);
  void playerItemDidReachEnd();
  void playerWasInterruption(bool began);
  void didEnterBackground();
  void didBecomeActive();

  std::shared_ptr<YQCourseContentModel> contentModel_;
  std::optional<std::string> courseName_;
  std::function<void()> playAction_;
  bool currentPlayer_ = false;
  std::shared_ptr<platform::Player> avPlayer_;
  std::shared_ptr<platform::PlayerItem> avPlayerItem_;
  std::shared_ptr<int> playerObservation_;  // ends the status observations with the player
  std::optional<platform::Player::TimeObserverId> avPlayerObserver_;
  std::optional<double> tickInterval_;
  std::optional<platform::RemoteCommand::TargetId> pauseTarget_, playTarget_;

  std::shared_ptr<platform::Label> descLabel_;
  std::shared_ptr<platform::View> audioView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::View> coverMaskView_;
  std::shared_ptr<platform::Button> playButton_;
  std::shared_ptr<platform::ImageView> trackView_;
  std::shared_ptr<platform::Label> typeLabel_;
  std::shared_ptr<platform::ImageView> stateView_;
  std::shared_ptr<platform::ActivityIndicator> loadingView_;
  std::shared_ptr<YQClassroomOfferCourseLockView> lockView_;
  std::shared_ptr<platform::ShapeLayer> bigCycleLayer_;
  std::shared_ptr<platform::ShapeLayer> progressLayer_;
  std::shared_ptr<platform::ShapeLayer> cycleLayer_;
};
