/*
 * Builds a row of equally wide text tabs with one underline that they share. setupViews makes a
 * button for each title and tags it with its index; from that tag a tap finds the title and the
 * underline's new place. layoutSubviews sets the frames from the current bounds, whereas a tap
 * only slides the underline and then reports to didSelected.
 */
#include "community/YQColumnistNavBar.h"

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/ui/Font.h"

YQColumnistNavBar::YQColumnistNavBar(std::vector<std::string> items)
    : items_(std::move(items)),
      itemColor_(platform::Color::rgb(51, 51, 51)),
      itemHighlightedColor_(yq_themeColor()),
      lineView_(std::make_shared<platform::View>()) {
  setBackgroundColor(platform::Color::rgb(240, 240, 240));
  lineView_->setBackgroundColor(itemHighlightedColor_);
  addSubview(lineView_);
  setupViews();
}

void YQColumnistNavBar::setItems(std::vector<std::string> items) {
  if (items == items_) return;
  items_ = std::move(items);
  setupViews();
}

void YQColumnistNavBar::setItemColor(platform::Color color) {
  itemColor_ = color;
  setNeedsDisplay();
}

void YQColumnistNavBar::setItemHighlightedColor(platform::Color color) {
  itemHighlightedColor_ = color;
  setNeedsDisplay();
}

void YQColumnistNavBar::setupViews() {
  // Clearing the vector alone would leave the old buttons on screen, as the bar still holds them
  // as subviews.
  for (const auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  if (items_.empty()) return;
  const auto font = platform::Font::system(kTitleFontSize);
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = platform::Button::make(platform::ButtonType::Custom);
    button->setAttributedTitle(YQTool::attrString(items_[i], itemColor_, font),
                               platform::ControlStateNormal);
    button->setAttributedTitle(YQTool::attrString(items_[i], itemHighlightedColor_, font),
                               platform::ControlStateSelected);
    button->setTag(static_cast<int>(i));
    // Captures a plain this because setupViews also runs in the constructor, where no shared
    // pointer to the bar exists yet.
    button->addTarget([this](platform::Control& sender) { buttonAction(sender); },
                      platform::ControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
    if (i == 0) button->setSelected(true);
  }
  setNeedsLayout();
  // Not while the bar is being made: it lays out once its owner has it.
  if (!weak_from_this().expired()) layoutIfNeeded();
}

void YQColumnistNavBar::layoutSubviews() {
  if (items_.empty()) return;
  // A bar 320 wide and 40 high with two titles gives tabs of 160 by 39 and an underline at y = 39,
  // 1 point high.
  const double w = bounds().size.width / static_cast<double>(items_.size());
  const double h = bounds().size.height;
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame({w * static_cast<double>(i), 0, w, h - 1});
  }
  lineView_->setFrame({w * selectedIndex_, h - 1, w, 1});
}

void YQColumnistNavBar::buttonAction(platform::Control& sender) {
  const int tag = sender.tag();
  if (tag < 0 || tag >= static_cast<int>(items_.size())) return;
  selectedIndex_ = tag;
  // Clears every tab before marking the tapped one, so only one stays selected.
  for (const auto& button : buttons_) button->setSelected(false);
  sender.setSelected(true);
  const double w = bounds().size.width / static_cast<double>(items_.size());
  auto line = lineView_;
  platform::View::animate(kUnderlineSeconds, [line, w, tag] {
    auto frame = line->frame();
    // Only x moves: with three tabs on a width of 300, tag 2 slides the line to 200.
    frame.origin.x = w * tag;
    line->setFrame(frame);
  });
  // Comes last, so the callback already finds the new index in selectedIndex().
  if (didSelected) didSelected(selectedIndex_, items_[selectedIndex_]);
}
