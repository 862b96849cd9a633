#pragma once

#include <functional>
#include <optional>

#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/RemoteCommand.h"

// The lock screen of an audio screen in the background: its play and pause commands and its
// now-playing entry. The commands' handlers are added at the first showing and stay until
// `remove` (or the end of this object), which takes the entry away too.
class YQLockScreenControls {
 public:
  using Command = std::function<platform::RemoteCommand::Status()>;

  YQLockScreenControls() = default;
  YQLockScreenControls(const YQLockScreenControls&) = delete;
  YQLockScreenControls& operator=(const YQLockScreenControls&) = delete;
  ~YQLockScreenControls();

  // Shows `info`; `play` and `pause` answer the commands unless handlers were added before.
  void show(const platform::NowPlayingInfo& info, Command play, Command pause);
  void remove();

 private:
  std::optional<platform::RemoteCommand::TargetId> pauseTarget_;
  std::optional<platform::RemoteCommand::TargetId> playTarget_;
};
