#pragma once

#include <functional>
#include <map>

namespace platform {

// One command of the lock screen and headset controls (play, pause, toggle). Handlers are
// called in the order they were added and answer whether they did it.
class RemoteCommand {
 public:
  enum class Status { Success, NoSuchContent, CommandFailed };
  using Handler = std::function<Status()>;
  using TargetId = unsigned long long;

  TargetId addTarget(Handler handler);
  void removeTarget(TargetId id);
  void removeAllTargets() { targets_.clear(); }
  std::size_t targetCount() const { return targets_.size(); }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }

  // What the system does when the user presses the control: every handler runs; the answer
  // is the last one's (CommandFailed without handlers or while disabled).
  Status invoke();

 private:
  std::map<TargetId, Handler> targets_;
  TargetId next_ = 1;
  bool enabled_ = true;
};

}  // namespace platform
