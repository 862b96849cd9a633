#include "platform/ui/NavigationItem.h"

#include "platform/ui/View.h"

namespace platform {

void NavigationItem::setTitle(std::optional<std::string> title) {
  title_ = std::move(title);
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  titleView_ = std::move(view);
  changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items) {
  left_ = std::move(items);
  changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item) {
  setLeftBarButtonItems(item ? std::vector<BarButtonItemPtr>{item}
                             : std::vector<BarButtonItemPtr>{});
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items) {
  right_ = std::move(items);
  changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item) {
  setRightBarButtonItems(item ? std::vector<BarButtonItemPtr>{item}
                              : std::vector<BarButtonItemPtr>{});
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item) {
  back_ = std::move(item);
  changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
  hidesBackButton_ = hides;
  changed();
}

}  // namespace platform
