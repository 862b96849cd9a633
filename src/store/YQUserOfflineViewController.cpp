/*
 * Lists the items kept offline, plays finished ones, and pauses, resumes or deletes the others.
 * Rows come from `items_`, a list fetched from the offline manager on each appearance and on each
 * tick of a timer that runs while downloads may be moving. Taps go to the audio bar or the video
 * player, and opening one closes the other. Editing stops the timer, because selected rows are
 * remembered by position in `items_`.
 */
#include "store/YQUserOfflineViewController.h"

#include <algorithm>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "player/DUDurodiVideoPlayer.h"
#include "store/YQOfflineManager.h"
#include "store/YQUserOfflineAudioPlayer.h"
#include "store/YQUserOfflineCell.h"
#include "widgets/YQTableEditMode.h"

using platform::Font;
using platform::IndexPath;

std::shared_ptr<YQUserOfflineViewController> YQUserOfflineViewController::sharedController() {
  // The holder is allocated and never deleted, so the one screen keeps its rows and players
  // between visits and is not destroyed at program exit.
  static auto* shared = new std::shared_ptr<YQUserOfflineViewController>(
      std::make_shared<YQUserOfflineViewController>(YQOfflineManager::manager()));
  return *shared;
}

YQUserOfflineViewController::YQUserOfflineViewController(YQOfflineManager& manager)
    : manager_(manager) {}

std::shared_ptr<YQUserOfflineViewController> YQUserOfflineViewController::self() {
  // Works only once a shared_ptr owns the screen, so it must not be called from the constructor.
  // The parts below that need it are therefore made on first use.
  return std::static_pointer_cast<YQUserOfflineViewController>(shared_from_this());
}

// ---- Parts, made on first use

const std::shared_ptr<platform::TableView>& YQUserOfflineViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->registerCellClass<YQUserOfflineCell>(YQUserOfflineCell::reuseIdentifier());
    tableView_->setAllowsMultipleSelection(true);
    tableView_->setAllowsMultipleSelectionDuringEditing(true);
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->setBackgroundColor(yq_backgroundColor());
    tableView_->setTintColor(yq_themeColor());
    tableView_->setRowHeight(kRowHeight);
  }
  return tableView_;
}

const std::shared_ptr<YQTableEditMode>& YQUserOfflineViewController::editMode() {
  if (!editMode_) {
    auto screen = self();
    // tableView() makes the table here if it does not exist yet, so the two parts can be asked for
    // in either order.
    editMode_ = YQTableEditMode::make(screen, screen, tableView(), {.greyItemTitles = true});
  }
  return editMode_;
}

const std::shared_ptr<YQUserOfflineAudioPlayer>& YQUserOfflineViewController::audioPlayer() {
  if (!audioPlayer_) audioPlayer_ = YQUserOfflineAudioPlayer::make();
  return audioPlayer_;
}

// ---- Life cycle

void YQUserOfflineViewController::viewDidLoad() {
  setTitle("离线");
  auto table = tableView();
  table->setDataSource(self());
  table->setDelegate(self());
  table->setEmptyDataSetSource(self());
  editMode()->install();
}

void YQUserOfflineViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
  loadLocalData();
}

void YQUserOfflineViewController::viewDidAppear(bool) {
  // Without a download queue nothing changes by itself, and the load in viewWillAppear() is
  // enough.
  if (manager_.isExistDownloadQueue()) startTimer();
}

void YQUserOfflineViewController::viewWillDisappear(bool) {
  audioPlayer()->dismiss();
  if (videoPlayer_) videoPlayer_->dismiss();
  // A hidden screen has no rows to refresh; viewDidAppear() starts the timer again if downloads
  // are still queued.
  stopTimer();
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// ---- Rows

void YQUserOfflineViewController::loadLocalData() {
  // Replaces the whole list, so a row number is good only until the next load. This is why several
  // handlers check the range before they index.
  items_ = manager_.allObjects();
  reloadData();
}

void YQUserOfflineViewController::reloadData() {
  tableView()->reloadData();
  tableView()->reloadEmptyDataSet();
}

void YQUserOfflineViewController::startTimer() {
  // Ends an earlier timer first, so repeated calls leave one running and not several.
  stopTimer();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // The screen owns the timer, so the handler holds the screen weakly. Firing at once refreshes
  // the rows without waiting for the first interval.
  timer_ = platform::MainQueue::shared().every(
      kReloadInterval,
      [weak] {
        if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
          screen->loadLocalData();
        }
      },
      /*fireAtOnce=*/true);
}

void YQUserOfflineViewController::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

