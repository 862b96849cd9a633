/*
 * Checks the view model that obtains cloud video credentials and uses them to look up play
 * addresses, query file details and upload videos. Creating it with make() either takes the
 * credentials from the user defaults or asks the service, and the other calls depend on it being
 * enabled by then. Two fake servers stand in for the application's service and the cloud's file
 * endpoint, so a request sent to the wrong one is noticed. Answers arrive through the main queue,
 * which the tests run until a condition holds.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "foundation/YQGlobalConfig.h"
#include "platform/base/Config.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/RecordingCloudVideoUploadClient.h"
#include "platform/testing/FakeService.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/Display.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "player/YQTXYViewModel.h"

using nlohmann::json;
using platform::MainQueue;
using platform::UserDefaults;
using platform::testing::FakeAnswer;
using platform::testing::FakeService;

namespace {

// Seconds since 1970, the unit in which the cached expiry is stored.
double now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

class YQTXYViewModelTest : public ::testing::Test {
 protected:
  // Both the test and the production addresses point at the fakes, so switching the mode inside a
  // test never leads to a real host.
  void SetUp() override {
    platform::Config::shared().set("service.test", service.baseURL());
    platform::Config::shared().set("service.production", service.baseURL());
    platform::Config::shared().set("cloudVideo.fileStat.test", files.baseURL());
    platform::Config::shared().set("cloudVideo.fileStat.production", files.baseURL());
    service.on(
        "GET", ".*/signs/qcmvs",
        FakeAnswer::json({{"sign", "SIG"}, {"bucket", "bkt"}, {"appid", "1250"}, {"ttl", 600}}));
  }
  // Without a bucket the key is simply not written, so a value stored earlier survives. A test
  // that needs it absent must remove it first.
  void cache(double expire, bool withBucket = true) {
    auto& defaults = UserDefaults::standard();
    defaults.setString(YQTXYViewModel::kSignKey, "OLD");
    if (withBucket) defaults.setString(YQTXYViewModel::kBucketKey, "oldbkt");
    defaults.setString(YQTXYViewModel::kAppIdKey, "99");
    defaults.setDouble(YQTXYViewModel::kExpireKey, expire);
  }
  std::size_t signRequests() { return service.requests("GET", ".*/signs/qcmvs").size(); }
  // Waits for the sign answer. If it does not come, the test is marked as failed but the model is
  // still returned, not enabled.
  std::shared_ptr<YQTXYViewModel> ready() {
    auto model = YQTXYViewModel::make();
    EXPECT_TRUE(MainQueue::shared().runUntil([&] { return model->enable(); }));
    return model;
  }

  platform::testing::TestHome home;
  FakeService service;
  FakeService files;
  platform::testing::ScreenDriver screen;
};

TEST_F(YQTXYViewModelTest, CredentialsComeFromTheCacheInProductionWhileValid) {
  struct Case {
    bool production;
    double expire;
    bool withBucket;
    bool asks;
  };
  // The cache is used only when all three conditions hold: production mode, an expiry in the
  // future and a stored bucket. Each of the other three cases breaks exactly one of them.
  for (const auto& c :
       {Case{true, now() + 3600, true, false}, Case{true, now() - 10, true, true},
        Case{true, now() + 3600, false, true}, Case{false, now() + 3600, true, true}}) {
    YQGlobalConfig::setProductionMode(c.production);
    // Removes the bucket left by the previous round, which would otherwise complete the cache in
    // the case that wants it missing.
    UserDefaults::standard().removeObjectForKey(YQTXYViewModel::kBucketKey);
    cache(c.expire, c.withBucket);
    // The fake keeps counting across all rounds, so each one compares against its own starting
    // number.
    const auto before = signRequests();
    auto model = YQTXYViewModel::make();
    if (!c.asks) {
      // Checked without running the queue: cached credentials must enable the model before make()
      // returns.
      EXPECT_TRUE(model->enable());
      EXPECT_EQ(model->sign(), "OLD");
    } else {
      ASSERT_TRUE(MainQueue::shared().runUntil([&] { return model->enable(); }));
      EXPECT_EQ(model->sign(), "SIG");
      EXPECT_EQ(UserDefaults::standard().stringForKey(YQTXYViewModel::kBucketKey), "bkt");
      // The expiry is the time of the answer plus the 600 second ttl. The tolerance of 5 seconds
      // covers the time the test itself takes.
      EXPECT_NEAR(UserDefaults::standard().doubleForKey(YQTXYViewModel::kExpireKey), now() + 600,
                  5);
    }
    EXPECT_EQ(signRequests() - before, c.asks ? 1u : 0u) << c.production << " " << c.withBucket;
  }
}

