#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "player/DUDurodiVideoPlayer.h"
#include "player/DUDurodiVideoPlayerDelegate.h"
#include "player/YQPlayerModel.h"
#include "playerscreens/YQVideoPlayerViewControllerDelegate.h"

class YQClassroomCourseAutoSwitchDialogView;
class YQShareAppView;

// The videos of a course section or a picture book, played one after the other at the top,
// with the playing title below and the list of all videos underneath when there are several.
// Locked items stay in the list and offer the book's shop page; the playing video can be added
// to the offline list; the end of a section's last video shows the next-step dialog.
class YQVideoPlayerViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public DUDurodiVideoPlayerDelegate {
 public:
  static constexpr const char* kPageName = "course.videos";
  static constexpr const char* kOfflineAddedMessage = "已加入离线列表！";
  static constexpr long kFromCoursePage = 0;
  static constexpr long kFromBookDetail = 1;
  static constexpr double kHeaderHeight = 68;
  static constexpr double kFooterHeight = 10;

  using Items = std::vector<std::shared_ptr<YQPlayerModel>>;
  // `sourceForm`: 0 the course page, 1 the book detail.
  static std::shared_ptr<YQVideoPlayerViewController> initWithPlayerItemLs(Items items,
                                                                           long sourceForm);
  YQVideoPlayerViewController(Items items, long sourceForm);
  ~YQVideoPlayerViewController() override;
  std::string className() const override { return "YQVideoPlayerViewController"; }

  const Items& playerItems() const { return playerItems_; }
  void setPlayerItems(Items items) { playerItems_ = std::move(items); }
  bool isPresented() const { return isPresented_; }
  void setIsPresented(bool presented) { isPresented_ = presented; }
  std::shared_ptr<YQVideoPlayerViewControllerDelegate> delegate() const { return delegate_.lock(); }
  void setDelegate(std::weak_ptr<YQVideoPlayerViewControllerDelegate> delegate) {
    delegate_ = std::move(delegate);
  }
  const std::optional<std::string>& isbn_id() const { return isbn_id_; }
  void setIsbn_id(std::optional<std::string> id) { isbn_id_ = std::move(id); }
  const std::optional<std::string>& bookname() const { return bookname_; }
  void setBookname(std::optional<std::string> name) { bookname_ = std::move(name); }
  const std::optional<std::string>& buyUrl() const { return buyUrl_; }
  void setBuyUrl(std::optional<std::string> url) { buyUrl_ = std::move(url); }
  int nextAutoSwitchProgress() const { return nextAutoSwitchProgress_; }
  void setNextAutoSwitchProgress(int step) { nextAutoSwitchProgress_ = step; }

  long sourceFrom() const { return sourceFrom_; }
  long currentIndex() const { return currentIndex_; }
  bool shouldAutoTransform() const { return shouldAutoTransform_; }
  bool backwardFlag() const { return backwardFlag_; }
  const std::shared_ptr<DUDurodiVideoPlayer>& videoPlayer() const { return videoPlayer_; }
  // Made at its first use.
  const std::shared_ptr<YQClassroomCourseAutoSwitchDialogView>& autoSwitchDialogView() const {
    return autoSwitchDialogView_;
  }
  const std::shared_ptr<YQShareAppView>& shareView();

  const std::shared_ptr<platform::Button>& backButton() const { return backButton_; }
  const std::shared_ptr<platform::View>& videoBgView() const { return videoBgView_; }
  const std::shared_ptr<platform::ImageView>& coverView() const { return coverView_; }
  const std::shared_ptr<platform::Label>& titleLabel() const { return titleLabel_; }
  const std::shared_ptr<platform::Button>& offlineButton() const { return offlineButton_; }
  // Made when first asked for; not placed on the screen.
  const std::shared_ptr<platform::Button>& shareButton();
  const std::shared_ptr<platform::View>& lineView() const { return lineView_; }
  const std::shared_ptr<platform::TableView>& tableView() const { return tableView_; }

  // Shows the list for more than one item, then starts from the first playable item.
  void reloadPlayItems();
  // Closes the screen: the player stops (one last pause report) and goes.
  using platform::ViewController::dismiss;
  void dismiss();
  void backAction();
  void offlineAction();
  void shareAction();

  // Screen life cycle.
  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // List.
  int numberOfRowsInSection(platform::TableView&, int) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView& table,
                                                const platform::IndexPath& path) override;
  std::optional<double> heightForHeaderInSection(platform::TableView&, int) override;
  std::optional<double> heightForFooterInSection(platform::TableView&, int) override;
  platform::ViewPtr viewForHeaderInSection(platform::TableView&, int) override;
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath& path) override;

  // Player reports.
  void videoPlayerDidBeginPlay(DUDurodiVideoPlayer&) override;
  void videoPlayer(DUDurodiVideoPlayer&, bool playingState) override;
  void videoPlayerDidEndPlay(DUDurodiVideoPlayer&) override;
  void videoPlayerDidSelectAlbumsAtIndex(DUDurodiVideoPlayer&, long index) override;

  // The sources of an item, lowest definition first: f10, f20, f30 where present, else an f0
  // address of an MP4 file as "原始".
  static std::vector<DUDurodiVideoModel> sourcesOfItem(const YQPlayerModel& item);

 private:
  void makeViews();
  void makeLayout();
  bool isDisplayed();
  bool isPlayable(long index) const;
  bool hasPlayableItem() const;
  void playFirstVideo();
  void playNextVideo();
  void playVideo(long index);
  void choose(long index);
  void makePlayer();
  void showAutoSwitchDialog();
  void showBuyMessageForAllInVisible(bool closes);
  void leaveFullScreen();
  void tellDelegate(const std::function<void(YQVideoPlayerViewControllerDelegate&)>& message);

  Items playerItems_;
  bool isPresented_ = false;
  std::weak_ptr<YQVideoPlayerViewControllerDelegate> delegate_;
  std::optional<std::string> isbn_id_;
  std::optional<std::string> bookname_;
  std::optional<std::string> buyUrl_;
  int nextAutoSwitchProgress_ = 0;
  long sourceFrom_ = 0;
  long currentIndex_ = 0;
  bool shouldAutoTransform_ = false;
  bool backwardFlag_ = false;
  std::shared_ptr<DUDurodiVideoPlayer> videoPlayer_;
  std::shared_ptr<int> fullScreenObservation_;
  std::shared_ptr<YQClassroomCourseAutoSwitchDialogView> autoSwitchDialogView_;
  std::shared_ptr<YQShareAppView> shareView_;
  std::shared_ptr<platform::Button> backButton_, offlineButton_, shareButton_;
  std::shared_ptr<platform::View> videoBgView_, lineView_;
  std::shared_ptr<platform::ImageView> coverView_;
  std::shared_ptr<platform::Label> titleLabel_;
  std::shared_ptr<platform::TableView> tableView_;
};
