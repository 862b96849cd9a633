/*
 * Holds the permission statuses and the simulated user's answer behind one mutex. Getters and
 * setters go through read() and write(), which lock for a single copy. The request methods run on
 * the background pool, where ask() settles an undecided status, and then report the outcome to the
 * caller's callback on that same worker thread.
 */
#include "platform/base/Permissions.h"

#include "platform/base/BackgroundPool.h"

namespace platform {

namespace {
// Takes the field by reference so that the copy is made under the lock; a by-value argument would
// be read before it.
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

// One lock covers all the fields, so no other thread sees a half-reset state.
void Permissions::reset() {
  std::lock_guard lock(mutex_);
  camera_ = microphone_ = photoLibrary_ = AuthorizationStatus::NotDetermined;
  location_ = LocationAuthorization::NotDetermined;
  notifications_ = {};
  userAllows_ = true;
  asked_ = 0;
}

// Affects later asks alone: a status already settled stays until its setter or reset() changes it.
void Permissions::setUserAllows(bool allows) { write(mutex_, userAllows_, allows); }

int Permissions::timesAsked() const { return read(mutex_, asked_); }

// Check and update share one lock, so two racing camera requests count as one ask: the first moves
// NotDetermined to Authorized and asked_ from 0 to 1, the second just returns Authorized.
// Restricted and Denied come back unchanged.
AuthorizationStatus Permissions::ask(AuthorizationStatus& status) {
  std::lock_guard lock(mutex_);
  if (status == AuthorizationStatus::NotDetermined) {
    ++asked_;
    status = userAllows_ ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
  }
  return status;
}

void Permissions::requestCamera(std::function<void(bool)> done) {
  BackgroundPool::shared().async([this, done = std::move(done)] {
    bool granted = ask(camera_) == AuthorizationStatus::Authorized;
    // ask() has released the mutex by now, so the callback may use this object's getters and
    // setters.
    if (done) done(granted);
  });
}

void Permissions::requestMicrophone(std::function<void(bool)> done) {
  BackgroundPool::shared().async([this, done = std::move(done)] {
    bool granted = ask(microphone_) == AuthorizationStatus::Authorized;
    if (done) done(granted);
  });
}

// Passes on the full status rather than a bool, so the caller can tell Restricted from Denied.
void Permissions::requestPhotoLibrary(std::function<void(AuthorizationStatus)> done) {
  BackgroundPool::shared().async([this, done = std::move(done)] {
    auto status = ask(photoLibrary_);
    if (done) done(status);
  });
}

}  // namespace platform