int YQUserOfflineViewController::numberOfRowsInSection(platform::TableView&, int) {
  return static_cast<int>(items_.size());
}

platform::TableViewCellPtr YQUserOfflineViewController::cellForRowAtIndexPath(
    platform::TableView& table, const IndexPath& path) {
  auto cell = std::static_pointer_cast<YQUserOfflineCell>(
      table.dequeueReusableCell(YQUserOfflineCell::reuseIdentifier(), path));
  const bool editing = table.isEditing();
  // In editing, touches pass the content by and reach the row, so a tap on the cover selects it
  // and does not start a download.
  cell->contentView()->setUserInteractionEnabled(!editing);
  // Cells are reused. Without this, each reuse would add another target and one tap would run
  // downloadAction() several times, pausing and resuming in turn.
  cell->progressButton()->removeAllTargets();
  if (!editing) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    cell->progressButton()->addTarget(
        [weak](platform::Control& sender) {
          if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
            screen->downloadAction(sender);
          }
        },
        platform::ControlEventTouchUpInside);
  }
  // A row beyond the present list gets a cell without new content instead of an index out of
  // range.
  if (path.item < static_cast<int>(items_.size())) cell->updateWithModel(*items_[path.item]);
  return cell;
}

std::optional<double> YQUserOfflineViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                           const IndexPath&) {
  return kRowHeight;
}

void YQUserOfflineViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                          const IndexPath& path) {
  // A true result means the tap was taken as a selection for editing, so the row stays selected
  // and nothing is opened.
  if (editMode()->selectionChanged()) return;
  table.deselectRowAtIndexPath(path, true);
  if (path.item < static_cast<int>(items_.size())) openRecord(*items_[path.item]);
}

void YQUserOfflineViewController::didDeselectRowAtIndexPath(platform::TableView&,
                                                            const IndexPath&) {
  editMode()->selectionChanged();
}

void YQUserOfflineViewController::openRecord(const YQOfflineModel& record) {
  if (!record.attach) return;
  // Both kinds open only when the download is complete; a record of any other `content_type` does
  // nothing when tapped.
  const bool finished = record.attach->isFinished();
  if (record.content_type == "3") {
    if (!finished) {
      YQTool::showMessage("音频还未下载完！");
      return;
    }
    // Only one of the two players may be heard, so the other is closed before this one starts. The
    // video branch does the same with the bar.
    if (videoPlayer_) videoPlayer_->dismiss();
    playAudioWithURL(record.attach->localURL, record.title);
  } else if (record.content_type == "2") {
    if (!finished) {
      YQTool::showMessage("视频还未下载完！");
      return;
    }
    if (audioPlayer()->isShowing()) audioPlayer()->dismiss();
    playVideoWithURL(record.attach->localURL, record.title);
  }
}

platform::ImagePtr YQUserOfflineViewController::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("user-offline-no-data");
}

std::optional<platform::AttributedString> YQUserOfflineViewController::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQTool::attrString("暂无离线", yq_titleColor(), Font::system(17));
}

// ---- Downloads

void YQUserOfflineViewController::downloadAction(platform::Control& sender) {
  // The row is looked up from the button's place at the time of the tap, as the cell may have been
  // reused for another record since the target was added.
  auto path = tableView()->indexPathForView(sender);
  if (!path || path->item >= static_cast<int>(items_.size())) return;
  auto record = items_[path->item];
  if (!record->attach) return;
  switch (record->attach->offlineState) {
    case YQAttachmentModel::Downloading:
      record->attach->offlineState = YQAttachmentModel::Paused;
      // With nullptr no record is spared, so the whole queue pauses along with this one.
      manager_.pauseAllDownloadExcept(nullptr);
      break;
    case YQAttachmentModel::Waiting:
    case YQAttachmentModel::Paused:
      // The other downloads are paused before this record is marked Downloading and handed to the
      // manager, which leaves it as the one to run.
      manager_.pauseAllDownloadExcept(record);
      record->attach->offlineState = YQAttachmentModel::Downloading;
      manager_.isNetworkCanBeDownLoadForOfflineModel(record);
      break;
    default:
      break;
  }
  // Also reached for finished items. The timer's first firing reloads the rows right away, and
  // later ones show the progress.
  startTimer();
}

// ---- Playing

void YQUserOfflineViewController::playAudioWithURL(const std::optional<std::string>& url,
                                                   const std::optional<std::string>& title) {
  auto bar = audioPlayer();
  bar->setAudioTitle(title);
  // Title and address must be set before playInWindow(), which may load the stored address
  // immediately.
  bar->setLocalAudioURL(url);
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  // The screen owns the bar and the bar keeps this action, so a strong pointer would tie the two
  // in a cycle.
  bar->setRedownloadAction([weak](const std::string& file) {
    if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
      screen->redownloadWithURL(file);
    }
  });
  bar->playInWindow();
}

