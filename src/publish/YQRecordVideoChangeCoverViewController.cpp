#include "publish/YQRecordVideoChangeCoverViewController.h"

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

YQRecordVideoChangeCoverViewController::YQRecordVideoChangeCoverViewController() {
  setTitle("更换封面");
}

void YQRecordVideoChangeCoverViewController::viewDidLoad() {
  std::weak_ptr<YQRecordVideoChangeCoverViewController> weak =
      std::static_pointer_cast<YQRecordVideoChangeCoverViewController>(shared_from_this());
  navigationItem()->setRightBarButtonItem(platform::BarButtonItem::withTitle(
      "确定", platform::BarButtonItemStyle::Done, [weak](platform::BarButtonItem&) {
        if (auto self = weak.lock()) self->doneAction();
      }));
}

void YQRecordVideoChangeCoverViewController::doneAction() {
  if (didSelectImage) didSelectImage(nullptr);
  if (auto nav = navigationController()) nav->popViewController(true);
}
