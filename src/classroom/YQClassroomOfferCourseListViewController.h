#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Observable.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiVideoModel.h"

class DUDurodiVideoPlayer;
class YQClassroomApi;
class YQCourseContentModel;
class YQShareAppView;
class YQTXYViewModel;
class YQWriteRecordNavView;
namespace platform {
class Button;
class PageControl;
}  // namespace platform

// The second page of an offered course: one full-width page per video, audio or article
// content, a page indicator and a bottom bar whose "  离线", "  记录" and "  分享" act on the
// content of the current page. Videos play in the shared player floating over the window,
// audios in their page, articles open in the content detail screen. Playing or reading an
// unread content reports the progress and marks its page read once the service accepts it.
//
// A content of another type gets no page; the page indicator, the bottom bar and every action
// count only the contents that have a page, so none of them lands on the wrong content.
class YQClassroomOfferCourseListViewController : public platform::ViewController,
                                                 public platform::ScrollViewDelegate {
 public:
  static constexpr const char* kProgressNotification =
      "com.syw.classroomCourseProgressUpdateSuccessNotification";
  static constexpr const char* kDefaultShareText = "分享课程";
  static constexpr const char* kUnplayableMessage = "当前视频不可播放";
  static constexpr const char* kLookupFailedMessage = "获取播放信息失败！";
  static constexpr const char* kAddedMessage = "已加入离线列表！";
  static constexpr const char* kStoredMessage = "内容已成功加入离线列表";
  static constexpr double kDisabledAlpha = 0.6;

  YQClassroomOfferCourseListViewController(std::optional<std::string> courseId,
                                           std::optional<std::string> courseName);
  ~YQClassroomOfferCourseListViewController() override;

  // Rebuilds the pages unless the list holds the same contents (by `content_id`) in order.
  void setContents(const std::vector<std::shared_ptr<YQCourseContentModel>>& contents);
  const std::vector<std::shared_ptr<YQCourseContentModel>>& contents() const { return contents_; }

  void offlineAction();
  void writeRecordAction();
  void shareAction();

  // The contents that have a page, in order, and their pages.
  const std::vector<std::shared_ptr<YQCourseContentModel>>& pagedContents() const {
    return pagedContents_;
  }
  const std::vector<platform::ViewPtr>& pageViews() const { return pageViews_; }
  long currentPage() const { return currentPage_; }
  const std::shared_ptr<platform::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<platform::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<platform::View>& bottomView() const { return bottomView_; }
  const std::shared_ptr<platform::Button>& offlineButton() const { return offlineButton_; }
  const std::shared_ptr<platform::Button>& writeButton() const { return writeButton_; }
  const std::shared_ptr<platform::Button>& shareButton() const { return shareButton_; }
  const std::shared_ptr<DUDurodiVideoPlayer>& videoPlayer() const { return videoPlayer_; }
  const std::shared_ptr<YQWriteRecordNavView>& writeRecordView() const { return writeRecordView_; }
  const std::shared_ptr<YQShareAppView>& shareView() const { return shareView_; }
  // Sources found by file id, kept for the list's life.
  const std::map<std::string, std::vector<DUDurodiVideoModel>>& source() const { return source_; }
  // Set each time a cloud lookup has stored its sources.
  platform::Observable<bool> mvsSourceChanged{false};
  bool isWaitingForSources() const { return waitObservation_.has_value(); }

  void viewDidLoad() override;
  void scrollViewDidScroll(platform::ScrollView& scrollView) override;
  std::string className() const override { return "YQClassroomOfferCourseListViewController"; }

 private:
  using Sources = std::vector<DUDurodiVideoModel>;
  struct Page {
    platform::ViewPtr view;
    std::function<void()> markRead;
  };

  void makeViews();
  void updateScrollViewContent();
  void updateBottomView();
  std::shared_ptr<YQCourseContentModel> currentContent() const;
  Page makePage(const std::shared_ptr<YQCourseContentModel>& content);

  void videoPlay(const std::shared_ptr<YQCourseContentModel>& content,
                 const platform::Rect& beginFrame);
  void audioPlay(const std::shared_ptr<YQCourseContentModel>& content);
  void readAll(const std::shared_ptr<YQCourseContentModel>& content);
  void showVideoWithCourse(const YQCourseContentModel& content, const platform::Rect& beginFrame);
  void playVideoWithSource(const Sources& sources);
  // Runs `then` with the next stored sources of `vid` (a new wait drops the one before).
  void waitForSources(const std::string& vid, std::function<void(const Sources&)> then);
  void loadVodVideoWithVid(const std::optional<std::string>& vid);
  void addOffline(const std::shared_ptr<YQCourseContentModel>& content,
                  const std::optional<std::string>& address, bool reportProgress);
  void updateCourseProgressWithContent(const std::shared_ptr<YQCourseContentModel>& content);
  void markRead(const YQCourseContentModel& content);

  std::optional<std::string> courseId_;
  std::optional<std::string> courseName_;
  std::vector<std::shared_ptr<YQCourseContentModel>> contents_;
  std::vector<std::shared_ptr<YQCourseContentModel>> pagedContents_;
  std::vector<platform::ViewPtr> pageViews_;
  std::vector<Page> pages_;
  long currentPage_ = 0;

  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::PageControl> pageControl_;
  std::shared_ptr<platform::View> bottomView_;
  std::shared_ptr<platform::Button> offlineButton_;
  std::shared_ptr<platform::Button> writeButton_;
  std::shared_ptr<platform::Button> shareButton_;
  std::shared_ptr<YQWriteRecordNavView> writeRecordView_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<DUDurodiVideoPlayer> videoPlayer_;
  std::shared_ptr<YQTXYViewModel> txyViewModel_;
  std::map<std::string, Sources> source_;
  std::optional<unsigned long long> waitObservation_;
  std::unique_ptr<YQClassroomApi> api_;
};
