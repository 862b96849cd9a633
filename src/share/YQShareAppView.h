#pragma once

#include <memory>
#include <vector>

#include "share/YQShareBaseView.h"

namespace platform {
class Button;
class Control;
class Label;
}  // namespace platform

class YQShareIconView;

// The share sheet: "分享到", one icon per target the device can serve (three a row) and
// "取消", sliding up from the bottom in its own window over a dimmed screen.
class YQShareAppView : public YQShareBaseView {
 public:
  static constexpr double kOneRowHeight = 224;
  static constexpr double kTwoRowsHeight = 324;

  explicit YQShareAppView(const std::shared_ptr<platform::ViewController>& presentedController);
  ~YQShareAppView() override;

  // The targets offered now, in order (no WeChat favourite here).
  static std::vector<YQShareIconEntry> allIcons();
  void setupIcons();
  // One row of three, or two.
  double selfHeight() const;
  void show() override;
  void updateConstraints() override;
  void dismiss() override;
  void shareAction(platform::Control& sender);

  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  const std::shared_ptr<platform::View>& containerView() const { return containerView_; }
  const std::vector<std::shared_ptr<YQShareIconView>>& iconViews() const { return iconViews_; }

 private:
  bool constraintsMade_ = false;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::View> lineView_;
  std::shared_ptr<platform::View> containerView_;
  std::vector<std::shared_ptr<YQShareIconView>> iconViews_;
  std::vector<YQShareIconEntry> icons_;  // what iconViews_ show, index by index
};
