#pragma once

#include <string>

namespace platform {

// What a movie writer's input encodes: H.264 video (with libx264) or AAC audio.
struct VideoSettings {
  std::string codec = "h264";
  // "aspect fill" (the frame fills the size, its overflow cut off) or "aspect fit".
  std::string scalingMode = "aspect fill";
  int width = 0;
  int height = 0;
  int averageBitRate = 0;  // bits a second
  int expectedSourceFrameRate = 30;
  int maxKeyFrameInterval = 30;  // frames
  std::string profileLevel = "baseline";
};

struct AudioSettings {
  std::string format = "aac";
  int channels = 2;
  int sampleRate = 44100;
  int bitRate = 64000;
};

}  // namespace platform
