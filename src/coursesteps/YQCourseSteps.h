#pragma once

#include <string_view>

// The steps of a section, as the course page and the player screens hand a child from one to
// the next. The course page's current and next step and the screens' next step hold these.
struct YQCourseSteps {
  YQCourseSteps() = delete;

  static constexpr int kSectionVideo = 0;  // as a next step: the next section's page and video
  static constexpr int kVideos = 1;
  static constexpr int kAudios = 2;
  static constexpr int kPractice = 3;
  static constexpr int kNothing = 4;  // only ever a next step

  // The step of a kind in a section's resource order: "video", "audio", "practice"; any
  // other text gives kNothing.
  static int stepForKind(std::string_view kind);
};
