#include "store/YQUserOfflineViewController.h"

#include <algorithm>

#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/MainQueue.h"
#include "platform/services/StatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Toolbar.h"
#include "player/DUDurodiVideoPlayer.h"
#include "store/YQOfflineManager.h"
#include "store/YQUserOfflineAudioPlayer.h"
#include "store/YQUserOfflineCell.h"

using platform::BarButtonItem;
using platform::BarButtonItemStyle;
using platform::Color;
using platform::Font;
using platform::IndexPath;

namespace {
const Color kGrey = Color::rgba(0.2, 0.2, 0.2, 1);

platform::TextAttributes barTextAttributes(const Color& color) {
  platform::TextAttributes attributes;
  attributes.font = Font::system(17);
  attributes.foregroundColor = color;
  return attributes;
}
}  // namespace

std::shared_ptr<YQUserOfflineViewController> YQUserOfflineViewController::sharedController() {
  static auto* shared = new std::shared_ptr<YQUserOfflineViewController>(
      std::make_shared<YQUserOfflineViewController>(YQOfflineManager::manager()));
  return *shared;
}

YQUserOfflineViewController::YQUserOfflineViewController(YQOfflineManager& manager)
    : manager_(manager) {}

std::shared_ptr<YQUserOfflineViewController> YQUserOfflineViewController::self() {
  return std::static_pointer_cast<YQUserOfflineViewController>(shared_from_this());
}

// ---- Parts, made on first use

std::shared_ptr<BarButtonItem> YQUserOfflineViewController::titledItem(
    const std::string& title, platform::BarButtonItem::Action action) {
  auto item = BarButtonItem::withTitle(title, BarButtonItemStyle::Done, std::move(action));
  item->setTitleTextAttributes(barTextAttributes(kGrey), platform::ControlStateNormal);
  return item;
}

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

const std::shared_ptr<platform::Toolbar>& YQUserOfflineViewController::toolbar() {
  if (!toolbar_) {
    toolbar_ = std::make_shared<platform::Toolbar>();
    auto separator = std::make_shared<platform::View>(platform::Rect{0, 5, 1, 24});
    separator->setBackgroundColor(yq_lineColor());
    auto flexible = [] {
      return BarButtonItem::withSystemItem(platform::BarButtonSystemItem::FlexibleSpace);
    };
    toolbar_->setItems({flexible(), selectAllItem(), flexible(),
                        BarButtonItem::withCustomView(separator), flexible(), deleteSelectedItem(),
                        flexible()});
  }
  return toolbar_;
}

const std::shared_ptr<BarButtonItem>& YQUserOfflineViewController::deleteItem() {
  if (!deleteItem_) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    deleteItem_ = BarButtonItem::withImage(
        platform::Image::named("navigation-offline-delete"), BarButtonItemStyle::Done,
        [weak](BarButtonItem&) {
          if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
            screen->deleteAction();
          }
        });
  }
  return deleteItem_;
}

const std::shared_ptr<BarButtonItem>& YQUserOfflineViewController::cancelItem() {
  if (!cancelItem_) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    cancelItem_ = titledItem("取消", [weak](BarButtonItem&) {
      if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
        screen->cancelAction();
      }
    });
  }
  return cancelItem_;
}

const std::shared_ptr<BarButtonItem>& YQUserOfflineViewController::selectAllItem() {
  if (!selectAllItem_) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    selectAllItem_ = titledItem("全选", [weak](BarButtonItem& sender) {
      if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
        screen->selectAllRow(sender);
      }
    });
  }
  return selectAllItem_;
}

const std::shared_ptr<BarButtonItem>& YQUserOfflineViewController::deleteSelectedItem() {
  if (!deleteSelectedItem_) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    deleteSelectedItem_ = titledItem("删除", [weak](BarButtonItem&) {
      if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
        screen->deleteSelectedRow();
      }
    });
  }
  return deleteSelectedItem_;
}

const std::shared_ptr<YQUserOfflineAudioPlayer>& YQUserOfflineViewController::audioPlayer() {
  if (!audioPlayer_) audioPlayer_ = YQUserOfflineAudioPlayer::make();
  return audioPlayer_;
}

// ---- Life cycle

