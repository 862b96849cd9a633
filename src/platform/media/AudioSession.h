#pragma once

#include <string>

namespace platform {

// The process's audio session: category, activity and output route, kept for tests.
class AudioSession {
 public:
  static AudioSession& shared();

  void setCategory(const std::string& category) { category_ = category; }  // "playback", …
  const std::string& category() const { return category_; }
  void setActive(bool active) { active_ = active; }
  bool isActive() const { return active_; }
  void overrideOutputToSpeaker(bool speaker) { speaker_ = speaker; }
  bool outputsToSpeaker() const { return speaker_; }

 private:
  std::string category_ = "soloAmbient";
  bool active_ = false;
  bool speaker_ = false;
};

}  // namespace platform
