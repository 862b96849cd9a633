/*
 * Opens the video and audio player screens for a course page, then fills or closes them once the
 * section's resources arrive. Opening makes an empty screen, hands it the course data, presents it
 * and stores it; loading asks the service and passes the answer through fillOrClose to
 * reloadPlaylist. The stored screen links the two steps, so a screen has to be open before the
 * answer comes: without one the answer is dropped. The video and audio paths run in parallel over
 * the same templates and differ in screen class, delegate and service call.
 */
#include "course/YQCourseSectionPlayers.h"

#include <vector>

#include "platform/ui/NavigationController.h"
#include "player/YQPlayerModel.h"
#include "records/YQCourseResourceModel.h"
#include "service/YQClassroomApi.h"

namespace {

// Both screens take the same course data before they are shown.
template <class Screen>
void prepare(Screen& screen, const std::shared_ptr<YQOfferCourseModel>& course, int next) {
  // Without a course the three values are passed as missing, and the screen still opens.
  screen.setIsbn_id(course ? course->isbn_id : std::nullopt);
  screen.setBookname(course ? course->bookname : std::nullopt);
  screen.setBuyUrl(course ? course->shop_url : std::nullopt);
  screen.setIsPresented(true);
  screen.setNextAutoSwitchProgress(next);
}

// The section's resources into the screen shown now, which closes when there are none.
template <class Screen, class List, class Reload>
void fillOrClose(const std::shared_ptr<Screen>& screen, const List& list, Reload reload) {
  // No screen has been opened yet, so there is nothing to fill or close.
  if (!screen) return;
  // A missing list is tested before it is read and counts the same as an empty section.
  if (!list || list->empty()) {
    screen->dismiss();
    return;
  }
  reload(*list);
}

template <class Screen>
void reloadPlaylist(Screen& screen, const YQCourseSectionPlayers::Resources& list) {
  std::vector<std::shared_ptr<YQPlayerModel>> items;
  // Null entries are skipped, so the playlist can be shorter than the list: three resources with
  // one null give two items.
  for (const auto& resource : list) {
    if (resource) items.push_back(YQPlayerModel::initWithResource(*resource));
  }
  screen.setPlayerItems(std::move(items));
  screen.reloadPlayItems();
}

}  // namespace

void YQCourseSectionPlayers::present(platform::ViewController& page,
                                     const platform::ViewControllerPtr& screen,
                                     platform::Control* sender) {
  // Held weakly, because the button may be gone by the time the presentation ends.
  // shared_from_this needs a sender that is already owned by a shared pointer.
  std::weak_ptr<platform::Control> button;
  if (sender) button = std::static_pointer_cast<platform::Control>(sender->shared_from_this());
  page.present(platform::NavigationController::make(screen), true, [button] {
    if (auto enabled = button.lock()) enabled->setEnabled(true);
  });
}

void YQCourseSectionPlayers::openVideos(platform::ViewController& page,
                                        std::weak_ptr<YQVideoPlayerViewControllerDelegate> delegate,
                                        const std::shared_ptr<YQOfferCourseModel>& course, int next,
                                        platform::Control* sender) {
  auto screen = YQVideoPlayerViewController::initWithPlayerItemLs(
      {}, YQVideoPlayerViewController::kFromCoursePage);
  screen->setDelegate(std::move(delegate));
  prepare(*screen, course, next);
  present(page, screen, sender);
  videos_ = screen;
}

void YQCourseSectionPlayers::openAudios(platform::ViewController& page,
                                        std::weak_ptr<YQMusicPlayerViewControllerDelegate> delegate,
                                        const std::shared_ptr<YQOfferCourseModel>& course, int next,
                                        platform::Control* sender) {
  auto screen = YQMusicPlayerViewController::initWithPlayerItemLs(
      {}, YQMusicPlayerViewController::kSourceCoursePage);
  screen->setDelegate(std::move(delegate));
  prepare(*screen, course, next);
  present(page, screen, sender);
  audios_ = screen;
}

void YQCourseSectionPlayers::loadVideos(YQClassroomApi& api, const YQOfferCourseModel& course,
                                        const YQCourseSectionModel& section) {
  api.setShowProgressView(true);
  // The answer may come after this object is gone, so it is held weakly. The course and the
  // section are read only for their ids here and need not outlive the call.
  std::weak_ptr<YQCourseSectionPlayers> weak = weak_from_this();
  api.getSectionVideosOfCourse(course.course_id, section.section_id, [weak](auto list) {
    auto self = weak.lock();
    if (!self) return;
    fillOrClose(self->videos_, list,
                [&](const Resources& all) { self->reloadVideoPlayerVCWith(all); });
  });
}

void YQCourseSectionPlayers::loadAudios(YQClassroomApi& api, const YQOfferCourseModel& course,
                                        const YQCourseSectionModel& section) {
  api.setShowProgressView(true);
  std::weak_ptr<YQCourseSectionPlayers> weak = weak_from_this();
  api.getSectionAudiosOfCourse(course.course_id, section.section_id, [weak](auto list) {
    auto self = weak.lock();
    // The lambda below may capture self by reference because fillOrClose runs it before returning.
    if (!self) return;
    fillOrClose(self->audios_, list,
                [&](const Resources& all) { self->reloadMusicPlayerVCWith(all); });
  });
}

void YQCourseSectionPlayers::reloadVideoPlayerVCWith(const Resources& list) {
  if (videos_) reloadPlaylist(*videos_, list);
}

void YQCourseSectionPlayers::reloadMusicPlayerVCWith(const Resources& list) {
  if (audios_) reloadPlaylist(*audios_, list);
}
