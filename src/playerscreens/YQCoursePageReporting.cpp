#include "player/screens/YQCoursePageReporting.h"

YQCoursePageReporting::~YQCoursePageReporting() = default;
