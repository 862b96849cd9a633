/*
 * Keeps one sound session for the process and posts its interruptions as notifications, which
 * listeners read back with the two static functions. The beginning of an interruption also marks
 * the session inactive; its end leaves that flag as it was.
 */
#include "platform/media/AudioSession.h"

namespace platform {

AudioSession& AudioSession::shared() {
  // Never deleted, so it stays usable while other statics are destroyed at exit.
  static auto* session = new AudioSession();
  return *session;
}

AudioSession::InterruptionType AudioSession::interruptionType(const Notification& notification) {
  const auto& info = notification.userInfo;
  if (info.is_object() && info.value(kTypeKey, 0) == Began) return Began;
  return Ended;
}

bool AudioSession::shouldResume(const Notification& notification) {
  const auto& info = notification.userInfo;
  return info.is_object() && (info.value(kOptionsKey, 0) & ShouldResume) != 0;
}

void AudioSession::interrupt(bool began, bool shouldResume) {
  // The system takes the sound away: the session is no longer active.
  if (began) active_ = false;
  nlohmann::json info = {{kTypeKey, began ? Began : Ended}};
  // Only an end carries options; for a beginning shouldResume() falls back to 0 and answers false.
  if (!began) info[kOptionsKey] = shouldResume ? ShouldResume : None;
  NotificationCenter::defaultCenter().post(kInterruptionNotification, info,
                                           static_cast<const void*>(this));
}

void AudioSession::reset() {
  category_ = "soloAmbient";
  active_ = false;
  speaker_ = false;
}

}  // namespace platform
