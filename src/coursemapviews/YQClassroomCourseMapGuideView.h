#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace platform {
class ImageView;
class Window;
}  // namespace platform

// The one-time picture guide: identify 0 for the course map (two parts, over all of the
// screen but its lowest 44 pt), 1 for the course page. Each tap shows the next picture; after
// the last the guide closes, stores its flag and calls its done handler.
class YQClassroomCourseMapGuideView : public platform::View, public platform::ScrollViewDelegate {
 public:
  static constexpr const char* kCourseMapFlag = "didShowCourseMapGuideView";
  static constexpr const char* kCourseSectionFlag = "didShowCourseMapSectionGuideView";
  static constexpr double kUncoveredBottom = 44;

  long guideId = 0;
  std::function<void()> doneHandler;

  // Stores both and shows the guide in its own window.
  void showWithIdentify(long identify, std::function<void()> done);
  void nextImageOfFirstSection();
  void nextImageOfSectionSection();
  void dismiss();

  std::shared_ptr<platform::Window> window() const { return window_.lock(); }
  const std::shared_ptr<platform::ScrollView>& scrollView();
  const std::shared_ptr<platform::ImageView>& firstSectionImageView();
  const std::shared_ptr<platform::ImageView>& secondSectionImageView();
  const std::vector<platform::ImagePtr>& firstSectionImages();
  const std::vector<platform::ImagePtr>& secondSectionImages();
  std::size_t firstSectionIndex = 0;
  std::size_t secondSectionIndex = 0;

  std::string className() const override { return "YQClassroomCourseMapGuideView"; }

 private:
  std::weak_ptr<platform::Window> window_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::ImageView> firstSectionImageView_;
  std::shared_ptr<platform::ImageView> secondSectionImageView_;
  std::vector<platform::ImagePtr> firstSectionImages_;
  std::vector<platform::ImagePtr> secondSectionImages_;
  bool imagesChosen_ = false;
};
