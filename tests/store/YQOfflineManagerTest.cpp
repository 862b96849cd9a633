/*
 * Runs the offline download manager against a scripted HTTP service, a test home and a simulated
 * network, then checks the rows, files and requests that result. Tests add records through
 * addObject and turn the main queue with waitFor, because progress and completion reach the
 * records while that queue runs. State is mostly read back through allObjects, so the checks see
 * what was stored. Timing comes from answers that stall, are delayed or are held, and from
 * advancing the main queue's clock. The screen fixture adds a visible window for tests that look
 * at alerts or messages.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Archiver.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/DUDurodiFile.h"
#include "records/YQContentModel.h"
#include "store/YQOfflineManager.h"

namespace fs = std::filesystem;
using platform::MainQueue;
using platform::ReachabilityMonitor;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;
using platform::testing::RecordedRequest;
using Status = platform::ReachabilityMonitor::Status;
using Record = std::shared_ptr<YQOfflineModel>;

namespace {
// The content repeats every 23 bytes: with the default seed it runs 'a' to 'w', then 'a' again.
// Two downloads given different seeds differ from the first byte, and a resumed file joined at the
// wrong offset seldom matches: offset 100000 falls 19 bytes into the pattern, so starting over at
// byte 0 there would show.
std::string bytes(std::size_t size, char seed = 'a') {
  std::string out(size, '\0');
  for (std::size_t i = 0; i < size; ++i) out[i] = static_cast<char>(seed + i % 23);
  return out;
}

// Reads in binary mode so that sizes and bytes stay exact. A file that cannot be opened gives an
// empty string, not an error, so compare with non-empty content to prove that a file exists.
std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Creates the folders above the file first, as a stream does not make them. The temporary stream
// closes at the end of its statement, so the content is on disk when the function returns.
void writeFile(const fs::path& path, const std::string& content) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}
}  // namespace

// Builds a fresh manager for each test over the shared database manager and the shared
// reachability monitor. Because those two outlive a test, the monitor is reset on both sides of
// it.
class YQOfflineManagerTest : public ::testing::Test {
 protected:
  // The order matters: the status is set before monitoring starts, and the queue is drained before
  // the manager is made, so the manager begins with WiFi already known and with no notice from the
  // setup still queued.
  void SetUp() override {
    ReachabilityMonitor::shared().resetForTesting();
    setNetwork(Status::ReachableViaWiFi);
    ReachabilityMonitor::shared().startMonitoring();
    MainQueue::shared().runUntilIdle();
    manager = YQOfflineManager::make(YQDBManager::manager());
  }
  // The manager is released first, while the service and the home it works with still exist and
  // before the monitor it depends on is reset.
  void TearDown() override {
    manager.reset();
    ReachabilityMonitor::shared().resetForTesting();
  }

  void setNetwork(Status status) { ReachabilityMonitor::shared().setSimulatedStatus(status); }

  // The stored key becomes "content" followed by the id, so id "1" goes with "content1" in the
  // tests. Type "2" ends as video and "3" as audio. The record starts as waiting, with no
  // progress.
  Record record(const std::string& id, const std::string& type, const std::string& path) {
    YQContentModel content;
    content.content_id = id;
    content.content_type = type;
    content.title = "title " + id;
    return YQOfflineModel::initWithContent(content, service.url(path));
  }
  // Reads the whole table on each call, so the result reflects the last write. This also decodes
  // rows of other records, which matters where reads are being counted.
  Record stored(const std::string& key) {
    for (const auto& r : manager->allObjects()) {
      if (r->offline_key == key) return r;
    }
    return nullptr;
  }
  // A missing record gives -99 instead of a crash, so a wait on a deleted or unknown key simply
  // runs out of time.
  std::int64_t stateOf(const std::string& key) {
    auto r = stored(key);
    return r ? r->attach->offlineState : -99;
  }
  // Tells two gaps apart: -1 means the record exists without a progress value, -99 means there is
  // no record. Both stay below 0, so waits such as "> 0" or ">= 25" cannot pass by accident.
  std::int64_t precentOf(const std::string& key) {
    auto r = stored(key);
    return r ? r->attach->precent.value_or(-1) : -99;
  }
  // Runs the main queue while it waits, which is what lets callbacks change the records. It
  // returns false once the limit of 15 is reached, so callers assert on the result.
  bool waitFor(const std::function<bool()>& condition) {
    return MainQueue::shared().runUntil(condition, 15);
  }
  bool waitForState(const std::string& key, std::int64_t state) {
    return waitFor([&] { return stateOf(key) == state; });
  }
  // A file whose first answer stops after `after` bytes and holds on; a ranged request is
  // answered in full.
  void serveStalling(const std::string& path, const std::string& content, std::size_t after) {
    // The content is captured by value because the handler is called after this function has
    // returned. Both the first and the ranged answer carry the same ETag, so the file counts as
    // unchanged when a transfer resumes.
    service.on("GET", path, [content, after](const RecordedRequest& request) {
      auto answer =
          FakeService::fileAnswer(request, content, FakeService::FileOptions().withETag("\"v1\""));
      if (!request.header("Range")) {
        // Only a request without a Range header stalls. With 400000 bytes and a stop after 100000,
        // progress rests at 25 percent until the test pauses, cancels or resumes the transfer.
        answer.mode = FakeAnswer::Mode::StallMidBody;
        answer.dropAfter = after;
      }
      return answer;
    });
  }
  // Collects the text of progress views that sit directly in a window, and does not search deeper.
  // Comparing the whole list therefore also shows a message that appears twice.
  std::vector<std::string> messages() {
    std::vector<std::string> out;
    for (const auto& window : platform::Application::shared().windows()) {
      for (const auto& view : window->subviews()) {
        if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
          out.push_back(hud->label()->text());
        }
      }
    }
    return out;
  }

  // Members are destroyed in reverse order, so the home declared first outlasts the service and
  // the manager that use its folders.
  platform::testing::TestHome home;
  platform::testing::ScreenDriver screen;
  FakeService service;
  std::shared_ptr<YQOfflineManager> manager;
};

// Gives the base fixture a key window with a root view controller, for tests in which the manager
// asks the user or reports a failure.
class YQOfflineManagerScreenTest : public YQOfflineManagerTest {
 protected:
  void SetUp() override {
    window = std::make_shared<platform::Window>(platform::Display::main().bounds());
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    // Runs last, so the window is already visible when the manager is made.
    YQOfflineManagerTest::SetUp();
  }
  platform::WindowPtr window;
};

TEST_F(YQOfflineManagerTest, AddedRecordDownloadsIntoItsOwnFileAndFinishes) {
  const std::string audio = bytes(200000);
  service.serveFile("/media/bear.mp3", audio);
  auto bear = record("1", "3", "/media/bear.mp3");

  ASSERT_TRUE(manager->addObject(bear, "content1"));
  EXPECT_TRUE(manager->isExistObject("content1"));
  EXPECT_TRUE(manager->isExistDownloadQueue());
  // Checked before the test turns the main queue, so addObject itself has to move the record from
  // waiting to downloading.
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Downloading);
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::AudioComplete));

  auto done = stored("content1");
  EXPECT_EQ(done->attach->precent, 100);
  // A finished record gives up its task number: -1 stands for no transfer, the same value a new
  // record has.
  EXPECT_EQ(done->attach->taskIdentifier, -1);
  const fs::path folder = platform::Folders::documents() / "download";
  // The file is named after the record's key and takes its extension from the address, so bear.mp3
  // under key "content1" becomes content1.mp3.
  EXPECT_EQ(fs::path(*done->attach->localURL), folder / "content1.mp3");
  EXPECT_TRUE(readFile(*done->attach->localURL) == audio);
  EXPECT_TRUE(platform::Folders::isExcludedFromBackup(folder));
  EXPECT_FALSE(manager->isExistDownloadQueue());
  EXPECT_EQ(service.requests("GET", "/media/bear.mp3").size(), 1u);
}

TEST_F(YQOfflineManagerTest, OneDownloadAtATimeAndTheNextStartsThreeSecondsAfter) {
  const std::string first = bytes(50000, 'b');
  const std::string second = bytes(60000, 'c');
  service.on("GET", "/media/one.mp4", [first](const RecordedRequest& request) {
    // The delay keeps the first transfer running while the second record is added. Without it the
    // second might find nothing in its way.
    return FakeService::fileAnswer(request, first, {}).after(0.2);
  });
  // Held until the test has seen it downloading: a quick transfer would be over by then.
  service.on("GET", "/media/two.mp4", [second](const RecordedRequest& request) {
    return FakeService::fileAnswer(request, second, {}).untilReleased();
  });

  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/one.mp4"), "content1"));
  ASSERT_TRUE(manager->addObject(record("2", "2", "/media/two.mp4"), "content2"));
  // The second waits while a transfer is held.
  EXPECT_EQ(stateOf("content2"), YQAttachmentModel::Waiting);
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::VideoComplete));
  EXPECT_EQ(stateOf("content2"), YQAttachmentModel::Waiting);
  EXPECT_TRUE(service.requests("GET", "/media/two.mp4").empty());

  // Advances to just short of the gap and then over it: at 2.9 seconds the second record still
  // waits, and at 3.0 it is downloading.
  MainQueue::shared().advance(2.9);
  EXPECT_EQ(stateOf("content2"), YQAttachmentModel::Waiting);
  MainQueue::shared().advance(0.1);
  EXPECT_EQ(stateOf("content2"), YQAttachmentModel::Downloading);
  service.releaseHeld();
  ASSERT_TRUE(waitForState("content2", YQAttachmentModel::VideoComplete));
  EXPECT_TRUE(readFile(*stored("content2")->attach->localURL) == second);
  // The highest number of requests open together, which proves over the whole run what the state
  // checks show only at single moments.
  EXPECT_EQ(service.maxConcurrentRequests(), 1);
}

TEST_F(YQOfflineManagerScreenTest, OffWiFiTheUserIsAskedBeforeTheDownloadStarts) {
  // Changed after SetUp, so the manager has to follow the current status and not the one it was
  // made under.
  setNetwork(Status::ReachableViaWWAN);
  service.serveFile("/media/a.mp3", bytes(1000));
  ASSERT_TRUE(manager->addObject(record("1", "3", "/media/a.mp3"), "content1"));

  auto alert = screen.visibleAlert();
  ASSERT_TRUE(alert);
  EXPECT_EQ(alert->title(), "你不是WiFi网络，是否要继续下载？");
  EXPECT_FALSE(alert->message());
  ASSERT_TRUE(screen.answerAlert("取消"));
  screen.advance(1);
  EXPECT_FALSE(screen.visibleAlert());
  // Refusing leaves the record in the table as waiting, with no transfer and no request, so it can
  // be offered again.
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Waiting);
  EXPECT_FALSE(manager->isExistDownloadQueue());
  EXPECT_EQ(service.requestCount(), 0u);

  // Consent is not remembered from the earlier answer: starting the queue again shows the alert
  // again, and only accepting it lets the download run.
  manager->beginNextDownloadQueue();
  ASSERT_TRUE(screen.visibleAlert());
  ASSERT_TRUE(screen.answerAlert("下载"));
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::AudioComplete));
}

TEST_F(YQOfflineManagerTest, PauseHoldsTheTransferAndResumingContinuesWhereItStopped) {
  const std::string video = bytes(400000, 'd');
  serveStalling("/media/long.mp4", video, 100000);
  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/long.mp4"), "content1"));
  // 100000 of 400000 bytes is 25 percent, the point where the first answer stalls, so all the
  // bytes of the first part have been reported before the pause.
  ASSERT_TRUE(waitFor([&] { return precentOf("content1") >= 25; }));

  // A null exception means that no record is spared. The paused transfer still counts as an
  // existing queue, which is why a record added later has to wait.
  manager->pauseAllDownloadExcept(nullptr);
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);
  EXPECT_TRUE(manager->isExistDownloadQueue());
  // Whatever progress was still on its way does not undo the pause.
  MainQueue::shared().runUntil([] { return false; }, 0.3);
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);

  // A record added meanwhile waits: the paused transfer is still held.
  service.serveFile("/media/b.mp3", bytes(10));
  ASSERT_TRUE(manager->addObject(record("2", "3", "/media/b.mp3"), "content2"));
  EXPECT_EQ(stateOf("content2"), YQAttachmentModel::Waiting);

  // Prefers the held transfer to the waiting record: content1 goes on while content2 was added
  // later. The second request asks for "bytes=100000-", so the first 100000 bytes are not fetched
  // again.
  manager->beginNextDownloadQueue();
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Downloading);
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::VideoComplete));
  EXPECT_TRUE(readFile(*stored("content1")->attach->localURL) == video);
  auto requests = service.requests("GET", "/media/long.mp4");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].header("Range"), "bytes=100000-");
}

namespace {
// A row of the offline table that counts how often it is read back.
struct CountedRow : platform::Archivable {
  static inline std::atomic<int> reads = 0;
  std::string archiveClassName() const override { return "CountedRow"; }
  nlohmann::json encodeFields() const override { return nlohmann::json::object(); }
  void decodeFields(const nlohmann::json&) override { ++reads; }
};
}  // namespace

TEST_F(YQOfflineManagerTest, ProgressReadsOnlyItsOwnRecord) {
  // The archiver needs the class registered under its name before it can build the row again.
  // Without this the row might never be decoded, and a count of 0 would prove nothing.
  platform::Archiver::registerClass<CountedRow>();
  ASSERT_TRUE(YQDBManager::manager().insertObject(std::make_shared<CountedRow>(), "other",
                                                  YQOfflineManager::kTable));
  service.on("GET", "/media/big.mp4", [](const RecordedRequest& request) {
    return FakeService::fileAnswer(request, bytes(2'000'000, 'b'), FakeService::FileOptions());
  });
  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/big.mp4"), "content1"));
  // Reset after addObject, which may read the table for its own checks. Only reads made while the
  // transfer runs are counted.
  CountedRow::reads = 0;
  // Waits on the task list and not on stateOf or precentOf, because those go through allObjects
  // and would decode the counted row themselves. For the same reason the percentage is read after
  // the count.
  ASSERT_TRUE(waitFor([&] { return manager->downloadTasks().empty(); }));
  MainQueue::shared().runUntilIdle();
  EXPECT_EQ(CountedRow::reads, 0);
  EXPECT_EQ(precentOf("content1"), 100);
}

TEST_F(YQOfflineManagerTest, ProgressReportedAfterAPauseKeepsThePause) {
  serveStalling("/media/long.mp4", bytes(400000, 'h'), 100000);
  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/long.mp4"), "content1"));
  auto task = manager->downloadTasks().at(0);
  // The bytes arrive while the main queue does not run, so their progress is still on its way
  // when the user pauses.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Spins without waitFor, since that would run the main queue and deliver the progress too early.
  // The deadline ends the loop if the bytes never come, and the assertion after it then fails.
  while (task->totalBytesWritten() < 100000 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::yield();
  }
  ASSERT_EQ(task->totalBytesWritten(), 100000);
  manager->pauseAllDownloadExcept(nullptr);
  // The late report still updates the percentage, 100000 of 400000 giving 25, but must not set the
  // state back to downloading.
  ASSERT_TRUE(waitFor([&] { return precentOf("content1") == 25; }));
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);
}

TEST_F(YQOfflineManagerTest, StartingOneRecordPausesTheOther) {
  serveStalling("/media/a.mp4", bytes(300000), 50000);
  const std::string audio = bytes(20000, 'e');
  service.serveFile("/media/b.mp3", audio);
  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/a.mp4"), "content1"));
  ASSERT_TRUE(manager->addObject(record("2", "3", "/media/b.mp3"), "content2"));
  // 50000 of 300000 bytes is between 16 and 17 percent, so the wait asks for anything above 0 and
  // does not depend on rounding.
  ASSERT_TRUE(waitFor([&] { return precentOf("content1") > 0; }));

  auto second = stored("content2");
  // Two steps start a chosen record: first all others are paused, then the network check starts
  // this one. The object passed in is updated as well, so its state can be read without fetching
  // it again.
  manager->pauseAllDownloadExcept(second);
  manager->isNetworkCanBeDownLoadForOfflineModel(second);
  EXPECT_EQ(second->attach->offlineState, YQAttachmentModel::Downloading);
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);
  ASSERT_TRUE(waitForState("content2", YQAttachmentModel::AudioComplete));
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);
}

TEST_F(YQOfflineManagerTest, EnteringTheBackgroundPausesEveryTransfer) {
  serveStalling("/media/a.mp4", bytes(300000), 50000);
  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/a.mp4"), "content1"));
  ASSERT_TRUE(waitFor([&] { return precentOf("content1") > 0; }));
  // The states are checked with no queue run in between, so the pause has to be complete before
  // enterBackground returns. The task is suspended, not cancelled, and stays in the list.
  platform::Application::shared().enterBackground();
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);
  EXPECT_EQ(manager->downloadTasks().at(0)->state(), platform::HttpTask::State::Suspended);
}

TEST_F(YQOfflineManagerTest, ARestartFindsItsRecordsAndContinuesFromTheResumeData) {
  const std::string video = bytes(500000, 'f');
  serveStalling("/media/v.mp4", video, 120000);
  ASSERT_TRUE(manager->addObject(record("1", "2", "/media/v.mp4"), "content1"));
  ASSERT_TRUE(waitFor([&] { return precentOf("content1") >= 24; }));

  // The process ends; the next one makes its manager and session again.
  manager->sessionManager()->abandonForRestart();
  manager.reset();
  manager = YQOfflineManager::make(YQDBManager::manager());
  // Nothing downloads in the new process until asked: the record is no longer "downloading".
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Paused);
  EXPECT_FALSE(manager->isExistDownloadQueue());

  int handlerCalls = 0;
  manager->setBackgroundCompletionHandlerSource(
      [&]() -> std::function<void()> { return [&] { ++handlerCalls; }; });
  // Making the session brings back the transfer left from before. The handler is called once after
  // that, so waiting for it ensures the resume data has been written to the record.
  manager->backgroundSession();
  ASSERT_TRUE(waitFor([&] { return handlerCalls == 1; }));
  // The interrupted transfer is kept as paused with its resume data.
  auto paused = stored("content1");
  EXPECT_EQ(paused->attach->offlineState, YQAttachmentModel::Paused);
  EXPECT_EQ(paused->attach->taskIdentifier, -1);
  ASSERT_TRUE(paused->attach->resumeData);

  // Resuming from the stored data asks for "bytes=120000-", which is where the first answer
  // stopped: 120000 of 500000 bytes, or 24 percent. Once the file is complete the resume data is
  // cleared.
  manager->isNetworkCanBeDownLoadForOfflineModel(paused);
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::VideoComplete));
  EXPECT_TRUE(readFile(*stored("content1")->attach->localURL) == video);
  EXPECT_FALSE(stored("content1")->attach->resumeData);
  EXPECT_EQ(service.lastRequest()->header("Range"), "bytes=120000-");
}

TEST_F(YQOfflineManagerTest, MediaTheCacheHoldsIsTakenWithoutATransferWhenItPlays) {
  platform::testing::MediaFixtures::writeMp4(home.path() / "clip.mp4", 1, 64, 48, true);
  const std::string video = readFile(home.path() / "clip.mp4");
  const std::string url = service.url("/media/lesson1.f30.mp4?token=1");
  service.serveFile("/media/lesson1.f30.mp4", video);
  struct Case {
    std::string cached;
    std::size_t transfers;  // a damaged copy is dropped and fetched again
  };
  int id = 9;
  for (const auto& c : {Case{video, 0}, Case{"<html>not found</html>", 1}}) {
    // The copy is stored under the name derived from the full address, token included. A different
    // query could give a different name, and the cached file would then not be found.
    writeFile(aa_cacheFolderPath() / aa_fileNameWithURL(url), c.cached);
    YQContentModel content;
    content.content_id = std::to_string(id);
    content.content_type = "2";
    // Each case gets its own key, "content9" and then "content10", because a key already in the
    // table would not be added again.
    const auto key = "content" + std::to_string(id++);
    const auto before = service.requestCount();
    ASSERT_TRUE(manager->addObject(YQOfflineModel::initWithContent(content, url), key));
    ASSERT_TRUE(waitForState(key, YQAttachmentModel::VideoComplete)) << c.transfers;
    auto done = stored(key);
    EXPECT_EQ(done->attach->precent, 100);
    EXPECT_TRUE(readFile(*done->attach->localURL) == video) << c.transfers;
    // Compares the number of requests before and after, as the count runs on over both cases: the
    // good copy adds 0, the damaged one adds 1.
    EXPECT_EQ(service.requestCount() - before, c.transfers);
  }
}

TEST_F(YQOfflineManagerTest, AStoredKeyIsNotAddedTwiceAndAnItemWithoutAddressIsRefused) {
  service.serveFile("/media/a.mp3", bytes(100));
  ASSERT_TRUE(manager->addObject(record("1", "3", "/media/a.mp3"), "content1"));
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::AudioComplete));
  // Adding a stored key again reports success but changes nothing: there is still one row, it
  // stays complete, and no second request is made.
  EXPECT_TRUE(manager->addObject(record("1", "3", "/media/a.mp3"), "content1"));
  EXPECT_EQ(
      YQDBManager::manager().objectForKey("content1", YQOfflineManager::kTable).value().size(), 1u);
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::AudioComplete);
  EXPECT_EQ(service.requestCount(), 1u);

  YQContentModel content;
  content.content_id = "2";
  // Without an address there is nothing to fetch, so addObject returns false and leaves no row
  // behind.
  EXPECT_FALSE(
      manager->addObject(YQOfflineModel::initWithContent(content, std::nullopt), "content2"));
  EXPECT_FALSE(manager->isExistObject("content2"));
}

TEST_F(YQOfflineManagerTest, RecordsNeverShareAFileAndNamesStayInsideTheFolder) {
  service.serveFile("/a/same.mp3", "first");
  service.serveFile("/b/same.mp3", "second");
  YQContentModel content;
  // The id goes into the key as it is, giving "content../../evil". Used unchanged as a file name
  // it would point outside the download folder, so the manager has to turn it into a plain name.
  content.content_id = "../../evil";
  content.content_type = "3";
  auto odd = YQOfflineModel::initWithContent(content, service.url("/a/same.mp3"));
  auto plain = record("2", "3", "/b/same.mp3");
  ASSERT_TRUE(manager->addObject(odd, *odd->offline_key));
  ASSERT_TRUE(waitForState(*odd->offline_key, YQAttachmentModel::AudioComplete));
  // Passes the three seconds that follow a finished download, so the next record is not added in
  // the middle of that gap.
  MainQueue::shared().advance(3);
  ASSERT_TRUE(manager->addObject(plain, "content2"));
  ASSERT_TRUE(waitForState("content2", YQAttachmentModel::AudioComplete));

  const fs::path folder = platform::Folders::documents() / "download";
  const fs::path oddFile = *stored(*odd->offline_key)->attach->localURL;
  const fs::path plainFile = *stored("content2")->attach->localURL;
  EXPECT_EQ(oddFile.parent_path(), folder);
  EXPECT_EQ(plainFile.parent_path(), folder);
  EXPECT_NE(oddFile, plainFile);
  EXPECT_EQ(readFile(oddFile), "first");
  EXPECT_EQ(readFile(plainFile), "second");

  // Deleting one leaves the other's file alone.
  EXPECT_TRUE(manager->removeObjectWithKeys({*odd->offline_key}));
  EXPECT_FALSE(fs::exists(oddFile));
  EXPECT_EQ(readFile(plainFile), "second");
}

TEST_F(YQOfflineManagerTest, DeletingRemovesRowsFilesAndTheHeldTransfer) {
  service.serveFile("/media/a.mp3", bytes(100));
  serveStalling("/media/b.mp4", bytes(300000), 50000);
  ASSERT_TRUE(manager->addObject(record("1", "3", "/media/a.mp3"), "content1"));
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::AudioComplete));
  const fs::path file = *stored("content1")->attach->localURL;
  MainQueue::shared().advance(3);
  ASSERT_TRUE(manager->addObject(record("2", "2", "/media/b.mp4"), "content2"));
  ASSERT_TRUE(waitFor([&] { return precentOf("content2") > 0; }));

  // A key with no row does not make the call fail or stop the others from being removed, whatever
  // its place in the list.
  EXPECT_TRUE(manager->removeObjectWithKeys({"nothing", "content1"}));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(manager->isExistObject("content1"));
  EXPECT_TRUE(manager->removeObjectWithKeys({"content2"}));
  EXPECT_FALSE(manager->isExistDownloadQueue());
  EXPECT_TRUE(manager->allObjects().empty());
  // The cancelled transfer is no failure to report.
  MainQueue::shared().runUntil([] { return false; }, 0.3);
  EXPECT_TRUE(messages().empty());
}

// Offline records have no owner of their own: they belong to the account that made them, which
// finds them again after signing out and in; another account never sees them (they go, with
// their files and transfers, when it signs in). No query changes the table.
TEST_F(YQOfflineManagerTest, AnotherAccountNeverSeesTheRecordsOfTheOneBefore) {
  // Signing in has two parts, saving the id and posting the notice. The test later performs them
  // separately to look at the time between.
  auto signIn = [](const std::string& userId) {
    YQGlobalConfig::saveUserId(userId);
    platform::NotificationCenter::defaultCenter().post(YQGlobalConfig::kSignInNotification);
  };
  // Records from before owners were kept go to the account signed in then.
  service.serveFile("/media/a.mp3", bytes(100));
  ASSERT_TRUE(manager->addObject(record("1", "3", "/media/a.mp3"), "content1"));
  ASSERT_TRUE(waitForState("content1", YQAttachmentModel::AudioComplete));
  const fs::path file = *stored("content1")->attach->localURL;
  MainQueue::shared().advance(3);
  signIn("1001");
  ASSERT_EQ(manager->allObjects().size(), 1u);

  // Signed out, then in again: still there.
  YQGlobalConfig::removeUser();
  EXPECT_EQ(manager->allObjects().size(), 1u);
  signIn("1001");
  EXPECT_TRUE(manager->isExistObject("content1"));

  // "1001" has a transfer running when "2002" signs in.
  serveStalling("/media/b.mp4", bytes(300000), 50000);
  ASSERT_TRUE(manager->addObject(record("2", "2", "/media/b.mp4"), "content2"));
  ASSERT_TRUE(waitFor([&] { return precentOf("content2") > 0; }));
  YQGlobalConfig::removeUser();
  // Only the id changes here. The table still belongs to "1001", so queries must not take the new
  // id as a reason to clean up.
  YQGlobalConfig::saveUserId("2002");
  // Queries before the sign-in is told (a content page drawing its offline button) delete
  // nothing.
  manager->isExistObject("content1");
  manager->objectsWithIndex(0);
  manager->allObjects();
  EXPECT_TRUE(fs::exists(file));
  EXPECT_TRUE(manager->isExistDownloadQueue());

  // The notice does the handover in one go: rows, files and the running transfer of "1001" are
  // gone as soon as post returns.
  platform::NotificationCenter::defaultCenter().post(YQGlobalConfig::kSignInNotification);
  EXPECT_TRUE(manager->allObjects().empty());
  EXPECT_FALSE(manager->isExistObject("content1"));
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(manager->isExistDownloadQueue());

  // Its own records start afresh, and a new manager (a restart) keeps them for it.
  service.serveFile("/media/c.mp3", bytes(120));
  ASSERT_TRUE(manager->addObject(record("3", "3", "/media/c.mp3"), "content3"));
  ASSERT_TRUE(waitForState("content3", YQAttachmentModel::AudioComplete));
  manager = YQOfflineManager::make(YQDBManager::manager());
  ASSERT_EQ(manager->objectsWithIndex(0).size(), 1u);
  EXPECT_EQ(manager->objectsWithIndex(0).front()->offline_key, "content3");

  // Made while another account is signed in (a launch after a sign-in): handed over at once.
  YQGlobalConfig::saveUserId("3003");
  // No notice is posted this time, so the manager has to compare the stored owner with the current
  // user while it is being made.
  manager = YQOfflineManager::make(YQDBManager::manager());
  EXPECT_TRUE(manager->allObjects().empty());
}

TEST_F(YQOfflineManagerScreenTest, AFailedDownloadCanBeStartedAgain) {
  service.on("GET", "/media/missing.mp3", FakeAnswer::text("not here", 404));
  service.on("GET", "/media/cut.mp4", FakeAnswer::droppedMidBody(bytes(100000), 1000));
  ASSERT_TRUE(manager->addObject(record("1", "3", "/media/missing.mp3"), "content1"));
  // The queue is empty once the failed transfer has been dropped, which is a surer sign than the
  // state, since waiting is also the state before a start.
  ASSERT_TRUE(waitFor([&] { return !manager->isExistDownloadQueue(); }));
  screen.settle();
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::Waiting);
  EXPECT_EQ(precentOf("content1"), 0);
  EXPECT_EQ(stored("content1")->attach->taskIdentifier, -1);
  // The record already has its target path, but the body of the 404 answer must not be kept there
  // as if it were media.
  EXPECT_FALSE(fs::exists(*stored("content1")->attach->localURL));
  EXPECT_EQ(messages(), std::vector<std::string>{"资源下载失败"});
  // Lets the first message disappear. The later check expects exactly one message, so one left
  // over would make it fail.
  screen.advance(5);

  ASSERT_TRUE(manager->removeObjectWithKeys({"content1"}));
  ASSERT_TRUE(manager->addObject(record("2", "2", "/media/cut.mp4"), "content2"));
  ASSERT_TRUE(waitFor([&] { return !manager->isExistDownloadQueue(); }));
  screen.settle();
  EXPECT_EQ(stateOf("content2"), YQAttachmentModel::Waiting);
  EXPECT_EQ(messages(), std::vector<std::string>{"资源下载失败"});
  // Nothing starts by itself after a failure.
  screen.advance(5);
  // Five seconds is longer than the three-second gap after a finished download, so an automatic
  // restart would have shown as a second request.
  EXPECT_EQ(service.requests("GET", "/media/cut.mp4").size(), 1u);
}

TEST_F(YQOfflineManagerTest, AFinishedItemOfAnotherKindStillEndsFinished) {
  service.serveFile("/media/page.bin", "data");
  // Type "4" is neither video "2" nor audio "3". Such an item ends in the video state, so it does
  // not stay downloading and block the queue.
  ASSERT_TRUE(manager->addObject(record("1", "4", "/media/page.bin"), "content1"));
  ASSERT_TRUE(waitFor([&] { return precentOf("content1") == 100; }));
  EXPECT_EQ(stateOf("content1"), YQAttachmentModel::VideoComplete);
  EXPECT_FALSE(manager->isExistDownloadQueue());
}

TEST_F(YQOfflineManagerTest, PagesOfFifteenNewestFirstAndRemoveAll) {
  // Put in first, so it is the oldest row and falls on the last page, behind "content0".
  YQDBManager::manager().insertObject(nlohmann::json("not a record"), "odd",
                                      YQOfflineManager::kTable);
  for (int i = 0; i < 20; ++i) {
    auto r = record(std::to_string(i), "3", "/media/" + std::to_string(i) + ".mp3");
    r->attach->precent = 100;
    r->attach->localURL =
        (YQOfflineManager::downloadFolder() / (std::to_string(i) + ".mp3")).string();
    writeFile(*r->attach->localURL, "x");
    // Rows are written straight into the table, past addObject, so no download starts and the
    // insertion order alone decides the pages.
    ASSERT_TRUE(YQDBManager::manager().insertObject(r, *r->offline_key, YQOfflineManager::kTable));
  }
  auto first = manager->objectsWithIndex(0);
  // The argument is an offset in rows, not a page number. Offset 0 gives "content19" down to
  // "content5", and offset 15 gives "content4" down to "content0".
  auto second = manager->objectsWithIndex(15);
  ASSERT_EQ(first.size(), 15u);
  EXPECT_EQ(first.front()->offline_key, "content19");
  ASSERT_EQ(second.size(), 5u);  // the row that is no record is left out
  EXPECT_EQ(second.back()->offline_key, "content0");
  EXPECT_EQ(manager->allObjects().size(), 20u);

  EXPECT_TRUE(manager->removeAllObjects());
  EXPECT_TRUE(manager->allObjects().empty());
  // The folder itself has to survive with nothing in it, since is_empty throws for a path that
  // does not exist.
  EXPECT_TRUE(fs::is_empty(YQOfflineManager::downloadFolder()));
}
