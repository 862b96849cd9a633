#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "course/YQClassroomCourseViewControllerDelegate.h"
#include "course/YQInlineVideo.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiVideoPlayer.h"
#include "records/YQCourseSectionModel.h"

// One section of a course: a white card with the cover, the name, the completion mark and a
// button per kind of resource, and the section video that plays in place over the cover from
// the child's stored position. It reports to its owner and decides nothing about the course.
class YQClassroomCourseViewController : public platform::ViewController,
                                        public DUDurodiVideoPlayerDelegate {
 public:
  static constexpr double kInvisibleLimit = 60;

  explicit YQClassroomCourseViewController(std::shared_ptr<YQCourseSectionModel> sectionModel);

  std::weak_ptr<YQClassroomCourseViewControllerDelegate> delegate;
  const std::shared_ptr<YQCourseSectionModel>& sectionModel() const { return sectionModel_; }
  // The delegate's videoPlayer(player, playingState) stays callable beside the accessor.
  using DUDurodiVideoPlayerDelegate::videoPlayer;
  const std::shared_ptr<DUDurodiVideoPlayer>& videoPlayer() const { return video_.player(); }
  // The sources of the section, best last.
  static std::vector<DUDurodiVideoModel> sourcesOf(const YQCourseSectionModel& section);
  // The left edges of `count` resource buttons in a card `cardWidth` wide (none: not placed).
  static std::vector<double> buttonLefts(int count, double screenWidth);

  void viewDidLoad() override;
  void viewDidDisappear(bool animated) override;

  void play();
  void pause();
  void prepareForPlay();
  void cancelPlay();
  void enterFullScreen();
  void exitFullScreen();
  void updateComplete(bool complete);
  void removeObservers();
  void playAction();

  const std::shared_ptr<platform::Button>& videosButton();
  const std::shared_ptr<platform::Button>& audiosButton();
  const std::shared_ptr<platform::Button>& testButton();
  const std::shared_ptr<platform::View>& contentView();
  const std::shared_ptr<platform::ImageView>& coverView();
  const std::shared_ptr<platform::View>& videoMaskView();
  const std::shared_ptr<platform::Button>& playButton();
  const std::shared_ptr<platform::Label>& titleLabel();
  const std::shared_ptr<platform::Label>& videosLabel();
  const std::shared_ptr<platform::Label>& audiosLabel();
  const std::shared_ptr<platform::Label>& testLabel();
  const std::shared_ptr<platform::ImageView>& stateView();

  void videoPlayerDidEndPlay(DUDurodiVideoPlayer& player) override;

 private:
  void setupViews();
  void updateViews();
  YQInlineVideo::Reports reports();
  static std::shared_ptr<platform::Label> caption(const char* text);

  std::shared_ptr<YQCourseSectionModel> sectionModel_;
  YQInlineVideo video_{{platform::CornerTopLeft | platform::CornerTopRight, {7.5, 7.5}}};
  std::shared_ptr<platform::Button> videosButton_, audiosButton_, testButton_, playButton_;
  std::shared_ptr<platform::View> contentView_, videoMaskView_;
  std::shared_ptr<platform::ImageView> coverView_, stateView_;
  std::shared_ptr<platform::Label> titleLabel_, videosLabel_, audiosLabel_, testLabel_;
};