void YQUserOfflineViewController::playVideoWithURL(const std::optional<std::string>& url,
                                                   const std::optional<std::string>& title) {
  DUDurodiVideoModel source{1, "原始", url};
  // One player serves successive videos. redownloadWithURL() lets it go, and the next video then
  // makes a new one.
  if (!videoPlayer_) {
    const double width = platform::Display::main().bounds().width();
    // The height keeps the picture at 16:9: a width of 320 gives 320 * 9 / 16 = 180.
    videoPlayer_ = DUDurodiVideoPlayer::initWithFrame({0, 64, width, width * 9 / 16});
    videoPlayer_->setHideCloseButton(false);
  }
  videoPlayer_->setVideoTitle(title);
  videoPlayer_->setSources({source});
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  videoPlayer_->setRedownloadAction([weak](const std::string& file) {
    if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
      screen->redownloadWithURL(file);
    }
  });
  if (!videoPlayer_->isShowInWindowMode()) videoPlayer_->showInWindow();
  // The list set above has a single source, so index 0 is the file just given.
  videoPlayer_->playSourceAtIndex(0);
}

void YQUserOfflineViewController::redownloadWithURL(const std::string& url) {
  // The video player is closed and released before the record of its file is replaced.
  if (videoPlayer_) {
    videoPlayer_->dismiss();
    videoPlayer_.reset();
  }
  for (const auto& record : items_) {
    // An empty `localURL` never equals the given address, so records without a file are passed
    // over. The key is required because the record is stored again under it.
    if (!record->attach || record->attach->localURL != url || !record->offline_key) continue;
    // The copy has a download state of its own, so resetting it does not alter the record still
    // held in `items_`.
    auto copy = record->deepCopy();
    copy->attach->precent = 0;
    copy->attach->offlineState = YQAttachmentModel::Waiting;
    copy->attach->taskIdentifier = -1;
    // Without resume data the download begins from the start and does not continue the file that
    // could not be opened.
    copy->attach->resumeData.reset();
    // The old entry goes first, since the new one takes the same key.
    manager_.removeObjectWithKeys({*copy->offline_key});
    manager_.addObject(copy, *copy->offline_key);
    startTimer();
    // Leaving at once matters: startTimer() can lead to a reload that replaces `items_`, and the
    // loop must not go on over it.
    return;
  }
}

// ---- Editing

void YQUserOfflineViewController::deleteAction() {
  if (items_.empty()) return;
  // One running download is enough to refuse editing; the user has to pause it first.
  for (const auto& record : items_) {
    if (record->attach && record->attach->offlineState == YQAttachmentModel::Downloading) {
      YQTool::showMessage("请暂停下载中的任务再试");
      return;
    }
  }
  if (audioPlayer()->isShowing()) audioPlayer()->dismiss();
  if (videoPlayer_ && videoPlayer_->isShowInWindowMode()) videoPlayer_->dismiss();
  setTableViewEditing(true);
  loadLocalData();
  // A tick during editing would replace `items_` and reload the table under the user's selection.
  stopTimer();
}

void YQUserOfflineViewController::cancelAction() {
  setTableViewEditing(false);
  startTimer();
}

void YQUserOfflineViewController::setTableViewEditing(bool editing) {
  editMode()->setEditing(editing);
  // Rows take touches and start downloads only outside editing.
  tableView()->reloadData();
}

void YQUserOfflineViewController::deleteSelectedObject() {
  std::vector<std::string> keys;
  std::vector<std::shared_ptr<YQOfflineModel>> records;
  for (int row : editMode()->selectedRows()) {
    // The row numbers refer to `items_` as last loaded, so the list must not be replaced between
    // the selection and this loop.
    const auto& record = items_[row];
    // A record without a key cannot be named to the manager, so it stays in the list.
    if (!record->offline_key) continue;
    keys.push_back(*record->offline_key);
    records.push_back(record);
  }
  if (manager_.removeObjectWithKeys(keys)) {
    // Rows leave the list only when the manager reports success. They are matched by pointer, not
    // by row number, because each removal would shift the numbers after it.
    std::erase_if(items_, [&](const auto& record) {
      return std::find(records.begin(), records.end(), record) != records.end();
    });
  }
  // Comes after the selected rows have been read, because leaving editing reloads the table.
  setTableViewEditing(false);
  reloadData();
}
