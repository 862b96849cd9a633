#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>

#include "StorageFixture.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Dates.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"
#include "publish/YQAliyunViewModel.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadTask.h"
#include "records/YQContentDetailModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"
#include "service/YQRequest.h"

using platform::testing::FakeAnswer;

namespace {
constexpr std::int64_t kMiB = 1024 * 1024;

// Another connection holds the database's write lock: every write of the store fails meanwhile;
// held exclusive (as a backup tool does), every read too.
struct WriteLock {
  sqlite3* db = nullptr;
  explicit WriteLock(const std::filesystem::path& file, const char* begin = "BEGIN IMMEDIATE") {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, begin, nullptr, nullptr, nullptr), SQLITE_OK);
  }
  ~WriteLock() { release(); }
  void release() {
    if (!db) return;
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    db = nullptr;
  }
};

// The disk fails at the next `count` rewrites of rows in `table` (through another connection: a
// trigger that fails them), and at none after them.
void failNextRowUpdates(const std::filesystem::path& file, const std::string& table, int count) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  // The application may be writing another row at that moment.
  sqlite3_busy_timeout(db, 5000);
  const std::string sql =
      "CREATE TABLE failing_updates (remaining INTEGER);"
      "INSERT INTO failing_updates VALUES (" +
      std::to_string(count) +
      ");"
      "CREATE TRIGGER failing_update BEFORE UPDATE ON \"" +
      table +
      "\" WHEN (SELECT remaining FROM failing_updates) > 0 BEGIN "
      "UPDATE failing_updates SET remaining = remaining - 1; SELECT RAISE(FAIL, 'disk I/O error'); "
      "END;";
  EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}
}  // namespace

class YQUploadManagerTest : public ::testing::Test, public StorageFixture {
 protected:
  // Like the real service, every publish call that is not refused stores a record; the user's
  // own time line lists them, newest first, with the fields of a time-line entry alone (no
  // media address), `timelinePageSize` a page.
  YQUploadManagerTest() {
    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    // A lock held by another connection fails at once rather than after the application's wait.
    YQDBManager::manager().setBusyWaitForTesting(20);
    platform::ReachabilityMonitor::shared().startMonitoring();
    platform::ReachabilityMonitor::shared().setSimulatedStatus(
        platform::ReachabilityMonitor::Status::ReachableViaWiFi);
    service.on("POST", "/syw/v2/contents", [this](const platform::testing::RecordedRequest& call) {
      if (refusesToken) {
        return FakeAnswer::json({{"code", "InvalidToken"}, {"message", "token expired"}}, 401);
      }
      if (refuses) return FakeAnswer::json({{"message", "内容含有不当信息"}}, 400);
      if (failsWith5xx) return FakeAnswer::json({{"message", "busy"}}, 503);
      if (losesPublishBeforeStoring) return FakeAnswer::droppedMidBody("{}", 0);
      // An earlier call held on its way arrives just before this one.
      std::optional<nlohmann::json> late;
      {
        std::lock_guard lock(recordsMutex);
        late = std::exchange(arrivesBeforeNextPublish, std::nullopt);
      }
      if (late) store(*late);
      // Answered once as a test chose, the record stored first or not.
      std::optional<std::pair<FakeAnswer, bool>> once;
      {
        std::lock_guard lock(recordsMutex);
        once = std::exchange(answerOnce, std::nullopt);
      }
      if (once) {
        if (once->second) store(call);
        return once->first;
      }
      const std::string id = store(call);
      // The record is stored; its answer is lost on the way.
      if (dropsPublish) return FakeAnswer::droppedMidBody(R"({"content_id": "lost"})", 4);
      auto answer = FakeAnswer::json({{"content_id", id}});
      return holdsPublish ? answer.untilReleased() : answer;
    });
    service.on(
        "GET", "/syw/v2/user/contents", [this](const platform::testing::RecordedRequest& call) {
          if (timelineFails) return FakeAnswer::json({{"message", "busy"}}, 500);
          const bool held = holdsTimeline;
          const auto at = call.target.find("offset=");
          const std::size_t offset =
              at == std::string::npos ? 0 : std::stoul(call.target.substr(at + 7));
          std::lock_guard lock(recordsMutex);
          nlohmann::json items = nlohmann::json::array();
          for (std::size_t i = offset; i < records.size() && i < offset + timelinePageSize; ++i) {
            nlohmann::json entry = records[i];
            entry.erase("content");
            items.push_back(entry);
          }
          const bool more = offset + timelinePageSize < records.size();
          auto answer =
              FakeAnswer::json({{"items", items},
                                {"next", more ? std::to_string(offset + timelinePageSize) : "-1"}});
          return held ? answer.untilReleased() : answer;
        });
    service.on("POST", "/syw/v2/contents/cover", [this](const platform::testing::RecordedRequest&) {
      return FakeAnswer::json(
          {{"cover", "http://media.test/covers/kept-" + std::to_string(++covers) + ".png?w=16"}});
    });
    service.on(
        "DELETE", "/syw/v2/contents/.*", [this](const platform::testing::RecordedRequest& call) {
          const std::string id = call.path.substr(call.path.rfind('/') + 1);
          std::lock_guard lock(recordsMutex);
          std::erase_if(records,
                        [&](const auto& record) { return record.value("content_id", "") == id; });
          return FakeAnswer::json(nlohmann::json::object());
        });
    platform::Dates::setNow(kStart);
    platform::NotificationCenter::defaultCenter().addObserver(
        YQUploadManager::kNewContentNotification, this,
        [this](const platform::Notification&) { ++announced; });
  }
  void answerNextPublish(FakeAnswer answer, bool stored) {
    std::lock_guard lock(recordsMutex);
    answerOnce = std::make_pair(std::move(answer), stored);
  }
  // Stores a published record as the service does; its id.
  std::string store(const platform::testing::RecordedRequest& call) { return store(call.json()); }
  std::string store(const nlohmann::json& body) {
    const std::string id = "c" + std::to_string(++published);
    const std::string text = body.value("content", "");
    const std::string cover = body.value("cover", "");
    // The time line's entry; "content" is kept for the tests' own checks and left out of pages.
    const nlohmann::json record = {{"content_id", id},
                                   {"content", text},
                                   {"content_type", body.value("content_type", "")},
                                   {"title", text.substr(0, 30)},
                                   {"summary", text.substr(0, 120)},
                                   {"pub_time", "12-01"},
                                   {"cover_middle", cover + "?size=middle"},
                                   {"cover_thumb", cover + "?size=thumb"},
                                   {"is_open", body.value("is_open", "")},
                                   {"check_status", "0"},
                                   {"encode_status", "0"},
                                   {"praise", 0},
                                   {"click", 0}};
    std::lock_guard lock(recordsMutex);
    records.insert(records.begin(), record);
    return id;
  }
  ~YQUploadManagerTest() override {
    platform::NotificationCenter::defaultCenter().removeObserversOf(this);
    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    YQDBManager::manager().setBusyWaitForTesting(YQDBManager::kBusyWaitMilliseconds);
    platform::ReachabilityMonitor::shared().resetForTesting();
    platform::Dates::setNow(std::nullopt);
  }

  // A video record waiting in the temporary folder as `name`.
  YQUploadTaskPtr taskOf(const std::string& name, std::int64_t size) {
    auto task = std::make_shared<YQUploadTask>();
    task->setFileURL(temporaryFile(name, size));
    task->objectType = "1";
    auto record = std::make_shared<YQContentDetailModel>();
    record->content_type = "2";
    record->is_open = "1";
    record->is_html = "0";
    record->content = "video " + name;
    record->cover = "http://media.test/covers/" + name + ".png?w=360&h=480";
    record->video_width = "360";
    record->video_height = "480";
    record->durationFormat = "00:42";
    task->detailModel = record;
    task->isbn_id = "9787";
    return task;
  }
  // The same as a real movie, which a refusal can save to the photo library.
  YQUploadTaskPtr movieTaskOf(const std::string& name) {
    auto task = taskOf(name, 0);
    platform::testing::MediaFixtures::writeMp4(task->fileURL(), 1, 160, 120);
    return task;
  }
  static YQUploadManager& queue() { return YQUploadManager::manager(); }
  std::vector<YQUploadTaskPtr> storedTasks(const std::string& userId = "1001") {
    std::vector<YQUploadTaskPtr> tasks;
    for (const auto readRows = YQDBManager::manager()
                                   .objectsAtTable(YQUploadManager::tableName(userId))
                                   .valueOrEvenIfUnknown({});
         const auto& object : readRows) {
      if (auto task = object.record<YQUploadTask>()) tasks.push_back(task);
    }
    return tasks;
  }
  std::vector<nlohmann::json> publishBodies() {
    std::vector<nlohmann::json> bodies;
    for (const auto& request : service.requests("POST", "/syw/v2/contents")) {
      bodies.push_back(request.json());
    }
    return bodies;
  }
  // "video twin.mp4" published, its answer lost before anything was stored, then published
  // again by the outbox at the next start: the task ended, told published, and the outbox's row
  // waits to check for a twin. The first call's body (to arrive late), or nothing when it did
  // not go so.
  std::optional<nlohmann::json> repeatedAfterALostAnswer() {
    losesPublishBeforeStoring = true;
    queue().addUploadTask(taskOf("twin.mp4", 1000));
    if (!waitFor([&] { return publishBodies().size() == 1 && !queue().currentTask(); })) {
      return std::nullopt;
    }
    losesPublishBeforeStoring = false;
    const auto first = publishBodies().at(0);
    restart();
    queue().startUploadTask();
    const bool checking = waitFor([&] {
      return recordsOf("video twin.mp4") == 1 && idle() && storedTasks().empty() &&
             outboxSteps() == std::vector<std::string>{"checkingTwins"};
    });
    return checking ? std::optional<nlohmann::json>(first) : std::nullopt;
  }
  // The steps of the account's outbox rows.
  std::vector<std::string> outboxSteps(const std::string& userId = "1001") {
    std::vector<std::string> steps;
    for (const auto& object : YQDBManager::manager()
                                  .objectsAtTable(YQOutbox::tableName(userId))
                                  .valueOrEvenIfUnknown({})) {
      steps.push_back(object.value().value("step", ""));
    }
    return steps;
  }
  // As the application signs in and out: the account's outbox resumes or ends with it.
  void signIn(const std::string& userId) {
    YQGlobalConfig::saveUserId(userId);
    YQAccountOutbox::signedIn();
    platform::NotificationCenter::defaultCenter().post(YQGlobalConfig::kSignInNotification);
  }
  void signOut() {
    YQGlobalConfig::removeUser();
    YQAccountOutbox::signedOut();
    queue().userDidSignOut();
  }
  std::size_t timelineReads() { return service.requests("GET", "/syw/v2/user/contents").size(); }
  bool idle() { return !queue().currentTask() && queue().uploadTasks().empty(); }
  // The records the service holds with this text.
  int recordsOf(const std::string& content) {
    std::lock_guard lock(recordsMutex);
    return static_cast<int>(std::count_if(records.begin(), records.end(), [&](const auto& r) {
      return r.value("content", "") == content;
    }));
  }
  // The recorded copies and covers kept beside tasks in the temporary folder.
  std::size_t keptFiles() {
    std::size_t count = 0;
    std::error_code ignored;
    for (const auto& entry :
         std::filesystem::directory_iterator(platform::Folders::temporary(), ignored)) {
      const auto name = entry.path().filename().string();
      if (name.find("-recorded") != std::string::npos || name.ends_with("-cover.png")) ++count;
    }
    return count;
  }
  // The program ends and starts again on the same home, a while later.
  void restart() {
    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    passTime(120);
    queue();
  }
  // The wall clock moves on (the main queue's clock does not).
  void passTime(double seconds) {
    now += seconds;
    platform::Dates::setNow(now);
  }
  static constexpr double kStart = 1.8e9;
  double now = kStart;
  int shown(const std::string& message) {
    const auto texts = driver.messages().texts();
    return static_cast<int>(std::count(texts.begin(), texts.end(), message));
  }
  // Chooses an action of the alert on top (this bare window lays out no buttons to tap).
  bool answerAlert(const std::string& title) {
    auto alert = driver.visibleAlert();
    auto action = alert ? alert->actionTitled(title) : nullptr;
    return action && alert->choose(action);
  }
  // Whether a shown window holds the strip's text (off screen or not).
  bool stripInDump() { return driver.dump().find("视频上传中") != std::string::npos; }

