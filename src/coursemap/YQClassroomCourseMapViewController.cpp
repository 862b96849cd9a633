#include "coursemap/YQClassroomCourseMapViewController.h"

YQClassroomCourseMapViewController::YQClassroomCourseMapViewController() { setTitle("课堂"); }

void YQClassroomCourseMapViewController::reloadBabyCourse() { ++reloadCount_; }
