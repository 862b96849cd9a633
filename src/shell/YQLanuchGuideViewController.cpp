#include "shell/YQLanuchGuideViewController.h"

#include "account/YQLogin_RegisterViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "shell/YQMainViewController.h"

void YQLanuchGuideViewController::viewDidLoad() {
  view()->addSubview(scrollView());
  scrollView()->makeConstraints(
      [this](platform::ConstraintMaker& make) { make.edges().equalTo(view()); });
}

void YQLanuchGuideViewController::viewWillAppear(bool) { setupViews(); }

const std::shared_ptr<platform::ScrollView>& YQLanuchGuideViewController::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<platform::ScrollView>();
    scrollView_->setPagingEnabled(true);
    // The pages cover the whole screen, status bar included.
    scrollView_->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setDelegate(
        std::static_pointer_cast<YQLanuchGuideViewController>(shared_from_this()));
  }
  return scrollView_;
}

void YQLanuchGuideViewController::scrollViewDidScroll(platform::ScrollView&) {}

const std::shared_ptr<platform::Button>& YQLanuchGuideViewController::doneButton() {
  if (!doneButton_) {
    doneButton_ = platform::Button::make(platform::ButtonType::Custom);
    doneButton_->setImage(platform::Image::named("other-launch-guide-button"));
    std::weak_ptr<YQLanuchGuideViewController> weak =
        std::static_pointer_cast<YQLanuchGuideViewController>(shared_from_this());
    doneButton_->addTarget(
        [weak](platform::Control& sender) {
          if (auto self = weak.lock()) self->doneAction(sender);
        },
        platform::ControlEventTouchUpInside);
  }
  return doneButton_;
}

const std::vector<std::shared_ptr<platform::ImageView>>& YQLanuchGuideViewController::pageViews() {
  if (pageViews_.empty()) {
    for (const char* name : {"other-launch-page-a", "other-launch-page-b", "other-launch-page-c",
                             "other-launch-page-d"}) {
      pageViews_.push_back(std::make_shared<platform::ImageView>(platform::Image::named(name)));
    }
  }
  return pageViews_;
}

void YQLanuchGuideViewController::setupViews() {
  auto screen = platform::Display::main().bounds();
  double width = screen.size.width;
  double height = screen.size.height;
  // Laid out afresh on every appearance, so the pages are never stacked twice.
  for (auto& page : pageViews()) page->removeFromSuperview();
  for (int i = 0; i < kPageCount; ++i) {
    auto& page = pageViews()[i];
    page->setFrame({i * width, 0, width, height});
    scrollView()->addSubview(page);
    if (i == kPageCount - 1) {
      auto& button = doneButton();
      page->addSubview(button);
      page->setUserInteractionEnabled(true);
      auto size = button->intrinsicContentSize();
      double bottom = width < 375 ? 63 : 93;
      button->setFrame(
          {(width - size.width) / 2, height - bottom - size.height, size.width, size.height});
    }
  }
  scrollView()->setContentSize({width * kPageCount, height});
}

void YQLanuchGuideViewController::doneAction(platform::Control&) {
  std::shared_ptr<platform::ViewController> root;
  if (YQGlobalConfig::userId()) {
    root = std::make_shared<YQMainViewController>();
  } else {
    root = platform::NavigationController::make(std::make_shared<YQLogin_RegisterViewController>());
  }
  YQTool::changeRootViewController(root);
}
