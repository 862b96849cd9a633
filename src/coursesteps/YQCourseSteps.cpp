/*
 * Maps a resource kind's exact, case-sensitive text to its step number.
 */
#include "coursesteps/YQCourseSteps.h"

int YQCourseSteps::stepForKind(std::string_view kind) {
  if (kind == "video") return kVideos;
  if (kind == "audio") return kAudios;
  if (kind == "practice") return kPractice;
  return kNothing;
}
