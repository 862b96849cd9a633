#pragma once

#include <memory>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/media/Player.h"
#include "platform/ui/PlayerView.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

// A video player for a network address with a view of its own, streaming through the
// project's HTTP client. It tells its state through notifications whose object is the player:
// load state changes, preparation, and the end of playback with its reason. Main thread.
class NetworkVideoPlayer : public std::enable_shared_from_this<NetworkVideoPlayer> {
 public:
  enum LoadState : unsigned {
    LoadStateUnknown = 0,
    LoadStatePlayable = 1,
    LoadStatePlaythroughOK = 2,
    LoadStateStalled = 4,
  };
  enum class FinishReason { PlaybackEnded = 0, PlaybackError = 1, UserExited = 2 };

  static constexpr const char* kLoadStateDidChangeNotification =
      "platform.NetworkVideoLoadStateDidChange";
  static constexpr const char* kPlaybackDidFinishNotification =
      "platform.NetworkVideoPlaybackDidFinish";
  static constexpr const char* kPreparedToPlayDidChangeNotification =
      "platform.NetworkVideoPreparedToPlayDidChange";
  // User info key of the finish notice: the FinishReason as a number.
  static constexpr const char* kFinishReasonKey = "reason";

  static std::shared_ptr<NetworkVideoPlayer> withContentURL(const std::string& url);
  explicit NetworkVideoPlayer(std::string url);
  ~NetworkVideoPlayer();
  NetworkVideoPlayer(const NetworkVideoPlayer&) = delete;
  NetworkVideoPlayer& operator=(const NetworkVideoPlayer&) = delete;

  const std::string& contentURL() const { return url_; }
  // Shows the picture aspect-fit.
  const std::shared_ptr<PlayerView>& view() const { return view_; }
  bool shouldAutoplay() const { return autoplay_; }
  void setShouldAutoplay(bool autoplay) {
    autoplay_ = autoplay;
    ScreenChanges::mark();
  }

  // Starts loading; play() prepares too.
  void prepareToPlay();
  bool isPreparedToPlay() const { return prepared_; }
  void play();
  void pause();
  bool isPlaying() const;
  // Stops for good: loading ends, nothing more is posted.
  void shutdown();

  double currentPlaybackTime() const;
  void setCurrentPlaybackTime(double seconds);
  // Seconds; 0 until prepared.
  double duration() const;
  // Seconds from the start whose bytes have arrived.
  double playableDuration() const;
  unsigned loadState() const { return loadState_; }

 private:
  friend class testing::MediaControls;

  void itemChanged();
  void finish(FinishReason reason);
  void post(const char* name, nlohmann::json userInfo = nullptr);
  unsigned computeLoadState() const;

  std::string url_;
  std::shared_ptr<PlayerView> view_;
  std::shared_ptr<Player> player_;
  std::shared_ptr<PlayerItem> item_;
  bool autoplay_ = true;
  bool prepared_ = false;
  bool wantsPlay_ = false;
  bool shutDown_ = false;
  bool finished_ = false;
  unsigned loadState_ = LoadStateUnknown;
};

}  // namespace platform
