/*
 * Holds one set of commands, made on first use and never deleted, so references to them stay
 * valid.
 */
#include "platform/media/RemoteCommandCenter.h"

namespace platform {

RemoteCommandCenter& RemoteCommandCenter::shared() {
  static auto* center = new RemoteCommandCenter();
  return *center;
}

void RemoteCommandCenter::reset() {
  play_ = RemoteCommand();
  pause_ = RemoteCommand();
  toggle_ = RemoteCommand();
}

}  // namespace platform
