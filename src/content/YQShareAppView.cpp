#include "content/YQShareAppView.h"

YQShareAppView::YQShareAppView(const std::shared_ptr<platform::ViewController>& presentedController)
    : presented_(presentedController) {}

void YQShareAppView::show() { ++showCount_; }

void YQShareAppView::setShareTitle(const std::optional<std::string>& title) {
  shareTitle = (title && !title->empty()) ? *title : std::string("阅读分享");
}