void YQUserOfflineViewController::viewDidLoad() {
  setTitle("离线");
  navigationItem()->setRightBarButtonItem(deleteItem());
  auto table = tableView();
  table->setDataSource(self());
  table->setDelegate(self());
  table->setEmptyDataSetSource(self());
  view()->addSubview(table);
  view()->addSubview(toolbar());
  auto bar = toolbar();
  auto guide = bottomLayoutGuide();
  table->makeConstraints([&](platform::ConstraintMaker& make) {
    make.top().left().right().equalTo(0);
    make.bottom().equalTo(bar->topAnchor());
  });
  bar->makeConstraints([&](platform::ConstraintMaker& make) {
    make.left().right().equalTo(0);
    make.height().equalTo(platform::Toolbar::kHeight);
    toolbarBottom_ =
        make.bottom().equalTo(guide->topAnchor()).offset(platform::Toolbar::kHeight).handle();
  });
}

void YQUserOfflineViewController::viewWillAppear(bool) {
  platform::StatisticsClient::shared().beginLogPageView(kPageName);
  loadLocalData();
}

void YQUserOfflineViewController::viewDidAppear(bool) {
  if (manager_.isExistDownloadQueue()) startTimer();
}

void YQUserOfflineViewController::viewWillDisappear(bool) {
  audioPlayer()->dismiss();
  if (videoPlayer_) videoPlayer_->dismiss();
  stopTimer();
  platform::StatisticsClient::shared().endLogPageView(kPageName);
}

// ---- Rows

void YQUserOfflineViewController::loadLocalData() {
  items_ = manager_.allObjects();
  reloadData();
}

void YQUserOfflineViewController::reloadData() {
  tableView()->reloadData();
  tableView()->reloadEmptyDataSet();
}

void YQUserOfflineViewController::startTimer() {
  stopTimer();
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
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
  cell->contentView()->setUserInteractionEnabled(!editing);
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
  if (path.item < static_cast<int>(items_.size())) cell->updateWithModel(*items_[path.item]);
  return cell;
}

std::optional<double> YQUserOfflineViewController::heightForRowAtIndexPath(platform::TableView&,
                                                                           const IndexPath&) {
  return kRowHeight;
}

void YQUserOfflineViewController::didSelectRowAtIndexPath(platform::TableView& table,
                                                          const IndexPath& path) {
  if (table.isEditing()) {
    updateToolbar();
    return;
  }
  table.deselectRowAtIndexPath(path, true);
  if (path.item < static_cast<int>(items_.size())) openRecord(*items_[path.item]);
}

void YQUserOfflineViewController::didDeselectRowAtIndexPath(platform::TableView& table,
                                                            const IndexPath&) {
  if (table.isEditing()) updateToolbar();
}

