/*
 * Keeps a row of buttons, a mark image and selectedIndex_ in step. setupViews rebuilds the buttons
 * from items_ and forces a layout, in which layoutSubviews shares the width out evenly and places
 * the mark. A tap enters through buttonAction, which updates the index and the selected states and
 * starts the mark's slide before calling didSelected_. Creation goes through initWithItems because
 * setupViews uses shared_from_this, which doesn't work inside the constructor.
 */
#include "widgets/YQSegmentControl.h"

#include "foundation/YQTool.h"

using platform::Button;
using platform::Color;
using platform::Rect;

namespace {
const platform::Font kTitleFont = platform::Font::system(17);
}  // namespace

std::shared_ptr<YQSegmentControl> YQSegmentControl::initWithItems(std::vector<std::string> items) {
  auto control = std::make_shared<YQSegmentControl>(Passkey{}, std::move(items));
  control->setupViews();
  return control;
}

YQSegmentControl::YQSegmentControl(Passkey, std::vector<std::string> items)
    : items_(std::move(items)),
      itemColor_(Color::rgb(26, 26, 26)),
      itemHighlightedColor_(Color::white()),
      background_(std::make_shared<platform::ImageView>(
          platform::Image::named("navigation-segmentControl-bg"))),
      selectedView_(std::make_shared<platform::ImageView>(
          platform::Image::named("navigation-segmentControl-selected"))) {
  // Added before any button, so the background lies lowest, the mark above it and the titles on
  // top.
  addSubview(background_);
  addSubview(selectedView_);
}

void YQSegmentControl::setItems(std::vector<std::string> items) {
  // An equal list returns early and leaves the existing buttons, with their colours, in place.
  if (items == items_) return;
  items_ = std::move(items);
  setupViews();
}

void YQSegmentControl::setupViews() {
  // Dropping the pointers alone would leave the old buttons in the view, which holds its subviews
  // too.
  for (auto& button : buttons_) button->removeFromSuperview();
  buttons_.clear();
  if (items_.empty()) return;

  // A kept selection that the new list no longer has falls back to the first segment, so the
  // marked title and the selection image always agree.
  if (selectedIndex_ < 0 || selectedIndex_ >= static_cast<long>(items_.size())) selectedIndex_ = 0;
  auto self = std::static_pointer_cast<YQSegmentControl>(shared_from_this());
  for (std::size_t i = 0; i < items_.size(); ++i) {
    auto button = Button::make();
    button->setAttributedTitle(YQTool::attrString(items_[i], itemColor_, kTitleFont),
                               platform::ControlStateNormal);
    button->setAttributedTitle(YQTool::attrString(items_[i], itemHighlightedColor_, kTitleFont),
                               platform::ControlStateSelected);
    // The tag carries the segment's index, which buttonAction reads back from the sender.
    button->setTag(static_cast<int>(i));
    button->addTarget(self, &YQSegmentControl::buttonAction, platform::ControlEventTouchUpInside);
    addSubview(button);
    buttons_.push_back(button);
    button->setSelected(static_cast<long>(i) == selectedIndex_);
  }
  setNeedsLayout();
  layoutIfNeeded();
}

void YQSegmentControl::layoutSubviews() {
  Rect b = bounds();
  background_->setFrame({0, 0, b.width(), b.height()});
  if (items_.empty()) {
    // No segments: nothing to mark.
    selectedView_->setFrame({0, 0, 0, b.height()});
    return;
  }
  // Three items in a width of 300 get 100 each, and with index 2 selected the mark sits at x =
  // 200. The empty case has returned by now, so the division is never by zero.
  double width = b.width() / static_cast<double>(items_.size());
  for (std::size_t i = 0; i < buttons_.size(); ++i) {
    buttons_[i]->setFrame({width * static_cast<double>(i), 0, width, b.height()});
  }
  selectedView_->setFrame({width * static_cast<double>(selectedIndex_), 0, width, b.height()});
}

void YQSegmentControl::buttonAction(platform::Control& sender) {
  long tag = sender.tag();
  // Guards the items_ lookup below against a sender whose tag is no segment index.
  if (tag < 0 || tag >= static_cast<long>(items_.size())) return;
  selectedIndex_ = tag;
  // Clearing every button before setting the sender leaves exactly one selected, also when the
  // selected segment is tapped again.
  for (auto& button : buttons_) button->setSelected(false);
  sender.setSelected(true);

  Rect mark = selectedView_->frame();
  mark.origin.x = bounds().width() / static_cast<double>(items_.size()) * static_cast<double>(tag);
  // A local copy lets the animation hold the image itself rather than the control.
  auto selectedView = selectedView_;
  View::animate(kSlideDuration, [selectedView, mark] { selectedView->setFrame(mark); });
  // Told at once, while the selection image is still on its way.
  if (didSelected_) didSelected_(selectedIndex_, items_[static_cast<std::size_t>(tag)]);
}