 public:
  std::atomic<int> published{0};
  std::atomic<bool> refuses{false};
  std::atomic<bool> failsWith5xx{false};
  std::atomic<bool> losesPublishBeforeStoring{false};
  std::atomic<bool> timelineFails{false};
  std::mutex recordsMutex;
  std::vector<nlohmann::json> records;
  std::optional<nlohmann::json> arrivesBeforeNextPublish;
  std::atomic<bool> refusesToken{false};
  std::atomic<bool> holdsPublish{false};
  std::atomic<bool> holdsTimeline{false};
  std::atomic<bool> dropsPublish{false};
  std::atomic<std::size_t> timelinePageSize{20};
  std::atomic<int> covers{0};
  // The next publish call's answer, and whether the record is stored before it.
  std::optional<std::pair<FakeAnswer, bool>> answerOnce;
  int announced = 0;
};

TEST_F(YQUploadManagerTest, ATaskIsUploadedPublishedAndAnnounced) {
  queue().addUploadTask(taskOf("a.mp4", 2 * kMiB + 1));
  ASSERT_EQ(storedTasks().size(), 1u) << "stored when added";
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  const auto bodies = publishBodies();
  ASSERT_EQ(bodies.size(), 1u);
  const std::string key = bodies[0].value("video_url", "");
  EXPECT_TRUE(key.starts_with("video/diary/")) << key;
  EXPECT_EQ(bodies[0].value("content", ""), "video a.mp4");
  EXPECT_EQ(bodies[0].value("isbn_id", ""), "9787");
  EXPECT_EQ(service.requests("POST", "/b/" + key).size(), 2u);  // initiated and completed
  EXPECT_EQ(partNumbersSent(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(announced, 1);
  driver.settle();
  EXPECT_EQ(driver.messages().texts(), std::vector<std::string>{"内容发布成功！"});
  EXPECT_TRUE(storedTasks().empty()) << "the row goes when the task ends";
}

// A post refused for what it is ends, and its recording is not thrown away: it is saved to the
// photo library, and the message says so. Nothing is published and no part stays at the storage.
TEST_F(YQUploadManagerTest, ARefusedPostEndsWithItsRecordingSavedToThePhotoLibrary) {
  struct Case {
    std::string name;
    std::function<void(YQUploadManagerTest&)> arrange;
    std::string message;
    int publishCalls;
    std::size_t aborts;  // a stored part is not left at the storage
    std::size_t saved;
  };
  const std::vector<Case> cases = {
      {"completion refused", [](auto& t) { t.refuseCompletion = true; },
       "视频上传失败，视频已保存到相册", 0, 1, 1},
      {"initiation refused", [](auto& t) { t.refuseInitiation = true; },
       "视频上传失败，视频已保存到相册", 0, 0, 1},
      {"publish refused", [](auto& t) { t.refuses = true; }, "内容含有不当信息，视频已保存到相册",
       1, 0, 1},
      {"empty file", [](auto&) {}, "视频上传失败，请重新发表", 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    refuseCompletion = refuseInitiation = false;
    refuses = false;
    c.arrange(*this);
    const std::size_t before = publishBodies().size();
    const std::size_t messages = driver.messages().texts().size();
    const std::size_t aborts = abortsSent().size();
    const std::size_t movies = savedMovies();
    auto task = c.saved ? movieTaskOf(c.name + ".mp4") : taskOf(c.name + ".mp4", 0);
    queue().addUploadTask(task);
    ASSERT_TRUE(waitFor([&] { return idle() && storedTasks().empty(); }));
    driver.settle();
    const auto texts = driver.messages().texts();
    ASSERT_EQ(texts.size(), messages + 1);
    EXPECT_EQ(texts.back(), c.message);
    EXPECT_EQ(publishBodies().size() - before, static_cast<std::size_t>(c.publishCalls));
    EXPECT_EQ(abortsSent().size() - aborts, c.aborts);
    EXPECT_EQ(savedMovies() - movies, c.saved);
    EXPECT_EQ(openUploadsWithParts(), 0u);
  }
  EXPECT_EQ(announced, 0);
}

// The program ends after the refusal was stored and before the recording was saved: the next
// start saves it and ends the post; nothing is sent again.
TEST_F(YQUploadManagerTest, ARefusalStoredBeforeTheSaveIsSavedAtTheNextStart) {
  auto task = movieTaskOf("refused.mp4");
  task->stage = YQUploadTask::Stage::Refused;
  task->refusal = "内容含有不当信息";
  task->userId = "1001";
  YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("1001"));
  restart();
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  ASSERT_TRUE(std::filesystem::exists(task->fileURL())) << "its row keeps the recording";
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return storedTasks().empty() && idle(); }));
  driver.settle();
  EXPECT_EQ(savedMovies(), 1u);
  EXPECT_EQ(shown("内容含有不当信息，视频已保存到相册"), 1);
  EXPECT_EQ(service.requestCount(), 0u) << "nothing is asked of the service or the storage";
}

// A refusal that cannot be stored (another program holds the database) is not acted on: a start
// would resume the upload the row still names, and the post would be published after it was
// told refused. Nothing is saved or told while the database is held; once it is free the post
// ends refused once, its parts aborted, never published.
TEST_F(YQUploadManagerTest, ARefusalIsActedOnOnlyOnceItIsStored) {
  holdFromPart = 1;
  refuseCompletion = true;
  queue().addUploadTask(movieTaskOf("refused-while-held.mp4"));
  ASSERT_TRUE(waitFor([&] { return partNumbersSent().size() == 1; }));
  WriteLock lock(YQDBManager::manager().databasePath());
  holdFromPart = 0;
  ASSERT_TRUE(waitFor([&] { return completions() >= 1; }));
  waitWithClock([&] { return savedMovies() > 0; }, 120);
  driver.settle();
  EXPECT_EQ(savedMovies(), 0u) << "nothing is saved before the refusal is stored";
  EXPECT_EQ(shown("视频上传失败，视频已保存到相册"), 0);

  lock.release();
  ASSERT_TRUE(waitWithClock([&] { return idle() && storedTasks().empty(); }, 30 * 60, 60));
  driver.settle();
  EXPECT_EQ(savedMovies(), 1u);
  EXPECT_EQ(shown("视频上传失败，视频已保存到相册"), 1);
  EXPECT_EQ(openUploadsWithParts(), 0u);
  EXPECT_TRUE(publishBodies().empty());
}

// A refused post whose recording was saved but whose row could not be ended (another program
// holds the database's write lock) stays in the queue as its row says, and is ended once the
// lock goes: its recording is saved once, in this run and at the next start.
TEST_F(YQUploadManagerTest, ARefusedPostWhoseRowCannotBeEndedIsEndedLaterAndSavedOnce) {
  auto task = movieTaskOf("refused-unended.mp4");
  task->stage = YQUploadTask::Stage::Refused;
  task->refusal = "内容含有不当信息";
  task->userId = "1001";
  YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("1001"));
  restart();
  WriteLock lock(YQDBManager::manager().databasePath());
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return savedMovies() == 1 && !queue().currentTask(); }));
  EXPECT_EQ(storedTasks().size(), 1u) << "the row stays while the database is held";
  EXPECT_EQ(queue().uploadTasks().size(), 1u) << "and so does its task";

  lock.release();
  ASSERT_TRUE(waitWithClock([&] { return storedTasks().empty() && idle(); }, 30 * 60, 60));
  EXPECT_EQ(keptFiles(), 0u);
  restart();
  queue().startUploadTask();
  EXPECT_TRUE(staysQuiet([&] { return savedMovies() > 1; }));
  driver.settle();
  EXPECT_EQ(savedMovies(), 1u);
  EXPECT_EQ(shown("内容含有不当信息，视频已保存到相册"), 1);
}

// A published post whose row could not be ended stays in the queue and is ended once the
// database is free: told published then, once, and neither published nor told again at the
// next start.
TEST_F(YQUploadManagerTest, APublishedPostWhoseRowCannotBeEndedIsEndedAndToldLater) {
  holdsPublish = true;
  queue().addUploadTask(taskOf("published-unended.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1; }));
  WriteLock lock(YQDBManager::manager().databasePath());
  service.releaseHeld();
  ASSERT_TRUE(waitFor([&] { return !queue().currentTask(); }));
  EXPECT_TRUE(staysQuiet([&] { return announced > 0; })) << "told when it ends";
  EXPECT_EQ(queue().uploadTasks().size(), 1u);

  lock.release();
  ASSERT_TRUE(waitWithClock([&] { return storedTasks().empty() && idle() && announced == 1; },
                            30 * 60, 60));
  restart();
  queue().startUploadTask();
  EXPECT_TRUE(staysQuiet([&] { return announced > 1 || publishBodies().size() > 1; }));
  driver.settle();
  EXPECT_EQ(shown("内容发布成功！"), 1);
  EXPECT_EQ(recordsOf("video published-unended.mp4"), 1);
}

// The upload completed but its row could not be moved to uploaded (the disk failed at that
// write): no publish call goes out on a stage the row does not hold. Later the storage is asked
// for the object, and the record is published once, without uploading again.
TEST_F(YQUploadManagerTest, APublishWaitsUntilTheRowHoldsTheUpload) {
  beforeNextCompletionAnswer([path = YQDBManager::manager().databasePath()] {
    failNextRowUpdates(path, YQUploadManager::tableName("1001"), 1);
  });
  queue().addUploadTask(taskOf("unstored.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return completions() == 1 && !queue().currentTask(); }));
  EXPECT_TRUE(staysQuiet([&] { return !publishBodies().empty(); }));
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::PartsStored);

  ASSERT_TRUE(waitWithClock([&] { return published == 1 && idle(); }, 120));
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 1; }));
  EXPECT_EQ(initiations(), 1u) << "not uploaded again";
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(announced, 1);
}

