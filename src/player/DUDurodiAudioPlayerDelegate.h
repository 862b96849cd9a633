#pragma once

class DUDurodiAudioPlayer;

// What the audio player tells its owner. Every method is optional.
class DUDurodiAudioPlayerDelegate {
 public:
  virtual ~DUDurodiAudioPlayerDelegate() = default;
  // Preparing an item began (after state 0), or a buffering pause began.
  virtual void jarvisAudioPlayerDidStartLoad(DUDurodiAudioPlayer&) {}
  // The item's readiness or failure was reported, or a buffering pause ended.
  virtual void jarvisAudioPlayerDidEndLoad(DUDurodiAudioPlayer&) {}
  // Every assignment of the state, a repeated value too.
  virtual void jarvisAudioPlayerDidStateChange(DUDurodiAudioPlayer&, long /*state*/) {}
  // The position while playing.
  virtual void jarvisAudioPlayerCurrentTime(DUDurodiAudioPlayer&, double /*seconds*/) {}
};
