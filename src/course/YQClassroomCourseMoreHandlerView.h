#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "course/YQClassroomCourseMoreHandlerIconView.h"
#include "platform/ui/View.h"

namespace platform {
class Control;
class Window;
}  // namespace platform

// The course's more panel: a row of actions (the report when every section is complete,
// record, offline, share) that rises from the bottom of the screen over a dark veil. It runs
// the block its owner gave for the tapped entry, then sinks away.
class YQClassroomCourseMoreHandlerView : public platform::View {
 public:
  static constexpr double kHeight = 129;
  static constexpr double kSlideDuration = 0.3;
  static constexpr double kIconWidth = 60;
  static constexpr double kMargin = 22.5;

  struct Icon {
    std::string image;
    std::string title;
  };

  YQClassroomCourseMoreHandlerView();

  bool hadReport() const { return hadReport_; }
  // Rebuilds the icons.
  void setHadReport(bool hadReport);
  std::function<void()> reportAction;
  std::function<void()> writeRecordAction;
  std::function<void()> offflineAction;
  std::function<void()> shareAction;

  // The entries now offered, in order (made afresh on each call).
  std::vector<Icon> icons() const;
  // The icons' left edges in a panel on a screen this wide.
  static std::vector<double> iconLefts(std::size_t count, double screenWidth);

  void show();
  void dismiss();
  void buttonAction(platform::Control& sender);

  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  const std::shared_ptr<platform::View>& backgroundView();
  const std::vector<std::shared_ptr<YQClassroomCourseMoreHandlerIconView>>& iconViews() const {
    return iconViews_;
  }

  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMoreHandlerView"; }

 private:
  void updateViews();

  bool hadReport_ = false;
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::View> backgroundView_;
  std::vector<std::shared_ptr<YQClassroomCourseMoreHandlerIconView>> iconViews_;
  bool iconsPlaced_ = false;
};
