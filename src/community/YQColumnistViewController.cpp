#include "community/YQColumnistViewController.h"

#include "community/YQColumnistArticleListViewController.h"
#include "community/YQColumnistAuthorListViewController.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableView.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQUserModel.h"
#include "widgets/YQSegmentControl.h"

YQColumnistViewController::YQColumnistViewController() = default;
YQColumnistViewController::~YQColumnistViewController() = default;

std::shared_ptr<YQColumnistViewController> YQColumnistViewController::self() {
  return std::static_pointer_cast<YQColumnistViewController>(shared_from_this());
}

const std::shared_ptr<YQSegmentControl>& YQColumnistViewController::segmentedControl() {
  if (!segmentedControl_) {
    segmentedControl_ = YQSegmentControl::initWithItems({"文章", "作家"});
    segmentedControl_->setFrame({0, 0, 195, 28});
  }
  return segmentedControl_;
}

const std::shared_ptr<platform::BarButtonItem>& YQColumnistViewController::writeItem() {
  if (!writeItem_) {
    std::weak_ptr<YQColumnistViewController> weak = self();
    writeItem_ = platform::BarButtonItem::withImage(
        platform::Image::named("navigation-write")
            ->withRenderingMode(platform::ImageRenderingMode::AlwaysOriginal),
        platform::BarButtonItemStyle::Plain, [weak](platform::BarButtonItem&) {
          if (auto screen = weak.lock()) screen->writeAction();
        });
  }
  return writeItem_;
}

void YQColumnistViewController::viewDidLoad() {
  // Decided once: a user who becomes a columnist sees the item the next time.
  const auto user = YQGlobalConfig::user();
  if (user && user->is_columnist == "1") navigationItem()->setRightBarButtonItem(writeItem());
  navigationItem()->setTitleView(segmentedControl());

  articleVC_ = std::make_shared<YQColumnistArticleListViewController>();
  authorVC_ = std::make_shared<YQColumnistAuthorListViewController>();
  viewControllers_ = {articleVC_, authorVC_};

  std::weak_ptr<YQColumnistViewController> weak = self();
  segmentedControl()->setDidSelected([weak](long index, const std::string&) {
    auto screen = weak.lock();
    if (!screen || index < 0 || index >= static_cast<long>(screen->viewControllers_.size())) {
      return;
    }
    screen->showController(screen->viewControllers_[static_cast<std::size_t>(index)]);
  });
  showController(articleVC_);
}

// Taking a list's view out and putting one in sends the lists their disappear and appear
// calls, on which they write their caches and end and begin their page views; choosing the
// shown list again therefore does both once more.
void YQColumnistViewController::showController(
    const std::shared_ptr<platform::ViewController>& controller) {
  if (!controller) return;
  if (currentController_) {
    currentController_->view()->removeFromSuperview();
    currentController_->removeFromParent();
  }
  addChild(controller);
  view()->addSubview(controller->view());
  controller->didMoveToParent(self());
  controller->view()->remakeConstraints(
      [](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
  view()->setNeedsLayout();
  currentController_ = controller;
}

// The list covers the whole screen, under the navigation bar; its insets keep the first row
// below the bar and the last above the bottom.
void YQColumnistViewController::viewWillLayoutSubviews() {
  if (!currentController_) return;
  auto table = std::dynamic_pointer_cast<platform::TableView>(currentController_->view());
  if (!table) return;
  const platform::EdgeInsets insets{topLayoutGuideLength(), 0, bottomLayoutGuideLength(), 0};
  // The screen sets the insets itself, so the table adds no bars of its own on top.
  table->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
  table->setContentInset(insets);
  table->setScrollIndicatorInsets(insets);
}

void YQColumnistViewController::writeAction() {
  if (!writeRecordView_) writeRecordView_ = std::make_shared<YQWriteRecordNavView>(self());
  writeRecordView_->show();
}
