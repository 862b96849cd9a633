#pragma once

#include "user/YQUserTimelineViewController.h"

// A columnist's own articles: the time line with the article rows, grouped, and the childn// filter
// bar's "全部文章".
class YQUserArticleViewController : public YQUserTimelineViewController {
 public:
  YQUserArticleViewController();
};
