#pragma once

#include <memory>
#include <vector>

#include "platform/ui/Control.h"
#include "platform/ui/ViewController.h"
#include "playerscreens/YQMusicPlayerViewController.h"
#include "playerscreens/YQVideoPlayerViewController.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQOfferCourseModel.h"

class YQClassroomApi;
class YQCourseResourceModel;

// The videos and the audios screen that a course page opens for its current section. Each
// opens empty, presented over the page with the course's book and the step that follows it,
// fills with the section's resources when the service answers, and closes when the section has
// none. The page stays the screens' delegate.
class YQCourseSectionPlayers : public std::enable_shared_from_this<YQCourseSectionPlayers> {
 public:
  const std::shared_ptr<YQVideoPlayerViewController>& videos() const { return videos_; }
  const std::shared_ptr<YQMusicPlayerViewController>& audios() const { return audios_; }

  void openVideos(platform::ViewController& page,
                  std::weak_ptr<YQVideoPlayerViewControllerDelegate> delegate,
                  const std::shared_ptr<YQOfferCourseModel>& course, int next,
                  platform::Control* sender);
  void openAudios(platform::ViewController& page,
                  std::weak_ptr<YQMusicPlayerViewControllerDelegate> delegate,
                  const std::shared_ptr<YQOfferCourseModel>& course, int next,
                  platform::Control* sender);
  void loadVideos(YQClassroomApi& api, const YQOfferCourseModel& course,
                  const YQCourseSectionModel& section);
  void loadAudios(YQClassroomApi& api, const YQOfferCourseModel& course,
                  const YQCourseSectionModel& section);
  // The section's resources, in order, as the playlist of the screen shown.
  using Resources = std::vector<std::shared_ptr<YQCourseResourceModel>>;
  void reloadVideoPlayerVCWith(const Resources& list);
  void reloadMusicPlayerVCWith(const Resources& list);

  // Presents `screen` over `page` in a navigation controller; `sender`, the button that opened
  // it, takes taps again once it is shown.
  static void present(platform::ViewController& page, const platform::ViewControllerPtr& screen,
                      platform::Control* sender);

 private:
  std::shared_ptr<YQVideoPlayerViewController> videos_;
  std::shared_ptr<YQMusicPlayerViewController> audios_;
};
