#pragma once

// The screens a patch script may open by name: the classroom home
// ("YQClassroomMainViewController"), which takes the first tab's place, the channel classroom
// ("YQClassroomViewController") and the pages of an offered course
// ("YQClassroomOfferCoursePageController", given the course as an object of the course
// record's fields; any other value opens nothing), both pushed on the selected tab. An open
// asked for while no main tab screen is shown waits for the next one.
class YQPatchScreens {
 public:
  static constexpr const char* kClassroomHome = "YQClassroomMainViewController";
  static constexpr const char* kChannelClassroom = "YQClassroomViewController";
  static constexpr const char* kOfferCourse = "YQClassroomOfferCoursePageController";

  YQPatchScreens() = delete;
  // Registers them with the patch-script engine (before the patch step runs).
  static void registerScreens();
};