// A publish call without an answer is told once, with what becomes of the video: the
// transport's "网络连接中断" is not shown over it.
TEST_F(YQUploadManagerTest, APublishWithoutAnAnswerIsToldOnce) {
  dropsPublish = true;
  queue().addUploadTask(taskOf("told.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return shown("网络异常，视频稍后会再次发表") == 1; }));
  driver.settle();
  EXPECT_EQ(driver.messages().texts(), std::vector<std::string>{"网络异常，视频稍后会再次发表"});
}

// Every answer that is neither the record nor a refusal of it keeps the post, stored as sent:
// healed, a later start finds or publishes it, once. None of them shows "内容保存失败！".
TEST_F(YQUploadManagerTest, APublishAnsweredInAnyOtherWayIsKeptAndPublishedOnceLater) {
  struct Case {
    std::string name;
    FakeAnswer answer;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"a status curl cannot read", FakeAnswer::json({{"content_id", "x"}}, 1000), false},
      {"a redirection to a sign-in page",
       FakeAnswer::json({{"message", "moved"}}, 302).withHeader("Location", "/portal"), true},
      {"a 2xx that is no record", FakeAnswer::json(nlohmann::json::object()), true},
      {"a 2xx that is no JSON", FakeAnswer::text("<html>portal</html>", 200, "text/html"), false},
      {"408", FakeAnswer::json({{"message", "slow"}}, 408), false},
      {"429", FakeAnswer::json({{"message", "too many"}}, 429), false},
      {"401 without a token refusal", FakeAnswer::json({{"message", "who"}}, 401), false},
  };
  // What a hotel's network shows instead of the service.
  service.on("GET", "/portal", FakeAnswer::text("<html>sign in</html>", 200, "text/html"));
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "kept" + std::to_string(++run) + ".mp4";
    const auto before = publishBodies().size();
    answerNextPublish(c.answer, c.stored);
    queue().addUploadTask(taskOf(name, 1000));
    ASSERT_TRUE(
        waitFor([&] { return publishBodies().size() == before + 1 && !queue().currentTask(); }));
    driver.settle();
    EXPECT_EQ(shown("内容保存失败！"), 0);
    ASSERT_EQ(storedTasks().size(), 1u) << "kept";
    EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::PublishSent);

    restart();
    queue().startUploadTask();
    // A repeated call is followed by one more look at the time line, after the call's life.
    ASSERT_TRUE(waitWithClock([&] { return idle() && storedTasks().empty(); }, 120));
    EXPECT_EQ(recordsOf("video " + name), 1);
    EXPECT_EQ(publishBodies().size(), before + (c.stored ? 1 : 2));
  }
  EXPECT_EQ(savedMovies(), 0u);
}

TEST_F(YQUploadManagerTest, TasksRunOneAtATimeInTheOrderAdded) {
  holdFromPart = 1;
  queue().addUploadTask(taskOf("first.mp4", 1000));
  queue().addUploadTask(taskOf("second.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return partNumbersSent().size() == 1; }));
  EXPECT_TRUE(staysQuiet([&] { return initiations() > 1; }));
  ASSERT_TRUE(queue().currentTask());
  EXPECT_EQ(queue().currentTask()->fileName(), "first.mp4");
  EXPECT_EQ(queue().uploadTasks().size(), 2u);
  holdFromPart = 0;
  ASSERT_TRUE(waitFor([&] { return published == 2 && idle(); }));
  const auto bodies = publishBodies();
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_EQ(bodies[0].value("content", ""), "video first.mp4");
  EXPECT_EQ(bodies[1].value("content", ""), "video second.mp4");
  EXPECT_EQ(announced, 2);
}

// The completion stored the object and its answer was lost: its retry is told the upload is no
// more, and the storage is asked for the object before anything is sent again. The video is not
// uploaded again and the record is published once.
TEST_F(YQUploadManagerTest, ACompletionWhoseAnswerWasLostIsFoundAtTheStorageAndPublishedOnce) {
  cutCompletions = 1;
  queue().addUploadTask(taskOf("whole.mp4", 2 * kMiB + 1));
  // Each step of the clock gives the calls on their way a moment of real time: enough steps for
  // a loaded machine (the test ends at once when done).
  ASSERT_TRUE(waitWithClock([&] { return published == 1 && idle(); }, 20));
  EXPECT_EQ(completions(), 2u);
  EXPECT_EQ(initiations(), 1u);
  EXPECT_EQ(partNumbersSent(), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(service.requests("HEAD", "/b/.*").size(), 1u);
  EXPECT_EQ(publishBodies().size(), 1u);
  EXPECT_EQ(objects().size(), 1u);
  EXPECT_EQ(objects().begin()->second, 2 * kMiB + 1);
  EXPECT_TRUE(storedTasks().empty());
  driver.settle();
  EXPECT_EQ(shown("视频上传失败，请重新发表"), 0);
  EXPECT_EQ(shown("内容发布成功！"), 1);
}

// The initiation fails on every try of the storage client (the network comes back a little
// late): not now. The task is kept and tried again after a pause, and published then.
TEST_F(YQUploadManagerTest, AnUploadWhoseRetriesAreUsedUpIsKeptAndTriedAgainLater) {
  failInitiations = 4;
  queue().addUploadTask(taskOf("late.mp4", 1000));
  ASSERT_TRUE(waitWithClock([&] { return initiations() == 4 && !queue().currentTask(); }, 20));
  ASSERT_EQ(storedTasks().size(), 1u) << "kept";
  EXPECT_EQ(published, 0);
  driver.settle();
  EXPECT_EQ(shown("视频上传失败，请重新发表"), 0);
  ASSERT_TRUE(waitWithClock([&] { return published == 1 && idle(); }, 40));
  EXPECT_EQ(initiations(), 5u);
  EXPECT_TRUE(storedTasks().empty());
}

// The storage names the new upload while another connection holds the database's write lock:
// its row cannot name it, so no part is sent (a program ending now would leave parts that nobody
// can complete or abort). Nothing is removed; the task is tried again later, with a new upload.
TEST_F(YQUploadManagerTest, AnUploadSendsNoPartUntilItsRowNamesIt) {
  std::optional<WriteLock> lock;
  beforeNextInitiationAnswer(
      [&lock, file = YQDBManager::manager().databasePath()] { lock.emplace(file); });
  auto task = taskOf("unnamed.mp4", 2 * kMiB + 1);
  queue().addUploadTask(task);
  ASSERT_TRUE(waitFor([&] { return initiations() == 1 && !queue().currentTask(); }));
  EXPECT_TRUE(partNumbersSent().empty()) << "no part before the row names its upload";
  const auto rows = storedTasks();
  ASSERT_EQ(rows.size(), 1u) << "kept";
  EXPECT_EQ(rows[0]->stage, YQUploadTask::Stage::Exported);
  EXPECT_FALSE(rows[0]->uploadId);
  EXPECT_TRUE(std::filesystem::exists(task->fileURL()));
  // The upload no row names is ended at the storage, not left there.
  EXPECT_EQ(abortsSent(), std::vector<std::string>{"U1"});
  EXPECT_EQ(published, 0);

  lock.reset();
  ASSERT_TRUE(waitWithClock([&] { return published == 1 && idle(); }, 120));
  EXPECT_EQ(initiations(), 2u);
  EXPECT_TRUE(partNumbersSent("U1").empty());
  EXPECT_EQ(partNumbersSent("U2"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(publishBodies().size(), 1u);
}

// One failed credentials call sets its task aside: the next task goes on in the same run, and
// the first is tried again after a pause.
TEST_F(YQUploadManagerTest, AFailedCredentialsCallSetsItsTaskAsideAndTheNextGoesOn) {
  refuseCredentialsTimes = 1;
  queue().addUploadTask(taskOf("first.mp4", 1000));
  queue().addUploadTask(taskOf("second.mp4", 1000));
  ASSERT_TRUE(
      waitFor([&] { return recordsOf("video second.mp4") == 1 && storedTasks().size() == 1; }));
  EXPECT_EQ(recordsOf("video first.mp4"), 0);
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->fileName(), "first.mp4");
  ASSERT_TRUE(waitWithClock([&] { return recordsOf("video first.mp4") == 1 && idle(); }, 40));
  EXPECT_TRUE(storedTasks().empty());
}

// A 403 on the abort is the credential's, not the upload's: the row stays dropped and the
// abort is tried again, until the storage has let the parts go.
TEST_F(YQUploadManagerTest, AnAbortDeniedForItsCredentialKeepsTheRowUntilTheAbortIsDone) {
  auto task = taskOf("dropped.mp4", 10);
  task->stage = YQUploadTask::Stage::Dropped;
  task->uploadId = "U99";
  task->objectKey = "video/diary/dropped.mp4";
  YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("1001"));
  denyAborts = true;
  restart();
  queue().loadStoredTasks();
  ASSERT_TRUE(waitFor([&] { return abortsSent().size() == 1; }));
  EXPECT_TRUE(staysQuiet([&] { return storedTasks().empty(); }));
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::Dropped);
  denyAborts = false;
  ASSERT_TRUE(waitWithClock([&] { return storedTasks().empty(); }, 40));
  EXPECT_EQ(abortsSent(), (std::vector<std::string>{"U99", "U99"}));
}

// A publish call whose answer was lost may still be on its way (held by a slow network): its
// effect is read from the time line only once its life has passed, so that a sign-in soon after
// does not publish it again.
TEST_F(YQUploadManagerTest, AnUnansweredPublishIsSentAgainOnlyOnceTheCallsLifeHasPassed) {
  losesPublishBeforeStoring = true;
  auto task = taskOf("held.mp4", 1000);
  queue().addUploadTask(task);
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1 && !queue().currentTask(); }));
  losesPublishBeforeStoring = false;
  const auto body = publishBodies().at(0);

  passTime(20);
  signOut();
  signIn("1001");
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 1; }));
  store(body);  // the held call reaches the service
  passTime(60);
  ASSERT_TRUE(waitWithClock([&] { return idle() && storedTasks().empty(); }, 90));
  EXPECT_EQ(publishBodies().size(), 1u);
  EXPECT_EQ(recordsOf("video held.mp4"), 1);
}

