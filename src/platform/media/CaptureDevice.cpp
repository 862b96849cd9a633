/*
 * Keeps the fixed set of two cameras and a microphone, along with the settings and the media
 * source of each. Lookups start from all(), and most callers see it filtered by isConnected(), so
 * a camera taken away keeps its object and its state. Settings change only between
 * lockForConfiguration() and unlockForConfiguration(). The scene and sound file need no such lock;
 * mutex_ alone guards them, and it is held just long enough to read or swap values.
 */
#include "platform/media/CaptureDevice.h"

#include "platform/base/Log.h"
#include "platform/base/NotificationCenter.h"
#include "platform/media/AudioFileReader.h"
#include "platform/media/CameraScene.h"
#include "platform/media/MediaError.h"

namespace platform {

CaptureDevice::CaptureDevice(MediaType type, DevicePosition position, std::string uniqueID,
                             std::string name)
    : mediaType_(type),
      position_(position),
      uniqueID_(std::move(uniqueID)),
      name_(std::move(name)) {}

std::vector<std::shared_ptr<CaptureDevice>>& CaptureDevice::all() {
  // Allocated once and never deleted, so the devices outlive other static objects that may still
  // use them during exit. The order here is the order devices() returns.
  static auto* devices = new std::vector<std::shared_ptr<CaptureDevice>>{
      std::make_shared<CaptureDevice>(MediaType::Video, DevicePosition::Back, "camera.back",
                                      "Back Camera"),
      std::make_shared<CaptureDevice>(MediaType::Video, DevicePosition::Front, "camera.front",
                                      "Front Camera"),
      std::make_shared<CaptureDevice>(MediaType::Audio, DevicePosition::Unspecified, "microphone",
                                      "iPhone Microphone"),
  };
  return *devices;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureDevice::devices() {
  std::vector<std::shared_ptr<CaptureDevice>> present;
  for (const auto& device : all()) {
    if (device->isConnected()) present.push_back(device);
  }
  return present;
}

// Null for video only when both cameras are disconnected.
std::shared_ptr<CaptureDevice> CaptureDevice::defaultDeviceWithMediaType(MediaType type) {
  if (type == MediaType::Video) {
    if (auto back = cameraWithPosition(DevicePosition::Back)) return back;
    return cameraWithPosition(DevicePosition::Front);
  }
  for (const auto& device : devices()) {
    if (device->hasMediaType(type)) return device;
  }
  return nullptr;
}

std::shared_ptr<CaptureDevice> CaptureDevice::cameraWithPosition(DevicePosition position) {
  for (const auto& device : devices()) {
    if (device->hasMediaType(MediaType::Video) && device->position() == position) return device;
  }
  return nullptr;
}

void CaptureDevice::setCameraConnected(DevicePosition position, bool connected) {
  // Looks the camera up with cameraAt(), which ignores the connected state; cameraWithPosition()
  // would not find a disconnected camera, and it could never be brought back. A position without a
  // camera changes nothing.
  if (auto camera = cameraAt(position)) {
    std::lock_guard lock(camera->mutex_);
    camera->connected_ = connected;
  }
}

std::shared_ptr<CaptureDevice> CaptureDevice::cameraAt(DevicePosition position) {
  for (const auto& device : all()) {
    if (device->hasMediaType(MediaType::Video) && device->position() == position) return device;
  }
  return nullptr;
}

AuthorizationStatus CaptureDevice::authorizationStatusForMediaType(MediaType type) {
  return type == MediaType::Audio ? Permissions::shared().microphone()
                                  : Permissions::shared().camera();
}

void CaptureDevice::requestAccessForMediaType(MediaType type, std::function<void(bool)> done) {
  if (type == MediaType::Audio) {
    Permissions::shared().requestMicrophone(std::move(done));
  } else {
    Permissions::shared().requestCamera(std::move(done));
  }
}

bool CaptureDevice::isConnected() const {
  std::lock_guard lock(mutex_);
  return connected_;
}

// The configuration lock is the flag locked_, not a held mutex and not a count: it is tied to no
// thread, and one unlock ends it however often it was taken. On failure locked_ keeps its former
// value.
bool CaptureDevice::lockForConfiguration(Error* error) {
  std::lock_guard lock(mutex_);
  if (lockFails_ || !connected_) {
    if (error) {
      *error = Error(MediaError::kDomain, -11852,
                     "the device " + name_ + " cannot be locked for configuration");
    }
    return false;
  }
  locked_ = true;
  return true;
}

void CaptureDevice::unlockForConfiguration() {
  std::lock_guard lock(mutex_);
  locked_ = false;
}

// The back camera supports every mode, the front camera only Locked, and the microphone none.
bool CaptureDevice::isFocusModeSupported(FocusMode mode) const {
  // Front cameras have a fixed focus.
  return mediaType_ == MediaType::Video &&
         (position_ == DevicePosition::Back || mode == FocusMode::Locked);
}

bool CaptureDevice::isExposureModeSupported(ExposureMode) const {
  return mediaType_ == MediaType::Video;
}

// Reads locked_ without taking mutex_, so the caller must already hold it; the mutex is not
// recursive, and locking it here again would deadlock the setters. On false the setter leaves the
// old value in place.
bool CaptureDevice::requireLock(const char* what) const {
  if (locked_) return true;
  Log::warning(std::string("capture device: ") + what + " set without the configuration lock");
  return false;
}

CaptureDevice::UnitPoint CaptureDevice::focusPointOfInterest() const {
  std::lock_guard lock(mutex_);
  return focusPoint_;
}

void CaptureDevice::setFocusPointOfInterest(UnitPoint point) {
  std::lock_guard lock(mutex_);
  if (requireLock("focus point")) focusPoint_ = point;
}

FocusMode CaptureDevice::focusMode() const {
  std::lock_guard lock(mutex_);
  return focusMode_;
}

void CaptureDevice::setFocusMode(FocusMode mode) {
  std::lock_guard lock(mutex_);
  if (requireLock("focus mode")) focusMode_ = mode;
}

CaptureDevice::UnitPoint CaptureDevice::exposurePointOfInterest() const {
  std::lock_guard lock(mutex_);
  return exposurePoint_;
}

void CaptureDevice::setExposurePointOfInterest(UnitPoint point) {
  std::lock_guard lock(mutex_);
  if (requireLock("exposure point")) exposurePoint_ = point;
}

ExposureMode CaptureDevice::exposureMode() const {
  std::lock_guard lock(mutex_);
  return exposureMode_;
}

void CaptureDevice::setExposureMode(ExposureMode mode) {
  std::lock_guard lock(mutex_);
  if (requireLock("exposure mode")) exposureMode_ = mode;
}

bool CaptureDevice::isSubjectAreaChangeMonitoringEnabled() const {
  std::lock_guard lock(mutex_);
  return monitorsSubjectArea_;
}

void CaptureDevice::setSubjectAreaChangeMonitoringEnabled(bool enabled) {
  std::lock_guard lock(mutex_);
  if (requireLock("subject area monitoring")) monitorsSubjectArea_ = enabled;
}

bool CaptureDevice::setScene(const std::optional<std::filesystem::path>& file, std::string* error) {
  std::shared_ptr<CameraScene> scene;
  std::string reason;
  // Opened before mutex_ is taken, since reading and decoding a file can take long and would block
  // every getter of the device.
  if (file) scene = CameraScene::open(*file, reason);
  bool monitoring;
  {
    std::lock_guard lock(mutex_);
    // Replaced even when opening failed: the former scene does not survive a bad file, and the
    // camera turns black.
    scene_ = scene;
    sceneDescription_ = scene ? file->filename().string() : "black";
    monitoring = monitorsSubjectArea_;
  }
  if (!reason.empty()) {
    Log::warning("camera: " + reason);
    if (error) *error = reason;
  }
  // A new scene is a new subject in front of the lens.
  if (monitoring) NotificationCenter::defaultCenter().post(kSubjectAreaDidChangeNotification);
  // Asking for black always succeeds; with a file, success means that it opened.
  return !file || scene != nullptr;
}

std::shared_ptr<CameraScene> CaptureDevice::scene() const {
  std::lock_guard lock(mutex_);
  return scene_;
}

std::string CaptureDevice::sceneDescription() const {
  std::lock_guard lock(mutex_);
  return sceneDescription_;
}

bool CaptureDevice::setSoundFile(const std::optional<std::filesystem::path>& file,
                                 std::string* error) {
  std::string reason;
  // The reader is opened only to prove that the file can be read and is dropped at once; what the
  // device keeps is the path. The rate and channel count match those of
  // CaptureDeviceInput::audioFormat().
  if (file && !AudioFileReader::open(*file, 44100, 2, reason)) {
    Log::warning("microphone: " + reason);
    if (error) *error = reason;
    std::lock_guard lock(mutex_);
    // As with a scene, a bad file also removes the one set before, which leaves silence.
    soundFile_.reset();
    return false;
  }
  std::lock_guard lock(mutex_);
  soundFile_ = file;
  return true;
}

std::optional<std::filesystem::path> CaptureDevice::soundFile() const {
  std::lock_guard lock(mutex_);
  return soundFile_;
}

}  // namespace platform
