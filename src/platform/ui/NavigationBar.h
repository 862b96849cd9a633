#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextStyle.h"
#include "platform/ui/View.h"

namespace platform {

class Button;
class Label;
class NavigationItem;

// Defaults for navigation bars made from now on (set once at start-up).
struct NavigationBarAppearance {
  std::optional<Color> barTintColor;
  std::optional<Color> tintColor;
  TextAttributes titleTextAttributes;
  ImagePtr backgroundImage;
  ImagePtr shadowImage;
  ImagePtr backIndicatorImage;
  ImagePtr backIndicatorTransitionMaskImage;
  bool translucent = true;
};

// The bar at the top of a navigation stack: the back button, the top item's title (or title
// view) and its left and right items, as views that the driver can find and tap.
class NavigationBar : public View {
 public:
  static constexpr double kHeight = 44;
  static NavigationBarAppearance& appearance();

  NavigationBar();
  ~NavigationBar() override;

  const std::optional<Color>& barTintColor() const { return look_.barTintColor; }
  void setBarTintColor(std::optional<Color> color) {
    look_.barTintColor = color;
    ScreenChanges::mark();
  }
  const std::optional<Color>& barTint() const { return look_.tintColor; }
  // The colour of the bar's items (their images and titles).
  void setBarTint(std::optional<Color> color);
  const TextAttributes& titleTextAttributes() const { return look_.titleTextAttributes; }
  void setTitleTextAttributes(const TextAttributes& attributes);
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
  const ImagePtr& backIndicatorImage() const { return look_.backIndicatorImage; }
  void setBackIndicatorImage(ImagePtr image);
  const ImagePtr& backIndicatorTransitionMaskImage() const {
    return look_.backIndicatorTransitionMaskImage;
  }
  void setBackIndicatorTransitionMaskImage(ImagePtr image) {
    look_.backIndicatorTransitionMaskImage = std::move(image);
  }
  bool isTranslucent() const { return look_.translucent; }
  void setTranslucent(bool translucent) {
    look_.translucent = translucent;
    ScreenChanges::mark();
  }

  // The stack's items, bottom first.
  void setItems(std::vector<std::shared_ptr<NavigationItem>> items);
  const std::vector<std::shared_ptr<NavigationItem>>& items() const { return items_; }
  std::shared_ptr<NavigationItem> topItem() const;
  // Runs when the back button is tapped.
  void setOnBack(std::function<void()> onBack) {
    onBack_ = std::move(onBack);
    ScreenChanges::mark();
  }
  // The back button while one is shown.
  std::shared_ptr<Button> backButton() const;
  // The title label (also when a title view is shown instead).
  const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }

  void reloadContent();
  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  std::optional<Color> ownTint() const override {
    return tintColor() ? tintColor() : look_.tintColor;
  }

 private:
  NavigationBarAppearance look_;
  std::vector<std::shared_ptr<NavigationItem>> items_;
  std::shared_ptr<Button> backButton_;
  std::shared_ptr<Label> titleLabel_;
  std::vector<std::shared_ptr<View>> leftViews_;
  std::vector<std::shared_ptr<View>> rightViews_;
  std::shared_ptr<View> titleView_;
  std::function<void()> onBack_;
};

}  // namespace platform
