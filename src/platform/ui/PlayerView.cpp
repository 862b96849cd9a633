/*
 * Computes where a player's picture lies inside the view and writes the player's state into the
 * view's dump facts. Both methods read the current item afresh at each call and store nothing, so
 * they follow a change of player or item by themselves.
 */
#include "platform/ui/PlayerView.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const char* gravityName(VideoGravity gravity) {
  switch (gravity) {
    case VideoGravity::ResizeAspect:
      return "aspect-fit";
    case VideoGravity::ResizeAspectFill:
      return "aspect-fill";
    case VideoGravity::Resize:
      return "resize";
  }
  return "aspect-fit";
}

const char* statusName(PlayerItem::Status status) {
  switch (status) {
    case PlayerItem::Status::Unknown:
      return "loading";
    case PlayerItem::Status::ReadyToPlay:
      return "ready";
    case PlayerItem::Status::Failed:
      return "failed";
  }
  return "loading";
}

}  // namespace

Rect PlayerView::videoRect() const {
  const Rect b = bounds();
  // Resize stretches the picture over the whole view, so no track size is needed for it.
  if (!player_ || !player_->currentItem() || gravity_ == VideoGravity::Resize) return b;
  const auto& asset = player_->currentItem()->asset();
  if (!asset->isPlayable()) return b;
  for (const auto& track : asset->info().tracks) {
    // The first video track with a positive size decides; skipping the others also keeps zero out
    // of the divisions below.
    if (track.kind != MediaTrack::Kind::Video || track.width <= 0 || track.height <= 0) continue;
    const double sx = b.width() / track.width;
    const double sy = b.height() / track.height;
    const double scale =
        gravity_ == VideoGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const double w = track.width * scale;
    const double h = track.height * scale;
    // Centres the scaled picture. A 200x100 track in a 100x100 view gives sx 0.5 and sy 1:
    // aspect-fit yields 100x50 at y 25, aspect-fill 200x100 at x -50.
    return Rect(b.minX() + (b.width() - w) / 2, b.minY() + (b.height() - h) / 2, w, h);
  }
  return b;
}

void PlayerView::describe(std::vector<std::string>& facts) const {
  facts.push_back(std::string("gravity=") + gravityName(gravity_));
  if (player_ && player_->currentItem()) {
    const auto& item = player_->currentItem();
    facts.push_back("item=" + item->asset()->url());
    facts.push_back(std::string("state=") + statusName(item->status.get()) +
                    (player_->rate() != 0 ? " playing" : " paused"));
    const double t = player_->currentTime();
    facts.push_back("time=" + formatNumber(t));
  }
  View::describe(facts);
}

}  // namespace platform
