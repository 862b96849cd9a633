/*
 * No behaviour of its own: four option flags, the diary's reversed.
 */
#include "user/YQUserArticleViewController.h"

YQUserArticleViewController::YQUserArticleViewController()
    : YQUserTimelineViewController({"文章", true, true, false, false}) {}