// A repeated publish call stored its record, and the earlier call then arrived too: the time
// line read once more later finds the later twin and deletes it with the user's delete call.
TEST_F(YQUploadManagerTest, ALateTwinOfARepeatedPublishIsDeletedSoThatOneRecordStays) {
  losesPublishBeforeStoring = true;
  queue().addUploadTask(taskOf("twin.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1 && !queue().currentTask(); }));
  losesPublishBeforeStoring = false;
  const auto first = publishBodies().at(0);

  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] {
    return recordsOf("video twin.mp4") == 1 && idle() && storedTasks().empty() &&
           outboxSteps() == std::vector<std::string>{"checkingTwins"};
  }));
  EXPECT_EQ(publishBodies().size(), 2u);
  EXPECT_EQ(announced, 1) << "told when its record was stored";
  std::string kept;
  {
    std::lock_guard lock(recordsMutex);
    kept = records.at(0).value("content_id", "");
  }
  const std::string late = store(first);  // the first call arrives, late
  ASSERT_EQ(recordsOf("video twin.mp4"), 2);

  passTime(120);
  ASSERT_TRUE(waitWithClock([&] { return outboxSteps().empty(); }, 90));
  const auto deletes = service.requests("DELETE", "/syw/v2/contents/.*");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].path, "/syw/v2/contents/" + late);
  EXPECT_EQ(recordsOf("video twin.mp4"), 1);
  std::lock_guard lock(recordsMutex);
  EXPECT_EQ(records.at(0).value("content_id", ""), kept);
}

// The first publish answer is lost before the service stored anything, and the outbox's repeat
// after the call's life is refused for what the post is: once the earlier call can no longer
// arrive, the queue hears the refusal, saves the recording and says so, and nothing more is
// published.
TEST_F(YQUploadManagerTest, ARefusedRepeatOfAnUnansweredPublishIsToldAndItsRecordingSaved) {
  losesPublishBeforeStoring = true;
  queue().addUploadTask(movieTaskOf("refused-repeat.mp4"));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1 && !queue().currentTask(); }));
  losesPublishBeforeStoring = false;
  refuses = true;
  const std::size_t movies = savedMovies();
  ASSERT_TRUE(waitWithClock([&] { return publishBodies().size() == 2; }, 120));
  ASSERT_TRUE(waitWithClock([&] { return idle() && storedTasks().empty(); }, 120));
  driver.settle();
  EXPECT_EQ(shown("内容含有不当信息，视频已保存到相册"), 1);
  EXPECT_EQ(savedMovies() - movies, 1u);
  EXPECT_TRUE(outboxSteps().empty());
  waitWithClock([] { return false; }, 3700, 60);
  EXPECT_EQ(publishBodies().size(), 2u) << "nothing more is published";
  EXPECT_EQ(announced, 0);
}

// A sign-out and sign-in while the repeat's twin look waits for the call's life does not cut the
// wait: the look runs once the life has passed, and finds the late copy that arrived meanwhile.
TEST_F(YQUploadManagerTest, ASignInDuringTheTwinWaitDoesNotCutIt) {
  const auto first = repeatedAfterALostAnswer();
  ASSERT_TRUE(first);
  const auto reads = timelineReads();
  passTime(20);
  signOut();
  signIn("1001");
  EXPECT_TRUE(staysQuiet([&] { return timelineReads() > reads; }))
      << "the look waits for the call's life";
  const std::string late = store(*first);  // the first call arrives, late

  passTime(120);
  ASSERT_TRUE(waitWithClock([&] { return outboxSteps().empty(); }, 90));
  const auto deletes = service.requests("DELETE", "/syw/v2/contents/.*");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].path, "/syw/v2/contents/" + late);
  EXPECT_EQ(recordsOf("video twin.mp4"), 1);
}

// The twin look answers after another account signed in: nothing is deleted with that account's
// token; the outbox's row waits for its owner, whose next sign-in looks again and deletes the
// twin.
TEST_F(YQUploadManagerTest, ATwinLookAnsweredAfterAnotherAccountSignedInDeletesNothing) {
  const auto first = repeatedAfterALostAnswer();
  ASSERT_TRUE(first);
  store(*first);  // the late copy
  holdsTimeline = true;
  const auto reads = timelineReads();
  passTime(120);
  ASSERT_TRUE(waitWithClock([&] { return timelineReads() > reads; }, 90));
  signOut();
  signIn("2002");
  holdsTimeline = false;
  service.releaseHeld();
  EXPECT_TRUE(
      staysQuiet([&] { return !service.requests("DELETE", "/syw/v2/contents/.*").empty(); }));
  EXPECT_EQ(outboxSteps("1001"), std::vector<std::string>{"checkingTwins"});

  signOut();
  signIn("1001");
  ASSERT_TRUE(waitWithClock([&] { return outboxSteps().empty(); }, 90));
  EXPECT_EQ(service.requests("DELETE", "/syw/v2/contents/.*").size(), 1u);
  EXPECT_EQ(recordsOf("video twin.mp4"), 1);
}

// The other order: the earlier call arrives after the time line was read for it but before the
// repeat is stored, so that the earlier call's record is the older one: the repeat's, which the
// user was told of, stays, and the other is deleted.
TEST_F(YQUploadManagerTest, AnEarlierCallStoredJustBeforeTheRepeatLeavesOneRecord) {
  losesPublishBeforeStoring = true;
  queue().addUploadTask(taskOf("twin.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1 && !queue().currentTask(); }));
  losesPublishBeforeStoring = false;
  {
    std::lock_guard lock(recordsMutex);
    arrivesBeforeNextPublish = publishBodies().at(0);
  }

  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] {
    return recordsOf("video twin.mp4") == 2 && idle() && storedTasks().empty() &&
           outboxSteps() == std::vector<std::string>{"checkingTwins"};
  }));
  std::string repeat;
  std::string first;
  {
    std::lock_guard lock(recordsMutex);
    repeat = records.at(0).value("content_id", "");
    first = records.at(1).value("content_id", "");
  }

  passTime(120);
  ASSERT_TRUE(waitWithClock([&] { return outboxSteps().empty(); }, 90));
  const auto deletes = service.requests("DELETE", "/syw/v2/contents/.*");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].path, "/syw/v2/contents/" + first);
  EXPECT_EQ(recordsOf("video twin.mp4"), 1);
  std::lock_guard lock(recordsMutex);
  EXPECT_EQ(records.at(0).value("content_id", ""), repeat);
}

// A publish call without a known answer, settled in the same run: the outbox's row looks on the
// time line by itself, and the task's later try joins it (or, its row settled and gone, looks
// first). Found: one record, the task ends, no second call. Not there after the call's life:
// published again, once. A time line that cannot be read settles nothing: nothing is sent or
// deleted until it can.
TEST_F(YQUploadManagerTest, AnUnansweredPublishIsSettledInTheSameRunAsTheTimeLineTells) {
  struct Case {
    std::string name;
    std::atomic<bool>* fault;
    bool stored;
  };
  const std::vector<Case> cases = {
      {"the answer lost, the record stored", &dropsPublish, true},
      {"the answer lost, nothing stored", &losesPublishBeforeStoring, false},
      {"a 5xx, nothing stored", &failsWith5xx, false},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "settled" + std::to_string(++run) + ".mp4";
    const auto before = publishBodies().size();
    const auto deletes = service.requests("DELETE", "/syw/v2/contents/.*").size();
    *c.fault = true;
    queue().addUploadTask(taskOf(name, 1000));
    ASSERT_TRUE(
        waitFor([&] { return publishBodies().size() == before + 1 && !queue().currentTask(); }));
    *c.fault = false;
    // The time line was read before the call; every look after it cannot tell.
    timelineFails = true;
    EXPECT_FALSE(waitWithClock([&] { return publishBodies().size() > before + 1; }, 240));
    EXPECT_EQ(storedTasks().size(), 1u) << "kept while nothing can tell";
    EXPECT_EQ(recordsOf("video " + name), c.stored ? 1 : 0);

    timelineFails = false;
    ASSERT_TRUE(waitWithClock([&] { return idle() && outboxSteps().empty(); }, 30 * 60, 10));
    EXPECT_EQ(recordsOf("video " + name), 1);
    EXPECT_EQ(publishBodies().size(), before + (c.stored ? 1 : 2));
    EXPECT_EQ(service.requests("DELETE", "/syw/v2/contents/.*").size(), deletes);
    EXPECT_TRUE(storedTasks().empty());
    EXPECT_EQ(announced, run);
  }
}

// The outbox settled the publish and its row went, but the program ended before the task's row
// moved on: the task is found at publish sent and nothing in the outbox. Its call is not made
// again blindly: the outbox looks first, finds the record, and the task ends. A time written by
// a clock far ahead holds the look back no longer than a call's life.
TEST_F(YQUploadManagerTest, ATaskAtPublishSentWhoseOutboxRowWentIsFoundNotSentAgain) {
  for (const double ahead : {0.0, 24.0 * 3600}) {
    SCOPED_TRACE(ahead);
    const std::string name = ahead > 0 ? "ahead.mp4" : "settled.mp4";
    auto task = taskOf(name, 1000);
    task->userId = "1001";
    task->objectKey = "video/diary/" + name;
    task->detailModel->video_url = task->objectKey;
    task->stage = YQUploadTask::Stage::PublishSent;
    task->settleAfter = now + ahead + YQRequest::kCallLife;
    ASSERT_TRUE(YQDBManager::manager().insertObject(task, task->fileName(),
                                                    YQUploadManager::tableName("1001")));
    store({{"content", "video " + name},
           {"content_type", "2"},
           {"cover", task->detailModel->cover.value_or("")}});
    const auto announcedBefore = announced;

    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    queue().startUploadTask();
    ASSERT_TRUE(
        waitWithClock([&] { return idle() && storedTasks().empty(); }, YQRequest::kCallLife + 60));
    EXPECT_TRUE(publishBodies().empty());
    EXPECT_EQ(recordsOf("video " + name), 1);
    EXPECT_EQ(announced, announcedBefore + 1);
    EXPECT_TRUE(outboxSteps().empty());
  }
}

// After a repeat stored the post, the late copy the first call made stands beside it a while,
// and the user deletes the repeat's copy (from another phone) before the twin check: the late
// copy may be the one the user chose to keep of the two, and stays.
TEST_F(YQUploadManagerTest, AKeptCopyTheUserDeletedBeforeTheTwinCheckLeavesTheOtherStanding) {
  const auto first = repeatedAfterALostAnswer();
  ASSERT_TRUE(first);
  const std::string late = store(*first);  // the first call arrives, late
  waitWithClock([] { return false; }, YQOutbox::kTwinLookPause + 2);
  {
    std::lock_guard lock(recordsMutex);
    std::erase_if(records,
                  [&](const auto& record) { return record.value("content_id", "") != late; });
  }

  passTime(120);
  ASSERT_TRUE(waitWithClock([&] { return outboxSteps().empty(); }, 90));
  EXPECT_TRUE(service.requests("DELETE", "/syw/v2/contents/.*").empty());
  EXPECT_EQ(recordsOf("video twin.mp4"), 1);
}

