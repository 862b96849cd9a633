/*
 * Exercises the offline list screen from end to end: a real manager and database, a fake media
 * service, recorded statistics and a simulated network state. Records get in by two routes:
 * store() writes one straight into the table in a chosen state without a transfer, while
 * addObject() on the manager starts a real download from the fake service. The list is newest
 * first, so row numbers run opposite to the order of insertion. While unfinished items are on
 * screen a timer rereads the store every second, so tests change stored records and advance time
 * to see rows change. Editing, playing and repairing damaged files are driven through taps, bar
 * items and alerts.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "foundation/YQDBManager.h"
#include "platform/base/MainQueue.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/services/StatisticsClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Display.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiVideoPlayer.h"
#include "records/YQContentModel.h"
#include "store/YQOfflineManager.h"
#include "store/YQUserOfflineAudioPlayer.h"
#include "store/YQUserOfflineCell.h"
#include "store/YQUserOfflineViewController.h"
#include "widgets/YQTableEditMode.h"

namespace fs = std::filesystem;
using platform::IndexPath;
using platform::MainQueue;
using platform::ReachabilityMonitor;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::RecordedRequest;
using Status = platform::ReachabilityMonitor::Status;

class YQUserOfflineViewControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recording client is installed before the screen exists, so the begin and end events of
    // its first appearance are caught.
    platform::StatisticsClient::install(statistics);
    ReachabilityMonitor::shared().resetForTesting();
    // The status is set after the reset, which would otherwise clear it, and before monitoring
    // starts, so each test begins on Wi-Fi.
    ReachabilityMonitor::shared().setSimulatedStatus(Status::ReachableViaWiFi);
    ReachabilityMonitor::shared().startMonitoring();
    manager = YQOfflineManager::make(YQDBManager::manager());
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    nav = std::make_shared<platform::NavigationController>();
    // A plain controller sits at the bottom of the stack, so popping the offline screen really
    // leaves it.
    nav->setViewControllers({std::make_shared<platform::ViewController>()}, false);
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    offline = std::make_shared<YQUserOfflineViewController>(*manager);
  }
  void TearDown() override {
    offline.reset();
    manager.reset();
    // The monitor is shared by the whole process, so it is reset again to keep this test's status
    // out of the next one.
    ReachabilityMonitor::shared().resetForTesting();
  }

  // A stored record in the given state (no download is started for it).
  std::shared_ptr<YQOfflineModel> store(const std::string& id, const std::string& type,
                                        std::int64_t state, std::int64_t precent,
                                        std::optional<std::string> title = "title") {
    YQContentModel content;
    content.content_id = id;
    content.content_type = type;
    content.title = std::move(title);
    content.user_name = "Lily";
    auto record = YQOfflineModel::initWithContent(content, service.url("/media/" + id));
    // The key is built from the content: id "5" becomes "content5", which is the form the tests
    // look up.
    record->attach->offlineState = state;
    record->attach->precent = precent;
    record->attach->localURL =
        (YQOfflineManager::downloadFolder() / (*record->offline_key + ".file")).string();
    // Only records at 100 percent get a file on disk. It is a real one-minute WAV, so finished
    // items can be played, and their removal can be checked; the others have just a path.
    if (precent == 100) {
      platform::testing::MediaFixtures::writeWav(*record->attach->localURL, 60, 200, 1, 50);
    }
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    EXPECT_TRUE(YQDBManager::manager().insertObject(record, *record->offline_key,
                                                    YQOfflineManager::kTable));
    return record;
  }
  void show() {
    nav->pushViewController(offline, false);
    screen.advance(1);
  }
  // Layout runs first so that the rows exist. The cast yields null when there is no cell at that
  // row, and callers use the result without a check, so the row must be on screen.
  std::shared_ptr<YQUserOfflineCell> cell(int row) {
    screen.layout();
    return std::dynamic_pointer_cast<YQUserOfflineCell>(
        offline->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)));
  }
  // A button without an attributed title reads as an empty string.
  std::string buttonTitle(int row) {
    auto title = cell(row)->progressButton()->attributedTitle();
    return title ? title->string() : "";
  }
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
        out.push_back(hud->label()->text());
      }
    }
    return out;
  }
  // Reads the state back from the manager and not from the screen, so it shows what was saved even
  // before the next reload. A key that is not there gives -99 in place of a state.
  std::int64_t storedState(const std::string& key) {
    for (const auto& r : manager->allObjects()) {
      if (r->offline_key == key) return r->attach->offlineState;
    }
    return -99;
  }

  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  FakeService service;
  std::shared_ptr<platform::RecordingStatisticsClient> statistics =
      std::make_shared<platform::RecordingStatisticsClient>();
  std::shared_ptr<YQOfflineManager> manager;
  platform::WindowPtr window;
  std::shared_ptr<platform::NavigationController> nav;
  std::shared_ptr<YQUserOfflineViewController> offline;
};

TEST_F(YQUserOfflineViewControllerTest, EmptyListShowsThePlaceholderAndCannotBeEdited) {
  show();
  EXPECT_EQ(offline->title(), "离线");
  EXPECT_EQ(offline->navigationItem()->rightBarButtonItem(), offline->editMode()->deleteItem());
  EXPECT_TRUE(offline->tableView()->isEmptyDataSetVisible());
  auto placeholder = offline->tableView()->emptyDataSetView();
  EXPECT_EQ(placeholder->titleLabel()->text(), "暂无离线");
  EXPECT_EQ(placeholder->verticalOffset(), -100);
  EXPECT_TRUE(screen.findImage("user-offline-no-data"));
  EXPECT_EQ(statistics->events().back(), "begin user.offline");

  // With no rows the delete item has no effect: the table stays out of edit mode. No reload timer
  // runs either, as there is nothing to follow.
  offline->editMode()->deleteItem()->perform();
  EXPECT_FALSE(offline->tableView()->isEditing());
  EXPECT_FALSE(offline->isTimerRunning());
}

TEST_F(YQUserOfflineViewControllerTest, RowsShowEachStateNewestFirst) {
  // Inserted 1 to 5 and shown newest first, record n lands in row 5 - n: the paused record 3 is
  // row 2, the downloading record 2 is row 3 and the waiting record 1 is row 4.
  store("1", "3", YQAttachmentModel::Waiting, 0);
  store("2", "2", YQAttachmentModel::Downloading, 45);
  store("3", "3", YQAttachmentModel::Paused, 10);
  store("4", "3", YQAttachmentModel::AudioComplete, 100, std::nullopt);
  store("5", "2", YQAttachmentModel::VideoComplete, 100);
  show();
  ASSERT_EQ(offline->tableView()->numberOfRowsInSection(0), 5);
  EXPECT_EQ(offline->offlineItems().front()->offline_key, "content5");

  // Only a downloading row shows its number. The paused record is stored at 10 percent but shows
  // its state instead.
  const struct {
    int row;
    const char* title;
    const char* image;
  } downloading[] = {
      {2, " 暂停", "user-offline-download-pause"},
      {3, " 45%", "user-offline-downloading"},
      {4, " 等待中", "user-offline-waitting"},
  };
  for (const auto& c : downloading) {
    SCOPED_TRACE(c.row);
    auto row = cell(c.row);
    EXPECT_FALSE(row->progressButton()->isHidden());
    EXPECT_EQ(buttonTitle(c.row), c.title);
    EXPECT_EQ(row->progressButton()->image()->name(), c.image);
    EXPECT_TRUE(row->mediaTypeView()->isHidden());
    EXPECT_FALSE(row->coverMaskView()->isHidden());
  }
  // A finished row is the reverse of the three above: the button and the veil are hidden and the
  // media badge appears. The badge picture follows the content type, "2" for video and "3" for
  // audio.
  auto video = cell(0);
  EXPECT_TRUE(video->progressButton()->isHidden());
  EXPECT_FALSE(video->mediaTypeView()->isHidden());
  EXPECT_EQ(video->mediaTypeView()->image()->name(), "user-offline-video");
  EXPECT_TRUE(video->coverMaskView()->isHidden());
  EXPECT_EQ(video->authorLabel()->text(), "Lily");
  // The progress button lies over the cover, its veil and badge, under the labels.
  ASSERT_EQ(video->contentView()->subviews().size(), 6u);
  EXPECT_EQ(video->contentView()->subviews()[3], video->progressButton());
  EXPECT_EQ(cell(1)->mediaTypeView()->image()->name(), "user-offline-audio");
  // Record 4 was stored without a title, and its label then holds three spaces instead of being
  // empty.
  EXPECT_EQ(cell(1)->titleLabel()->text(), "   ");
}

TEST_F(YQUserOfflineViewControllerTest, ReloadsEverySecondWhileADownloadIsHeld) {
  service.on("GET", "/media/1", [](const RecordedRequest& request) {
    auto answer = FakeService::fileAnswer(request, std::string(400000, 'x'), {});
    // The service sends 100000 of 400000 bytes and then holds the connection, so the download
    // stays unfinished at exactly 25 percent for the rest of the test.
    answer.mode = FakeAnswer::Mode::StallMidBody;
    answer.dropAfter = 100000;
    return answer;
  });
  YQContentModel content;
  content.content_id = "1";
  content.content_type = "2";
  ASSERT_TRUE(manager->addObject(YQOfflineModel::initWithContent(content, service.url("/media/1")),
                                 "content1"));
  // The wait comes before the screen is shown, so the first thing the row displays is already 25
  // percent and later changes can only come from a reload.
  ASSERT_TRUE(MainQueue::shared().runUntil([&] {
    auto all = manager->allObjects();
    return !all.empty() && all[0]->attach->precent == 25;
  }));
  show();
  EXPECT_TRUE(offline->isTimerRunning());
  EXPECT_EQ(buttonTitle(0), " 25%");

  // The stored record is changed behind the screen's back. The row can only reach 77 by reading
  // the store again.
  auto changed = manager->allObjects()[0];
  changed->attach->precent = 77;
  manager->updateObject(changed, "content1");
  // show() has used up one full second, so this half second falls between two reloads and the row
  // keeps its old text. The next half reaches the tick.
  screen.advance(0.5);
  EXPECT_EQ(buttonTitle(0), " 25%");
  screen.advance(0.5);
  EXPECT_EQ(buttonTitle(0), " 77%");

  // Leaving the screen stops the reload.
  nav->popViewController(false);
  screen.advance(1);
  EXPECT_FALSE(offline->isTimerRunning());
  EXPECT_EQ(statistics->events().back(), "end user.offline");
}

TEST_F(YQUserOfflineViewControllerTest, ProgressButtonPausesAllOrStartsThisOne) {
  // The pattern matches both records' addresses, and each answer stalls after 50000 bytes. Neither
  // download can finish, so the states below change through taps alone.
  service.on("GET", "/media/.*", [](const RecordedRequest& request) {
    auto answer = FakeService::fileAnswer(request, std::string(400000, 'y'), {});
    answer.mode = FakeAnswer::Mode::StallMidBody;
    answer.dropAfter = 50000;
    return answer;
  });
  // Record 1 only lies in the table as waiting, while record 2 is added through the manager and
  // really downloads. Being newer, record 2 is row 0 and record 1 is row 1.
  store("1", "3", YQAttachmentModel::Waiting, 0);
  YQContentModel content;
  content.content_id = "2";
  content.content_type = "2";
  ASSERT_TRUE(manager->addObject(YQOfflineModel::initWithContent(content, service.url("/media/2")),
                                 "content2"));
  show();
  ASSERT_EQ(storedState("content2"), YQAttachmentModel::Downloading);

  // The waiting one starts; the one that downloads is paused.
  ASSERT_TRUE(screen.tap(cell(1)->progressButton()));
  // Starting one item pauses the one in progress, so a single tap changes both states.
  EXPECT_EQ(storedState("content2"), YQAttachmentModel::Paused);
  EXPECT_EQ(storedState("content1"), YQAttachmentModel::Downloading);
  // The stored states change at once, but the rows follow with the next one-second reload.
  screen.advance(1);
  EXPECT_EQ(buttonTitle(0), " 暂停");

  // Tapping a downloading row pauses every download.
  ASSERT_TRUE(screen.tap(cell(1)->progressButton()));
  EXPECT_EQ(storedState("content1"), YQAttachmentModel::Paused);
  EXPECT_EQ(storedState("content2"), YQAttachmentModel::Paused);
  // Pausing everything does not stop the timer; it is still running with both items unfinished.
  EXPECT_TRUE(offline->isTimerRunning());
}

TEST_F(YQUserOfflineViewControllerTest, EditingSelectsSeveralAndDeletesThemWithTheirFiles) {
  std::vector<std::string> files;
  for (int i = 1; i <= 4; ++i) {
    // files[0] belongs to record 1, the oldest, which is shown in the last row.
    files.push_back(
        *store(std::to_string(i), "3", YQAttachmentModel::AudioComplete, 100)->attach->localURL);
  }
  show();
  offline->editMode()->deleteItem()->perform();
  EXPECT_TRUE(offline->tableView()->isEditing());
  EXPECT_EQ(offline->navigationItem()->rightBarButtonItem(), offline->editMode()->cancelItem());
  screen.advance(0.3);
  // The reload is off during editing, so it cannot run underneath the selection.
  EXPECT_FALSE(offline->isTimerRunning());

  // Rows 0, 1 and 2 are records 4, 3 and 2.
  for (int row : {0, 1, 2}) ASSERT_TRUE(screen.tap(cell(row)));
  EXPECT_EQ(offline->tableView()->indexPathsForSelectedRows().size(), 3u);
  EXPECT_EQ(offline->editMode()->deleteSelectedItem()->title(), "删除(3)");
  EXPECT_EQ(offline->editMode()->selectAllItem()->title(), "全选");

  // With three of four rows chosen the item still offers to select all. The first use takes in the
  // fourth row and turns the title round; the second clears every row, including those tapped by
  // hand.
  offline->editMode()->selectAllItem()->perform();
  EXPECT_EQ(offline->editMode()->selectAllItem()->title(), "取消全选");
  offline->editMode()->selectAllItem()->perform();
  EXPECT_TRUE(offline->tableView()->indexPathsForSelectedRows().empty());
  // The count in brackets appears only while something is selected, so no "(0)" is shown.
  EXPECT_EQ(offline->editMode()->deleteSelectedItem()->title(), "删除");

  for (int row : {0, 1, 2}) ASSERT_TRUE(screen.tap(cell(row)));
  offline->editMode()->deleteSelectedItem()->perform();
  auto alert = screen.visibleAlert();
  ASSERT_TRUE(alert);
  // The question repeats the number of selected rows, and the deletion follows from the answer.
  EXPECT_EQ(alert->title(), "你确定删除选中的3项吗？");
  ASSERT_TRUE(screen.answerAlert("删除"));
  screen.advance(1);
  EXPECT_FALSE(offline->tableView()->isEditing());
  ASSERT_EQ(offline->offlineItems().size(), 1u);
  EXPECT_EQ(offline->offlineItems()[0]->offline_key, "content1");
  // The list, the stored records and the files are checked separately: a row could vanish from the
  // screen while its record or file stayed behind.
  EXPECT_EQ(manager->allObjects().size(), 1u);
  EXPECT_TRUE(fs::exists(files[0]));
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(fs::exists(files[i]));
  EXPECT_EQ(offline->navigationItem()->rightBarButtonItem(), offline->editMode()->deleteItem());
}

TEST_F(YQUserOfflineViewControllerTest, EditingWaitsWhileSomethingDownloads) {
  // No transfer runs here. The stored Downloading state alone is enough to refuse editing.
  store("1", "3", YQAttachmentModel::Downloading, 10);
  show();
  offline->editMode()->deleteItem()->perform();
  screen.settle();
  EXPECT_FALSE(offline->tableView()->isEditing());
  EXPECT_EQ(messages(), std::vector<std::string>{"请暂停下载中的任务再试"});
}

TEST_F(YQUserOfflineViewControllerTest, TappingARowPlaysAFinishedItemOrSaysItIsNotReady) {
  // Newest first, the rows are: 0 the finished audio, 1 the finished video, 2 the finished item of
  // type "4", 3 the paused audio.
  store("1", "3", YQAttachmentModel::Paused, 30);
  store("2", "4", YQAttachmentModel::VideoComplete, 100);
  auto video = store("3", "2", YQAttachmentModel::VideoComplete, 100);
  auto audio = store("4", "3", YQAttachmentModel::AudioComplete, 100);
  show();

  ASSERT_TRUE(screen.tap(cell(3)));  // unfinished audio
  screen.settle();
  EXPECT_EQ(messages(), std::vector<std::string>{"音频还未下载完！"});
  screen.advance(3);

  ASSERT_TRUE(screen.tap(cell(2)));  // another kind: nothing
  // Type "4" opens neither player although its record is complete and its file exists. The audio
  // bar object is there from the start and only lacks a parent view, while the video player is
  // null until a video is first opened.
  EXPECT_FALSE(offline->audioPlayer()->superview());
  EXPECT_FALSE(offline->videoPlayer());

  ASSERT_TRUE(screen.tap(cell(0)));  // finished audio
  // The row is deselected as soon as it is tapped, so outside edit mode no row stays highlighted.
  EXPECT_TRUE(offline->tableView()->indexPathsForSelectedRows().empty());
  screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
  // The file loads on a worker thread, so the player appears some time after the bar has slid in.
  ASSERT_TRUE(
      MainQueue::shared().runUntil([&] { return offline->audioPlayer()->avPlayer() != nullptr; }));
  EXPECT_EQ(offline->audioPlayer()->audioTitle(), "title");
  EXPECT_EQ(offline->audioPlayer()->localAudioURL(), audio->attach->localURL);

  ASSERT_TRUE(screen.tap(cell(1)));  // finished video: the audio bar goes
  screen.advance(1);
  EXPECT_FALSE(offline->audioPlayer()->isShowing());
  ASSERT_TRUE(offline->videoPlayer());
  EXPECT_TRUE(offline->videoPlayer()->isShowInWindowMode());
  ASSERT_EQ(offline->videoPlayer()->sources().size(), 1u);
  EXPECT_EQ(offline->videoPlayer()->sources()[0].type, "原始");
  // The video plays from the downloaded file: its only source is the local path, not the address
  // it came from.
  EXPECT_EQ(offline->videoPlayer()->sources()[0].sourceURL, video->attach->localURL);
  EXPECT_EQ(offline->videoPlayer()->view()->frame().minY(), 64);
}

TEST_F(YQUserOfflineViewControllerTest, ADamagedFileIsDownloadedAgain) {
  const std::string audio(3000, 'z');
  service.serveFile("/media/1", audio);
  auto record = store("1", "3", YQAttachmentModel::AudioComplete, 100);
  // store() has just written a valid WAV at this path. Emptying it leaves a record that claims to
  // be complete with a file that cannot load.
  std::ofstream(*record->attach->localURL, std::ios::trunc).flush();  // now empty: damaged
  show();
  ASSERT_TRUE(screen.tap(cell(0)));
  screen.advance(YQUserOfflineAudioPlayer::kAnimationDuration);
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return screen.visibleAlert() != nullptr; }));
  ASSERT_TRUE(screen.answerAlert("确定"));
  // The record was AudioComplete before the tap as well, so the answer has to be acted on before
  // the state is awaited. Otherwise the old state could satisfy the wait.
  screen.settle();
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [&] { return storedState("content1") == YQAttachmentModel::AudioComplete; }));
  // The path is taken from the manager's present record, since the download may have replaced the
  // one made by store(). Comparing the bytes shows that the file itself was renewed and not just
  // its state.
  std::ifstream in(*manager->allObjects().at(0)->attach->localURL, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), audio);
  // store() fetched nothing, so the single request is the repair, made once.
  EXPECT_EQ(service.requests("GET", "/media/1").size(), 1u);
}

TEST_F(YQUserOfflineViewControllerTest, EditingAgainAfterADeletionStartsWithNothingCounted) {
  for (const char* id : {"1", "2", "3"}) store(id, "3", YQAttachmentModel::AudioComplete, 100);
  show();
  offline->editMode()->deleteItem()->perform();
  screen.advance(0.3);
  // Rows 0 and 1 are records 3 and 2, which leaves only record 1.
  for (int row : {0, 1}) ASSERT_TRUE(screen.tap(cell(row)));
  offline->editMode()->deleteSelectedItem()->perform();
  ASSERT_TRUE(screen.answerAlert("删除"));
  screen.advance(1);
  ASSERT_EQ(offline->offlineItems().size(), 1u);

  offline->editMode()->deleteItem()->perform();
  screen.advance(0.3);
  EXPECT_TRUE(offline->tableView()->isEditing());
  // Both titles must start afresh. The deletion ended the first edit with two rows selected, and a
  // count kept from then would show here as "删除(2)".
  EXPECT_EQ(offline->editMode()->deleteSelectedItem()->title(), "删除");
  EXPECT_EQ(offline->editMode()->selectAllItem()->title(), "全选");
  // Deleting every row leaves "全选" for the next list, not "取消全选".
  offline->editMode()->selectAllItem()->perform();
  // One row is left, so selecting all and deleting empties the list, the case where the select-all
  // title was last seen turned round.
  offline->editMode()->deleteSelectedItem()->perform();
  ASSERT_TRUE(screen.answerAlert("删除"));
  screen.advance(1);
  EXPECT_TRUE(offline->offlineItems().empty());
  EXPECT_EQ(offline->editMode()->selectAllItem()->title(), "全选");
  EXPECT_EQ(offline->editMode()->deleteSelectedItem()->title(), "删除");
}
