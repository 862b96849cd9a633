#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Timer.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "store/YQOfflineModel.h"
#include "widgets/YQTableEditModeDelegate.h"

namespace platform {
class Control;
}  // namespace platform

class DUDurodiVideoPlayer;
class YQOfflineManager;
class YQTableEditMode;
class YQUserOfflineAudioPlayer;

// The screen "离线": every offline record, newest first, with its download state. Downloads
// are paused and started from the rows, finished items play (audio in the offline audio bar,
// video in the floating player), and records are deleted in an editing mode. While it is shown
// after an action on a row, or while a download is held, it reads the list again every second.
class YQUserOfflineViewController : public platform::ViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public platform::EmptyDataSetSource,
                                    public YQTableEditModeDelegate {
 public:
  static constexpr const char* kPageName = "user.offline";
  static constexpr double kRowHeight = 90;
  static constexpr double kReloadInterval = 1;

  static std::shared_ptr<YQUserOfflineViewController> sharedController();
  // A screen over another download manager (tests); the application uses the shared one.
  explicit YQUserOfflineViewController(YQOfflineManager& manager);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;
  std::string className() const override { return "YQUserOfflineViewController"; }

  void loadLocalData();
  void reloadData();
  void startTimer();
  void stopTimer();
  void downloadAction(platform::Control& sender);
  // Editing
  void deleteAction() override;
  void cancelAction() override;
  void deleteSelectedRows() override { deleteSelectedObject(); }
  void deleteSelectedObject();
  void setTableViewEditing(bool editing);
  void playAudioWithURL(const std::optional<std::string>& url,
                        const std::optional<std::string>& title);
  void playVideoWithURL(const std::optional<std::string>& url,
                        const std::optional<std::string>& title);
  void redownloadWithURL(const std::string& url);

  const std::vector<std::shared_ptr<YQOfflineModel>>& offlineItems() const { return items_; }
  const std::shared_ptr<platform::TableView>& tableView();
  // The editing mode: the toolbar and the bar items "删除", "取消", "全选", "删除(N)".
  const std::shared_ptr<YQTableEditMode>& editMode();
  const std::shared_ptr<YQUserOfflineAudioPlayer>& audioPlayer();
  const std::shared_ptr<DUDurodiVideoPlayer>& videoPlayer() const { return videoPlayer_; }
  bool isTimerRunning() const { return timer_ != nullptr; }

  // Table
  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView& table,
                                                   const platform::IndexPath& path) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;
  void didSelectRowAtIndexPath(platform::TableView& table,
                               const platform::IndexPath& path) override;
  void didDeselectRowAtIndexPath(platform::TableView& table,
                                 const platform::IndexPath& path) override;
  // Empty state
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double verticalOffsetForEmptyDataSet(platform::ScrollView&) override { return -100; }

 private:
  std::shared_ptr<YQUserOfflineViewController> self();
  void openRecord(const YQOfflineModel& record);

  YQOfflineManager& manager_;
  std::vector<std::shared_ptr<YQOfflineModel>> items_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<YQTableEditMode> editMode_;
  std::shared_ptr<YQUserOfflineAudioPlayer> audioPlayer_;
  std::shared_ptr<DUDurodiVideoPlayer> videoPlayer_;
  platform::TimerPtr timer_;
};
