/*
 * Creates the process-wide instance on first use and never destroys it.
 */
#include "platform/media/NowPlayingInfoCenter.h"

namespace platform {

NowPlayingInfoCenter& NowPlayingInfoCenter::shared() {
  static auto* center = new NowPlayingInfoCenter();
  return *center;
}

}  // namespace platform
