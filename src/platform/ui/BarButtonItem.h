#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextStyle.h"

namespace platform {

class Button;
class View;

enum class BarButtonSystemItem { Done, Cancel, FlexibleSpace, FixedSpace };
enum class BarButtonItemStyle { Plain, Done };

// Defaults for bar button items, set once at start-up.
struct BarButtonItemAppearance {
  Point backButtonTitleOffset;
  TextAttributes titleTextAttributes;
};

// An item of a navigation bar or toolbar: a title, an image, a system item or a custom view,
// with an action run when it is tapped.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
 public:
  using Action = std::function<void(BarButtonItem& sender)>;

  static BarButtonItemAppearance& appearance();
  static std::shared_ptr<BarButtonItem> withTitle(std::string title, BarButtonItemStyle style,
                                                  Action action = nullptr);
  static std::shared_ptr<BarButtonItem> withImage(ImagePtr image, BarButtonItemStyle style,
                                                  Action action = nullptr);
  // Done and Cancel read "完成" and "取消".
  static std::shared_ptr<BarButtonItem> withSystemItem(BarButtonSystemItem item,
                                                       Action action = nullptr);
  static std::shared_ptr<BarButtonItem> withCustomView(std::shared_ptr<View> view);

  const std::optional<std::string>& title() const { return title_; }
  // A new title or image reaches a button already shown in a bar at once, resized.
  void setTitle(std::optional<std::string> title);
  const ImagePtr& image() const { return image_; }
  void setImage(ImagePtr image);
  BarButtonItemStyle style() const { return style_; }
  void setStyle(BarButtonItemStyle style) {
    style_ = style;
    ScreenChanges::mark();
  }
  const std::optional<BarButtonSystemItem>& systemItem() const { return systemItem_; }
  const std::shared_ptr<View>& customView() const { return customView_; }
  double width() const { return width_; }  // fixed spaces
  void setWidth(double width) {
    width_ = width;
    ScreenChanges::mark();
  }
  bool isEnabled() const { return enabled_; }
  // The state and colours below reach a button already shown in a bar at once.
  void setEnabled(bool enabled);
  const std::optional<Color>& tintColor() const { return tint_; }
  void setTintColor(std::optional<Color> color);
  void setTitleTextAttributes(const TextAttributes& attributes, unsigned state);
  TextAttributes titleTextAttributes(unsigned state) const;
  int tag() const { return tag_; }
  void setTag(int tag) {
    tag_ = tag;
    ScreenChanges::mark();
  }
  bool isSpace() const {
    return systemItem_ == BarButtonSystemItem::FlexibleSpace ||
           systemItem_ == BarButtonSystemItem::FixedSpace;
  }

  void setAction(Action action) {
    action_ = std::move(action);
    ScreenChanges::mark();
  }
  // Runs the action, as a tap on the item does (nothing while disabled).
  void perform();
  // The view that shows it in a bar: its custom view, else a button made once.
  std::shared_ptr<View> barView();

 private:
  void applyTitleColor(Button& button) const;
  // Gives the button the item's title, font, image, state and colour, and its size.
  void configure(Button& button) const;
  // Brings a button already made up to date and has its bar lay it out again.
  void refreshShownButton();

  std::optional<std::string> title_;
  ImagePtr image_;
  BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
  std::optional<BarButtonSystemItem> systemItem_;
  std::shared_ptr<View> customView_;
  std::shared_ptr<View> button_;
  double width_ = 0;
  bool enabled_ = true;
  std::optional<Color> tint_;
  std::map<unsigned, TextAttributes> titleAttributes_;
  int tag_ = 0;
  Action action_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace platform
