/*
 * Lays out one avatar item per child plus a permanent add item in a horizontal scroll view.
 * updateWithBabies rebuilds the items and gives each child's button its index as tag; that tag
 * then serves both to report taps through selectAtIndex and to find the item to mark. The selected
 * index outlives a rebuild but is not applied by it, so the host calls setSelectedIndex after
 * updateWithBabies.
 */
#include "user/YQUserBabyBarView.h"

#include <algorithm>

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "records/YQBabyModel.h"
#include "user/YQUserBabyAvatar.h"

YQUserBabyBarView::YQUserBabyBarView() {
  scrollView_ = std::make_shared<platform::ScrollView>();
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  addSubview(scrollView_);
  setNeedsUpdateConstraints();

  addButton_ = std::make_shared<YQUserBabyAvatar>();
  // The add item is made once here and put back at the end of the row by each updateWithBabies.
  addButton_->avatarButton()->setImage(platform::Image::named("user-setting-add-baby"),
                                       platform::ControlStateNormal);
  addButton_->avatarButton()->setName("添加宝宝");
  addButton_->nameLabel()->setText("添加宝宝");
  addButton_->avatarButton()->addTarget(
      [this](platform::Control&) {
        if (addBaby) addBaby();
      },
      platform::ControlEventTouchUpInside);
}

double YQUserBabyBarView::spacingForItemCount(std::size_t count) {
  const double width = platform::Display::main().size().width;
  const double n = static_cast<double>(count);
  // Shares the leftover width among n + 1 gaps. On a 375 point screen 3 items get (375 - 225) / 4
  // = 37.5; 4 items would get 15 and are raised to 20, which makes the row 5 * 20 + 4 * 71 = 384
  // wide, so it scrolls.
  return std::max(kMinSpacing, (width - kItemRoom * n) / (n + 1));
}

void YQUserBabyBarView::updateWithBabies(const std::vector<std::shared_ptr<YQBabyModel>>& babies) {
  for (const auto& item : babies_) item->removeFromSuperview();
  babies_.clear();
  auto placeholder = platform::Image::named("user-baby-avatar");
  for (std::size_t i = 0; i < babies.size(); ++i) {
    const auto& baby = babies[i];
    auto item = std::make_shared<YQUserBabyAvatar>();
    auto button = item->avatarButton();
    button->setTag(static_cast<int>(i));
    // A child without an id is named by its index instead.
    button->setName("宝宝头像" + baby->baby_id.value_or(std::to_string(i)));
    item->nameLabel()->setText(baby->name.value_or(""));
    platform::ImageLoader::shared().setImage(button, baby->avatar, platform::ControlStateNormal,
                                             placeholder);
    button->addTarget([this](platform::Control& sender) { selectBabyAction(sender); },
                      platform::ControlEventTouchUpInside);
    scrollView_->addSubview(item);
    babies_.push_back(item);
  }
  scrollView_->addSubview(addButton_);
  babies_.push_back(addButton_);

  const double spacing = spacingForItemCount(babies_.size());
  std::shared_ptr<YQUserBabyAvatar> previous;
  for (const auto& item : babies_) {
    const bool last = item == babies_.back();
    // Remade rather than added to, because the add item survives rebuilds and its left neighbour
    // and spacing change.
    item->remakeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(kItemTop);
      if (previous) {
        make.left().equalTo(previous->rightAnchor()).offset(spacing);
      } else {
        make.left().equalTo(0).offset(spacing);
      }
      // The last item's right edge closes the chain, which gives the scroll view its content
      // width.
      if (last) make.right().equalTo(0).offset(-spacing);
    });
    previous = item;
  }
  layoutIfNeeded();
}

void YQUserBabyBarView::updateConstraints() {
  if (constrained_) return;
  constrained_ = true;
  scrollView_->makeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });
}

void YQUserBabyBarView::setSelectedIndex(std::optional<int> index) {
  selectedIndex_ = index;
  updateSelectedBaby();
}

void YQUserBabyBarView::updateSelectedBaby() {
  for (const auto& item : babies_) {
    // The add item's tag is not a child index, so it stays out of the comparison.
    if (item == addButton_) continue;
    item->setHighlighted(selectedIndex_ && item->avatarButton()->tag() == *selectedIndex_);
  }
}

void YQUserBabyBarView::selectBabyAction(platform::Control& sender) {
  const int tag = sender.tag();
  if (tag >= 0 && tag < static_cast<int>(babies_.size()) && selectAtIndex) selectAtIndex(tag);
}
