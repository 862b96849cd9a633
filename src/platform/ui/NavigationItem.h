#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/BarButtonItem.h"

namespace platform {

class View;

// What a screen shows in the navigation bar while it is on top of the stack.
class NavigationItem {
 public:
  const std::optional<std::string>& title() const { return title_; }
  void setTitle(std::optional<std::string> title);
  const std::shared_ptr<View>& titleView() const { return titleView_; }
  void setTitleView(std::shared_ptr<View> view);

  const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
  void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items);
  BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
  void setLeftBarButtonItem(BarButtonItemPtr item);
  const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
  void setRightBarButtonItems(std::vector<BarButtonItemPtr> items);
  BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
  void setRightBarButtonItem(BarButtonItemPtr item);
  // The back button that screens pushed above this one show.
  const BarButtonItemPtr& backBarButtonItem() const { return back_; }
  void setBackBarButtonItem(BarButtonItemPtr item);
  bool hidesBackButton() const { return hidesBackButton_; }
  void setHidesBackButton(bool hides);

  // Told of every change (the bar that shows the item).
  void setOnChange(std::function<void()> onChange) {
    onChange_ = std::move(onChange);
    ScreenChanges::mark();
  }

 private:
  void changed() {
    if (onChange_) onChange_();
  }
  std::optional<std::string> title_;
  std::shared_ptr<View> titleView_;
  std::vector<BarButtonItemPtr> left_;
  std::vector<BarButtonItemPtr> right_;
  BarButtonItemPtr back_;
  bool hidesBackButton_ = false;
  std::function<void()> onChange_;
};

}  // namespace platform
