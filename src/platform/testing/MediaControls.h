#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/media/CaptureTypes.h"
#include "platform/media/Player.h"
#include "platform/media/RemoteCommand.h"
#include "platform/net/Error.h"

namespace platform {
class AudioRecorder;
class CaptureDevice;
class NetworkVideoPlayer;
}  // namespace platform

namespace platform::testing {

// What a test (or the program's driver) does to media that a person or the network does on a
// phone, each one call. Application code never calls these.
class MediaControls {
 public:
  // Back to how a fresh process starts (TestHome does this for every test).
  static void reset();

  // Players made from now on turn ready after `seconds` of the clock (0: the next turn), so a
  // test can see an item turn ready before its player.
  static void setPlayerReadinessDelay(double seconds);
  static void failPlayer(Player& player);

  static void failItem(PlayerItem& item, const Error& error);
  // No more bytes count beyond the player's position: its item's buffer runs empty there.
  static void stallItem(Player& player);
  static void refillItem(Player& player);
  // The player reaches its item's end now.
  static void endItem(Player& player);
  // The pending seek completes as interrupted.
  static void interruptSeek(Player& player);

  // The user leaves a network video from the system's own controls.
  static void exitNetworkVideo(NetworkVideoPlayer& player);

  // What the microphone hears from the next recording on: a 16 kHz 16-bit mono WAV file (then
  // silence), or silence alone. False when the file is not such a file.
  // The capture session's microphone hears the same file (resampled).
  static bool setMicrophoneInput(const std::optional<std::filesystem::path>& wav);
  // Only what a capture session's microphone hears: any sound file FFmpeg decodes.
  static bool setCaptureMicrophoneInput(const std::optional<std::filesystem::path>& file);

  // What the camera at `position` sees: a picture or a video file, or black. False (black)
  // when the file cannot be shown.
  static bool setCameraScene(DevicePosition position,
                             const std::optional<std::filesystem::path>& file);
  // Takes the camera away (a phone without a front camera) or gives it back.
  static void setCameraConnected(DevicePosition position, bool connected);
  // The device cannot be opened as an input.
  static void setDeviceRefusesInput(const std::shared_ptr<CaptureDevice>& device, bool refuses);
  // Locking the device for configuration fails.
  static void setDeviceLockFails(const std::shared_ptr<CaptureDevice>& device, bool fails);
  // The recorder's next write to its file fails (a full disk).
  static void failNextRecorderWrite(AudioRecorder& recorder);
  // The scene in front of the camera changed (the notification a monitoring device posts).
  static void postSubjectAreaDidChange();

  // The system interrupts the audio session (a call comes) or ends the interruption.
  static void postInterruptionBegan();
  static void postInterruptionEnded(bool shouldResume);
  // The user presses a lock-screen control: every handler runs; the last one's answer.
  enum class LockScreenCommand { Play, Pause, TogglePlayPause };
  static RemoteCommand::Status invokeLockScreenCommand(LockScreenCommand command);
};

}  // namespace platform::testing
