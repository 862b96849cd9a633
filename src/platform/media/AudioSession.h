#pragma once

#include <string>

#include "platform/base/NotificationCenter.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

// The process's audio session: category, activity and output route, kept for tests, and the
// interruptions (a call, an alarm) that the system announces through the notification centre.
class AudioSession {
 public:
  // Posted on the main queue's thread with the session as object and the user info
  // {"type": InterruptionType, "options": InterruptionOptions}.
  static constexpr const char* kInterruptionNotification = "platform.AudioSessionInterruption";
  static constexpr const char* kTypeKey = "type";
  static constexpr const char* kOptionsKey = "options";
  enum InterruptionType { Ended = 0, Began = 1 };
  enum InterruptionOptions { None = 0, ShouldResume = 1 };

  static AudioSession& shared();

  void setCategory(const std::string& category) { category_ = category; }  // "playback", …
  const std::string& category() const { return category_; }
  void setActive(bool active) { active_ = active; }
  bool isActive() const { return active_; }
  void overrideOutputToSpeaker(bool speaker) { speaker_ = speaker; }
  bool outputsToSpeaker() const { return speaker_; }

  // What an interruption notice carries.
  static InterruptionType interruptionType(const Notification& notification);
  static bool shouldResume(const Notification& notification);

 private:
  friend class testing::MediaControls;
  void interrupt(bool began, bool shouldResume);
  void reset();

  std::string category_ = "soloAmbient";
  bool active_ = false;
  bool speaker_ = false;
};

}  // namespace platform