TEST_F(YQTXYViewModelTest, ALateAnswerStillFillsTheCache) {
  YQGlobalConfig::setProductionMode(true);
  // Takes the place of the answer registered in SetUp and holds it back for 0.2 seconds, so that
  // it arrives after the model has been released.
  service.on("GET", ".*/signs/qcmvs",
             FakeAnswer::json({{"sign", "LATE"}, {"bucket", "b"}, {"appid", "7"}, {"ttl", 60}})
                 .after(0.2));
  auto model = YQTXYViewModel::make();
  // The pending request must not need the model any more: its answer still has to reach the user
  // defaults.
  model.reset();
  ASSERT_TRUE(MainQueue::shared().runUntil(
      [] { return UserDefaults::standard().stringForKey(YQTXYViewModel::kSignKey).has_value(); }));
  EXPECT_EQ(UserDefaults::standard().stringForKey(YQTXYViewModel::kSignKey), "LATE");
  // Relies on production mode, set above, since otherwise the cache would be passed over.
  auto next = YQTXYViewModel::make();
  EXPECT_TRUE(next->enable()) << "the next one uses the cache";
}

TEST_F(YQTXYViewModelTest, AnAnswerWithoutSignLeavesItDisabled) {
  service.on("GET", ".*/signs/qcmvs", FakeAnswer::json({{"ttl", 60}}));
  // The window has to be up before the model is made, because the failure message appears as a
  // progress view inside it.
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();
  // Reads the text of the progress view among the window's subviews, or gives an empty string
  // while there is none, which is what the wait below tests for.
  const auto message = [&] {
    for (const auto& view : window->subviews()) {
      if (auto hud = std::dynamic_pointer_cast<platform::ProgressHUD>(view)) {
        return hud->label()->text();
      }
    }
    return std::string();
  };
  auto model = YQTXYViewModel::make();
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return !message().empty(); }));
  EXPECT_EQ(message(), "初始化云服务失败");
  EXPECT_FALSE(model->enable());
  EXPECT_FALSE(UserDefaults::standard().stringForKey(YQTXYViewModel::kSignKey));
}

TEST_F(YQTXYViewModelTest, PlayAddressesByFileIdAreRelayed) {
  service.on("GET", ".*/qcapi/wrapper/vod/DescribeVodPlayUrls",
             FakeAnswer::json({{"code", 0}, {"playSet", json::array()}}));
  auto model = ready();
  int calls = 0;
  // With no id the callback is never called, and with no callback nothing is asked. This differs
  // from the refused id further down, which is answered with a null value.
  model->videoPlayInfoWithFileId(std::nullopt, [&](json) { ++calls; });
  model->videoPlayInfoWithFileId("42", nullptr);
  std::optional<json> answer;
  model->videoPlayInfoWithFileId("42", [&](json a) { answer = a; });
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return answer.has_value(); }));
  EXPECT_EQ((*answer)["code"], 0);
  EXPECT_EQ(service.lastRequest()->target.find("fileId=42") != std::string::npos, true);
  std::optional<json> refused;
  // Put into the query as it stands, this id would add a second parameter named op, so it has to
  // be turned down before a request is made.
  model->videoPlayInfoWithFileId("42&op=delete", [&](json a) { refused = a; });
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return refused.has_value(); }));
  EXPECT_TRUE(refused->is_null());
  EXPECT_EQ(calls, 0);
  // One request in total, from the valid call. The missing id, the missing callback and the
  // refused id sent none.
  EXPECT_EQ(service.requests("GET", ".*DescribeVodPlayUrls").size(), 1u);
}

