#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Permissions.h"
#include "platform/media/CaptureTypes.h"
#include "platform/net/Error.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

class CameraScene;

// A phone's back camera, front camera or microphone. There is no camera here: a camera sees the
// picture or video the person (the program's "camera" command) or a test chooses, black without
// one; the microphone hears a chosen sound file, then silence. Cameras can be taken away, so
// that the paths of a phone without one are reached. Thread-safe.
class CaptureDevice : public std::enable_shared_from_this<CaptureDevice> {
 public:
  // Posted (no object) when the scene in front of a camera changes while a device monitors it.
  static constexpr const char* kSubjectAreaDidChangeNotification =
      "CaptureDeviceSubjectAreaDidChangeNotification";

  // The devices present now: available cameras, then the microphone.
  static std::vector<std::shared_ptr<CaptureDevice>> devices();
  // The back camera (else the front one) for video, the microphone for audio; nothing when
  // there is none.
  static std::shared_ptr<CaptureDevice> defaultDeviceWithMediaType(MediaType type);
  // The available camera at `position`.
  static std::shared_ptr<CaptureDevice> cameraWithPosition(DevicePosition position);
  // A camera that is there or not (the program's "camera none"; tests: a phone without a
  // front camera), and its device whether present or not.
  static void setCameraConnected(DevicePosition position, bool connected);
  static std::shared_ptr<CaptureDevice> cameraAt(DevicePosition position);

  // Whether the user lets the application use the camera (Video) or the microphone (Audio);
  // a request answers on a worker thread.
  static AuthorizationStatus authorizationStatusForMediaType(MediaType type);
  static void requestAccessForMediaType(MediaType type, std::function<void(bool granted)> done);

  const std::string& uniqueID() const { return uniqueID_; }
  const std::string& localizedName() const { return name_; }
  DevicePosition position() const { return position_; }
  bool hasMediaType(MediaType type) const { return type == mediaType_; }
  MediaType mediaType() const { return mediaType_; }
  bool isConnected() const;

  // ---- Configuration: changes need the lock, which can fail (another application holds it).
  bool lockForConfiguration(Error* error = nullptr);
  void unlockForConfiguration();
  bool isFocusPointOfInterestSupported() const { return mediaType_ == MediaType::Video; }
  bool isFocusModeSupported(FocusMode mode) const;
  bool isExposurePointOfInterestSupported() const { return mediaType_ == MediaType::Video; }
  bool isExposureModeSupported(ExposureMode mode) const;
  // Points in the device's unit square ((0, 0) top left of the sensor, (1, 1) bottom right).
  // Setting them or the modes without the lock is a programming error: logged and ignored.
  struct UnitPoint {
    double x = 0.5;
    double y = 0.5;
    bool operator==(const UnitPoint&) const = default;
  };
  UnitPoint focusPointOfInterest() const;
  void setFocusPointOfInterest(UnitPoint point);
  FocusMode focusMode() const;
  void setFocusMode(FocusMode mode);
  UnitPoint exposurePointOfInterest() const;
  void setExposurePointOfInterest(UnitPoint point);
  ExposureMode exposureMode() const;
  void setExposureMode(ExposureMode mode);
  bool isSubjectAreaChangeMonitoringEnabled() const;
  void setSubjectAreaChangeMonitoringEnabled(bool enabled);

  // ---- What the device takes in
  // A camera's scene: a picture or a video file; nothing for black. False with a reason (and
  // black) when the file cannot be shown.
  bool setScene(const std::optional<std::filesystem::path>& file, std::string* error = nullptr);
  std::shared_ptr<CameraScene> scene() const;
  // What a camera shows now, for dumps: the file's name, or "black".
  std::string sceneDescription() const;
  // The microphone's sound file (nothing: silence).
  bool setSoundFile(const std::optional<std::filesystem::path>& file, std::string* error = nullptr);
  std::optional<std::filesystem::path> soundFile() const;

  CaptureDevice(MediaType type, DevicePosition position, std::string uniqueID, std::string name);

 private:
  friend class testing::MediaControls;
  friend class CaptureDeviceInput;
  static std::vector<std::shared_ptr<CaptureDevice>>& all();
  bool requireLock(const char* what) const;

  MediaType mediaType_;
  DevicePosition position_;
  std::string uniqueID_;
  std::string name_;

  mutable std::mutex mutex_;
  bool connected_ = true;
  bool lockFails_ = false;
  bool refusesInput_ = false;
  bool locked_ = false;
  UnitPoint focusPoint_;
  UnitPoint exposurePoint_;
  FocusMode focusMode_ = FocusMode::ContinuousAutoFocus;
  ExposureMode exposureMode_ = ExposureMode::ContinuousAutoExposure;
  bool monitorsSubjectArea_ = false;
  std::shared_ptr<CameraScene> scene_;
  std::string sceneDescription_ = "black";
  std::optional<std::filesystem::path> soundFile_;
};

using CaptureDevicePtr = std::shared_ptr<CaptureDevice>;

}  // namespace platform
