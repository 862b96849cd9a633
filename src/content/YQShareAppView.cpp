#include "content/YQShareAppView.h"

YQShareAppView::YQShareAppView(const std::shared_ptr<platform::ViewController>& presentedController)
    : presented_(presentedController) {}

void YQShareAppView::show() { ++showCount_; }
