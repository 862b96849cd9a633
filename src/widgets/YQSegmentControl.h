#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

// A row of equal-width text buttons over a background image, with a second image that marks
// the selected segment and slides to the one tapped. The owner hears of every tap.
class YQSegmentControl : public platform::View {
  struct Passkey {};

 public:
  using DidSelected = std::function<void(long index, const std::string& item)>;
  static constexpr double kSlideDuration = 0.1;

  static std::shared_ptr<YQSegmentControl> initWithItems(std::vector<std::string> items);
  YQSegmentControl(Passkey, std::vector<std::string> items);

  const std::vector<std::string>& items() const { return items_; }
  // A different list rebuilds the buttons; the selected index is kept where the new list has it.
  void setItems(std::vector<std::string> items);
  const platform::Color& itemColor() const { return itemColor_; }
  // New colours show on the buttons once they are rebuilt (by a new list of items).
  void setItemColor(const platform::Color& color) { itemColor_ = color; }
  const platform::Color& itemHighlightedColor() const { return itemHighlightedColor_; }
  void setItemHighlightedColor(const platform::Color& color) { itemHighlightedColor_ = color; }
  const DidSelected& didSelected() const { return didSelected_; }
  void setDidSelected(DidSelected callback) { didSelected_ = std::move(callback); }

  const std::vector<std::shared_ptr<platform::Button>>& buttons() const { return buttons_; }
  const std::shared_ptr<platform::ImageView>& background() const { return background_; }
  const std::shared_ptr<platform::ImageView>& selectedView() const { return selectedView_; }
  long selectedIndex() const { return selectedIndex_; }

  // The buttons' action: selects the tapped segment and tells the owner at once.
  void buttonAction(platform::Control& sender);
  void layoutSubviews() override;

 private:
  void setupViews();

  std::vector<std::string> items_;
  platform::Color itemColor_;
  platform::Color itemHighlightedColor_;
  DidSelected didSelected_;
  std::vector<std::shared_ptr<platform::Button>> buttons_;
  std::shared_ptr<platform::ImageView> background_;
  std::shared_ptr<platform::ImageView> selectedView_;
  long selectedIndex_ = 0;
};
