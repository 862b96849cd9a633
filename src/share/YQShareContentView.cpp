/*
 * Builds a sheet of two scrolling icon rows above a cancel bar and acts on taps in them. Both rows
 * go through layoutRow(), which stores the entries it shows and tags each button with its index,
 * so a tap leads back to the entry that was on screen. The top row passes its caption to
 * shareToTarget() in the base class; the bottom row follows the flags and picks one of the
 * screen's handlers by caption. Either way the tap ends in dismiss().
 */
#include "share/YQShareContentView.h"

#include "foundation/YQTheme.h"
#include "platform/ui/Button.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "share/YQShareIconView.h"

namespace {
std::shared_ptr<platform::ScrollView> makeRow() {
  auto row = std::make_shared<platform::ScrollView>();
  row->setShowsHorizontalScrollIndicator(false);
  row->setShowsVerticalScrollIndicator(false);
  return row;
}
}  // namespace

YQShareContentView::YQShareContentView(
    const std::shared_ptr<platform::ViewController>& presentedController)
    : YQShareBaseView(presentedController),
      topScrollView_(makeRow()),
      lineView_(std::make_shared<platform::View>()),
      bottomScrollView_(makeRow()) {
  lineView_->setBackgroundColor(yq_lineColor());
  addSubview(topScrollView_);
  addSubview(lineView_);
  addSubview(bottomScrollView_);
  // Must come before the first layout, because updateConstraints() uses the cancel bar.
  installCancelBar();
  setupTopIcons();
  // All flags are still false here, so the action row starts with "收藏" alone.
  setupBottomIcons();
}

YQShareContentView::~YQShareContentView() = default;

// Made at the first layout: the constraints need the sheet fully made.
void YQShareContentView::updateConstraints() {
  if (constraintsMade_) return;
  // Set once, so that later layout passes do not add the same constraints again.
  constraintsMade_ = true;
  makeCancelBarConstraints();
  topScrollView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(120);
  });
  lineView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(topScrollView_->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(0.5);
  });
  bottomScrollView_->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(lineView_->bottomAnchor()).offset(9);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(120);
  });
  // Ties the bar's top to the row above; its bottom edge and height come from the base class.
  bottomView()->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().equalTo(bottomScrollView_->bottomAnchor());
  });
}

// Installed apps are looked up when the row is built, not at show(): an app installed later
// appears after the next setupTopIcons().
std::vector<YQShareIconEntry> YQShareContentView::allTopIcons() {
  return shareTargets(TargetSet::Content);
}

// Captions name the present state, and bottomIconAction() matches on them, so change both
// together. For the user's own content that is favourited, visible and deletable, with offline not
// allowed, the row is "已收藏", "阅读圈可见", "删除".
std::vector<YQShareIconEntry> YQShareContentView::allBottomIcons() const {
  std::vector<YQShareIconEntry> entries;
  if (isCanOffline_) {
    entries.push_back(isOfflined_ ? YQShareIconEntry{"已离线", "public-share-handler-offlined"}
                                  : YQShareIconEntry{"离线", "public-share-handler-offline"});
  }
  entries.push_back(isFavorited_ ? YQShareIconEntry{"已收藏", "public-share-handler-favorited"}
                                 : YQShareIconEntry{"收藏", "public-share-handler-favorite"});
  // Visibility is offered only on the user's own content, and not to a columnist.
  if (isCurrentUser_ && !isColumnist_) {
    entries.push_back(isReadClubVisible_
                          ? YQShareIconEntry{"阅读圈可见", "public-share-handler-visible"}
                          : YQShareIconEntry{"仅自己可见", "public-share-handler-invisible"});
  }
  if (isCurrentUser_ && isCanDelete_) {
    entries.push_back({"删除", "public-share-handler-delete"});
  }
  return entries;
}

void YQShareContentView::setFlag(bool& flag, bool value) {
  // An unchanged value keeps the present icons instead of rebuilding the row.
  if (flag == value) return;
  flag = value;
  setupBottomIcons();
}

