#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/CollectionViewCell.h"

class YQClassroomCourseMapConfig;
class YQCourseMapCourseModel;
namespace platform {
class ImageView;
class Label;
}  // namespace platform

// One strip of the course map: a slice of the map's picture with a course node (tile,
// pointer, name) at the record's pixel position, and the bubbles the screen turns on. The cell
// keeps no course rules: the screen says which node it is and which bubble to show.
class YQClassroomCourseMapCell : public platform::CollectionViewCell {
 public:
  using Callback = std::function<void()>;
  static std::string reuseIdentifier() { return "YQClassroomCourseMapCell"; }
  // Size of the plain view that fades a node that cannot be opened yet.
  static constexpr double kFadeMaskWidth = 93;
  static constexpr double kFadeMaskHeight = 130;

  YQClassroomCourseMapCell();

  // Set isChannel, isFake and isCurrentCourse first: the refresh reads them.
  const std::shared_ptr<YQCourseMapCourseModel>& mapCourse() const { return mapCourse_; }
  void setMapCourse(std::shared_ptr<YQCourseMapCourseModel> course);
  bool isFake = false;
  bool isChannel = false;
  bool isCurrentCourse = false;

  bool isShowMissionView() const { return showMissionView_; }
  void setShowMissionView(bool show);
  bool isShowNoCourseView() const { return showNoCourseView_; }
  void setShowNoCourseView(bool show);
  bool isShowOpenDate() const { return showOpenDate_; }
  void setShowOpenDate(bool show);
  bool isShowAttachView() const { return showAttachView_; }
  void setShowAttachView(bool show);

  Callback didSelectedCourse;
  Callback didSelectedMission;
  Callback didSelectedAttach;

  // Where the tip of the pointer sits in the cell, and the side of the mission bubble.
  platform::Point courseLocation() const { return courseLocation_; }
  bool missionLeft() const { return missionLeft_; }

  void updateViews();
  void animateCourseView();
  void cancelAnimateCourseView();
  void animateMissionView();

  // The view that fades the node (or its tile on a 320 × 568 screen), while it is faded.
  const std::shared_ptr<platform::View>& fadeMask() const { return fadeMask_; }

  const std::shared_ptr<YQClassroomCourseMapConfig>& config();
  const std::shared_ptr<platform::ImageView>& backgroundImageView();
  const std::shared_ptr<platform::View>& courseContentView();
  const std::shared_ptr<platform::ImageView>& arrowView();
  const std::shared_ptr<platform::View>& courseBgView();
  const std::shared_ptr<platform::View>& courseMaskView();
  const std::shared_ptr<platform::View>& courseView();
  const std::shared_ptr<platform::ImageView>& iconView();
  const std::shared_ptr<platform::Label>& numLabel();
  const std::shared_ptr<platform::ImageView>& arrowShadowView();
  const std::shared_ptr<platform::Label>& courseNameLabel();
  const std::shared_ptr<platform::ImageView>& missionView();
  const std::shared_ptr<platform::Label>& missionLabel();
  const std::shared_ptr<platform::ImageView>& noCourseView();
  const std::shared_ptr<platform::Label>& noCourseLabel();
  const std::shared_ptr<platform::ImageView>& attachView();
  const std::shared_ptr<platform::Label>& attachLabel();
  const std::shared_ptr<platform::Label>& openDateLabel();

  void prepareForReuse() override;
  void updateConstraints() override;
  std::string className() const override { return "YQClassroomCourseMapCell"; }

 private:
  void buildViews();
  void placeCourse();
  void fadeCourse();
  void removeFade();
  void courseGesture();
  void missionGesture();
  void attachAction();
  std::shared_ptr<platform::View> cellContent();

  std::shared_ptr<YQCourseMapCourseModel> mapCourse_;
  bool showMissionView_ = false;
  bool showNoCourseView_ = false;
  bool showOpenDate_ = false;
  bool showAttachView_ = false;
  platform::Point courseLocation_;
  bool missionLeft_ = false;
  bool constrained_ = false;
  std::shared_ptr<platform::View> fadeMask_;
  std::shared_ptr<YQClassroomCourseMapConfig> config_;
  std::shared_ptr<platform::ImageView> backgroundImageView_;
  std::shared_ptr<platform::View> courseContentView_;
  std::shared_ptr<platform::ImageView> arrowView_;
  std::shared_ptr<platform::View> courseBgView_;
  std::shared_ptr<platform::View> courseMaskView_;
  std::shared_ptr<platform::View> courseView_;
  std::shared_ptr<platform::ImageView> iconView_;
  std::shared_ptr<platform::Label> numLabel_;
  std::shared_ptr<platform::ImageView> arrowShadowView_;
  std::shared_ptr<platform::Label> courseNameLabel_;
  std::shared_ptr<platform::ImageView> missionView_;
  std::shared_ptr<platform::Label> missionLabel_;
  std::shared_ptr<platform::ImageView> noCourseView_;
  std::shared_ptr<platform::Label> noCourseLabel_;
  std::shared_ptr<platform::ImageView> attachView_;
  std::shared_ptr<platform::Label> attachLabel_;
  std::shared_ptr<platform::Label> openDateLabel_;
};
