#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/View.h"

namespace platform {
class Control;
}

// An underlined row of text tabs. Its owner sizes it; each tab takes an equal share of the
// width, and the underline lies on the bar's last point row under the selected tab.
class YQColumnistNavBar : public platform::View {
 public:
  static constexpr double kTitleFontSize = 17;
  static constexpr double kUnderlineSeconds = 0.2;

  explicit YQColumnistNavBar(std::vector<std::string> items);

  const std::vector<std::string>& items() const { return items_; }
  // A list equal to the current one changes nothing; another one builds the tabs anew.
  void setItems(std::vector<std::string> items);
  // Both colours reach only tabs built afterwards; the underline keeps its colour.
  const platform::Color& itemColor() const { return itemColor_; }
  void setItemColor(platform::Color color);
  const platform::Color& itemHighlightedColor() const { return itemHighlightedColor_; }
  void setItemHighlightedColor(platform::Color color);
  // Called after every tap (also on the tab already selected) with its index and title.
  std::function<void(int index, const std::string& title)> didSelected;
  void setDidSelected(std::function<void(int, const std::string&)> callback) {
    didSelected = std::move(callback);
  }
  // A new index moves the underline at the next layout; it does not mark another tab.
  int selectedIndex() const { return selectedIndex_; }
  void setSelectedIndex(int index) { selectedIndex_ = index; }

  const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }

  void setupViews();
  void layoutSubviews() override;
  void buttonAction(platform::Control& sender);

 private:
  std::vector<std::string> items_;
  platform::Color itemColor_;
  platform::Color itemHighlightedColor_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::shared_ptr<platform::View> lineView_;
  int selectedIndex_ = 0;
};