void YQShareContentView::setupTopIcons() {
  layoutRow(topScrollView_, topIconViews_, topIcons_, allTopIcons(),
            &YQShareContentView::topIconAction);
}

void YQShareContentView::setupBottomIcons() {
  layoutRow(bottomScrollView_, bottomIconViews_, bottomIcons_, allBottomIcons(),
            &YQShareContentView::bottomIconAction);
}

void YQShareContentView::layoutRow(const std::shared_ptr<platform::ScrollView>& scrollView,
                                   std::vector<std::shared_ptr<YQShareIconView>>& views,
                                   std::vector<YQShareIconEntry>& laidOut,
                                   std::vector<YQShareIconEntry> entries,
                                   void (YQShareContentView::*action)(platform::Control&)) {
  // Old icons leave the row first, or they would stay under the new ones.
  for (const auto& view : views) view->removeFromSuperview();
  views.clear();
  // Entries, views and tags share one index from here on; the tap actions rely on that.
  laidOut = std::move(entries);
  for (std::size_t i = 0; i < laidOut.size(); ++i) {
    auto icon = std::make_shared<YQShareIconView>();
    icon->iconButton()->setImage(platform::Image::named(laidOut[i].image));
    icon->iconLabel()->setText(laidOut[i].title);
    icon->iconButton()->setTag(static_cast<int>(i));
    // The button lives in the sheet and is tapped only while the sheet is shown.
    icon->iconButton()->addTarget(
        [this, action](platform::Control& sender) { (this->*action)(sender); },
        platform::ControlEventTouchUpInside);
    scrollView->addSubview(icon);
    const std::shared_ptr<YQShareIconView> previous = i > 0 ? views[i - 1] : nullptr;
    const bool last = i + 1 == laidOut.size();
    // The first icon starts at 20, each next one 31 pt after the one before and equally wide. A
    // single icon is both first and last, so it gets both edges.
    icon->makeConstraints([&](platform::ConstraintMaker& make) {
      make.top().equalTo(12);
      if (previous) {
        make.left().equalTo(previous->rightAnchor()).offset(31);
        make.width().equalTo(previous->widthAnchor());
      } else {
        make.left().equalTo(20);
      }
      // The last icon ends 20 pt before the row's end: that is how far the row scrolls.
      if (last) make.right().equalTo(-20);
    });
    views.push_back(icon);
  }
  scrollView->setNeedsLayout();
  setNeedsLayout();
}

void YQShareContentView::show() { slideIn(kHeight); }

void YQShareContentView::dismiss() { slideOut(kHeight); }

void YQShareContentView::topIconAction(platform::Control& sender) {
  const int tag = sender.tag();
  // A tag outside the row shares nothing, but the sheet still closes.
  if (tag >= 0 && static_cast<std::size_t>(tag) < topIconViews_.size()) {
    shareToTarget(topIcons_[static_cast<std::size_t>(tag)].title);
  }
  dismiss();
}

void YQShareContentView::bottomIconAction(platform::Control& sender) {
  const int tag = sender.tag();
  if (tag >= 0 && static_cast<std::size_t>(tag) < bottomIconViews_.size()) {
    const std::string& title = bottomIcons_[static_cast<std::size_t>(tag)].title;
    Handler* handler = nullptr;
    // Both states of a switch lead to the same handler; the screen decides what the tap changes.
    if (title == "离线" || title == "已离线") handler = &didOfflineHandler_;
    if (title == "收藏" || title == "已收藏") handler = &didFavoriteHandler_;
    if (title == "阅读圈可见" || title == "仅自己可见") handler = &didVisibleHandler_;
    if (title == "删除") handler = &didDeleteHandler_;
    if (handler && *handler) {
      // Taken out first: the handler may set itself again for a later show.
      auto run = std::move(*handler);
      *handler = nullptr;
      // The handler may set a flag, which rebuilds the row and replaces `bottomIcons_`, so `title`
      // must not be used after this call.
      run();
    }
  }
  dismiss();
}
