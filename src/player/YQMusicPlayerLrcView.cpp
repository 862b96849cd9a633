/*
 * Shows the lyric lines in a collection view and moves it along as the caller reports new indexes.
 * setLrcSource() replaces the lines, reloads the list and returns it to the start position;
 * scrollToIndex() then computes each target from that start position, not from where the list
 * happens to stand. The last index and offset are remembered, to skip repeated calls and to undo a
 * drag.
 */
#include "player/YQMusicPlayerLrcView.h"

#include "foundation/YQTool.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Font.h"
#include "player/YQMusicPlayerLrcCell.h"
#include "player/YQMusicPlayerLrcLayout.h"

using platform::Point;

// Views must be made here: setUp() needs shared_from_this(), which does not work until a shared
// pointer owns the view.
std::shared_ptr<YQMusicPlayerLrcView> YQMusicPlayerLrcView::make() {
  auto view = std::make_shared<YQMusicPlayerLrcView>();
  view->setUp();
  return view;
}

YQMusicPlayerLrcView::YQMusicPlayerLrcView() {
  setBackgroundColor(platform::Color::clear());
  collectionView_ = std::make_shared<platform::CollectionView>(
      platform::Rect{}, std::make_shared<YQMusicPlayerLrcLayout>());
  collectionView_->setBackgroundColor(platform::Color::clear());
  collectionView_->setShowsVerticalScrollIndicator(false);
  collectionView_->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
  collectionView_->registerCellClass<YQMusicPlayerLrcCell>(YQMusicPlayerLrcCell::reuseIdentifier());
  addSubview(collectionView_);
}

void YQMusicPlayerLrcView::setUp() {
  auto self = std::static_pointer_cast<YQMusicPlayerLrcView>(shared_from_this());
  // These pointers share ownership with the view itself while pointing at one of its interfaces,
  // so no second owner is created.
  collectionView_->setDataSource(std::shared_ptr<platform::CollectionViewDataSource>(self, this));
  collectionView_->setDelegate(
      std::shared_ptr<platform::CollectionViewDelegateFlowLayout>(self, this));
  collectionView_->setEmptyDataSetSource(std::shared_ptr<platform::EmptyDataSetSource>(self, this));
  collectionView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.edges().equalTo(0).insets({0, 37.5, 0, 37.5});
  });
  collectionView_->reloadData();
}

void YQMusicPlayerLrcView::layoutSubviews() {
  // Room to bring the first and the last line to the middle: without it the list would settle
  // the offsets that follow playback back inside its content.
  const double room = kLineHeight + collectionView_->frame().height() / 2;
  // For a list 400 high the inset is 44 + 200 = 244, which allows offsets down to -244, the start
  // position.
  collectionView_->setContentInset({room, 0, room, 0});
}

// Compares contents, not pointers, so a list read again from the same file counts as equal. A line
// without a time equals one at 0. Entries must not be null.
bool YQMusicPlayerLrcView::sameLines(const std::vector<std::shared_ptr<YQLRCModel>>& a,
                                     const std::vector<std::shared_ptr<YQLRCModel>>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i]->seconds() != b[i]->seconds() || a[i]->lrcString != b[i]->lrcString) return false;
  }
  return true;
}

void YQMusicPlayerLrcView::setLrcSource(std::vector<std::shared_ptr<YQLRCModel>> lines) {
  if (sameLines(lines, lrcSource_)) return;
  lrcSource_ = std::move(lines);
  if (lrcSource_.empty()) {
    collectionView_->setEmptyDataSetSource(
        std::shared_ptr<platform::EmptyDataSetSource>(shared_from_this(), this));
  } else {
    // With lines to show, the "no lyrics" notice has no source.
    collectionView_->setEmptyDataSetSource(nullptr);
  }
  // The list must know the new lines before the offset is set for them.
  collectionView_->reloadData();
  resetCollectionViewOffset();
}

void YQMusicPlayerLrcView::resetCollectionViewOffset() {
  if (lrcSource_.empty()) return;
  lastIndex_ = kNoIndex;
  lastOffset_ = {0, 0};
  collectionView_->setContentOffset({0, 0});
  // Puts the middle one line height above the content. With the list's centre at 200 the offset is
  // -244, and the middle lies at -244 + 200 = -44.
  originOffsetY_ = -kLineHeight - collectionView_->center().y;
  collectionView_->setContentOffset({collectionView_->contentOffset().x, originOffsetY_});
}

void YQMusicPlayerLrcView::scrollToIndex(long index) {
  // Before the first scroll the start position is computed again, since the lines may have been
  // set before the view had its final size.
  if (lastIndex_ == kNoIndex) resetCollectionViewOffset();
  // The same index may be reported many times while a line lasts; the running scroll is left
  // alone.
  if (index == lastIndex_) return;
  // Jumps to the last target without animation, so a drag or an unfinished scroll does not shift
  // the start of the next one. An offset of (0, 0) stands for no target yet.
  if (lastOffset_ != Point{0, 0}) collectionView_->setContentOffset(lastOffset_);
  // Serves for an index outside the lines, such as one past the last, which has no attributes to
  // ask.
  double height = kLineHeight;
  if (index >= 0 && index < static_cast<long>(lrcSource_.size())) {
    if (auto attributes =
            collectionView_->collectionViewLayout()->layoutAttributesForItemAtIndexPath(
                platform::IndexPath::forRow(static_cast<int>(index), 0))) {
      height = attributes->frame.height();
    }
  }
  // Takes one height for all lines above, which holds as sizeForItemAtIndexPath() returns a fixed
  // one. From a start of -244, index 1 gives -244 + 2 * 44 = -156; with 200 to the middle that is
  // 44, inside the first line, which spans 10 to 54.
  const Point target{collectionView_->contentOffset().x,
                     originOffsetY_ + static_cast<double>(index + 1) * height};
  collectionView_->setContentOffset(target, true);
  lastOffset_ = target;
  lastIndex_ = index;
}

int YQMusicPlayerLrcView::numberOfItemsInSection(platform::CollectionView&, int) {
  return static_cast<int>(lrcSource_.size());
}

platform::CollectionViewCellPtr YQMusicPlayerLrcView::cellForItemAtIndexPath(
    platform::CollectionView& collection, const platform::IndexPath& indexPath) {
  // The cast relies on the class registered for this identifier in the constructor.
  auto cell = std::static_pointer_cast<YQMusicPlayerLrcCell>(
      collection.dequeueReusableCell(YQMusicPlayerLrcCell::reuseIdentifier(), indexPath));
  cell->setLrcString(lrcSource_[static_cast<std::size_t>(indexPath.item)]->lrcString);
  return cell;
}

std::optional<platform::Size> YQMusicPlayerLrcView::sizeForItemAtIndexPath(
    platform::CollectionView& collection, platform::CollectionViewFlowLayout&,
    const platform::IndexPath&) {
  // The full width leaves room for one line a row.
  return platform::Size{collection.frame().width(), kLineHeight};
}

std::optional<platform::AttributedString> YQMusicPlayerLrcView::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQTool::attrString("暂无歌词", platform::Color::white(), platform::Font::system(17));
}
