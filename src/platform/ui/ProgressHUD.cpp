/*
 * Runs the life of an overlay: show, optional delayed hide, fade, removal and completion, and lays
 * out its box. The setters store a value and, where the box depends on it, rebuild the indicator
 * or ask for layout; layoutSubviews() then measures the rows and centres the box. One timer,
 * hideTimer_, serves both the delayed hide and the removal after the fade, so starting either
 * replaces the other. Watchers are shared by all overlays and held weakly. An overlay must be
 * owned by a shared_ptr before it is shown or hidden, because those paths call shared_from_this()
 * or weak_from_this().
 */
#include "platform/ui/ProgressHUD.h"

#include <algorithm>

#include "platform/base/MainQueue.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressRingView.h"

namespace platform {

namespace {
constexpr double kSpacing = 4;

// Built at the first call, so registering does not depend on the order in which static objects are
// set up.
std::vector<std::weak_ptr<ProgressHUD::Watcher>>& watchers() {
  static std::vector<std::weak_ptr<ProgressHUD::Watcher>> all;
  return all;
}
}  // namespace

std::shared_ptr<ProgressHUD::Watcher> ProgressHUD::watch(Watcher watcher) {
  auto token = std::make_shared<Watcher>(std::move(watcher));
  auto& all = watchers();
  // The list holds weak references, so a caller ends its watch by dropping the token; dead entries
  // are swept out here at the next registration.
  std::erase_if(all, [](const auto& w) { return w.expired(); });
  all.push_back(token);
  return token;
}

void ProgressHUD::tellWatchers(bool shown) {
  // A watcher may drop the last outside reference to this overlay, so it is held until the loop
  // ends.
  auto keep = shared_from_this();
  // Walks a copy, because a watcher that calls watch() would change the list under the loop.
  for (const auto& weak : std::vector(watchers())) {
    if (auto watcher = weak.lock()) (*watcher)(*this, shown);
  }
}

std::shared_ptr<ProgressHUD> ProgressHUD::showAdded(const ViewPtr& view, bool animated) {
  auto hud = std::make_shared<ProgressHUD>();
  hud->setRemoveFromSuperViewOnHide(true);
  if (view) {
    hud->setFrame(view->bounds());
    view->addSubview(hud);
  }
  // Shown after it is added, so watchers find the overlay already in its superview. With a null
  // view it still shows, but has no superview.
  hud->showAnimated(animated);
  return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::hudFor(const ViewPtr& view) {
  if (!view) return nullptr;
  const auto& subs = view->subviews();
  // Later subviews lie on top, hence the walk from the back. An overlay that is already fading
  // counts as not showing and is passed over.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it);
    if (hud && hud->isShowing()) return hud;
  }
  return nullptr;
}

bool ProgressHUD::hideFor(const ViewPtr& view, bool animated) {
  auto hud = hudFor(view);
  if (!hud) return false;
  hud->setRemoveFromSuperViewOnHide(true);
  hud->hideAnimated(animated);
  return true;
}

ProgressHUD::ProgressHUD()
    : bezel_(std::make_shared<View>()),
      label_(std::make_shared<Label>()),
      detailsLabel_(std::make_shared<Label>()) {
  setName("hud");
  bezel_->setName("hud.bezel");
  bezel_->setBackgroundColor(Color::white(0.8, 0.6));
  bezel_->layer().setCornerRadius(5);
  label_->setName("hud.label");
  label_->setFont(Font::boldSystem(16));
  label_->setTextAlignment(TextAlignment::Center);
  detailsLabel_->setName("hud.details");
  detailsLabel_->setFont(Font::boldSystem(12));
  detailsLabel_->setNumberOfLines(0);
  detailsLabel_->setTextAlignment(TextAlignment::Center);
  addSubview(bezel_);
  bezel_->addSubview(label_);
  bezel_->addSubview(detailsLabel_);
  rebuildIndicator();
}

ProgressHUD::~ProgressHUD() {
  if (hideTimer_) hideTimer_->invalidate();
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
  ScreenChanges::mark();
  mode_ = mode;
  rebuildIndicator();
}

void ProgressHUD::setCustomView(ViewPtr view) {
  ScreenChanges::mark();
  customView_ = std::move(view);
  rebuildIndicator();
}

void ProgressHUD::setProgress(double progress) {
  ScreenChanges::mark();
  progress_ = progress;
  // Without a ring the value is still kept in progress_, and rebuildIndicator() hands it to the
  // next ring.
  if (auto ring = std::dynamic_pointer_cast<ProgressRingView>(indicator_))
    ring->setProgress(progress);
}

void ProgressHUD::setOffset(Point offset) {
  ScreenChanges::mark();
  offset_ = offset;
  setNeedsLayout();
}

void ProgressHUD::rebuildIndicator() {
  if (indicator_) indicator_->removeFromSuperview();
  indicator_.reset();
  switch (mode_) {
    case ProgressHUDMode::Indeterminate: {
      auto spinner = std::make_shared<ActivityIndicator>(ActivityIndicatorStyle::WhiteLarge);
      spinner->startAnimating();
      indicator_ = spinner;
      break;
    }
    case ProgressHUDMode::AnnularDeterminate: {
      auto ring = std::make_shared<ProgressRingView>();
      ring->setProgress(progress_);
      indicator_ = ring;
      break;
    }
    case ProgressHUDMode::CustomView:
      // May be null, in which case the box shows just its texts.
      indicator_ = customView_;
      break;
    case ProgressHUDMode::Text:
      break;
  }
  if (indicator_) bezel_->insertSubview(indicator_, 0);
  setNeedsLayout();
}

void ProgressHUD::showAnimated(bool) {
  // Showing again during a delay or a fade cancels the pending timer, so the overlay is not taken
  // away afterwards.
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_.reset();
  bool wasShowing = showing_;
  showing_ = true;
  setAlpha(1);
  if (!wasShowing) tellWatchers(true);
}

void ProgressHUD::hideAnimated(bool animated) {
  // A second hide does nothing, so watchers hear of one hide per showing.
  if (!showing_) return;
  showing_ = false;
  if (hideTimer_) hideTimer_->invalidate();
  hideTimer_.reset();
  setAlpha(0);
  tellWatchers(false);
  if (!animated) {
    done();
    return;
  }
  // The timer holds a weak reference, so waiting does not keep a dropped overlay alive.
  std::weak_ptr<View> weak = weak_from_this();
  hideTimer_ = MainQueue::shared().after(kAnimationDuration, [weak] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) self->done();
  });
}

