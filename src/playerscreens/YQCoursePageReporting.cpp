/*
 * Holds the interface's one out-of-line definition, its defaulted virtual destructor.
 */
#include "playerscreens/YQCoursePageReporting.h"

YQCoursePageReporting::~YQCoursePageReporting() = default;
