#include "platform/base/Permissions.h"

namespace platform {

namespace {
template <class T>
T read(std::mutex& mutex, const T& value) {
  std::lock_guard lock(mutex);
  return value;
}
template <class T>
void write(std::mutex& mutex, T& value, T newValue) {
  std::lock_guard lock(mutex);
  value = newValue;
}
}  // namespace

Permissions& Permissions::shared() {
  static Permissions permissions;
  return permissions;
}

AuthorizationStatus Permissions::camera() const { return read(mutex_, camera_); }
AuthorizationStatus Permissions::microphone() const { return read(mutex_, microphone_); }
AuthorizationStatus Permissions::photoLibrary() const { return read(mutex_, photoLibrary_); }
LocationAuthorization Permissions::location() const { return read(mutex_, location_); }
NotificationSettings Permissions::notifications() const { return read(mutex_, notifications_); }

void Permissions::setCamera(AuthorizationStatus status) { write(mutex_, camera_, status); }
void Permissions::setMicrophone(AuthorizationStatus status) { write(mutex_, microphone_, status); }
void Permissions::setPhotoLibrary(AuthorizationStatus status) {
  write(mutex_, photoLibrary_, status);
}
void Permissions::setLocation(LocationAuthorization status) { write(mutex_, location_, status); }
void Permissions::setNotifications(NotificationSettings settings) {
  write(mutex_, notifications_, settings);
}

void Permissions::reset() {
  std::lock_guard lock(mutex_);
  camera_ = microphone_ = photoLibrary_ = AuthorizationStatus::NotDetermined;
  location_ = LocationAuthorization::NotDetermined;
  notifications_ = {};
}

}  // namespace platform
