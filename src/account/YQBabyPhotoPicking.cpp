/*
 * Keeps one process-wide photo picking object behind a mutex and supplies the default behaviour.
 * Until install() stores another object, or after it stores nullptr, shared() hands out a built-in
 * fallback.
 */
#include "account/YQBabyPhotoPicking.h"

#include <mutex>

#include "platform/base/MainQueue.h"

namespace {
std::mutex& pickingMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<YQBabyPhotoPicking>& installed() {
  static std::shared_ptr<YQBabyPhotoPicking> picking;
  return picking;
}
}  // namespace

YQBabyPhotoPicking& YQBabyPhotoPicking::shared() {
  static YQBabyPhotoPicking fallback;
  std::lock_guard lock(pickingMutex());
  return installed() ? *installed() : fallback;
}

void YQBabyPhotoPicking::install(std::shared_ptr<YQBabyPhotoPicking> picking) {
  std::lock_guard lock(pickingMutex());
  installed() = std::move(picking);
}

platform::AuthorizationStatus YQBabyPhotoPicking::cameraAuthorization() {
  return platform::Permissions::shared().camera();
}

void YQBabyPhotoPicking::requestCameraAccess(std::function<void(bool granted)> answer) {
  // No one to ask here: the stored setting is the answer.
  const bool granted =
      platform::Permissions::shared().camera() == platform::AuthorizationStatus::Authorized;
  // Queued rather than called directly, so the answer arrives on the main queue after this method
  // has returned.
  platform::MainQueue::shared().async([answer = std::move(answer), granted] { answer(granted); });
}

bool YQBabyPhotoPicking::isSourceTypeAvailable(SourceType) { return false; }

// The default never runs the finish callback, so a caller has to check isSourceTypeAvailable
// first.
void YQBabyPhotoPicking::presentPicker(platform::ViewController&, SourceType, bool, Finish) {}
