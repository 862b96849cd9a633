/*
 * Registers play and pause handlers with the shared command center, publishes the now-playing
 * entry, and undoes both on removal or destruction.
 */
#include "playerscreens/YQLockScreenControls.h"

#include <utility>

#include "platform/media/RemoteCommandCenter.h"

YQLockScreenControls::~YQLockScreenControls() { remove(); }

void YQLockScreenControls::show(const platform::NowPlayingInfo& info, Command play, Command pause) {
  auto& commands = platform::RemoteCommandCenter::shared();
  // A later call updates the entry but keeps the first handlers.
  if (!pauseTarget_) pauseTarget_ = commands.pauseCommand().addTarget(std::move(pause));
  if (!playTarget_) playTarget_ = commands.playCommand().addTarget(std::move(play));
  platform::NowPlayingInfoCenter::shared().setNowPlayingInfo(info);
}

void YQLockScreenControls::remove() {
  auto& commands = platform::RemoteCommandCenter::shared();
  if (pauseTarget_) commands.pauseCommand().removeTarget(*pauseTarget_);
  if (playTarget_) commands.playCommand().removeTarget(*playTarget_);
  // Noted before the resets, so an object that showed nothing leaves the shared entry alone.
  const bool published = pauseTarget_ || playTarget_;
  pauseTarget_.reset();
  playTarget_.reset();
  if (published) platform::NowPlayingInfoCenter::shared().setNowPlayingInfo(std::nullopt);
}