// A task at checking, written by an earlier version (its repeat stored it, and it was told
// then): the outbox takes up its twin check, the late copy goes, and it is not told again.
TEST_F(YQUploadManagerTest, ATaskAtCheckingFromAnEarlierVersionHasItsTwinCheckedByTheOutbox) {
  auto task = taskOf("earlier.mp4", 1000);
  task->userId = "1001";
  task->objectKey = "video/diary/earlier.mp4";
  task->detailModel->video_url = task->objectKey;
  const nlohmann::json body = {{"content", "video earlier.mp4"},
                               {"content_type", "2"},
                               {"cover", task->detailModel->cover.value_or("")}};
  const std::string late = store(body);
  task->publishedAs = store(body);
  task->stage = YQUploadTask::Stage::Checking;
  task->settleAfter = now + YQRequest::kCallLife;
  ASSERT_TRUE(YQDBManager::manager().insertObject(task, task->fileName(),
                                                  YQUploadManager::tableName("1001")));

  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitWithClock([&] { return idle() && outboxSteps().empty(); }, 120));
  const auto deletes = service.requests("DELETE", "/syw/v2/contents/.*");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].path, "/syw/v2/contents/" + late);
  EXPECT_EQ(recordsOf("video earlier.mp4"), 1);
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_TRUE(publishBodies().empty());
  EXPECT_EQ(announced, 0);
}

// The user signs out while the publish call is unanswered, and another account signs in: the
// call's answer and the call's life pass in that session, and nothing is called with its token.
// The first account's next sign-in settles the post: found, told once, no second call.
TEST_F(YQUploadManagerTest, ASignOutWhileThePublishIsUnansweredLeavesItToItsOwnAccount) {
  holdsPublish = true;
  queue().addUploadTask(taskOf("away.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1; }));
  signOut();
  signIn("2002");
  const std::string othersToken = YQRequest::authorizationValue();
  holdsPublish = false;
  service.releaseHeld();
  passTime(120);
  EXPECT_FALSE(waitWithClock([&] { return announced > 0; }, 120));
  for (const auto& request : service.requests()) {
    EXPECT_NE(request.header("Authorization").value_or(""), othersToken) << request.target;
  }
  EXPECT_EQ(storedTasks("1001").size(), 1u);

  signOut();
  signIn("1001");
  ASSERT_TRUE(waitWithClock([&] { return idle() && outboxSteps().empty(); }, 120));
  EXPECT_EQ(publishBodies().size(), 1u);
  EXPECT_EQ(recordsOf("video away.mp4"), 1);
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(storedTasks("1001").empty());
}

TEST_F(YQUploadManagerTest, StoredTasksComeNewestFirstAndANewTaskGoesBehindThem) {
  refuseCredentials = true;  // every task is set aside in turn
  for (const auto* name : {"old.mp4", "newer.mp4"}) {
    auto task = taskOf(name, 1000);
    YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("1001"));
  }
  queue().addUploadTask(taskOf("added.mp4", 1000));
  std::vector<std::string> names;
  for (const auto& task : queue().uploadTasks()) names.push_back(task->fileName());
  EXPECT_EQ(names, (std::vector<std::string>{"newer.mp4", "old.mp4", "added.mp4"}));
  // Each in turn has its credentials refused and is set aside, in the queue's order.
  ASSERT_TRUE(waitFor([&] { return credentialRequests() == 3 && !queue().currentTask(); }));
  driver.settle();
  EXPECT_EQ(
      driver.messages().texts(),
      (std::vector<std::string>{"初始化阿里云服务失败", "初始化云服务失败", "初始化阿里云服务失败",
                                "初始化云服务失败", "初始化阿里云服务失败", "初始化云服务失败"}));
  // None is taken again before its pause.
  queue().startUploadTask();
  EXPECT_TRUE(staysQuiet([&] { return credentialRequests() > 3; }));
  EXPECT_EQ(storedTasks().size(), 3u);
}

TEST_F(YQUploadManagerTest, AnInterruptedTaskContinuesInAFreshManagerAfterItsStoredParts) {
  holdFromPart = 2;  // the upload is stopped during part 2
  queue().addUploadTask(taskOf("long.mp4", 3 * kMiB));
  ASSERT_TRUE(waitFor([&] {
    auto stored = storedTasks();
    return partNumbersSent().size() == 2 && stored.size() == 1 && stored[0]->partInfo.size() == 1;
  }));
  YQUploadManager::resetForTesting();  // the application stops
  const auto stored = storedTasks().at(0);
  ASSERT_TRUE(stored->uploadId && stored->objectKey);
  EXPECT_EQ(stored->partInfo[0]->partNumber, 1);
  EXPECT_EQ(stored->partInfo[0]->eTag, "E1");
  EXPECT_EQ(stored->partInfo[0]->size, kMiB);
  EXPECT_EQ(stored->taskProgress, 33);
  EXPECT_EQ(stored->detailModel->content, "video long.mp4");
  holdFromPart = 0;

  // Started again: the strip shows the stored percentage until the first report.
  holdCredentials = true;
  queue().showTaskHud();
  ASSERT_TRUE(waitFor([&] { return credentialRequests() == 2; }));
  EXPECT_EQ(queue().currentTaskProgress(), 33);
  ASSERT_TRUE(queue().tipLabel());
  EXPECT_EQ(queue().tipLabel()->text(), "视频上传中 33%");
  EXPECT_EQ(queue().window()->frame().origin.y, 0);

  YQUploadManager::resetForTesting();
  holdCredentials = false;
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_EQ(initiations(), 1u) << "no new upload";
  EXPECT_EQ(partNumbersSent(*stored->uploadId), (std::vector<int>{1, 2, 2, 3}))
      << "part 1 is not sent again";
  EXPECT_EQ(completedParts()[*stored->uploadId], (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(publishBodies().at(0).value("video_url", ""), *stored->objectKey);
}

// The storage ended the stored upload meanwhile (it expired there): the video is sent again
// whole under a new upload, and the row says so before that upload begins.
TEST_F(YQUploadManagerTest, AStoredUploadTheStorageNoLongerKnowsStartsAgainFromTheFirstPart) {
  holdFromPart = 2;
  queue().addUploadTask(taskOf("expired.mp4", 3 * kMiB));
  ASSERT_TRUE(waitFor([&] {
    auto stored = storedTasks();
    return stored.size() == 1 && stored[0]->partInfo.size() == 1;
  }));
  YQUploadManager::resetForTesting();
  const auto first = storedTasks().at(0);
  ASSERT_TRUE(first->uploadId);
  forgetUpload(*first->uploadId);

  // The new upload is held at its first part, and the program ends there.
  holdFromPart = 1;
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] {
    auto stored = storedTasks();
    return initiations() == 2 && stored.size() == 1 && stored[0]->uploadId &&
           *stored[0]->uploadId != *first->uploadId;
  }));
  const auto second = storedTasks().at(0);
  EXPECT_EQ(second->stage, YQUploadTask::Stage::PartsStored);
  EXPECT_TRUE(second->partInfo.empty());
  EXPECT_EQ(second->taskProgress, 0);
  ASSERT_TRUE(second->objectKey);
  EXPECT_NE(*second->objectKey, *first->objectKey);
  YQUploadManager::resetForTesting();

  holdFromPart = 0;
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_EQ(initiations(), 2u);
  EXPECT_EQ(completedParts()[*second->uploadId], (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(completedParts().count(*first->uploadId), 0u);
  EXPECT_EQ(publishBodies().at(0).value("video_url", ""), *second->objectKey);
  EXPECT_EQ(shown("视频上传失败，请重新发表"), 0);
  EXPECT_EQ(recordsOf("video expired.mp4"), 1);
}

TEST_F(YQUploadManagerTest, AUserChangeStopsTheUploadAndTheFirstUsersReturnResumesIt) {
  holdFromPart = 2;
  queue().addUploadTask(taskOf("mine.mp4", 2 * kMiB));
  ASSERT_TRUE(waitFor([&] {
    auto stored = storedTasks();
    return partNumbersSent().size() == 2 && stored.size() == 1 && stored[0]->partInfo.size() == 1;
  }));
  const std::string uploadId = *storedTasks()[0]->uploadId;

  signIn("1001");  // the same user: nothing changes
  EXPECT_TRUE(queue().currentTask());

  signIn("2002");
  EXPECT_EQ(queue().userId(), "2002");
  EXPECT_FALSE(queue().currentTask());
  EXPECT_TRUE(queue().uploadTasks().empty());
  holdFromPart = 0;
  EXPECT_TRUE(staysQuiet([&] { return published > 0 || completions() > 0; }));
  EXPECT_TRUE(storedTasks("2002").empty()) << "rows stay in their own user's table";
  ASSERT_EQ(storedTasks("1001").size(), 1u);
  EXPECT_EQ(storedTasks("1001")[0]->partInfo.size(), 1u);

  signIn("1001");
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_EQ(initiations(), 1u);
  EXPECT_EQ(completedParts()[uploadId], (std::vector<int>{1, 2}));
  EXPECT_TRUE(storedTasks("1001").empty());
}

// The strip exists while a task is current: an empty queue shows none, and none stays behind
// once the queue runs empty or the user signs out.
TEST_F(YQUploadManagerTest, TheStripSlidesInOnlyWithATaskAndShowsItsPercentage) {
  queue().showTaskHud();  // an empty queue: it is never shown
  queue().hideTaskHud();
  driver.advance(1);
  EXPECT_FALSE(queue().window());
  EXPECT_FALSE(stripInDump());

  holdFromPart = 2;
  queue().addUploadTask(taskOf("s.mp4", 2 * kMiB));
  queue().showTaskHud();
  auto strip = queue().window();
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip->windowLevel(), platform::WindowLevel::Alert);
  EXPECT_EQ(strip->backgroundColor(), platform::Color::black());
  EXPECT_TRUE(strip->isVisible());
  EXPECT_FALSE(strip->isKeyWindow());
  EXPECT_EQ(queue().tipLabel()->frame(), (platform::Rect{0, 0, 375, 20}));
  EXPECT_EQ(queue().tipLabel()->textColor(), platform::Color::white());
  EXPECT_EQ(strip->frame(), (platform::Rect{0, 0, 375, 20}));
  EXPECT_EQ(queue().tipLabel()->text(), "视频上传中 0%");
  EXPECT_TRUE(stripInDump());
  ASSERT_TRUE(waitFor([&] { return queue().currentTaskProgress() >= 50; }));
  EXPECT_EQ(queue().tipLabel()->text(),
            "视频上传中 " + std::to_string(queue().currentTaskProgress()) + "%");

  queue().hideTaskHud();
  EXPECT_EQ(strip->frame(), (platform::Rect{0, -20, 375, 20}));
  driver.advance(1);
  holdFromPart = 0;
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_FALSE(queue().window()) << "an empty queue has no strip";
  EXPECT_FALSE(stripInDump());

  // Signed out in the middle of an upload shown in the strip: it goes with the upload.
  holdFromPart = 1;
  const std::size_t partsBefore = partNumbersSent().size();
  queue().addUploadTask(taskOf("t.mp4", 2 * kMiB));
  queue().showTaskHud();
  ASSERT_TRUE(queue().window());
  ASSERT_TRUE(waitFor([&] { return partNumbersSent().size() > partsBefore; }));
  YQGlobalConfig::removeUser();
  queue().userDidSignOut();
  EXPECT_FALSE(queue().window());
  EXPECT_FALSE(stripInDump());
  holdFromPart = 0;
  EXPECT_TRUE(staysQuiet([&] { return published > 1; }));
}

TEST_F(YQUploadManagerTest, ClearingTheCacheKeepsTheVideosOfStoredTasksUntilTheyEnd) {
  using platform::TemporaryFiles;
  // A task stored earlier (found when the queue loads its table) and one added now.
  auto stored = taskOf("stored.mp4", 1000);
  YQDBManager::manager().insertObject(stored, stored->fileName(),
                                      YQUploadManager::tableName("1001"));
  holdFromPart = 2;
  queue().addUploadTask(taskOf("added.mp4", 3 * kMiB));
  const auto storedFile = platform::Folders::temporary() / "stored.mp4";
  const auto addedFile = platform::Folders::temporary() / "added.mp4";
  const auto other = temporaryFile("other.tmp", 10);
  EXPECT_TRUE(TemporaryFiles::shared().isInUse(storedFile));
  EXPECT_TRUE(TemporaryFiles::shared().isInUse(addedFile));
  // The stored task is published first; the added one stops during its part 2.
  ASSERT_TRUE(waitFor([&] {
    auto rows = storedTasks();
    return published == 1 && rows.size() == 1 && rows[0]->partInfo.size() == 1;
  }));

  EXPECT_FALSE(TemporaryFiles::shared().isInUse(storedFile)) << "released when its task ended";
  EXPECT_TRUE(TemporaryFiles::shared().isInUse(addedFile));
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());  // "清除缓存"
  EXPECT_TRUE(std::filesystem::exists(addedFile));
  EXPECT_FALSE(std::filesystem::exists(other)) << "the rest of the folder goes";

  holdFromPart = 0;
  ASSERT_TRUE(waitFor([&] { return published == 2 && idle(); }));
  driver.settle();
  EXPECT_EQ(driver.messages().texts(),
            (std::vector<std::string>{"内容发布成功！", "内容发布成功！"}));
  EXPECT_EQ(completions(), 2u);
  EXPECT_FALSE(TemporaryFiles::shared().isInUse(addedFile)) << "released when the task ends";
}

