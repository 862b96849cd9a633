#pragma once

#include <string>

// The `syw` program's commands for what the phone's camera sees and its microphone hears:
//   camera FILE [back|front]   a picture or video in front of a camera (back without a side)
//   camera none                no camera at all
//   microphone [FILE]          a sound file the microphone hears (silence without one)
//   photos FOLDER              the folder whose pictures and movies are the photo library
class YQMediaCommands {
 public:
  static bool handles(const std::string& command);
  // False with a message in `error` when it cannot be done.
  static bool run(const std::string& command, const std::string& argument, std::string& error);
};
