/*
 * Drives the media classes into states that a test cannot reach through their ordinary interface.
 * Some calls go through shared objects such as the audio session and the microphone; others write
 * directly into a player, a recorder or a capture device. Device fields are written under the
 * device's own mutex, and player changes are followed by update() where the player must act on
 * them. What is set on shared objects and devices outlives the call, so reset() has to put it back
 * between tests.
 */
#include "platform/testing/MediaControls.h"

#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioRecorder.h"
#include "platform/media/AudioSession.h"
#include "platform/media/CaptureDevice.h"
#include "platform/media/Microphone.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/PhotoLibrary.h"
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
  PhotoLibrary::shared().setFolder(std::nullopt);
  // The lock covers only the fields and is released before setScene and setSoundFile run.
  for (const auto& device : CaptureDevice::all()) {
    {
      std::lock_guard lock(device->mutex_);
      device->connected_ = true;
      device->lockFails_ = false;
      device->refusesInput_ = false;
      device->locked_ = false;
      device->focusPoint_ = device->exposurePoint_ = {};
      device->focusMode_ = FocusMode::ContinuousAutoFocus;
      device->exposureMode_ = ExposureMode::ContinuousAutoExposure;
      device->monitorsSubjectArea_ = false;
    }
    device->setScene(std::nullopt);
    device->setSoundFile(std::nullopt);
  }
}

bool MediaControls::setMicrophoneInput(const std::optional<std::filesystem::path>& wav) {
  auto microphone = CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio);
  const bool capture = microphone && microphone->setSoundFile(wav);
  // setInput stands left of && so that it runs even when the capture side failed. With no audio
  // device the microphone still gets the file, yet the answer is false.
  return Microphone::shared().setInput(wav) && capture;
}

bool MediaControls::setCaptureMicrophoneInput(const std::optional<std::filesystem::path>& file) {
  auto microphone = CaptureDevice::defaultDeviceWithMediaType(MediaType::Audio);
  return microphone && microphone->setSoundFile(file);
}

bool MediaControls::setCameraScene(DevicePosition position,
                                   const std::optional<std::filesystem::path>& file) {
  auto camera = CaptureDevice::cameraAt(position);
  return camera && camera->setScene(file);
}

void MediaControls::setCameraConnected(DevicePosition position, bool connected) {
  CaptureDevice::setCameraConnected(position, connected);
}

void MediaControls::setDeviceRefusesInput(const std::shared_ptr<CaptureDevice>& device,
                                          bool refuses) {
  std::lock_guard lock(device->mutex_);
  device->refusesInput_ = refuses;
}

void MediaControls::setDeviceLockFails(const std::shared_ptr<CaptureDevice>& device, bool fails) {
  std::lock_guard lock(device->mutex_);
  device->lockFails_ = fails;
}

void MediaControls::failNextRecorderWrite(AudioRecorder& recorder) {
  recorder.failNextWrite_ = true;
}

void MediaControls::postSubjectAreaDidChange() {
  NotificationCenter::defaultCenter().post(CaptureDevice::kSubjectAreaDidChangeNotification);
}

void MediaControls::setPlayerReadinessDelay(double seconds) { Player::readinessDelay_ = seconds; }

void MediaControls::failPlayer(Player& player) {
  // The readiness timer is stopped and dropped before the status changes, so it is not left
  // pending on a failed player.
  if (player.readyTimer_) player.readyTimer_->invalidate();
  player.readyTimer_.reset();
  player.status = Player::Status::Failed;
  player.update();
}

void MediaControls::failItem(PlayerItem& item, const Error& error) { item.fail(error); }

void MediaControls::stallItem(Player& player) {
  if (!player.item_) return;
  // The stall is pinned to the position at this moment; update() then lets the player react to it.
  // refillItem clears the same mark.
  player.item_->stalledAt_ = player.currentTime();
  player.update();
}

void MediaControls::refillItem(Player& player) {
  if (!player.item_) return;
  player.item_->stalledAt_.reset();
  player.update();
}

void MediaControls::endItem(Player& player) {
  // Does nothing without an item or before the item is ready, so a test has to wait for readiness
  // first.
  if (!player.item_ || player.item_->status.get() != PlayerItem::Status::ReadyToPlay) return;
  player.reachEnd();
}

void MediaControls::interruptSeek(Player& player) {
  if (!player.pendingSeek_) return;
  // The callback is moved out and the pending seek cleared before it is called: a callback that
  // starts a new seek then finds none pending, and its own is not wiped afterwards.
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
  // Reached only by a value outside the three enumerators.
  return RemoteCommand::Status::CommandFailed;
}

}  // namespace platform::testing
