#pragma once

#include <functional>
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
// settings that tests and the program set (nothing is granted at first). A request asks only
// while the status is not determined (the user's answer is a setting too: allow, unless set
// otherwise) and, as on the phone, answers on a worker thread: callers hop to the main queue.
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
  void requestCamera(std::function<void(bool granted)> done);
  void requestMicrophone(std::function<void(bool granted)> done);
  void requestPhotoLibrary(std::function<void(AuthorizationStatus status)> done);
  // What the user answers when asked.
  void setUserAllows(bool allows);
  // How many times the user was asked.
  int timesAsked() const;

  // Back to nothing granted, the user allowing.
  void reset();

 private:
  Permissions() = default;
  // Settles a not-determined status with the user's answer; the status after it.
  AuthorizationStatus ask(AuthorizationStatus& status);

  mutable std::mutex mutex_;
  AuthorizationStatus camera_ = AuthorizationStatus::NotDetermined;
  AuthorizationStatus microphone_ = AuthorizationStatus::NotDetermined;
  AuthorizationStatus photoLibrary_ = AuthorizationStatus::NotDetermined;
  LocationAuthorization location_ = LocationAuthorization::NotDetermined;
  NotificationSettings notifications_;
  bool userAllows_ = true;
  int asked_ = 0;
};

}  // namespace platform
