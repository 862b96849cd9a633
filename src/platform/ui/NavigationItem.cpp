/*
 * Stores one screen's bar content and reports each change through a single callback. Every setter
 * saves its value first and calls changed() last, because the bar rereads the item inside that
 * callback. Values are not compared, so setting the same one again also causes a rebuild.
 */
#include "platform/ui/NavigationItem.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/View.h"

namespace platform {

void NavigationItem::setTitle(std::optional<std::string> title) {
  ScreenChanges::mark();
  title_ = std::move(title);
  changed();
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
  ScreenChanges::mark();
  titleView_ = std::move(view);
  changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items) {
  ScreenChanges::mark();
  left_ = std::move(items);
  changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item) {
  ScreenChanges::mark();
  // Null becomes an empty list, not a list holding null; an empty left side is also what lets the
  // back button show.
  setLeftBarButtonItems(item ? std::vector<BarButtonItemPtr>{item}
                             : std::vector<BarButtonItemPtr>{});
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items) {
  ScreenChanges::mark();
  right_ = std::move(items);
  changed();
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item) {
  ScreenChanges::mark();
  setRightBarButtonItems(item ? std::vector<BarButtonItemPtr>{item}
                              : std::vector<BarButtonItemPtr>{});
}

void NavigationItem::setBackBarButtonItem(BarButtonItemPtr item) {
  ScreenChanges::mark();
  back_ = std::move(item);
  // Affects the bar while a screen above this one is on top, which works because the bar listens
  // to all items of the stack.
  changed();
}

void NavigationItem::setHidesBackButton(bool hides) {
  ScreenChanges::mark();
  hidesBackButton_ = hides;
  changed();
}

}  // namespace platform
