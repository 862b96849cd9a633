#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/base/ScreenChanges.h"
#include "platform/base/Timer.h"
#include "platform/ui/View.h"

namespace platform {

class ActivityIndicator;
class Label;
class ProgressRingView;

enum class ProgressHUDMode { Indeterminate, AnnularDeterminate, CustomView, Text };

// The progress and message overlay over a view (often the key window): it covers the view and
// takes its touches, and shows a box in the middle (moved by the offset) with a spinner, a ring,
// a custom view or nothing, above a label and a details label. Mode and texts may change while
// it is shown. Hiding animated fades it at once and removes it kAnimationDuration later on the
// main queue's clock; then the completion runs. Several may stand at once.
class ProgressHUD : public View {
 public:
  static constexpr double kAnimationDuration = 0.3;

  // A new overlay covering `view`, shown.
  static std::shared_ptr<ProgressHUD> showAdded(const ViewPtr& view, bool animated);
  // The topmost overlay over `view`, hidden; false when there is none.
  static bool hideFor(const ViewPtr& view, bool animated);
  static std::shared_ptr<ProgressHUD> hudFor(const ViewPtr& view);
  // Told each time an overlay shows (true) or starts to hide (false), while the returned token
  // is kept (the driver records transient messages with it).
  using Watcher = std::function<void(ProgressHUD& hud, bool shown)>;
  static std::shared_ptr<Watcher> watch(Watcher watcher);

  ProgressHUD();
  ~ProgressHUD() override;

  ProgressHUDMode mode() const { return mode_; }
  void setMode(ProgressHUDMode mode);
  const std::shared_ptr<Label>& label() const { return label_; }
  const std::shared_ptr<Label>& detailsLabel() const { return detailsLabel_; }
  const ViewPtr& customView() const { return customView_; }
  void setCustomView(ViewPtr view);
  double progress() const { return progress_; }
  void setProgress(double progress);
  // Moves the box from the centre (the vertical offset: y).
  Point offset() const { return offset_; }
  void setOffset(Point offset);
  double margin() const { return margin_; }
  void setMargin(double margin) {
    margin_ = margin;
    ScreenChanges::mark();
  }
  bool removeFromSuperViewOnHide() const { return removeOnHide_; }
  void setRemoveFromSuperViewOnHide(bool remove) {
    removeOnHide_ = remove;
    ScreenChanges::mark();
  }
  void setCompletion(std::function<void()> completion) {
    completion_ = std::move(completion);
    ScreenChanges::mark();
  }
  // The box in the middle.
  const ViewPtr& bezelView() const { return bezel_; }
  bool isShowing() const { return showing_; }

  void showAnimated(bool animated);
  void hideAnimated(bool animated);
  void hideAnimated(bool animated, double afterDelay);

  void layoutSubviews() override;
  void describe(std::vector<std::string>& facts) const override;

 private:
  void rebuildIndicator();
  void tellWatchers(bool shown);
  void done();

  ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
  ViewPtr bezel_;
  ViewPtr indicator_;
  ViewPtr customView_;
  std::shared_ptr<Label> label_;
  std::shared_ptr<Label> detailsLabel_;
  double progress_ = 0;
  Point offset_;
  double margin_ = 20;
  bool removeOnHide_ = false;
  bool showing_ = false;
  std::function<void()> completion_;
  TimerPtr hideTimer_;
};

}  // namespace platform