void ProgressHUD::hideAnimated(bool animated, double afterDelay) {
  if (hideTimer_) hideTimer_->invalidate();
  std::weak_ptr<View> weak = weak_from_this();
  hideTimer_ = MainQueue::shared().after(afterDelay, [weak, animated] {
    if (auto self = std::static_pointer_cast<ProgressHUD>(weak.lock())) {
      self->hideTimer_.reset();
      self->hideAnimated(animated);
    }
  });
}

void ProgressHUD::done() {
  // Removal from the superview may release the last owner, and the completion still has to run
  // after it.
  auto keep = shared_from_this();
  hideTimer_.reset();
  if (removeOnHide_) removeFromSuperview();
  // Moved out and cleared before the call, so it runs once and may itself set a new completion.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  if (completion) completion();
}

void ProgressHUD::layoutSubviews() {
  if (auto super = superview()) setFrame(super->bounds());
  Rect b = bounds();
  // Two margins lie inside the box and two are left outside it: a width of 320 with margin 20
  // leaves 240 for text.
  double maxText = std::max(0.0, b.width() - 4 * margin_);
  std::vector<std::pair<ViewPtr, Size>> rows;
  if (indicator_) {
    Size s = indicator_->intrinsicContentSize();
    // A negative intrinsic width is taken as no natural size, and the view's present size is used.
    if (s.width < 0) s = indicator_->bounds().size;
    rows.push_back({indicator_, s});
  }
  for (auto& label : {label_, detailsLabel_}) {
    label->setHidden(label->text().empty());
    if (!label->text().empty()) {
      Size s = label->sizeThatFits({maxText, 0});
      rows.push_back({label, {std::min(s.width, maxText), s.height}});
    }
  }
  double width = 0, height = 0;
  // The box is as wide as its widest row and as high as all rows with the gaps between them. With
  // margin 20, a 37x37 indicator over a 100x20 label makes a box of 140x101; the indicator sits at
  // (51.5, 20) and the label at (20, 61).
  for (std::size_t i = 0; i < rows.size(); ++i) {
    width = std::max(width, rows[i].second.width);
    height += rows[i].second.height + (i > 0 ? kSpacing : 0);
  }
  width += 2 * margin_;
  height += 2 * margin_;
  double y = margin_;
  for (auto& [view, size] : rows) {
    view->setFrame({(width - size.width) / 2, y, size.width, size.height});
    y += size.height + kSpacing;
  }
  bezel_->setFrame(
      {(b.width() - width) / 2 + offset_.x, (b.height() - height) / 2 + offset_.y, width, height});
}

void ProgressHUD::describe(std::vector<std::string>& facts) const {
  // Indexed by the enum's value, so the names must keep the order of ProgressHUDMode.
  static const char* const kModes[] = {"indeterminate", "ring", "custom", "text"};
  facts.push_back(std::string("mode=") + kModes[static_cast<int>(mode_)]);
  if (offset_ != Point{}) facts.push_back("offset=" + platform::describe(offset_));
  View::describe(facts);
}

}  // namespace platform
