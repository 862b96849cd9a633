/*
 * Holds what one bar entry should show and makes the view that shows it. The factories fill in the
 * fields, barView makes a button on first need, and the setters here push later changes into that
 * button if it exists. A tap travels back from the button to perform, which runs the action. The
 * button is stored as a plain View, so each use casts it back first.
 */
#include "platform/ui/BarButtonItem.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace platform {

// One shared value, made on first use and handed out by reference, so writes to it reach later
// title lookups. A button already made takes them up when it is next configured.
BarButtonItemAppearance& BarButtonItem::appearance() {
  static BarButtonItemAppearance value;
  return value;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withTitle(std::string title, BarButtonItemStyle style,
                                                        Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->title_ = std::move(title);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withImage(ImagePtr image, BarButtonItemStyle style,
                                                        Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->image_ = std::move(image);
  item->style_ = style;
  item->action_ = std::move(action);
  return item;
}

// The space items get no title or style; isSpace recognises them by systemItem_ alone, and barView
// then returns null for them.
std::shared_ptr<BarButtonItem> BarButtonItem::withSystemItem(BarButtonSystemItem system,
                                                             Action action) {
  auto item = std::make_shared<BarButtonItem>();
  item->systemItem_ = system;
  item->action_ = std::move(action);
  if (system == BarButtonSystemItem::Done) {
    item->title_ = "完成";
    item->style_ = BarButtonItemStyle::Done;
  } else if (system == BarButtonSystemItem::Cancel) {
    item->title_ = "取消";
  }
  return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::withCustomView(std::shared_ptr<View> view) {
  auto item = std::make_shared<BarButtonItem>();
  item->customView_ = std::move(view);
  return item;
}

void BarButtonItem::setTitle(std::optional<std::string> title) {
  ScreenChanges::mark();
  title_ = std::move(title);
  refreshShownButton();
}

void BarButtonItem::setImage(ImagePtr image) {
  ScreenChanges::mark();
  image_ = std::move(image);
  refreshShownButton();
}

void BarButtonItem::refreshShownButton() {
  auto button = std::dynamic_pointer_cast<Button>(button_);
  // Before barView has made a button there is nothing to update; configure reads the stored values
  // when one is made.
  if (!button) return;
  configure(*button);
  // configure may have changed the button's width, so the neighbouring items may have to move too.
  if (auto bar = button->superview()) bar->setNeedsLayout();
}

void BarButtonItem::setTitleTextAttributes(const TextAttributes& attributes, unsigned state) {
  ScreenChanges::mark();
  titleAttributes_[state] = attributes;
  if (auto button = std::dynamic_pointer_cast<Button>(button_)) applyTitleColor(*button);
}

void BarButtonItem::setEnabled(bool enabled) {
  ScreenChanges::mark();
  enabled_ = enabled;
  if (auto button = std::dynamic_pointer_cast<Button>(button_)) button->setEnabled(enabled);
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
  ScreenChanges::mark();
  tint_ = color;
  if (auto button = std::dynamic_pointer_cast<Button>(button_)) applyTitleColor(*button);
}

void BarButtonItem::applyTitleColor(Button& button) const {
  TextAttributes attributes = titleTextAttributes(ControlStateNormal);
  if (attributes.foregroundColor) button.setTitleColor(attributes.foregroundColor);
  // Set after the attributes' colour, so the item's own tint wins when both are present.
  if (tint_) button.setTitleColor(tint_);
  // The item's own tint colours its image too; without one the bar's tint does.
  button.setTintColor(tint_);
}

// Tries the state's own entry, then the normal one, then the shared appearance. An entry is
// returned whole: one that sets only a colour does not pick up a font from the appearance.
TextAttributes BarButtonItem::titleTextAttributes(unsigned state) const {
  auto it = titleAttributes_.find(state);
  if (it != titleAttributes_.end()) return it->second;
  it = titleAttributes_.find(ControlStateNormal);
  return it != titleAttributes_.end() ? it->second : appearance().titleTextAttributes;
}

void BarButtonItem::perform() {
  if (!enabled_ || !action_) return;
  // The action may drop the last outside reference to this item, so this one keeps it alive until
  // the call returns. It needs an item owned by a shared_ptr, as the factories make them.
  auto keep = shared_from_this();
  action_(*this);
}

// A custom view comes before everything else and is returned untouched. The button is made once
// but configured on each call, so a width or style set since the last call takes effect here.
std::shared_ptr<View> BarButtonItem::barView() {
  if (customView_) return customView_;
  if (isSpace()) return nullptr;
  auto button = std::dynamic_pointer_cast<Button>(button_);
  if (!button) {
    button = Button::make(ButtonType::System);
    // The item owns the button, so a strong reference in the button's handler would form a cycle
    // that keeps both alive.
    std::weak_ptr<BarButtonItem> weak = weak_from_this();
    button->addTarget(
        [weak](Control&) {
          if (auto item = weak.lock()) item->perform();
        },
        ControlEventTouchUpInside);
    button_ = button;
  }
  configure(*button);
  return button;
}

void BarButtonItem::configure(Button& button) const {
  TextAttributes attributes = titleTextAttributes(ControlStateNormal);
  // A font in the attributes wins over the style; without one, Done items are bold and plain ones
  // regular, both at 17.
  Font font = attributes.font.value_or(style_ == BarButtonItemStyle::Done ? Font::boldSystem(17)
                                                                          : Font::system(17));
  button.titleLabel()->setFont(font);
  button.setTitle(title_);
  button.setImage(image_);
  button.setEnabled(enabled_);
  applyTitleColor(button);
  // Measured only after the font, title and image are in place, because the size follows from
  // them.
  Size size = button.intrinsicContentSize();
  // The bar places the button; it keeps its place until the bar lays out again.
  const Point origin = button.frame().origin;
  // A width of zero or less means fit the content: with a measured width of 42, width_ 0 gives 42
  // by 44 and width_ 60 gives 60 by 44.
  button.setFrame({origin.x, origin.y, width_ > 0 ? width_ : size.width, 44});
}

}  // namespace platform