TEST_F(YQUploadManagerTest, SignOutStopsTheUploadAndTheTaskGoesOnAtTheNextSignIn) {
  holdFromPart = 2;
  queue().addUploadTask(taskOf("mine.mp4", 2 * kMiB));
  ASSERT_TRUE(waitFor([&] {
    auto stored = storedTasks();
    return partNumbersSent().size() == 2 && stored.size() == 1 && stored[0]->partInfo.size() == 1;
  }));
  const std::string uploadId = *storedTasks()[0]->uploadId;
  const auto file = platform::Folders::temporary() / "mine.mp4";

  YQGlobalConfig::removeUser();
  queue().userDidSignOut();
  EXPECT_FALSE(queue().userId());
  EXPECT_FALSE(queue().currentTask());
  EXPECT_TRUE(queue().uploadTasks().empty());
  holdFromPart = 0;
  EXPECT_TRUE(staysQuiet([&] { return published > 0 || completions() > 0; }))
      << "no upload and no publishing without a user";
  ASSERT_EQ(storedTasks().size(), 1u) << "the row stays";
  EXPECT_EQ(storedTasks()[0]->partInfo.size(), 1u);
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  EXPECT_TRUE(std::filesystem::exists(file)) << "the file stays too";

  signIn("1001");
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_EQ(initiations(), 1u);
  EXPECT_EQ(completedParts()[uploadId], (std::vector<int>{1, 2}));
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(announced, 1);
}

TEST_F(YQUploadManagerTest, APublishRefusedForWantOfATokenKeepsTheTaskForTheNextSignIn) {
  refusesToken = true;
  queue().addUploadTask(taskOf("late.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1 && !queue().currentTask(); }));
  driver.settle();
  EXPECT_TRUE(driver.messages().texts().empty()) << "nothing was lost, nothing to report";
  ASSERT_EQ(storedTasks().size(), 1u);
  const auto kept = storedTasks()[0];
  ASSERT_TRUE(kept->objectKey);
  EXPECT_TRUE(kept->isUploaded());
  EXPECT_EQ(kept->detailModel->video_url, kept->objectKey);
  EXPECT_TRUE(
      platform::TemporaryFiles::shared().isInUse(platform::Folders::temporary() / "late.mp4"));
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 1; })) << "no retry meanwhile";

  refusesToken = false;
  signIn("1001");
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_EQ(initiations(), 1u) << "the video is not uploaded again";
  EXPECT_EQ(completions(), 1u);
  EXPECT_EQ(credentialRequests(), 1u);
  EXPECT_EQ(publishBodies().back().value("video_url", ""), *kept->objectKey);
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(announced, 1);
}

// The program ended between "发表" and the credentials' answer: the record was stored with the
// recorded video and the cover beside it; the next start asks for the credentials, exports it,
// sends the cover and publishes it, and nothing of it stays behind.
TEST_F(YQUploadManagerTest, ATaskKeptAtThePressIsExportedAndPublishedAtTheNextStart) {
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("later.mp4", 1);
  std::filesystem::remove(task->fileURL());
  ASSERT_TRUE(queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  std::filesystem::remove(recorded);  // the next recording takes its place
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::Kept);
  EXPECT_EQ(storedTasks()[0]->detailModel->content, "video later.mp4");

  restart();
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  EXPECT_TRUE(std::filesystem::exists(task->recordedFileURL()));
  EXPECT_TRUE(std::filesystem::exists(task->coverFileURL()));

  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }, 60));
  const auto bodies = publishBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("content", ""), "video later.mp4");
  EXPECT_EQ(bodies[0].value("cover", ""), "http://media.test/covers/kept-1.png?w=16");
  EXPECT_TRUE(bodies[0].value("video_url", "").starts_with("video/diary/"));
  EXPECT_EQ(service.requests("POST", "/syw/v2/contents/cover").size(), 1u);
  EXPECT_EQ(keptFiles(), 0u);
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(announced, 1);
}

// A start while another program holds the database (a backup tool's exclusive lock) cannot read
// which files the stored tasks name: nothing is removed, and the task goes on once the lock goes.
TEST_F(YQUploadManagerTest, AStartWhileTheDatabaseIsLockedRemovesNothingAndGoesOnLater) {
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("locked-start.mp4", 1);
  std::filesystem::remove(task->fileURL());
  ASSERT_TRUE(queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  std::filesystem::remove(recorded);

  WriteLock lock(YQDBManager::manager().databasePath(), "BEGIN EXCLUSIVE");
  restart();
  queue().startUploadTask();
  EXPECT_TRUE(std::filesystem::exists(task->recordedFileURL())) << "the user's only copy";
  EXPECT_TRUE(std::filesystem::exists(task->coverFileURL()));
  EXPECT_TRUE(staysQuiet([&] { return initiations() > 0; }));
  lock.release();

  ASSERT_TRUE(waitWithClock([&] { return published == 1 && idle(); }, 60));
  EXPECT_EQ(publishBodies().size(), 1u);
  EXPECT_EQ(keptFiles(), 0u);
  EXPECT_TRUE(storedTasks().empty());
}

// A start while another program holds the database puts its sweep off and reads the rows off
// the main queue later. A press that keeps its recording and writes its row after that read and
// before the read's end reaches the main queue keeps its files: the sweep does not take them.
TEST_F(YQUploadManagerTest, APressBetweenThePutOffReadAndItsEndKeepsItsRecording) {
  std::optional<WriteLock> lock;
  lock.emplace(YQDBManager::manager().databasePath(), "BEGIN EXCLUSIVE");
  restart();
  lock.reset();
  std::promise<void> read;
  std::promise<void> goOn;
  auto letGo = goOn.get_future().share();
  YQUploadManager::setAfterStoredReadForTesting([&read, letGo] {
    read.set_value();
    letGo.wait();
  });
  platform::MainQueue::shared().advance(60);
  const bool readDone =
      read.get_future().wait_for(std::chrono::seconds(20)) == std::future_status::ready;

  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("pressed-meanwhile.mp4", 1);
  std::filesystem::remove(task->fileURL());
  const bool kept = queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9));
  goOn.set_value();
  YQUploadManager::setAfterStoredReadForTesting(nullptr);
  ASSERT_TRUE(readDone) << "the put-off read did not run";
  ASSERT_TRUE(kept);
  ASSERT_TRUE(waitFor([] { return platform::BackgroundPool::shared().runningCount() == 0; }));
  platform::MainQueue::shared().runUntilIdle();

  EXPECT_TRUE(std::filesystem::exists(task->recordedFileURL())) << "the user's only copy";
  EXPECT_TRUE(std::filesystem::exists(task->coverFileURL()));
  ASSERT_EQ(storedTasks().size(), 1u);
}

// A task kept at the press whose cover is gone (or was never written: the program ended right
// after the row) was told gone and kept ("保留") by an earlier version: no launch removes its
// recording, and the next start makes a cover from the video and publishes it, with the size the
// press had no time to store.
TEST_F(YQUploadManagerTest, AKeptTaskWithoutItsCoverKeepsItsRecordingAndMakesACoverFromIt) {
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("nocover.mp4", 1);
  std::filesystem::remove(task->fileURL());
  task->detailModel->video_width.reset();
  task->detailModel->video_height.reset();
  ASSERT_TRUE(queue().keepTaskAtPress(task, recorded));
  EXPECT_FALSE(std::filesystem::exists(task->coverFileURL()));
  task->stage = YQUploadTask::Stage::FileGone;
  YQDBManager::manager().updateObject(task, task->fileName(), YQUploadManager::tableName("1001"));

  restart();
  restart();
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  ASSERT_TRUE(std::filesystem::exists(task->recordedFileURL())) << "a row still names it";

  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }, 60));
  const auto bodies = publishBodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_EQ(bodies[0].value("video_width", ""), "160");
  EXPECT_EQ(bodies[0].value("video_height", ""), "120");
  const auto covers = service.requests("POST", "/syw/v2/contents/cover");
  ASSERT_EQ(covers.size(), 1u);
  ASSERT_FALSE(covers[0].parts.empty());
  EXPECT_FALSE(covers[0].parts[0].content.empty()) << "a cover made from the video";
  EXPECT_EQ(keptFiles(), 0u);
  EXPECT_TRUE(storedTasks().empty());
}

// The row could not be moved past the export: the task stays the press's, and nothing the
// stored row names is removed.
TEST_F(YQUploadManagerTest, ATaskWhoseRowCannotBeMovedOnKeepsItsFiles) {
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("locked.mp4", 1000);
  ASSERT_TRUE(queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  {
    WriteLock lock(YQDBManager::manager().databasePath());
    EXPECT_FALSE(queue().addUploadTask(task));
  }
  EXPECT_TRUE(std::filesystem::exists(task->recordedFileURL()));
  EXPECT_TRUE(std::filesystem::exists(task->coverFileURL()));
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::Kept);
  EXPECT_TRUE(staysQuiet([&] { return initiations() > 0; })) << "nothing was promised";
}

