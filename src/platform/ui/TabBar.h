/*
 * Declares the tab bar and the look it starts from. Each bar owns a copy of the look, so its
 * setters change that bar alone. The items are shared with their owners, the buttons are made by
 * the bar, and a tap leaves through the on-select callback as an index.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform {

class Button;
class TabBarItem;

// Defaults for tab bars made from now on (set once at start-up).
struct TabBarAppearance {
  std::optional<Color> barTintColor;
  std::optional<Color> tintColor;
  ImagePtr backgroundImage;
  ImagePtr shadowImage;
  bool translucent = true;
};

// The bar of tabs at the bottom of a tab container: one button a tab, in order.
class TabBar : public View {
 public:
  static constexpr double kHeight = 49;
  // One shared, changeable object; it has to be filled in before a bar is constructed to have an
  // effect on it.
  static TabBarAppearance& appearance();

  TabBar();
  ~TabBar() override;

  const std::optional<Color>& barTintColor() const { return look_.barTintColor; }
  void setBarTintColor(std::optional<Color> color) {
    look_.barTintColor = color;
    ScreenChanges::mark();
  }
  // This is the colour of the selected tab's title, not the bar's own colour, which is
  // barTintColor().
  const std::optional<Color>& barTint() const { return look_.tintColor; }
  void setBarTint(std::optional<Color> color) {
    look_.tintColor = color;
    ScreenChanges::mark();
  }
  const ImagePtr& backgroundImage() const { return look_.backgroundImage; }
  void setBackgroundImage(ImagePtr image) {
    look_.backgroundImage = std::move(image);
    ScreenChanges::mark();
  }
  const ImagePtr& shadowImage() const { return look_.shadowImage; }
  void setShadowImage(ImagePtr image) {
    look_.shadowImage = std::move(image);
    ScreenChanges::mark();
  }
  bool isTranslucent() const { return look_.translucent; }
  void setTranslucent(bool translucent) {
    look_.translucent = translucent;
    ScreenChanges::mark();
  }

  void setItems(std::vector<std::shared_ptr<TabBarItem>> items);
  const std::vector<std::shared_ptr<TabBarItem>>& items() const { return items_; }
  std::shared_ptr<TabBarItem> selectedItem() const;
  // The index is stored unchecked; one past the end highlights no tab and makes selectedItem()
  // null.
  void setSelectedIndex(std::size_t index);
  // Runs when the user taps a tab's button.
  void setOnSelect(std::function<void(std::size_t)> onSelect) {
    onSelect_ = std::move(onSelect);
    ScreenChanges::mark();
  }
  // The button of a tab.
  std::shared_ptr<Button> buttonAt(std::size_t index) const;

  void reloadContent();
  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  TabBarAppearance look_;
  std::vector<std::shared_ptr<TabBarItem>> items_;
  // Parallel to items_: the button at an index belongs to the item at the same index.
  std::vector<std::shared_ptr<Button>> buttons_;
  std::size_t selected_ = 0;
  std::function<void(std::size_t)> onSelect_;
};

}  // namespace platform
