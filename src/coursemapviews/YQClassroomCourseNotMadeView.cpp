/*
 * Passes its title and description to the inherited message card.
 */
#include "coursemapviews/YQClassroomCourseNotMadeView.h"

YQClassroomCourseNotMadeView::YQClassroomCourseNotMadeView()
    : YQClassroomCourseMapMessageView("课程未制作", "该课程小编正在加班制作中...敬请期待~") {}
