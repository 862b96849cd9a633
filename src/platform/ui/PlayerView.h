#pragma once

#include <memory>

#include "platform/base/ScreenChanges.h"
#include "platform/media/Player.h"
#include "platform/ui/View.h"

namespace platform {

enum class VideoGravity { ResizeAspect, ResizeAspectFill, Resize };

// A view whose layer shows a player's picture (the renderer draws its current frame); the
// screen dump lists the player's item address and state, and where the picture sits in the
// view.
class PlayerView : public View {
 public:
  PlayerView() = default;
  explicit PlayerView(Rect frame) : View(frame) {}

  const std::shared_ptr<Player>& player() const { return player_; }
  void setPlayer(std::shared_ptr<Player> player) {
    player_ = std::move(player);
    ScreenChanges::mark();
  }
  VideoGravity videoGravity() const { return gravity_; }
  void setVideoGravity(VideoGravity gravity) {
    gravity_ = gravity;
    ScreenChanges::mark();
  }
  // Where the picture of the current item is shown in the view's bounds under the gravity;
  // the whole bounds while its size is unknown.
  Rect videoRect() const;

  void describe(std::vector<std::string>& facts) const override;

 private:
  std::shared_ptr<Player> player_;
  VideoGravity gravity_ = VideoGravity::ResizeAspect;
};

}  // namespace platform
