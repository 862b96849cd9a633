/*
 * Rebuilds a scrolling row of entries from a list of children and keeps one of them highlighted.
 * Each avatar button carries its child's list index as its tag, and the all entry carries
 * kAllIndex, so taps, the stored selection and the highlight are matched by tag. Positions in
 * babyViews_ differ from the tags: child 0 sits at position 1, behind the all entry. The bar must
 * be owned by a shared_ptr before it is given a non-empty list.
 */
#include "usercells/YQUserDiaryBabyBarView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "records/YQBabyModel.h"
#include "usercells/YQUserDiaryBabyView.h"

YQUserDiaryBabyBarView::YQUserDiaryBabyBarView(bool isColuminst)
    : isColuminst_(isColuminst), scrollView_(std::make_shared<platform::ScrollView>()) {
  setBackgroundColor(platform::Color::white());
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  addSubview(scrollView_);
}

void YQUserDiaryBabyBarView::updateWithBabies(
    const std::vector<std::shared_ptr<YQBabyModel>>& babies) {
  for (const auto& entry : babyViews_) entry->removeFromSuperview();
  babyViews_.clear();
  // With no children the bar stays without entries, and selectedIndex_ keeps its former value.
  if (babies.empty()) return;
  // Made here, not at construction: the bar must be owned before its views can refer to it.
  scrollView_->remakeConstraints([](platform::ConstraintMaker& make) { make.edges().equalTo(0); });

  // Weak, because the bar owns the buttons that hold these handlers; a strong handle would form a
  // cycle and keep the bar alive.
  std::weak_ptr<YQUserDiaryBabyBarView> weak =
      std::static_pointer_cast<YQUserDiaryBabyBarView>(shared_from_this());
  for (std::size_t i = 0; i < babies.size(); ++i) {
    // A null child still gets an entry with a blank name, so the tags stay equal to the list's
    // indexes.
    const auto& baby = babies[i];
    auto entry = std::make_shared<YQUserDiaryBabyView>();
    auto avatar = entry->avatarView();
    avatar->setTag(static_cast<int>(i));
    avatar->setName("baby-" + (baby ? baby->baby_id.value_or("") : std::string()));
    platform::ImageLoader::shared().setImage(avatar, baby ? baby->avatar : std::nullopt,
                                             platform::ControlStateNormal,
                                             platform::Image::named("user-baby-avatar"));
    entry->nameLabel()->setText(baby && baby->name ? *baby->name : " ");
    avatar->addTarget(
        [weak](platform::Control& sender) {
          if (auto bar = weak.lock()) bar->babyAction(sender);
        },
        platform::ControlEventTouchUpInside);
    scrollView_->addSubview(entry);
    babyViews_.push_back(entry);
  }
  auto all = std::make_shared<YQUserDiaryBabyView>();
  all->avatarView()->setTag(kAllIndex);
  all->avatarView()->setName("baby-all");
  all->avatarView()->setImage(platform::Image::named("user-diary-all-diary"));
  all->nameLabel()->setText(isColuminst_ ? "全部文章" : "全部日记");
  all->avatarView()->addTarget(
      [weak](platform::Control&) {
        if (auto bar = weak.lock()) bar->allBabyAction();
      },
      platform::ControlEventTouchUpInside);
  scrollView_->insertSubview(all, 0);
  babyViews_.insert(babyViews_.begin(), all);

  // Up to four children spread out; more sit closer and scroll sideways.
  const double gap = babies.size() <= 4 ? 40 : 22;
  auto scroll = scrollView_;
  for (std::size_t i = 0; i < babyViews_.size(); ++i) {
    auto previous = i == 0 ? nullptr : babyViews_[i - 1];
    const bool last = i + 1 == babyViews_.size();
    babyViews_[i]->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(scroll->topAnchor()).offset(10);
      if (previous) {
        make.left().equalTo(previous->rightAnchor()).offset(gap);
      } else {
        make.left().equalTo(scroll->leftAnchor()).offset(22);
      }
      // Only the last entry is also tied to the right edge, which closes the chain across the
      // scroll content.
      if (last) make.right().equalTo(scroll->rightAnchor()).offset(-gap);
    });
  }
  // Comes after babyViews_ is complete, since the highlight is found by searching the entries'
  // tags.
  setSelectedIndex(kAllIndex);
  layoutIfNeeded();
}

void YQUserDiaryBabyBarView::setSelectedIndex(int index) {
  selectedIndex_ = index;
  updateHighlightedBaby();
}

void YQUserDiaryBabyBarView::updateHighlightedBaby() {
  for (const auto& entry : babyViews_) entry->setHighlighted(false);
  for (const auto& entry : babyViews_) {
    if (entry->avatarView()->tag() == selectedIndex_) entry->setHighlighted(true);
  }
}

void YQUserDiaryBabyBarView::babyAction(platform::Control& sender) {
  if (!selectedAt) return;
  setSelectedIndex(sender.tag());
  selectedAt(sender.tag());
}

void YQUserDiaryBabyBarView::allBabyAction() {
  // The callback runs first, so selectedIndex() still gives the previous choice inside it, and a
  // selection the host sets there is replaced by kAllIndex. babyAction works the other way round.
  if (selectedAll) selectedAll();
  setSelectedIndex(kAllIndex);
}
