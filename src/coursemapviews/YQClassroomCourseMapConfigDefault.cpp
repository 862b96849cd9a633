/*
 * Fills in every optional of the base theme, so code holding a type 0 theme finds each colour and
 * font set. A field added to the base stays empty here until it is given a value too.
 */
#include "coursemapviews/YQClassroomCourseMapConfigDefault.h"

using platform::Color;
using platform::Font;

YQClassroomCourseMapConfigDefault::YQClassroomCourseMapConfigDefault() {
  backgoundColor = Color::rgb(121, 175, 66);
  channelNameFont = Font::named("Menlo-Bold", 22);
  channelNameColor = Color::rgb(162, 223, 101);
  courseNameFont = Font::system(14);
  courseNameColor = Color::rgb(79, 121, 36);
  courseBackgoundColor = Color::rgb(248, 255, 240);
  courseMaskColor = Color::rgb(232, 175, 0);
  courseColor = Color::rgb(252, 190, 0);
  numberFont = Font::named("Menlo-Bold", 26);
  numberColor = Color::white();
  babyBgColor = Color::rgb(106, 157, 55);
  babyMaskColor = Color::rgb(139, 198, 78);
  babyShowBgColor = Color::white(1, 0.5);
}
