#pragma once

// The screens a patch script may open by name: the classroom home
// ("YQClassroomMainViewController"), which takes the first tab's place, and the channel
// classroom ("YQClassroomViewController"), pushed on the selected tab. An open asked for while
// no main tab screen is shown waits for the next one.
class YQPatchScreens {
 public:
  static constexpr const char* kClassroomHome = "YQClassroomMainViewController";
  static constexpr const char* kChannelClassroom = "YQClassroomViewController";

  YQPatchScreens() = delete;
  // Registers both with the patch-script engine (before the patch step runs).
  static void registerScreens();
};
