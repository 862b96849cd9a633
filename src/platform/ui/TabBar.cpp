/*
 * Builds one button for each tab item and keeps the buttons in step with the items. setItems()
 * rebuilds the buttons, while reloadContent() refreshes the existing ones whenever an item or the
 * selection changes. A tap only reports its index through onSelect_; the selection moves when the
 * owner calls setSelectedIndex().
 */
#include "platform/ui/TabBar.h"

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/TabBarItem.h"

namespace platform {

TabBarAppearance& TabBar::appearance() {
  static TabBarAppearance value;
  return value;
}

// Copies the shared defaults, so changing appearance() later does not affect this bar.
TabBar::TabBar() : look_(appearance()) {
  Size screen = Display::main().size();
  setFrame({0, screen.height - kHeight, screen.width, kHeight});
}

TabBar::~TabBar() {
  for (auto& button : buttons_) button->removeAllTargets();  // their actions refer to this bar
  // The items are shared and may outlive the bar, while their callbacks hold a raw pointer to it.
  for (auto& item : items_) item->setOnChange(nullptr);
}

void TabBar::setItems(std::vector<std::shared_ptr<TabBarItem>> items) {
  ScreenChanges::mark();
  // The old items are released before the new ones are hooked up; the other way round, an item in
  // both lists would lose its callback.
  for (auto& item : items_) item->setOnChange(nullptr);
  items_ = std::move(items);
  for (auto& item : items_) item->setOnChange([this] { reloadContent(); });
  // The old index survives if it still fits: index 3 with two new items falls back to 0.
  if (selected_ >= items_.size()) selected_ = 0;
  for (auto& button : buttons_) {
    button->removeAllTargets();
    button->removeFromSuperview();
  }
  buttons_.clear();
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = Button::make(ButtonType::Custom);
    button->titleLabel()->setFont(Font::system(10));
    button->addTarget(
        [this, i](Control&) {
          if (onSelect_) onSelect_(i);
        },
        ControlEventTouchUpInside);
    buttons_.push_back(button);
  }
  reloadContent();
}

std::shared_ptr<TabBarItem> TabBar::selectedItem() const {
  return selected_ < items_.size() ? items_[selected_] : nullptr;
}

void TabBar::setSelectedIndex(std::size_t index) {
  ScreenChanges::mark();
  selected_ = index;
  reloadContent();
}

std::shared_ptr<Button> TabBar::buttonAt(std::size_t index) const {
  return index < buttons_.size() ? buttons_[index] : nullptr;
}

void TabBar::reloadContent() {
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    // Relies on items_ and buttons_ having equal length and order, which setItems() establishes.
    const auto& item = items_[i];
    const auto& button = buttons_[i];
    bool selected = i == selected_;
    button->setSelected(selected);
    button->setTitle(item->title());
    ImagePtr image = selected && item->selectedImage() ? item->selectedImage() : item->image();
    button->setImage(image);
    button->setTitleColor(selected && look_.tintColor ? look_.tintColor
                                                      : std::optional(Color::gray()));
    button->setName("tab." + std::to_string(i));
    if (button->superview().get() != this) addSubview(button);
  }
  setNeedsLayout();
}

void TabBar::layoutSubviews() {
  if (buttons_.empty()) return;
  // A bar 390 wide with three tabs gives 130 each, at 0, 130 and 260. The check above avoids
  // dividing by zero.
  double width = bounds().size.width / static_cast<double>(buttons_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame({width * static_cast<double>(i), 0, width, bounds().size.height});
  }
}

void TabBar::describe(std::vector<std::string>& facts) const {
  if (look_.barTintColor) facts.push_back("barTint=" + look_.barTintColor->hex());
  if (look_.tintColor) facts.push_back("tint=" + look_.tintColor->hex());
  if (auto item = selectedItem()) facts.push_back("selected=" + std::to_string(selected_));
  View::describe(facts);
}

}  // namespace platform
