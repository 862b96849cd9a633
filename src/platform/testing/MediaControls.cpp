#include "platform/testing/MediaControls.h"

namespace platform::testing {

void MediaControls::reset() { Player::readinessDelay_ = 0; }

void MediaControls::setPlayerReadinessDelay(double seconds) { Player::readinessDelay_ = seconds; }

void MediaControls::failPlayer(Player& player) {
  if (player.readyTimer_) player.readyTimer_->invalidate();
  player.readyTimer_.reset();
  player.status = Player::Status::Failed;
  player.update();
}

void MediaControls::failItem(PlayerItem& item, const Error& error) { item.fail(error); }

void MediaControls::stallItem(Player& player) {
  if (!player.item_) return;
  player.item_->stalledAt_ = player.currentTime();
  player.update();
}

void MediaControls::refillItem(Player& player) {
  if (!player.item_) return;
  player.item_->stalledAt_.reset();
  player.update();
}

void MediaControls::endItem(Player& player) {
  if (!player.item_ || player.item_->status.get() != PlayerItem::Status::ReadyToPlay) return;
  player.reachEnd();
}

void MediaControls::interruptSeek(Player& player) {
  if (!player.pendingSeek_) return;
  auto done = std::move(player.pendingSeek_->done);
  player.pendingSeek_.reset();
  if (done) done(false);
}

}  // namespace platform::testing