void YQUserOfflineViewController::openRecord(const YQOfflineModel& record) {
  if (!record.attach) return;
  const bool finished = record.attach->isFinished();
  if (record.content_type == "3") {
    if (!finished) {
      YQTool::showMessage("音频还未下载完！");
      return;
    }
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
  auto path = tableView()->indexPathForView(sender);
  if (!path || path->item >= static_cast<int>(items_.size())) return;
  auto record = items_[path->item];
  if (!record->attach) return;
  switch (record->attach->offlineState) {
    case YQAttachmentModel::Downloading:
      record->attach->offlineState = YQAttachmentModel::Paused;
      manager_.pauseAllDownloadExcept(nullptr);
      break;
    case YQAttachmentModel::Waiting:
    case YQAttachmentModel::Paused:
      manager_.pauseAllDownloadExcept(record);
      record->attach->offlineState = YQAttachmentModel::Downloading;
      manager_.isNetworkCanBeDownLoadForOfflineModel(record);
      break;
    default:
      break;
  }
  startTimer();
}

// ---- Playing

void YQUserOfflineViewController::playAudioWithURL(const std::optional<std::string>& url,
                                                   const std::optional<std::string>& title) {
  auto bar = audioPlayer();
  bar->setAudioTitle(title);
  bar->setLocalAudioURL(url);
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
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
  if (!videoPlayer_) {
    const double width = platform::Display::main().bounds().width();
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
  videoPlayer_->playSourceAtIndex(0);
}

void YQUserOfflineViewController::redownloadWithURL(const std::string& url) {
  if (videoPlayer_) {
    videoPlayer_->dismiss();
    videoPlayer_.reset();
  }
  for (const auto& record : items_) {
    if (!record->attach || record->attach->localURL != url || !record->offline_key) continue;
    auto copy = record->deepCopy();
    copy->attach->precent = 0;
    copy->attach->offlineState = YQAttachmentModel::Waiting;
    copy->attach->taskIdentifier = -1;
    copy->attach->resumeData.reset();
    manager_.removeObjectWithKeys({*copy->offline_key});
    manager_.addObject(copy, *copy->offline_key);
    startTimer();
    return;
  }
}

// ---- Editing

void YQUserOfflineViewController::deleteAction() {
  if (items_.empty()) return;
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
  stopTimer();
}

void YQUserOfflineViewController::cancelAction() {
  setTableViewEditing(false);
  for (const auto& path : tableView()->indexPathsForSelectedRows()) {
    tableView()->deselectRowAtIndexPath(path, true);
  }
  updateToolbar();
  startTimer();
}

void YQUserOfflineViewController::setTableViewEditing(bool editing) {
  tableView()->setEditing(editing, true);
  navigationItem()->setRightBarButtonItem(editing ? cancelItem() : deleteItem());
  auto bar = toolbar();
  auto screen = view();
  if (editing) {
    auto frame = bar->frame();
    platform::View::animate(
        0.3,
        [&] {
          bar->setFrame({frame.minX(), frame.minY() - 44, frame.width(), 44});
        },
        [handle = toolbarBottom_, screen](bool) {
          if (handle) handle->setOffset(0);
          screen->setNeedsLayout();
        });
  } else {
    if (toolbarBottom_) toolbarBottom_->setOffset(platform::Toolbar::kHeight);
    platform::View::animate(0.3, [screen] { screen->layoutIfNeeded(); });
  }
  // Rows take touches and start downloads only outside editing.
  tableView()->reloadData();
}

void YQUserOfflineViewController::updateToolbar() {
  const auto selected = tableView()->indexPathsForSelectedRows().size();
  selectAllItem()->setTitle(selected == items_.size() && selected > 0 ? "取消全选" : "全选");
  if (selected > 0) {
    deleteSelectedItem()->setTitle("删除(" + std::to_string(selected) + ")");
    deleteSelectedItem()->setTitleTextAttributes(barTextAttributes(yq_themeColor()),
                                                 platform::ControlStateNormal);
  } else {
    deleteSelectedItem()->setTitle("删除");
    deleteSelectedItem()->setTitleTextAttributes(barTextAttributes(kGrey),
                                                 platform::ControlStateNormal);
  }
}

void YQUserOfflineViewController::selectAllRow(BarButtonItem& sender) {
  auto table = tableView();
  if (sender.title() == "全选") {
    for (int row = 0; row < static_cast<int>(items_.size()); ++row) {
      table->selectRowAtIndexPath(IndexPath::forRow(row, 0), true, platform::ScrollPosition::None);
    }
  } else {
    for (const auto& path : table->indexPathsForSelectedRows()) {
      table->deselectRowAtIndexPath(path, true);
    }
  }
  updateToolbar();
}

void YQUserOfflineViewController::deleteSelectedRow() {
  const auto selected = tableView()->indexPathsForSelectedRows().size();
  if (!tableView()->isEditing() || selected == 0) return;
  auto alert = platform::AlertController::make(
      "你确定删除选中的" + std::to_string(selected) + "项吗？", std::nullopt);
  std::weak_ptr<platform::ViewController> weak = weak_from_this();
  alert->addAction(platform::AlertAction::make(
      "删除", platform::AlertActionStyle::Default, [weak](platform::AlertAction&) {
        if (auto screen = std::static_pointer_cast<YQUserOfflineViewController>(weak.lock())) {
          screen->deleteSelectedObject();
        }
      }));
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  present(alert, true);
}

void YQUserOfflineViewController::deleteSelectedObject() {
  std::vector<std::string> keys;
  std::vector<std::shared_ptr<YQOfflineModel>> records;
  for (const auto& path : tableView()->indexPathsForSelectedRows()) {
    if (path.item < 0 || path.item >= static_cast<int>(items_.size())) continue;
    const auto& record = items_[path.item];
    if (!record->offline_key) continue;
    keys.push_back(*record->offline_key);
    records.push_back(record);
  }
  if (manager_.removeObjectWithKeys(keys)) {
    std::erase_if(items_, [&](const auto& record) {
      return std::find(records.begin(), records.end(), record) != records.end();
    });
  }
  setTableViewEditing(false);
  reloadData();
}
