/*
 * Supplies two fixed texts; the message card does the rest.
 */
#include "coursemapviews/YQClassroomCourseMissionNotFinishedView.h"

YQClassroomCourseMissionNotFinishedView::YQClassroomCourseMissionNotFinishedView()
    : YQClassroomCourseMapMessageView("任务未完成", "只有完成上一课的课程任务才能解锁本课程哦~") {}
