#pragma once

#include <mutex>

namespace platform {

enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
enum class LocationAuthorization { NotDetermined, Restricted, Denied, Always, WhenInUse };

// The kinds of notification the user allows.
struct NotificationSettings {
  bool alert = false;
  bool badge = false;
  bool sound = false;
};

// What the user has granted the application. A phone asks the user; here the answers are
// settings that tests and the program set (nothing is granted at first).
class Permissions {
 public:
  static Permissions& shared();

  AuthorizationStatus camera() const;
  AuthorizationStatus microphone() const;
  AuthorizationStatus photoLibrary() const;
  LocationAuthorization location() const;
  NotificationSettings notifications() const;

  void setCamera(AuthorizationStatus status);
  void setMicrophone(AuthorizationStatus status);
  void setPhotoLibrary(AuthorizationStatus status);
  void setLocation(LocationAuthorization status);
  void setNotifications(NotificationSettings settings);
  // Back to nothing granted.
  void reset();

 private:
  Permissions() = default;

  mutable std::mutex mutex_;
  AuthorizationStatus camera_ = AuthorizationStatus::NotDetermined;
  AuthorizationStatus microphone_ = AuthorizationStatus::NotDetermined;
  AuthorizationStatus photoLibrary_ = AuthorizationStatus::NotDetermined;
  LocationAuthorization location_ = LocationAuthorization::NotDetermined;
  NotificationSettings notifications_;
};

}  // namespace platform
