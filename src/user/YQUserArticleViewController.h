#pragma once

#include "platform/ui/ViewController.h"

// The columnist's article list (a stand-in that shows only its title until the real screen lands).
class YQUserArticleViewController : public platform::ViewController {
 public:
  YQUserArticleViewController() { setTitle("文章"); }
  std::string className() const override { return "YQUserArticleViewController"; }
};
