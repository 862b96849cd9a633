#pragma once

#include "platform/media/RemoteCommand.h"

namespace platform::testing {
class MediaControls;
}

namespace platform {

// The process's lock-screen and headset commands. Main-thread use only.
class RemoteCommandCenter {
 public:
  static RemoteCommandCenter& shared();

  RemoteCommand& playCommand() { return play_; }
  RemoteCommand& pauseCommand() { return pause_; }
  RemoteCommand& togglePlayPauseCommand() { return toggle_; }

 private:
  friend class testing::MediaControls;
  void reset();

  RemoteCommand play_;
  RemoteCommand pause_;
  RemoteCommand toggle_;
};

}  // namespace platform
