/*
 * Runs a drop-down list of the other children that opens and closes by animating its own height.
 * Setting the children rebuilds the entries, and opening picks a height from their number, then
 * reloads the list when the animation ends. A tap closes the list first and then hands the chosen
 * entry to the callback. The open flag is shared with the closing animation, whose completion
 * reads it before hiding the view.
 */
#include "coursemapviews/YQClassroomCourseMapChangeBabyView.h"

#include "coursemapviews/YQClassroomCourseMapChangeBabyCell.h"
#include "coursemapviews/YQClassroomCourseMapConfig.h"
#include "foundation/YQURL.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Layer.h"
#include "records/YQBabyModel.h"

// Fits the 35 and 20 section insets plus 57.5 a row, with 2.5 to spare: one entry needs 112.5 and
// gets 115, two need 170 and get 172.5, three need 227.5 and get 230. From four entries on the
// height stays 230 and the rest is reached by scrolling.
double YQClassroomCourseMapChangeBabyView::openHeight(std::size_t entries) {
  if (entries == 1) return 115;
  if (entries == 0 || entries == 2) return 172.5;
  return 230;
}

YQClassroomCourseMapChangeBabyView::YQClassroomCourseMapChangeBabyView() {
  setBackgroundColor(config()->babyShowBgColor);
  layer().setCornerRadius(27);
  setClipsToBounds(true);
  setHidden(true);
}

const std::shared_ptr<YQClassroomCourseMapConfig>& YQClassroomCourseMapChangeBabyView::config() {
  if (!config_) config_ = YQClassroomCourseMapConfig::configWithMapType(0);
  return config_;
}

const std::shared_ptr<platform::CollectionView>&
YQClassroomCourseMapChangeBabyView::collectionView() {
  if (!collectionView_) {
    auto layout = std::make_shared<platform::CollectionViewFlowLayout>();
    layout->setScrollDirection(platform::CollectionScrollDirection::Vertical);
    layout->setSectionInset({35, 0, 20, 0});
    collectionView_ = std::make_shared<platform::CollectionView>(bounds(), layout);
    collectionView_->setBackgroundColor(platform::Color::clear());
    collectionView_->setShowsVerticalScrollIndicator(false);
    collectionView_->registerCellClass<YQClassroomCourseMapChangeBabyCell>(
        YQClassroomCourseMapChangeBabyCell::reuseIdentifer());
    auto self = std::static_pointer_cast<YQClassroomCourseMapChangeBabyView>(shared_from_this());
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
  }
  return collectionView_;
}

// The list needs the view to be owned, so it is made once the view is placed.
void YQClassroomCourseMapChangeBabyView::didMoveToSuperview() {
  if (superview() && !collectionView_) {
    addSubview(collectionView());
    setNeedsUpdateConstraints();
  }
}

void YQClassroomCourseMapChangeBabyView::updateConstraints() {
  // Returning before the flag is set, while there is no list yet, leaves the one-time setup for a
  // later pass.
  if (constrained_ || !collectionView_) return;
  constrained_ = true;
  auto self = shared_from_this();
  collectionView_->makeConstraints(
      [&](platform::ConstraintMaker& make) { make.edges().equalTo(self); });
}

// Three children with one selected give two rows plus the add entry, so three entries. The list
// isn't reloaded here; the reload comes at the end of the next opening.
void YQClassroomCourseMapChangeBabyView::setBabies(
    const std::vector<std::shared_ptr<YQBabyModel>>& babies) {
  babies_.clear();
  for (const auto& baby : babies) {
    // Whatever is not the current child counts as another child, so none goes missing.
    if (baby && baby->is_selected != "1") babies_.push_back(baby);
  }
  auto add = std::make_shared<YQBabyModel>();
  add->baby_id = kAddBabyId;
  babies_.push_back(add);
}

void YQClassroomCourseMapChangeBabyView::setShow(bool show) {
  // Written before the animation starts, because the completion in dismiss reads it. Calling show
  // or dismiss directly leaves it unchanged.
  show_ = show;
  if (show) {
    this->show();
  } else {
    dismiss();
  }
}

void YQClassroomCourseMapChangeBabyView::applyHeight(double height) {
  auto frame = this->frame();
  frame.size.height = height;
  if (!translatesFrameIntoConstraints()) {
    // Qualified with View because the override without arguments in this class hides the base
    // overload that takes a maker.
    View::updateConstraints(
        [&](platform::ConstraintMaker& make) { make.height().equalTo(height); });
  }
  setFrame(frame);
}

void YQClassroomCourseMapChangeBabyView::show() {
  // Collapsed before it is unhidden, so the opening grows from zero whatever height was left.
  applyHeight(0);
  setHidden(false);
  const double target = openHeight(babies_.size());
  std::weak_ptr<View> weak = shared_from_this();
  View::animate(
      kAnimationDuration, [this, target] { applyHeight(target); },
      [weak](bool) {
        auto self = std::static_pointer_cast<YQClassroomCourseMapChangeBabyView>(weak.lock());
        if (self) self->collectionView()->reloadData();
      });
}

void YQClassroomCourseMapChangeBabyView::dismiss() {
  std::weak_ptr<View> weak = shared_from_this();
  View::animate(
      kAnimationDuration, [this] { applyHeight(0); },
      [weak](bool) {
        auto self = weak.lock();
        // If the switcher was opened again while this close was running, the flag is true and the
        // view stays visible.
        if (self && !std::static_pointer_cast<YQClassroomCourseMapChangeBabyView>(self)->show_) {
          self->setHidden(true);
        }
      });
}

int YQClassroomCourseMapChangeBabyView::numberOfItemsInSection(platform::CollectionView&, int) {
  return static_cast<int>(babies_.size());
}

platform::CollectionViewCellPtr YQClassroomCourseMapChangeBabyView::cellForItemAtIndexPath(
    platform::CollectionView& collection, const platform::IndexPath& indexPath) {
  auto cell =
      std::static_pointer_cast<YQClassroomCourseMapChangeBabyCell>(collection.dequeueReusableCell(
          YQClassroomCourseMapChangeBabyCell::reuseIdentifer(), indexPath));
  // Throws when the index is past the entries, so the row count and the entries must agree.
  const auto& baby = babies_.at(indexPath.item);
  const std::string id = baby->baby_id.value_or("");
  cell->setName(rowName(id));
  if (id == kAddBabyId) {
    cell->setAvatarUrl(std::nullopt);
  } else {
    // A child without a thumbnail passes no address, which shows the add picture; the row's name
    // still carries that child's id.
    cell->setAvatarUrl(baby->avatar_thumb ? yq_URLWithObject(*baby->avatar_thumb) : std::nullopt);
  }
  return cell;
}

std::optional<platform::Size> YQClassroomCourseMapChangeBabyView::sizeForItemAtIndexPath(
    platform::CollectionView&, platform::CollectionViewFlowLayout&, const platform::IndexPath&) {
  return platform::Size{bounds().width(), kRowHeight};
}

void YQClassroomCourseMapChangeBabyView::didSelectItemAtIndexPath(
    platform::CollectionView&, const platform::IndexPath& indexPath) {
  if (indexPath.item >= static_cast<int>(babies_.size())) return;
  // Copied, not referenced: the callback may set new children, which clears the vector. The add
  // entry arrives here like a child, so the receiver tells it apart by its id.
  auto baby = babies_[indexPath.item];
  setShow(false);
  if (didSelectedBaby) didSelectedBaby(baby);
}