// An export the program's end stopped leaves a half-written video that no task names: the next
// start removes it, and nothing else.
TEST_F(YQUploadManagerTest, AStartRemovesWhatStoppedExportsLeft) {
  const auto partial = temporaryFile("1700000000123-exporting3.mp4", 1000);
  const std::vector<std::filesystem::path> others = {
      temporaryFile("1700000000123.mp4", 10), temporaryFile("notes-exporting.mp4", 10),
      temporaryFile("a-exporting2.txt", 10), temporaryFile("b-exportingX.mp4", 10)};
  restart();
  EXPECT_FALSE(std::filesystem::exists(partial));
  for (const auto& file : others) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

// The task belongs to the account that pressed "发表", even before the queue heard of it.
TEST_F(YQUploadManagerTest, ATaskIsStoredUnderTheAccountThatPressed) {
  queue();
  YQGlobalConfig::saveUserId("2002");  // signed in; the queue is told later
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("theirs.mp4", 1000);
  ASSERT_TRUE(queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  EXPECT_TRUE(storedTasks("1001").empty());
  ASSERT_EQ(storedTasks("2002").size(), 1u);
  queue().taskCleared(task);
  EXPECT_EQ(storedTasks("2002").at(0)->stage, YQUploadTask::Stage::Cleared);
  ASSERT_TRUE(queue().addUploadTask(task));
  EXPECT_TRUE(storedTasks("1001").empty());
  ASSERT_EQ(storedTasks("2002").size(), 1u);
  EXPECT_EQ(storedTasks("2002").at(0)->stage, YQUploadTask::Stage::Exported);
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  EXPECT_TRUE(std::filesystem::exists(task->fileURL())) << "held in this run too";
  signIn("2002");
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_TRUE(storedTasks("2002").empty());
}

// Off Wi-Fi a task kept at a press that did not get the user's choice asks for it, as the press
// does: "取消" leaves it stored for a later start, "继续" sends it.
TEST_F(YQUploadManagerTest, OffWiFiAKeptTaskWaitsForTheUsersChoice) {
  window->setRootViewController(std::make_shared<platform::ViewController>());
  platform::ReachabilityMonitor::shared().setSimulatedStatus(
      platform::ReachabilityMonitor::Status::ReachableViaWWAN);
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto task = taskOf("asked.mp4", 1);
  std::filesystem::remove(task->fileURL());
  ASSERT_TRUE(queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
  EXPECT_EQ(*driver.visibleAlert()->title(), "将要上传视频文件");
  driver.advance(1);
  ASSERT_TRUE(answerAlert("取消"));
  driver.advance(1);
  EXPECT_FALSE(queue().currentTask());
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::Kept);
  EXPECT_EQ(service.requests("POST", "/syw/v2/contents/cover").size(), 0u);

  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; }));
  driver.advance(1);
  ASSERT_TRUE(answerAlert("继续"));
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }, 60));
  EXPECT_EQ(recordsOf("video asked.mp4"), 1);
  EXPECT_TRUE(storedTasks().empty());
}

// Whichever step the program ends after, the next start goes on from the stored step and the
// service ends up with one record; no row and no kept file stay behind.
TEST_F(YQUploadManagerTest, AProgramEndingAfterAnyStepPublishesTheRecordOnce) {
  using Stage = YQUploadTask::Stage;
  const auto keep = [this](const YQUploadTaskPtr& task) {
    const auto recorded = temporaryFile("sywvideo.mp4", 0);
    platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
    std::filesystem::remove(task->fileURL());
    ASSERT_TRUE(queue().keepTaskAtPress(task, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  };
  // A row at a stage after the upload, naming an object the storage holds.
  const auto uploadedRow = [](const YQUploadTaskPtr& task, Stage stage) {
    task->objectKey = "video/diary/" + task->fileName();
    task->detailModel->video_url = task->objectKey;
    task->stage = stage;
    YQDBManager::manager().insertObject(task, task->fileName(), YQUploadManager::tableName("1001"));
  };
  struct Case {
    std::string name;
    std::function<void(const YQUploadTaskPtr&)> runUntilTheEnd;
  };
  const std::vector<Case> cases = {
      {"kept at the press", keep},
      {"cleared by the credentials",
       [&](const YQUploadTaskPtr& task) {
         keep(task);
         queue().taskCleared(task);
         ASSERT_EQ(storedTasks().at(0)->stage, Stage::Cleared);
       }},
      {"exported before its kept files went",
       [&](const YQUploadTaskPtr& task) {
         keep(task);
         std::ofstream(task->fileURL()) << std::string(1000, 'v');
         task->detailModel->cover = "http://media.test/kept-cover.png";
         task->stage = Stage::Exported;
         YQDBManager::manager().updateObject(task, task->fileName(),
                                             YQUploadManager::tableName("1001"));
       }},
      {"parts stored",
       [&](const YQUploadTaskPtr& task) {
         holdFromPart = 2;
         queue().addUploadTask(task);
         ASSERT_TRUE(waitFor([&] {
           auto rows = storedTasks();
           return rows.size() == 1 && rows[0]->partInfo.size() == 1;
         }));
         EXPECT_EQ(storedTasks()[0]->stage, Stage::PartsStored);
       }},
      {"uploaded", [&](const YQUploadTaskPtr& task) { uploadedRow(task, Stage::Uploaded); }},
      {"publish sent, the record stored",
       [&](const YQUploadTaskPtr& task) {
         dropsPublish = true;
         queue().addUploadTask(task);
         ASSERT_TRUE(waitFor([&] { return shown("网络异常，视频稍后会再次发表") > 0; }));
         dropsPublish = false;
         EXPECT_EQ(storedTasks().at(0)->stage, Stage::PublishSent);
       }},
      {"publish sent, nothing stored",
       [&](const YQUploadTaskPtr& task) { uploadedRow(task, Stage::PublishSent); }},
  };
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "step" + std::to_string(++run) + ".mp4";
    auto task = taskOf(name, 3 * kMiB);
    c.runUntilTheEnd(task);
    restart();
    holdFromPart = 0;
    queue().startUploadTask();
    ASSERT_TRUE(waitFor([&] { return recordsOf("video " + name) > 0; }, 60));
    ASSERT_TRUE(waitWithClock([&] { return idle() && storedTasks().empty(); }, 120));
    EXPECT_TRUE(staysQuiet([&] { return recordsOf("video " + name) > 1; }));
    EXPECT_EQ(recordsOf("video " + name), 1);
    EXPECT_TRUE(storedTasks().empty());
    EXPECT_EQ(keptFiles(), 0u);
    driver.settle();
  }
}

// Another user signed in after the last run and clears the cache: the first user's stored
// videos stay, because the queue registers every user's tasks when it is made at launch.
TEST_F(YQUploadManagerTest, EveryUsersStoredVideosOutliveAClearingFromTheStart) {
  auto theirs = taskOf("theirs.mp4", 1000);
  YQDBManager::manager().insertObject(theirs, theirs->fileName(),
                                      YQUploadManager::tableName("1001"));
  YQGlobalConfig::saveUserId("2002");
  YQUploadManager::resetForTesting();
  queue();  // made at launch
  YQTool::clearCacheWithFilePath(platform::Folders::temporary());
  EXPECT_TRUE(std::filesystem::exists(theirs->fileURL()));

  signIn("1001");
  ASSERT_TRUE(waitFor([&] { return published == 1 && idle(); }));
  EXPECT_EQ(publishBodies().at(0).value("content", ""), "video theirs.mp4");
  EXPECT_FALSE(platform::TemporaryFiles::shared().isInUse(theirs->fileURL()));
}

// A task whose video is gone all the same is told once a run, and the user may drop it (its
// row goes); the queue goes on meanwhile.
TEST_F(YQUploadManagerTest, ATaskWhoseVideoIsGoneIsToldOnceAndTheUserMayDropIt) {
  window->setRootViewController(std::make_shared<platform::ViewController>());
  auto gone = taskOf("gone.mp4", 1000);
  std::filesystem::remove(gone->fileURL());
  YQDBManager::manager().insertObject(gone, gone->fileName(), YQUploadManager::tableName("1001"));
  queue().addUploadTask(taskOf("here.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return published == 1 && !queue().currentTask(); }));
  driver.settle();
  const std::string missing = "找不到待上传的视频文件，无法上传";
  ASSERT_TRUE(driver.visibleAlert());
  EXPECT_EQ(*driver.visibleAlert()->title(), missing);
  EXPECT_EQ(shown("视频上传失败，请重新发表"), 0);
  EXPECT_EQ(publishBodies().at(0).value("content", ""), "video here.mp4");
  EXPECT_EQ(initiations(), 1u) << "nothing is sent for it";
  driver.advance(1);
  ASSERT_TRUE(answerAlert("保留"));
  driver.advance(1);
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::FileGone);
  queue().startUploadTask();  // told once a run
  driver.advance(1);
  EXPECT_FALSE(driver.visibleAlert()) << driver.dump();

  restart();
  queue().startUploadTask();
  driver.settle();
  ASSERT_TRUE(driver.visibleAlert()) << "asked again at the next start";
  driver.advance(1);
  ASSERT_TRUE(answerAlert("删除"));
  driver.settle();
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_TRUE(idle());
}

// "删除" while another program holds the database (the row can be neither read nor changed):
// the user is told that the record stays and is asked about again; at the next start it goes.
TEST_F(YQUploadManagerTest, ATaskWhoseVideoIsGoneDroppedWhileTheDatabaseIsHeldIsToldToStay) {
  window->setRootViewController(std::make_shared<platform::ViewController>());
  auto gone = taskOf("gone.mp4", 1000);
  std::filesystem::remove(gone->fileURL());
  YQDBManager::manager().insertObject(gone, gone->fileName(), YQUploadManager::tableName("1001"));
  for (const char* begin : {"BEGIN EXCLUSIVE", "BEGIN IMMEDIATE"}) {
    SCOPED_TRACE(begin);
    restart();
    queue().startUploadTask();
    driver.settle();
    ASSERT_TRUE(driver.visibleAlert());
    driver.advance(1);
    const int told = shown(YQUploadManager::kNotDroppedMessage);
    {
      WriteLock held(YQDBManager::manager().databasePath(), begin);
      ASSERT_TRUE(answerAlert("删除"));
      driver.settle();
    }
    EXPECT_EQ(shown(YQUploadManager::kNotDroppedMessage), told + 1);
    ASSERT_EQ(storedTasks().size(), 1u) << "the row stays for later";
    driver.advance(3);
  }
  restart();
  queue().startUploadTask();
  driver.settle();
  ASSERT_TRUE(driver.visibleAlert()) << "asked again at the next start";
  driver.advance(1);
  ASSERT_TRUE(answerAlert("删除"));
  driver.settle();
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(shown(YQUploadManager::kNotDroppedMessage), 2) << "not told again";
}

// A dropped task whose parts are stored is first stored as dropped; its upload is aborted at
// the storage, then the row goes. Unanswered, the abort is tried again at the next start.
TEST_F(YQUploadManagerTest, DroppingAGoneTaskAbortsItsStoredUploadBeforeItsRowGoes) {
  window->setRootViewController(std::make_shared<platform::ViewController>());
  holdFromPart = 2;
  queue().addUploadTask(taskOf("half.mp4", 3 * kMiB));
  ASSERT_TRUE(waitFor([&] {
    auto stored = storedTasks();
    return stored.size() == 1 && stored[0]->partInfo.size() == 1;
  }));
  YQUploadManager::resetForTesting();
  holdFromPart = 0;
  const auto stored = storedTasks().at(0);
  ASSERT_TRUE(stored->uploadId && stored->objectKey);
  std::filesystem::remove(stored->fileURL());

  failAborts = true;
  queue().startUploadTask();
  driver.settle();
  driver.advance(1);
  ASSERT_TRUE(answerAlert("删除"));
  ASSERT_TRUE(waitFor([&] { return abortsSent().size() == 1; }));
  EXPECT_TRUE(staysQuiet([&] { return storedTasks().empty(); }));
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::Dropped);
  EXPECT_TRUE(idle()) << "a dropped task is never queued";

  // The program ends before the abort is answered; the next start aborts it and asks nothing.
  failAborts = false;
  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return storedTasks().empty(); }));
  EXPECT_EQ(abortsSent(), (std::vector<std::string>{*stored->uploadId, *stored->uploadId}));
  const auto aborts = service.requests("DELETE", "/b/.*");
  EXPECT_EQ(aborts.back().target.substr(0, aborts.back().target.find('?')),
            "/b/" + *stored->objectKey);
  driver.settle();
  EXPECT_FALSE(driver.visibleAlert());
  EXPECT_EQ(initiations(), 1u);
  EXPECT_EQ(completions(), 0u);
  EXPECT_EQ(published, 0);

  // Aborted already (an earlier answer was lost): the storage's "NoSuchUpload" ends it too.
  auto again = taskOf("again.mp4", 10);
  again->stage = YQUploadTask::Stage::Dropped;
  again->uploadId = *stored->uploadId;
  again->objectKey = *stored->objectKey;
  YQDBManager::manager().insertObject(again, again->fileName(), YQUploadManager::tableName("1001"));
  restart();
  queue().loadStoredTasks();
  ASSERT_TRUE(waitFor([&] { return storedTasks().empty(); }));
  EXPECT_EQ(abortsSent().size(), 3u);
}