TEST_F(YQTXYViewModelTest, FileStatAsksTheConfiguredEndpointWithTheSignature) {
  // The caller passes the path with %20, while the route is written with a plain space.
  files.on("GET", "/files/v1/1250/bkt/videos/my clip.mp4",
           FakeAnswer::json({{"data",
                              {{"video_title", "Clip"},
                               {"video_play_time", nullptr},
                               {"video_play_url", {{"f10", "https://v/10.mp4"}}},
                               {"video_cover", "https://v/c.jpg"}}}}));
  files.on("GET", "/files/v1/1250/bkt/videos/gone.mp4", FakeAnswer::text("no", 404));
  files.on("GET", "/files/v1/1250/bkt/videos/odd.mp4", FakeAnswer::json({{"data", 5}}));
  auto model = ready();
  // Two levels of emptiness: the outer one says whether the callback has run, the inner null
  // pointer says that it reported no record.
  std::optional<std::shared_ptr<YQTXYVideoPlayModel>> got;
  model->videoPlayInfoWithPath("/videos/my%20clip.mp4", [&](auto record) { got = record; });
  ASSERT_TRUE(MainQueue::shared().runUntil([&] { return got.has_value(); }));
  ASSERT_TRUE(*got);
  EXPECT_EQ((*got)->title, "Clip");
  // A null play time is read as 0, not as a failure of the whole record.
  EXPECT_EQ((*got)->duration, 0.0);
  EXPECT_EQ((*got)->play_url_f10, "https://v/10.mp4");
  const auto request = files.lastRequest();
  EXPECT_EQ(request->header("Authorization"), "SIG");
  EXPECT_EQ(request->header("Content-Type"), "application/json");
  EXPECT_NE(request->target.find("?op=stat"), std::string::npos);
  EXPECT_EQ(service.requests("GET", "/files/.*").size(), 0u)
      << "never to the application's service";

  // A refused request and a well-formed answer whose data is not an object end the same way: the
  // callback runs and gets a null record.
  for (const char* path : {"/videos/gone.mp4", "/videos/odd.mp4"}) {
    got.reset();
    model->videoPlayInfoWithPath(path, [&](auto record) { got = record; });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return got.has_value(); }));
    EXPECT_FALSE(*got) << path;
  }
}

// The check has to look at the decoded path: %2E%2E becomes "..", %23 becomes "#" and %0D%0A a
// line break, while %zz is no valid escape at all. Each would change which resource or which
// request is meant. The callback still runs, so a caller is not left waiting.
TEST_F(YQTXYViewModelTest, PathsThatLeaveTheBucketAreRefusedWithoutARequest) {
  auto model = ready();
  for (const char* path : {"/videos/../../admin", "/videos/%2E%2E/x.mp4", "/a.mp4?op=delete",
                           "/a.mp4%23x", "/a%0D%0AX-Bad: 1", "/bad%zz"}) {
    std::optional<std::shared_ptr<YQTXYVideoPlayModel>> got;
    model->videoPlayInfoWithPath(path, [&](auto record) { got = record; });
    ASSERT_TRUE(MainQueue::shared().runUntil([&] { return got.has_value(); })) << path;
    EXPECT_FALSE(*got) << path;
  }
  // Counted once for the whole loop: none of the paths may have reached the file server.
  EXPECT_EQ(files.requestCount(), 0u);
}

