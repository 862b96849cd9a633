#include "platform/testing/MediaControls.h"

#include "platform/media/AudioSession.h"
#include "platform/media/Microphone.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommandCenter.h"
#include "platform/ui/NetworkVideoPlayer.h"

namespace platform::testing {

void MediaControls::reset() {
  Player::readinessDelay_ = 0;
  AudioSession::shared().reset();
  RemoteCommandCenter::shared().reset();
  NowPlayingInfoCenter::shared().reset();
  Microphone::shared().stop();
  Microphone::shared().setInput(std::nullopt);
}

bool MediaControls::setMicrophoneInput(const std::optional<std::filesystem::path>& wav) {
  return Microphone::shared().setInput(wav);
}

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

void MediaControls::exitNetworkVideo(NetworkVideoPlayer& player) {
  player.pause();
  player.finish(NetworkVideoPlayer::FinishReason::UserExited);
}

void MediaControls::postInterruptionBegan() { AudioSession::shared().interrupt(true, false); }

void MediaControls::postInterruptionEnded(bool shouldResume) {
  AudioSession::shared().interrupt(false, shouldResume);
}

RemoteCommand::Status MediaControls::invokeLockScreenCommand(LockScreenCommand command) {
  auto& center = RemoteCommandCenter::shared();
  switch (command) {
    case LockScreenCommand::Play:
      return center.playCommand().invoke();
    case LockScreenCommand::Pause:
      return center.pauseCommand().invoke();
    case LockScreenCommand::TogglePlayPause:
      return center.togglePlayPauseCommand().invoke();
  }
  return RemoteCommand::Status::CommandFailed;
}

}  // namespace platform::testing