// Signed out and in again while the publish call is on its way: that call alone settles the
// task, so the record is published once.
TEST_F(YQUploadManagerTest, ASignInWhileThePublishCallIsOnItsWayDoesNotPublishAgain) {
  holdsPublish = true;
  queue().addUploadTask(taskOf("once.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return publishBodies().size() == 1; }));
  YQGlobalConfig::removeUser();
  queue().userDidSignOut();
  signIn("1001");
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 1; }));
  EXPECT_EQ(storedTasks().size(), 1u) << "the row stays until the answer";
  EXPECT_EQ(initiations(), 1u);

  service.releaseHeld();
  ASSERT_TRUE(waitFor([&] { return announced == 1 && idle(); }));
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 1; }));
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(announced, 1);
}

// A publish call whose answer is lost may or may not have stored the record, and the service
// stores every call: the task is kept as sent, the next task goes on, and the next start reads
// the user's time line, finds the record by the video's object key and ends the task with it.
// A sign-out and sign-in with the reading circle opened after that publish nothing either.
TEST_F(YQUploadManagerTest, APublishWithoutAnAnswerIsSettledByTheTimeLineAndPublishedOnce) {
  dropsPublish = true;
  queue().addUploadTask(taskOf("lost.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return shown("网络异常，视频稍后会再次发表") == 1; }));
  EXPECT_FALSE(queue().currentTask()) << "set aside";
  dropsPublish = false;
  queue().addUploadTask(taskOf("next.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return recordsOf("video next.mp4") == 1 && !queue().currentTask(); }));
  driver.settle();
  EXPECT_EQ(shown("内容保存失败！"), 0);
  EXPECT_GE(shown("网络异常，视频稍后会再次发表"), 1);
  EXPECT_EQ(recordsOf("video lost.mp4"), 1);
  queue().startUploadTask();
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 2; })) << "not in this run";
  ASSERT_EQ(storedTasks().size(), 1u) << "kept";
  EXPECT_EQ(storedTasks()[0]->stage, YQUploadTask::Stage::PublishSent);

  const auto reads = timelineReads();
  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return idle() && storedTasks().empty(); }));
  EXPECT_EQ(publishBodies().size(), 2u) << "found, not sent again";
  EXPECT_EQ(timelineReads(), reads + 1);
  EXPECT_TRUE(outboxSteps().empty());
  EXPECT_EQ(initiations(), 2u) << "not uploaded again";

  YQGlobalConfig::removeUser();
  queue().userDidSignOut();
  signIn("1001");
  queue().showTaskHud();
  EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > 2; }));
  EXPECT_EQ(recordsOf("video lost.mp4"), 1);
}

// The time line carries no media address: the record is known by its cover (with its type and
// text), also once newer records have pushed it onto a later page; a newer record of the same
// text under another cover is not it.
TEST_F(YQUploadManagerTest, TheSettleKnowsTheRecordByItsCoverOnALaterPage) {
  timelinePageSize = 1;
  dropsPublish = true;
  queue().addUploadTask(taskOf("lost.mp4", 1000));
  ASSERT_TRUE(waitFor([&] { return shown("网络异常，视频稍后会再次发表") == 1; }));
  dropsPublish = false;
  auto twin = taskOf("twin.mp4", 1000);
  twin->detailModel->content = "video lost.mp4";
  queue().addUploadTask(twin);
  ASSERT_TRUE(waitFor([&] { return recordsOf("video lost.mp4") == 2 && !queue().currentTask(); }));

  const auto reads = timelineReads();
  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return idle() && storedTasks().empty(); }));
  EXPECT_EQ(publishBodies().size(), 2u) << "found, not sent again";
  EXPECT_EQ(recordsOf("video lost.mp4"), 2);
  std::vector<std::string> pages;
  for (const auto& request : service.requests("GET", "/syw/v2/user/contents")) {
    pages.push_back(request.target);
  }
  pages.erase(pages.begin(), pages.begin() + static_cast<std::ptrdiff_t>(reads));
  EXPECT_EQ(pages, (std::vector<std::string>{"/syw/v2/user/contents?offset=0",
                                             "/syw/v2/user/contents?offset=1"}));
}

// A 5xx answer or a lost call before the service stored anything: the time line shows no
// record, so the task is published again, once. A time line that cannot be read settles
// nothing: the task waits for a later try.
TEST_F(YQUploadManagerTest, AnUnsettledPublishIsSentAgainOnlyWhenTheTimeLineLacksItsRecord) {
  for (auto* failure : {&failsWith5xx, &losesPublishBeforeStoring}) {
    *failure = true;
    const std::string name = failure == &failsWith5xx ? "busy.mp4" : "cut.mp4";
    SCOPED_TRACE(name);
    const auto before = publishBodies().size();
    queue().addUploadTask(taskOf(name, 1000));
    ASSERT_TRUE(
        waitFor([&] { return publishBodies().size() == before + 1 && !queue().currentTask(); }));
    *failure = false;
    ASSERT_EQ(storedTasks().size(), 1u);
    EXPECT_EQ(recordsOf("video " + name), 0);

    timelineFails = true;
    restart();
    queue().startUploadTask();
    EXPECT_TRUE(staysQuiet([&] { return publishBodies().size() > before + 1; }));
    EXPECT_EQ(storedTasks().size(), 1u);

    timelineFails = false;
    restart();
    queue().startUploadTask();
    ASSERT_TRUE(waitWithClock([&] { return idle() && storedTasks().empty(); }, 120));
    EXPECT_EQ(recordsOf("video " + name), 1);
    EXPECT_EQ(publishBodies().size(), before + 2);
  }
}

// A refused cover or an unanswered publish does not stop the queue: the next task goes on in
// the same run, and the one set aside is tried again at the next sign-in.
TEST_F(YQUploadManagerTest, TheNextTaskGoesOnAfterARefusedCoverAndTheSetAsideOneAtTheNextSignIn) {
  service.on("POST", "/syw/v2/contents/cover", FakeAnswer::json({{"message", "no"}}, 500));
  const auto recorded = temporaryFile("sywvideo.mp4", 0);
  platform::testing::MediaFixtures::writeMp4(recorded, 1, 160, 120);
  auto kept = taskOf("kept.mp4", 1);
  std::filesystem::remove(kept->fileURL());
  ASSERT_TRUE(queue().keepTaskAtPress(kept, recorded, YQPixelImage::filled(16, 16, 9, 9, 9)));
  restart();
  queue().addUploadTask(taskOf("other.mp4", 1000));
  ASSERT_TRUE(
      waitFor([&] { return recordsOf("video other.mp4") == 1 && !queue().currentTask(); }, 60));
  driver.settle();
  EXPECT_EQ(shown("视频上传失败，请检查网络"), 1);
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_EQ(storedTasks()[0]->fileName(), "kept.mp4");

  service.on("POST", "/syw/v2/contents/cover",
             FakeAnswer::json({{"cover", "http://media.test/covers/kept.png"}}));
  YQGlobalConfig::removeUser();
  queue().userDidSignOut();
  signIn("1001");
  ASSERT_TRUE(waitFor([&] { return recordsOf("video kept.mp4") == 1 && idle(); }, 60));
  EXPECT_TRUE(storedTasks().empty());
}

// The orderly end has little time: the upload stops and nothing new starts, while a task
// handed over meanwhile is still stored, for the next start.
TEST_F(YQUploadManagerTest, TheOrderlyEndStopsTheUploadAndStartsNothingButStoresWhatComes) {
  holdFromPart = 2;
  queue().addUploadTask(taskOf("running.mp4", 2 * kMiB));
  ASSERT_TRUE(waitFor([&] { return partNumbersSent().size() == 2; }));
  queue().applicationWillTerminate();
  holdFromPart = 0;
  queue().addUploadTask(taskOf("late.mp4", 1000));
  EXPECT_TRUE(staysQuiet([&] { return completions() > 0 || initiations() > 1; }));
  EXPECT_FALSE(queue().currentTask());
  EXPECT_EQ(storedTasks().size(), 2u);

  restart();
  queue().startUploadTask();
  ASSERT_TRUE(waitFor([&] { return published == 2 && idle(); }));
  EXPECT_TRUE(storedTasks().empty());
}
