/*
 * Configuration only; the shared time line screen does the work.
 */
#include "user/YQUserDiaryViewController.h"

YQUserDiaryViewController::YQUserDiaryViewController()
    : YQUserTimelineViewController({"日记", false, false, true, true}) {}