TEST(YQTXYViewModelSortTest, SourcesAreSortedByLevelKeepingTies) {
  std::vector<DUDurodiVideoModel> sources = {
      {30, "超清", "c"}, {10, "标清", "a"}, {20, "高清", "b"}, {10, "标清2", "a2"}};
  // Both sources of level 10 must keep their given order, "标清" before "标清2", so the sort has to be
  // stable.
  const auto sorted = YQTXYViewModel::sortSource(sources);
  std::vector<std::string> labels;
  for (const auto& s : sorted) labels.push_back(*s.type);
  EXPECT_EQ(labels, (std::vector<std::string>{"标清", "标清2", "高清", "超清"}));
  EXPECT_TRUE(YQTXYViewModel::sortSource({}).empty());
}

}  // namespace

namespace {

TEST_F(YQTXYViewModelTest, UploadsGoToTheCloudClientWithProgressAndOutcome) {
  auto recording = std::make_shared<platform::RecordingCloudVideoUploadClient>();
  // The installed client is shared by the whole process, so it is taken out again at the end.
  // Otherwise later tests would upload into this recording.
  platform::CloudVideoUploadClient::install(recording);
  auto window = std::make_shared<platform::Window>(platform::Display::main().bounds());
  window->setRootViewController(std::make_shared<platform::ViewController>());
  window->makeKeyAndVisible();

  // Constructed directly and not through make(), so it has no credentials and the upload must stop
  // before it reaches the client.
  auto disabled = std::make_shared<YQTXYViewModel>();
  disabled->uploadVideoWithPath("file:///tmp/a.mp4");
  EXPECT_TRUE(recording->uploads().empty()) << "not enabled: nothing";

  auto model = ready();
  std::vector<std::string> uploaded;
  std::vector<long> failures;
  model->uploadSuccess = [&](const std::string& path) { uploaded.push_back(path); };
  model->failure = [&](const platform::Error& error) { failures.push_back(error.code()); };
  model->uploadVideoWithPath("file:///tmp/diary.mp4");
  ASSERT_EQ(recording->uploads().size(), 1u);
  const auto& upload = recording->uploads()[0].upload;
  EXPECT_EQ(upload.filePath, "/tmp/diary.mp4");
  EXPECT_EQ(upload.sign, "SIG");
  EXPECT_EQ(upload.bucket, "bkt");
  EXPECT_EQ(upload.appId, "1250");
  EXPECT_EQ(upload.title, "书芽屋日记视频");
  // Only the first five characters are fixed here. The rest of the folder name is left open.
  EXPECT_EQ(upload.folder.substr(0, 5), "/syw/");
  ASSERT_TRUE(model->hud());
  EXPECT_EQ(model->hud()->label()->text(), "视频上传中...");

  // 50 of 200 bytes on the first upload, a progress of 0.25. The screen has to settle before the
  // progress view shows it.
  recording->report(0, 50, 200);
  screen.settle();
  EXPECT_DOUBLE_EQ(model->hud()->progress(), 0.25);
  recording->complete(0, {0, "ok", "https://vod.example/v/diary.mp4?sig=1", "f1"});
  screen.settle();
  EXPECT_EQ(model->hud()->label()->text(), "视频已上传");
  // The success callback receives only the path of the returned address, without host and query.
  EXPECT_EQ(uploaded, std::vector<std::string>{"/v/diary.mp4"});

  model->uploadVideoWithPath("file:///tmp/second.mp4");
  // The two state changes on the second upload together must produce exactly one failure, and the
  // earlier success must not be repeated or undone.
  recording->changeState(1, 3);
  recording->changeState(1, platform::CloudVideoUploadClient::kStateFailed);
  screen.settle();
  EXPECT_EQ(failures, std::vector<long>{-10086});
  EXPECT_EQ(model->hud()->label()->text(), "视频上传失败");
  platform::CloudVideoUploadClient::install(nullptr);
}

}  // namespace
