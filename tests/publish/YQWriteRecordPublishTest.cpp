// "发表" on the composer: the checks, the record as the service receives it, the uploads before
// it and every way a press ends, against a local service (and its storage routes) on the
// manual clock.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <numbers>
#include <sstream>

#include "ComposeFixture.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Config.h"
#include "platform/base/Folders.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "platform/base/UserDefaults.h"
#include "platform/media/AssetWriter.h"
#include "platform/media/AssetWriterInput.h"
#include "platform/media/MovieAsset.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/media/SampleBuffer.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/QueueHold.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Display.h"
#include "platform/ui/ProgressHUD.h"
#include "publish/YQRecordPublisher.h"
#include "publish/YQUploadManager.h"
#include "publish/YQUploadTask.h"
#include "publish/YQWriteRecordNavView.h"
#include "publish/YQWriteRecordTextEntryCell.h"
#include "publish/YQWriteRecordViewController.h"
#include "publish/YQWriteRecordViewControllerDelegate.h"
#include "records/YQBabyModel.h"
#include "records/YQContentDetailModel.h"
#include "service/YQAccountOutbox.h"
#include "service/YQOutbox.h"
#include "service/YQRequest.h"
#include "widgets/YQTextView.h"

namespace {

using nlohmann::json;
using platform::ReachabilityMonitor;
using platform::testing::FakeAnswer;
using platform::testing::MediaFixtures;
using platform::testing::RecordedRequest;

constexpr const char* kPublish = "/syw/v2/contents";
constexpr const char* kTimeline = "/syw/v2/user/contents";
constexpr const char* kImages = "/syw/v2/contents/images";
constexpr const char* kCover = "/syw/v2/contents/cover";
constexpr const char* kCredentials = "/account/v1/aliyunstss/ossv";
constexpr const char* kAudioPut = "/syw-sample/audio/diary/.*";
constexpr const char* kVideoUpload = "/syw-sample/video/.*";
constexpr const char* kFailedKey = "syw.audiodidPuslishfailed";

struct Outcomes : YQWriteRecordViewControllerDelegate {
  std::vector<bool> told;
  void writeRecordViewController(YQWriteRecordViewController&, bool success) override {
    told.push_back(success);
  }
};

std::string contentOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A movie of `width` × `height` frames whose track is turned a quarter, as the recorder writes.
bool writeTurnedMovie(const std::filesystem::path& file, int width, int height, double seconds) {
  using namespace platform;
  auto writer = AssetWriter::assetWriterWithURL(file, "mp4");
  if (!writer) return false;
  VideoSettings settings;
  settings.width = width;
  settings.height = height;
  settings.averageBitRate = width * height * 4;
  settings.expectedSourceFrameRate = 30;
  settings.maxKeyFrameInterval = 30;
  auto format = FormatDescription::video(width, height);
  auto video = AssetWriterInput::videoInput(settings, format);
  video->setTransform(AffineTransform::rotation(std::numbers::pi / 2));
  writer->addInput(video);
  if (!writer->startWriting()) return false;
  writer->startSessionAtSourceTime(MediaTime::seconds(0, 90000));
  for (int i = 0; i < static_cast<int>(seconds * 30); ++i) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 4, 255);
    for (std::size_t p = 0; p < pixels.size(); p += 4) pixels[p] = static_cast<std::uint8_t>(i * 8);
    if (!video->appendSampleBuffer(
            SampleBuffer::videoFrame(format, MediaTime::seconds(i / 30.0, 90000),
                                     MediaTime::seconds(1.0 / 30, 90000), std::move(pixels)))) {
      return false;
    }
  }
  std::promise<void> done;
  writer->finishWritingWithCompletionHandler([&done] { done.set_value(); });
  done.get_future().get();
  return writer->status() == AssetWriter::Status::Completed;
}

// The composer against a service that publishes, takes pictures and a cover, hands out storage
// credentials naming itself and stores what is put; on Wi-Fi unless a test says otherwise.
struct PublishWorld {
  PublishWorld() {
    platform::Config::shared().set("objectStorage.plainHttpHosts", json::array({"127.0.0.1"}));
    ReachabilityMonitor::shared().startMonitoring();
    ReachabilityMonitor::shared().setSimulatedStatus(ReachabilityMonitor::Status::ReachableViaWiFi);
    f.service.on("POST", kPublish, FakeAnswer::json({{"content_id", "9001"}}));
    f.service.on("GET", kTimeline, FakeAnswer::json({{"items", json::array()}, {"next", "-1"}}));
    f.service.on("POST", kImages, [this](const RecordedRequest& request) {
      json ids = json::array();
      for (std::size_t i = 0; i < request.parts.size(); ++i)
        ids.push_back(std::to_string(++imageId));
      return FakeAnswer::json({{"image_ids", ids}});
    });
    f.service.on("POST", kCover, FakeAnswer::json({{"cover", f.service.url("/media/cover.png")}}));
    f.service.on("GET", kCredentials, FakeAnswer::json(credentials()));
    f.service.on("PUT", kAudioPut, FakeAnswer::empty(200).withHeader("ETag", "\"put\""));
    platform::UserDefaults::standard().setBool(kFailedKey, true);
    YQUploadManager::resetForTesting();
  }
  ~PublishWorld() {
    // The program ends: nothing of this test's outbox reaches the next one.
    YQAccountOutbox::resetForTesting();
    YQUploadManager::resetForTesting();
    ReachabilityMonitor::shared().resetForTesting();
  }

  json credentials() const {
    return {{"bucket", "syw-sample"},
            {"endpoint", "127.0.0.1:" + std::to_string(f.service.port())},
            {"domain", f.service.url("/syw-sample")},
            {"Credentials",
             {{"AccessKeyId", "STS.test"},
              {"AccessKeySecret", "secret"},
              {"SecurityToken", "token"},
              {"Expiration", "2099-01-01T00:00:00Z"}}}};
  }

  std::shared_ptr<YQWriteRecordViewController> open(long type) {
    composer = f.openComposer(type);
    if (composer) composer->setRecordDelegate(outcomes);
    return composer;
  }

  void typeText(const std::string& text) {
    auto row = std::dynamic_pointer_cast<YQWriteRecordTextEntryCell>(
        composer->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row);
    f.driver.type(row->textView(), text);
  }
  std::string typedText() {
    auto row = std::dynamic_pointer_cast<YQWriteRecordTextEntryCell>(
        composer->tableView()->cellForRowAtIndexPath(platform::IndexPath::forRow(0, 0)));
    return row ? row->textView()->text() : std::string("no text row");
  }

  // Presses "发表" and waits until the press has ended (or `until` holds).
  void press(const std::function<bool()>& until = nullptr) {
    composer->doneItem()->perform();
    EXPECT_TRUE(f.waitFor(until ? until : [this] { return pressEnded(); }))
        << "the press did not end";
  }
  bool pressEnded() {
    return composer->doneItem()->isEnabled() || !f.composer() || f.driver.visibleAlert();
  }
  bool buttonsEnabled() {
    return composer->doneItem()->isEnabled() && composer->cancelItem()->isEnabled();
  }
  std::vector<std::string> messages() { return f.driver.messages().texts(); }
  bool showed(const std::string& text) {
    const auto all = messages();
    return std::find(all.begin(), all.end(), text) != all.end();
  }
  // After a lost answer: the service layer's word on the connection, and only once it has gone
  // the screen's own. (The clock moves only by the message's delay: the time line is read
  // later.)
  void waitForTheCheckingMessage() {
    auto& queue = platform::MainQueue::shared();
    ASSERT_TRUE(queue.runUntil([&] { return showed("网络连接中断"); }, 60));
    EXPECT_FALSE(showed(YQRecordPublisher::kCheckingMessage));
    f.driver.advance(YQRecordPublisher::kCheckingMessageDelay);
    ASSERT_TRUE(queue.runUntil([&] { return showed(YQRecordPublisher::kCheckingMessage); }, 60));
  }
  // Whether a message showed while another was still shown or fading.
  bool twoMessagesAtOnce() {
    const auto all = f.driver.messages().messages();
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
      if (!all[i].end || *all[i].end + platform::ProgressHUD::kAnimationDuration > all[i + 1].start)
        return true;
    }
    return false;
  }
  // The paths the service was asked for, in order.
  // The paths the service was asked for from the `from`th request on, in order.
  std::vector<std::string> sent(std::size_t from = 0) {
    std::vector<std::string> paths;
    const auto all = f.service.requests();
    for (std::size_t i = from; i < all.size(); ++i) paths.push_back(all[i].path);
    return paths;
  }
  std::vector<RecordedRequest> published() { return f.service.requests("POST", kPublish); }
  // The queue's upload of a video waits at its initiation (which this service denies once let
  // go: the task is set aside), so that a test sees the task the press handed over before the
  // upload ends.
  void holdVideoUploads() {
    f.service.on(
        "POST", kVideoUpload,
        FakeAnswer::text("<Error><Code>AccessDenied</Code></Error>", 403, "application/xml")
            .untilReleased());
  }
  void letVideoUploadsEnd() {
    f.service.releaseHeld();
    f.waitFor([] { return !YQUploadManager::manager().currentTask(); });
  }
  std::vector<YQUploadTaskPtr> storedTasks() {
    std::vector<YQUploadTaskPtr> tasks;
    for (const auto readRows = YQDBManager::manager()
                                   .objectsAtTable(YQUploadManager::tableName("1001"))
                                   .valueOrEvenIfUnknown({});
         const auto& object : readRows) {
      if (auto task = object.record<YQUploadTask>()) tasks.push_back(task);
    }
    return tasks;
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

  ComposeFixture f;
  std::shared_ptr<YQWriteRecordViewController> composer;
  std::shared_ptr<Outcomes> outcomes = std::make_shared<Outcomes>();
  std::atomic<int> imageId{100};
};

class PublishTest : public ::testing::Test, public PublishWorld {};

TEST_F(PublishTest, ATextRecordIsSentWithItsSwitchesAndChildAndClosesAfterTheMessage) {
  YQGlobalConfig::setBabies(std::vector<std::shared_ptr<YQBabyModel>>{[] {
    auto baby = std::make_shared<YQBabyModel>();
    baby->baby_id = "2001";
    baby->is_selected = "1";
    return baby;
  }()});
  f.menu->setIsbn_id("9780064430173");
  ASSERT_TRUE(open(0));
  int notified = 0;
  auto watch = platform::NotificationCenter::defaultCenter().addObserver(
      "com.syw.addNewContentSuccessNotification", [&](const auto&) { ++notified; });
  auto barButton = [this] {
    return std::dynamic_pointer_cast<platform::Button>(
        f.driver.find({.text = "发表", .className = "Button"}));
  };
  ASSERT_TRUE(barButton());
  EXPECT_FALSE(barButton()->isEnabled());
  typeText(" 晚安月亮 ");
  // The bar shows what the item says: a person can press it now.
  ASSERT_TRUE(barButton());
  EXPECT_TRUE(barButton()->isEnabled());
  f.driver.tap(barButton());
  f.waitFor([this] { return !published().empty() && !outcomes->told.empty(); });
  EXPECT_FALSE(barButton()->isEnabled()) << "disabled while the press runs";
  ASSERT_EQ(published().size(), 1u);
  EXPECT_EQ(published()[0].json(), (json{{"content_type", "5"},
                                         {"is_open", "1"},
                                         {"is_html", "0"},
                                         {"content", " 晚安月亮 "},
                                         {"baby_id", "2001"},
                                         {"isbn_id", "9780064430173"}}));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_EQ(notified, 1);
  EXPECT_TRUE(showed("内容发布成功！"));
  // The composer stays while the message shows, then closes and the take counts as published.
  EXPECT_TRUE(f.composer());
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(kFailedKey));
  f.driver.advance(1.6);
  f.settle();
  EXPECT_FALSE(f.composer());
  EXPECT_FALSE(platform::UserDefaults::standard().boolForKey(kFailedKey));
  platform::NotificationCenter::defaultCenter().removeObserver(watch);
}

TEST(YQWriteRecordPublish, TheChildAndVisibilityFollowTheSwitchesAndTheMenusChild) {
  struct Case {
    std::optional<std::string> menuChild;
    bool bindBaby;
    bool readerClub;
    json expectedChild;  // null: none sent
    std::string open;
  };
  const std::vector<Case> cases = {{"3003", true, true, "3003", "1"},
                                   {"3003", false, true, nullptr, "1"},
                                   {std::nullopt, true, false, nullptr, "0"}};
  for (const auto& c : cases) {
    PublishWorld w;
    ASSERT_TRUE(w.open(0));
    w.composer->relateBabyId = c.menuChild;
    w.composer->bindBaby = c.bindBaby;
    w.composer->bindReaderClub = c.readerClub;
    w.typeText("x");
    w.press([&] { return !w.published().empty(); });
    ASSERT_EQ(w.published().size(), 1u);
    const auto body = w.published()[0].json();
    EXPECT_EQ(body.value("baby_id", json()), c.expectedChild);
    EXPECT_EQ(body["is_open"], c.open);
  }
}

TEST(YQWriteRecordPublish, EachFailureEndsThePressWithItsMessageAndBothButtonsEnabled) {
  struct Case {
    std::string name;
    long type;
    std::function<void(PublishWorld&)> arrange;
    std::vector<std::string> shown;    // in this order among the messages
    std::vector<std::string> sent;     // every path asked for after opening
    std::optional<bool> delegateTold;  // the composer's own publish call
  };
  const std::vector<Case> cases = {
      {"text of spaces",
       0,
       [](PublishWorld& t) { t.typeText(" \n "); },
       {"内容不能为空！"},
       {},
       std::nullopt},
      {"text of full-width spaces",
       0,
       [](PublishWorld& t) { t.typeText("\u3000\u3000\u3000"); },
       {"内容不能为空！"},
       {},
       std::nullopt},
      {"text of tabs, line breaks and other white space",
       0,
       [](PublishWorld& t) { t.typeText("\t\u3000\r\n\u00a0\u2029\t"); },
       {"内容不能为空！"},
       {},
       std::nullopt},
      {"no photos",
       1,
       [](PublishWorld& t) { t.composer->assets = std::vector<platform::PhotoAsset>{}; },
       {"请选择照片！"},
       {},
       std::nullopt},
      {"no credentials",
       3,
       [](PublishWorld& t) { t.f.service.on("GET", kCredentials, FakeAnswer::empty(500)); },
       {"初始化阿里云服务失败", "初始化云服务失败"},
       {kCredentials},
       std::nullopt},
      {"audio put refused",
       3,
       [](PublishWorld& t) {
         t.f.service.on(
             "PUT", kAudioPut,
             FakeAnswer::text("<Error><Code>AccessDenied</Code></Error>", 403, "application/xml"));
       },
       {},
       {kCredentials, "PUT"},
       std::nullopt},
      {"no picture ids",
       1,
       [](PublishWorld& t) { t.f.service.on("POST", kImages, FakeAnswer::json(json::object())); },
       {"图片上传失败"},
       {kImages},
       std::nullopt},
      {"export fails",
       2,
       [](PublishWorld& t) {
         // The movie goes bad between the press and the export.
         const auto movie = *t.composer->fileUrl;
         t.f.service.on("GET", kCredentials, [&t, movie](const RecordedRequest&) {
           std::ofstream(movie, std::ios::trunc) << "not a movie";
           return FakeAnswer::json(t.credentials());
         });
       },
       {"视频压缩失败，请重试"},
       {kCredentials},
       std::nullopt},
      {"cover refused",
       2,
       [](PublishWorld& t) { t.f.service.on("POST", kCover, FakeAnswer::empty(500)); },
       {"视频上传失败，请重新发表"},
       {kCredentials, kCover, kCover},
       std::nullopt},
      {"publish refused",
       0,
       [](PublishWorld& t) {
         t.typeText("hello");
         t.f.service.on("POST", kPublish,
                        FakeAnswer::json({{"code", "ValidationError"}, {"message", "x"}}, 400));
       },
       {"内容保存失败！"},
       {kTimeline, kPublish},
       false},
      {"publish refused for its token",
       0,
       [](PublishWorld& t) {
         t.typeText("hello");
         t.f.service.on("POST", kPublish,
                        FakeAnswer::json({{"code", "InvalidToken"}, {"message", "x"}}, 401));
       },
       {"内容保存失败！"},
       {kTimeline, kPublish},
       false},
      {"the time line cannot be read before the call",
       0,
       [](PublishWorld& t) {
         t.typeText("hello");
         t.f.service.on("GET", kTimeline, FakeAnswer::json({{"message", "busy"}}, 500));
       },
       {"网络异常，请稍后再试"},
       {kTimeline},
       std::nullopt},
      // Sound behaviour where the composer would otherwise hang or publish a broken record.
      {"video without a file",
       2,
       [](PublishWorld& t) { t.composer->fileUrl.reset(); },
       {"找不到要发表的视频"},
       {},
       std::nullopt},
      {"audio without a file",
       3,
       [](PublishWorld& t) { t.composer->fileUrl.reset(); },
       {"找不到要发表的音频"},
       {},
       std::nullopt},
      {"video without a picture",
       2,
       [](PublishWorld& t) {
         MediaFixtures::writeMp3(t.f.home.path() / "sound.mp4", 2);
         t.composer->fileUrl = t.f.home.path() / "sound.mp4";
       },
       {"视频没有画面，无法发表"},
       {},
       std::nullopt},
      {"video without a cover",
       2,
       [](PublishWorld& t) { t.composer->setCover(nullptr); },
       {"视频没有封面，请更换封面"},
       {},
       std::nullopt},
      {"a photo the library cannot deliver",
       1,
       [](PublishWorld& t) { std::filesystem::remove(t.composer->assets.get()[1].file); },
       {"照片读取失败，请重新选择"},
       {},
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PublishWorld t;
    ASSERT_TRUE(t.open(c.type));
    c.arrange(t);
    const auto before = t.f.service.requestCount();
    t.f.driver.messages().clear();
    t.press();
    std::vector<std::string> paths;
    const auto all = t.sent();
    for (std::size_t i = before; i < all.size(); ++i) {
      paths.push_back(all[i].starts_with("/syw-sample/") ? "PUT" : all[i]);
    }
    EXPECT_EQ(paths, c.sent);
    const auto texts = t.messages();
    auto at = texts.begin();
    for (const auto& text : c.shown) {
      at = std::find(at, texts.end(), text);
      EXPECT_NE(at, texts.end()) << text;
    }
    EXPECT_TRUE(t.buttonsEnabled());
    EXPECT_TRUE(t.f.composer());
    EXPECT_TRUE(t.storedTasks().empty()) << "a press that failed leaves no task behind";
    EXPECT_EQ(t.keptFiles(), 0u);
    EXPECT_EQ(t.outcomes->told.empty() ? std::optional<bool>() : t.outcomes->told.back(),
              c.delegateTold);
  }
}

TEST_F(PublishTest, WithoutItsStorageClientTheUploadStepsStopWithTheirMessages) {
  ASSERT_TRUE(open(2));
  auto publisher = composer->publisher();
  publisher->aliyunViewModel.reset();
  publisher->uploadAudio();
  publisher->uploadVideo();
  f.settle();
  EXPECT_TRUE(showed("阿里云服务失败"));
  EXPECT_TRUE(showed("视频服务不可用"));
  EXPECT_TRUE(buttonsEnabled());
}

TEST_F(PublishTest, OffWiFiTheAudioWaitsForContinueAndCancelSendsOnlyTheCredentialsRequest) {
  ReachabilityMonitor::shared().setSimulatedStatus(ReachabilityMonitor::Status::ReachableViaWWAN);
  ASSERT_TRUE(open(3));
  const auto before = f.service.requestCount();
  press();
  EXPECT_EQ(f.alertTitle(), "将要上传音频文件");
  EXPECT_EQ(f.driver.visibleAlert()->message(), "您当前不是WIFI网络，是否继续上传？");
  EXPECT_EQ(f.alertActions(), (std::vector<std::string>{"继续", "取消"}));
  EXPECT_FALSE(composer->doneItem()->isEnabled());
  f.driver.answerAlert("取消");
  f.settle();
  EXPECT_EQ(sent(before), std::vector<std::string>{kCredentials});
  EXPECT_TRUE(buttonsEnabled());

  press();
  ASSERT_EQ(f.alertTitle(), "将要上传音频文件");
  f.driver.answerAlert("继续");
  f.waitFor([this] { return !published().empty() && !outcomes->told.empty(); });
  const auto puts = f.service.requests("PUT", kAudioPut);
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts[0].body, MediaFixtures::read(*composer->fileUrl));
  const auto body = published()[0].json();
  EXPECT_EQ(body["content_type"], "3");
  EXPECT_EQ(body["audio_duration"], "00:02");
  EXPECT_EQ("/syw-sample/" + body["radio_url"].get<std::string>(), puts[0].path);
  EXPECT_TRUE(body["radio_url"].get<std::string>().starts_with("audio/diary/"));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
}

TEST_F(PublishTest, OffWiFiTheVideoIsNeitherExportedNorSentBeforeContinue) {
  ReachabilityMonitor::shared().setSimulatedStatus(ReachabilityMonitor::Status::ReachableViaWWAN);
  ASSERT_TRUE(open(2));
  const auto movie = *composer->fileUrl;
  const auto before = f.service.requestCount();
  press();
  EXPECT_EQ(f.alertTitle(), "将要上传视频文件");
  f.driver.answerAlert("取消");
  f.settle();
  EXPECT_EQ(sent(before), std::vector<std::string>{kCredentials});
  EXPECT_EQ(composer->fileUrl, movie) << "nothing exported";
  EXPECT_TRUE(buttonsEnabled());
  EXPECT_TRUE(storedTasks().empty()) << "the record kept at the press goes with \"取消\"";
  EXPECT_EQ(keptFiles(), 0u);
}

// "发表" on a video record stores it before any call: a program that ends while the storage
// credentials are on their way (or while the user is asked about the network) loses nothing.
TEST_F(PublishTest, AVideoRecordIsStoredAtThePressBeforeTheCredentialsAnswer) {
  f.service.on("GET", kCredentials, FakeAnswer::json(credentials()).untilReleased());
  ASSERT_TRUE(open(2));
  const auto movie = *composer->fileUrl;
  composer->doneItem()->perform();
  ASSERT_TRUE(f.waitFor([this] { return f.service.requests("GET", kCredentials).size() == 1; }));
  const auto kept = storedTasks();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0]->stage, YQUploadTask::Stage::Kept);
  ASSERT_TRUE(kept[0]->detailModel);
  EXPECT_EQ(kept[0]->detailModel->content_type, "2");
  EXPECT_EQ(kept[0]->detailModel->durationFormat, composer->durationFormat);
  EXPECT_EQ(contentOf(kept[0]->recordedFileURL()), contentOf(movie));
  EXPECT_TRUE(std::filesystem::exists(kept[0]->coverFileURL()));
  YQUploadManager::manager().startUploadTask();
  EXPECT_FALSE(YQUploadManager::manager().currentTask()) << "the press goes on with it";
  letVideoUploadsEnd();
  ASSERT_TRUE(f.waitFor([this] { return !f.composer(); }));
  EXPECT_EQ(f.service.requests("POST", kCover).size(), 1u);
}

// A cover answered empty at the press (the picture stored, its address lost) goes up once more,
// as the queue's own export tries it again: the video goes on to the queue.
TEST_F(PublishTest, ACoverAnsweredEmptyAtThePressGoesUpOnceMore) {
  f.service.on(
      "POST", kCover,
      std::vector<FakeAnswer>{FakeAnswer::json({{"cover", ""}}),
                              FakeAnswer::json({{"cover", f.service.url("/media/cover.png")}})});
  ASSERT_TRUE(open(2));
  composer->doneItem()->perform();
  letVideoUploadsEnd();
  ASSERT_TRUE(f.waitFor([this] { return !f.composer(); }));
  EXPECT_EQ(f.service.requests("POST", kCover).size(), 2u);
  EXPECT_FALSE(showed("视频上传失败，请重新发表"));
}

// The row is the first thing the press does: the movie is read and the cover drawn after it,
// so that a program ending in those moments still finds the recording with its row.
TEST_F(PublishTest, AVideoRecordIsStoredBeforeItsMovieIsReadOrItsCoverDrawn) {
  f.service.on("GET", kCredentials, FakeAnswer::json(credentials()).untilReleased());
  ASSERT_TRUE(open(2));
  auto publisher = composer->publisher();
  auto redrawn = publisher->coverRedrawn;
  std::optional<std::size_t> rowsAtTheCover;
  publisher->coverRedrawn = [&, redrawn](std::shared_ptr<YQPixelImage> cover) {
    rowsAtTheCover = storedTasks().size();
    if (redrawn) redrawn(std::move(cover));
  };
  composer->doneItem()->perform();
  ASSERT_TRUE(f.waitFor([this] { return f.service.requests("GET", kCredentials).size() == 1; }));
  ASSERT_TRUE(rowsAtTheCover);
  EXPECT_EQ(*rowsAtTheCover, 1u);
  ASSERT_EQ(storedTasks().size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(storedTasks()[0]->coverFileURL()));
  letVideoUploadsEnd();
  ASSERT_TRUE(f.waitFor([this] { return !f.composer(); }));
}

// A press whose record cannot be stored promises nothing: the screen stays open with the error,
// and nothing is sent.
TEST_F(PublishTest, AVideoRecordThatCannotBeStoredKeepsTheScreenOpenWithTheError) {
  ASSERT_TRUE(open(2));
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(YQDBManager::manager().databasePath().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    press();
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  f.settle();
  EXPECT_TRUE(showed("视频保存失败，请重试"));
  EXPECT_TRUE(f.composer()) << "the screen stays";
  EXPECT_TRUE(buttonsEnabled());
  EXPECT_TRUE(f.service.requests("GET", kCredentials).empty());
  EXPECT_TRUE(storedTasks().empty());
  EXPECT_EQ(keptFiles(), 0u);
}

TEST_F(PublishTest, PhotosGoUpInOrderReadAtTheirSideAndReducedToTheScreen) {
  ASSERT_TRUE(open(1));
  press([this] { return !published().empty(); });
  const auto uploads = f.service.requests("POST", kImages);
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_EQ(uploads[0].parts.size(), 3u);
  const int side = static_cast<int>(540 * platform::Display::main().scale());
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& part = uploads[0].parts[i];
    EXPECT_EQ(part.name, "contentImage_" + std::to_string(i));
    EXPECT_EQ(part.fileName, "content" + std::to_string(i) + ".png");
    auto sentImage = YQPixelImage::fromData(part.content);
    ASSERT_TRUE(sentImage);
    // Read to cover 540 points a side with its own 4:3 proportions (nothing cropped), whose
    // PNG is over the limit: reduced to the screen's area.
    const int width = static_cast<int>(std::lround(side * 40.0 / 30.0));
    const auto expected = YQRecordPublisher::photoForUpload(
        YQPixelImage::filled(width, side, 90, 90, 90, 255, platform::Display::main().scale()));
    EXPECT_EQ(sentImage->pixelWidth(), expected->pixelWidth());
    EXPECT_EQ(sentImage->pixelHeight(), expected->pixelHeight());
    EXPECT_NEAR(static_cast<double>(sentImage->pixelWidth()) / sentImage->pixelHeight(),
                40.0 / 30.0, 0.01);
    EXPECT_LT(sentImage->pixelHeight(), side);
  }
  EXPECT_EQ(published()[0].json()["image_ids"], (json{"101", "102", "103"}));
  EXPECT_EQ(published()[0].json()["content_type"], "1");
}

// A photo of 8192 × 1 pixels, filled to the record's square keeping its proportions, asked for
// about 38 GB and ended the program: it is sent at the largest size within the limit.
TEST_F(PublishTest, AThinPhotoIsSentAtTheLargestSizeWithinTheLimit) {
  ASSERT_TRUE(open(1));
  const auto thin = YQPixelImage::filled(8192, 1, 200, 30, 30, 255, 1);
  ASSERT_TRUE(thin);
  std::ofstream(composer->assets.get()[0].file, std::ios::binary | std::ios::trunc)
      << thin->pngData();
  press([this] { return !published().empty(); });
  const auto uploads = f.service.requests("POST", kImages);
  ASSERT_EQ(uploads.size(), 1u);
  ASSERT_EQ(uploads[0].parts.size(), 3u);
  auto sentImage = YQPixelImage::fromData(uploads[0].parts[0].content);
  ASSERT_TRUE(sentImage);
  EXPECT_EQ(sentImage->pixelWidth(), 8192);
  EXPECT_EQ(sentImage->pixelHeight(), 1);
  EXPECT_EQ(published()[0].json()["image_ids"], (json{"101", "102", "103"}));
}

TEST(YQWriteRecordPublish, OnlyAPhotoWhosePngTakes24KiBOrMoreIsReduced) {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver({375, 667});
  // Plain pictures whose PNG grows with their side (at the screen's scale, so smaller than the
  // screen in points): the largest side below the limit and the next one up.
  auto picture = [](int side) { return YQPixelImage::filled(side, side, 90, 90, 90, 255, 2); };
  int low = 400;    // below
  int high = 1200;  // at or above
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    (picture(middle)->pngData().size() < 24576 ? low : high) = middle;
  }
  const auto below = picture(low);
  const auto above = picture(high);
  ASSERT_LT(below->pngData().size(), 24576u);
  ASSERT_GE(above->pngData().size(), 24576u);
  EXPECT_EQ(YQRecordPublisher::photoForUpload(below), below);
  auto reduced = YQRecordPublisher::photoForUpload(above);
  ASSERT_TRUE(reduced);
  EXPECT_NE(reduced, above);
  // Smaller than the screen: the same size, recompressed as JPEG.
  EXPECT_EQ(reduced->pixelWidth(), above->pixelWidth());
  EXPECT_EQ(YQRecordPublisher::photoForUpload(nullptr), nullptr);
}

TEST_F(PublishTest, ARetryReusesTheUploadedPhotosUntilTheListChanges) {
  // Refused for what it is twice (nothing stored), then stored.
  const auto refused = FakeAnswer::json({{"message", "x"}}, 400);
  f.service.on("POST", kPublish,
               std::vector<FakeAnswer>{refused, refused, FakeAnswer::json({{"content_id", "9"}})});
  ASSERT_TRUE(open(1));
  press([this] { return published().size() == 1 && buttonsEnabled(); });
  EXPECT_TRUE(showed("内容保存失败！"));
  EXPECT_EQ(outcomes->told, std::vector<bool>{false});
  press([this] { return published().size() == 2 && buttonsEnabled(); });
  EXPECT_EQ(f.service.requests("POST", kImages).size(), 1u) << "the same photos are not sent again";
  EXPECT_EQ(published()[1].json()["image_ids"], published()[0].json()["image_ids"]);
  // A changed list goes up again.
  auto list = composer->assets.get();
  list.pop_back();
  composer->assets = list;
  press([this] { return published().size() == 3; });
  const auto uploads = f.service.requests("POST", kImages);
  ASSERT_EQ(uploads.size(), 2u);
  EXPECT_EQ(uploads[1].parts.size(), 2u);
  EXPECT_EQ(published()[2].json()["image_ids"], (json{"104", "105"}));
  EXPECT_EQ(outcomes->told, (std::vector<bool>{false, false, true}));
}

TEST_F(PublishTest, AQuarterTurnedVideoIsSentUprightWithItsRedrawnCoverAndJoinsTheQueue) {
  ASSERT_TRUE(open(2));
  const auto movie = f.home.path() / "turned.mp4";
  ASSERT_TRUE(writeTurnedMovie(movie, 480, 360, 1));
  // As the composer prepares a recorded movie.
  composer->fileUrl = movie;
  composer->setCover(YQPixelImage::filled(360, 480, 200, 100, 50, 255, 1));
  int notified = 0;
  auto watch = platform::NotificationCenter::defaultCenter().addObserver(
      "com.syw.addNewContentSuccessNotification", [&](const auto&) { ++notified; });
  holdVideoUploads();
  press([this] { return !f.composer(); });
  platform::NotificationCenter::defaultCenter().removeObserver(watch);
  // The queue has the task: the record, the book and the exported file.
  auto task = YQUploadManager::manager().currentTask();
  ASSERT_TRUE(task);
  ASSERT_TRUE(task->detailModel);
  EXPECT_EQ(task->detailModel->video_width, "360");
  EXPECT_EQ(task->detailModel->cover, f.service.url("/media/cover.png"));
  EXPECT_EQ(task->detailModel->durationFormat, composer->durationFormat);
  EXPECT_EQ(task->objectType, "1");
  EXPECT_EQ(task->fileURL().filename(), composer->fileUrl->filename());

  const auto covers = f.service.requests("POST", kCover);
  ASSERT_EQ(covers.size(), 1u);
  ASSERT_EQ(covers[0].parts.size(), 1u);
  EXPECT_EQ(covers[0].parts[0].name, "cover");
  auto cover = YQPixelImage::fromData(covers[0].parts[0].content);
  ASSERT_TRUE(cover);
  const double scale = platform::Display::main().scale();
  EXPECT_EQ(cover->pixelWidth(), static_cast<int>(360 / scale));
  EXPECT_EQ(cover->pixelHeight(), static_cast<int>(480 / scale));

  auto model = composer->publisher()->model;
  ASSERT_TRUE(model);
  EXPECT_EQ(model->video_width, "360");
  EXPECT_EQ(model->video_height, "480");
  EXPECT_EQ(model->cover, f.service.url("/media/cover.png"));
  EXPECT_EQ(model->content_type, "2");
  // The smaller export is what the queue uploads; the composer neither publishes nor tells.
  ASSERT_TRUE(composer->fileUrl);
  EXPECT_EQ(composer->fileUrl->parent_path(), platform::Folders::temporary());
  EXPECT_TRUE(composer->fileUrl->filename().string().ends_with(".mp4"));
  EXPECT_TRUE(published().empty());
  EXPECT_TRUE(outcomes->told.empty());
  EXPECT_FALSE(showed("内容发布成功！"));
  EXPECT_EQ(notified, 0);
  letVideoUploadsEnd();
}

// The record stored at the press keeps the recorded video and the cover beside it until the
// export; the queue leaves it to the press, which ends with one task whose video is the export.
TEST_F(PublishTest, AVideoRecordIsStoredBeforeItsExportAndTheQueueLeavesItToThePress) {
  ASSERT_TRUE(open(2));
  const auto movie = f.home.path() / "turned.mp4";
  ASSERT_TRUE(writeTurnedMovie(movie, 480, 360, 1));
  composer->fileUrl = movie;
  composer->setCover(YQPixelImage::filled(360, 480, 200, 100, 50, 255, 1));
  holdVideoUploads();
  auto hold = std::make_unique<platform::testing::QueueHold>("platform.export");
  composer->doneItem()->perform();
  // Stored at the press, then moved on once the credentials answered.
  ASSERT_TRUE(f.waitFor([this] {
    const auto rows = storedTasks();
    return !rows.empty() && rows[0]->stage == YQUploadTask::Stage::Cleared;
  }));
  const auto kept = storedTasks();
  ASSERT_EQ(kept.size(), 1u);
  ASSERT_TRUE(kept[0]->detailModel);
  EXPECT_EQ(kept[0]->detailModel->content_type, "2");
  EXPECT_EQ(kept[0]->detailModel->video_width, "360");
  EXPECT_EQ(kept[0]->detailModel->durationFormat, composer->durationFormat);
  EXPECT_EQ(kept[0]->objectType, "1");
  EXPECT_FALSE(std::filesystem::exists(kept[0]->fileURL())) << "not exported yet";
  EXPECT_EQ(contentOf(kept[0]->recordedFileURL()), contentOf(movie));
  auto cover = YQPixelImage::fromFile(kept[0]->coverFileURL());
  ASSERT_TRUE(cover);
  EXPECT_EQ(cover->rgba().front(), 200);
  YQUploadManager::manager().startUploadTask();
  EXPECT_FALSE(YQUploadManager::manager().currentTask()) << "the press exports it";

  hold.reset();
  ASSERT_TRUE(f.waitFor([this] { return !f.composer(); }));
  const auto stored = storedTasks();
  ASSERT_EQ(stored.size(), 1u) << "the row kept at the press, rewritten";
  EXPECT_EQ(stored[0]->stage, YQUploadTask::Stage::Exported);
  EXPECT_EQ(stored[0]->fileName(), kept[0]->fileName());
  EXPECT_EQ(stored[0]->detailModel->cover, f.service.url("/media/cover.png"));
  EXPECT_EQ(keptFiles(), 0u);
  auto task = YQUploadManager::manager().currentTask();
  ASSERT_TRUE(task);
  EXPECT_EQ(task->fileName(), kept[0]->fileName());
  EXPECT_EQ(YQUploadManager::manager().uploadTasks().size(), 1u);
  letVideoUploadsEnd();
}

TEST_F(PublishTest, ExportedNamesAreSecondsAndARandomNumber) {
  ASSERT_TRUE(open(2));
  const auto first = composer->publisher()->videoName();
  const auto second = composer->publisher()->videoName();
  for (const auto& name : {first, second}) {
    ASSERT_TRUE(name.ends_with(".mp4")) << name;
    const auto digits = name.substr(0, name.size() - 4);
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), ::isdigit)) << name;
    EXPECT_GE(digits.size(), 16u) << name;
  }
}

}  // namespace

namespace {

// A service that stores every publish call it receives, as the real one does, and lists them on
// the user's own time line (newest first, the fields of a time-line entry alone) and each in its
// detail (with its pictures' ids, book, child, audio and reader setting); the answer of a call
// may be lost after it stored its record, or before.
struct StoringService {
  explicit StoringService(PublishWorld& world) : w(world) {
    w.f.service.on("POST", kPublish, [this](const RecordedRequest& call) {
      if (cutsBeforeStoring.exchange(false)) return FakeAnswer::droppedMidBody("{}", 0);
      const auto body = call.json();
      const std::string text = body.value("content", "");
      const std::string id = std::to_string(9000 + ++stored);
      {
        std::lock_guard lock(mutex);
        entries.insert(entries.begin(), json{{"content_id", id},
                                             {"content_type", body.value("content_type", "")},
                                             {"title", text.substr(0, 30)},
                                             {"summary", text},
                                             {"check_status", "0"}});
        json images = json::array();
        for (const auto& image : body.value("image_ids", json::array())) {
          images.push_back({{"image_id", image}});
        }
        json detail = {{"content_id", id},
                       {"content_type", body.value("content_type", "")},
                       {"content", text},
                       {"is_open", body.value("is_open", "")},
                       {"images", images}};
        for (const char* chosen : {"baby_id", "isbn_id"}) {
          if (body.contains(chosen)) detail[chosen] = body[chosen];
        }
        if (body.contains("radio_url")) {
          detail["radio_url"] = "http://media.example/b/" + body.value("radio_url", "");
        }
        details[id] = detail;
      }
      if (losesAnswer.exchange(false)) {
        return FakeAnswer::droppedMidBody(json{{"content_id", id}}.dump(), 3);
      }
      {
        std::lock_guard lock(mutex);
        if (auto once = std::exchange(answerOnceAfterStoring, std::nullopt)) return *once;
      }
      return FakeAnswer::json({{"content_id", id}});
    });
    w.f.service.on("GET", kTimeline, [this](const RecordedRequest&) {
      if (timelineFails) return FakeAnswer::json({{"message", "busy"}}, 500);
      std::lock_guard lock(mutex);
      return FakeAnswer::json({{"items", entries}, {"next", "-1"}});
    });
    w.f.service.on("DELETE", "/syw/v2/contents/.*", [this](const RecordedRequest& call) {
      const std::string id = call.path.substr(call.path.rfind('/') + 1);
      std::lock_guard lock(mutex);
      std::erase_if(entries,
                    [&](const json& entry) { return entry.value("content_id", "") == id; });
      details.erase(id);
      return FakeAnswer::json(json::object());
    });
    w.f.service.on("GET", "/syw/v2/contents/[0-9]+", [this](const RecordedRequest& call) {
      if (detailFails) return FakeAnswer::json({{"message", "busy"}}, 503);
      const std::string id = call.path.substr(call.path.rfind('/') + 1);
      std::lock_guard lock(mutex);
      const auto found = details.find(id);
      if (found == details.end()) return FakeAnswer::json({{"code", "NotFound"}}, 404);
      return FakeAnswer::json(found->second);
    });
  }
  // A call held on its way reaches the service now and is stored, listed first.
  void heldCallArrives(const std::string& id, const std::string& text) {
    std::lock_guard lock(mutex);
    entries.insert(entries.begin(),
                   json{{"content_id", id}, {"content_type", "5"}, {"summary", text}});
    details[id] = textDetail(id, "5", text);
  }
  static json textDetail(const std::string& id, const std::string& type, const std::string& text) {
    return {{"content_id", id},
            {"content_type", type},
            {"content", text},
            {"is_open", "1"},
            {"images", json::array()}};
  }
  std::size_t detailReads() { return w.f.service.requests("GET", "/syw/v2/contents/.*").size(); }
  std::size_t listed(const std::string& text) {
    std::lock_guard lock(mutex);
    return static_cast<std::size_t>(
        std::count_if(entries.begin(), entries.end(),
                      [&](const json& e) { return e.value("summary", "") == text; }));
  }
  // An earlier record of the user's, listed before anything is pressed.
  void listEarlier(const std::string& id, const std::string& type, const std::string& text) {
    std::lock_guard lock(mutex);
    entries.push_back({{"content_id", id}, {"content_type", type}, {"summary", text}});
    details[id] = textDetail(id, type, text);
  }
  std::size_t timelineReads() { return w.f.service.requests("GET", kTimeline).size(); }
  // The user deletes the record from another phone.
  void deleteElsewhere(const std::string& id) {
    std::lock_guard lock(mutex);
    std::erase_if(entries, [&](const json& entry) { return entry.value("content_id", "") == id; });
    details.erase(id);
  }

  PublishWorld& w;
  std::mutex mutex;
  std::vector<json> entries;
  std::atomic<int> stored{0};
  std::atomic<bool> losesAnswer{false};
  std::atomic<bool> cutsBeforeStoring{false};
  std::atomic<bool> timelineFails{false};
  std::atomic<bool> detailFails{false};
  // Each stored record as its detail answers it, by its id.
  std::map<std::string, json> details;
  // The next publish call's answer after its record is stored.
  std::optional<FakeAnswer> answerOnceAfterStoring;
};

}  // namespace

// After the call left, any answer that is neither the stored record nor a refusal of it may
// have come after the service stored it: the composer says so and reads the time line, where
// the record (not the user's earlier post of the same text) is found and published once; no
// further press sends it again.
TEST(YQWriteRecordPublish, AnAnswerAfterTheServiceStoredTheRecordIsUnknownAndTheTimeLineTells) {
  const std::vector<std::pair<std::string, FakeAnswer>> cases = {
      {"a gateway's 504", FakeAnswer::text("<html>gateway timeout</html>", 504, "text/html")},
      {"a gateway's 502 with JSON", FakeAnswer::json({{"message", "bad gateway"}}, 502)},
      {"a 2xx that is not a record", FakeAnswer::json(json::object())},
      {"a 2xx whose body is not JSON", FakeAnswer::text("ok")},
      {"a 429", FakeAnswer::json({{"message", "slow down"}}, 429)},
      {"a 408", FakeAnswer::json({{"message", "too slow"}}, 408)},
      {"a proxy's 407", FakeAnswer::json({{"message", "proxy"}}, 407)},
      {"a 3xx without an address", FakeAnswer::json(json::object(), 302)},
      {"a status the client cannot read", FakeAnswer::json(json::object(), 1000)},
      {"closed before the status line", FakeAnswer::closedBeforeStatus()},
  };
  for (const auto& [name, answer] : cases) {
    SCOPED_TRACE(name);
    PublishWorld t;
    StoringService service(t);
    service.listEarlier("8001", "5", "晚安月亮");  // the user's own earlier post, same text
    ASSERT_TRUE(t.open(0));
    t.typeText("晚安月亮");
    service.answerOnceAfterStoring = answer;
    t.composer->doneItem()->perform();
    auto& queue = platform::MainQueue::shared();
    ASSERT_TRUE(queue.runUntil([&] { return service.stored == 1 && !t.published().empty(); }, 30));
    // The screen waits for the look, then publishes what it found.
    bool told = false;
    for (int step = 0; step < 40 && !told; ++step) {
      told = queue.runUntil([&] { return !t.outcomes->told.empty(); }, 0.05);
      if (!told) t.f.driver.advance(1);
    }
    ASSERT_TRUE(told);
    EXPECT_EQ(t.outcomes->told, std::vector<bool>{true});
    EXPECT_TRUE(t.showed(YQRecordPublisher::kCheckingMessage));
    EXPECT_TRUE(t.showed("内容发布成功！"));
    EXPECT_FALSE(t.showed("内容保存失败！"));
    EXPECT_EQ(t.published().size(), 1u);
    EXPECT_EQ(service.stored, 1);
  }
}

// The time line's newest entries cannot be read before the call: nothing is sent (a record whose
// answer were lost could never be told from the user's other posts of the same text).
TEST_F(PublishTest, WithoutTheTimeLineNothingIsSentAndTheNextPressSendsOnce) {
  StoringService service(*this);
  service.listEarlier("8001", "1", "");  // an earlier photo record without text
  ASSERT_TRUE(open(1));
  service.timelineFails = true;
  press();
  EXPECT_TRUE(showed("网络异常，请稍后再试"));
  EXPECT_TRUE(published().empty());
  EXPECT_TRUE(outcomes->told.empty());
  EXPECT_FALSE(showed("内容发布成功！"));

  service.timelineFails = false;
  press([&] { return !outcomes->told.empty(); });
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_EQ(published().size(), 1u);
  EXPECT_EQ(service.stored, 1);
}

// The answer of a text record is lost after the service stored it: the user is told to wait,
// the time line is read after a pause, and the record found there is published: one record.
TEST_F(PublishTest, ATextRecordWhoseAnswerIsLostIsFoundOnTheTimeLineAndPublishedOnce) {
  StoringService service(*this);
  service.listEarlier("8001", "5", "晚安月亮");  // the same text, published days ago
  ASSERT_TRUE(open(0));
  typeText("晚安月亮");
  service.losesAnswer = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  EXPECT_FALSE(buttonsEnabled()) << "no second press while the time line has not told";
  EXPECT_TRUE(outcomes->told.empty());
  const auto readsBefore = service.timelineReads();
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(service.timelineReads(), readsBefore + 1);
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_TRUE(showed("内容发布成功！"));
  EXPECT_FALSE(showed("内容保存失败！"));
  EXPECT_EQ(published().size(), 1u);
  EXPECT_EQ(service.stored, 1);
  f.driver.advance(1.6);
  f.settle();
  EXPECT_FALSE(f.composer());
  EXPECT_FALSE(twoMessagesAtOnce()) << ::testing::PrintToString(messages());
}

// The time line cannot be read after the pause: the press ends, still unknown, and a second
// press reads it before sending anything: found, one record.
TEST_F(PublishTest, ASecondPressAfterALostAnswerReadsTheTimeLineBeforeSendingAgain) {
  StoringService service(*this);
  ASSERT_TRUE(open(0));
  typeText("今天读了三本书");
  service.losesAnswer = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  // Read before the call; it fails from now on.
  service.timelineFails = true;
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(f.waitFor([&] { return buttonsEnabled(); }));
  EXPECT_TRUE(showed("网络异常，请稍后再试"));
  EXPECT_EQ(outcomes->told, std::vector<bool>{false});
  EXPECT_TRUE(f.composer());

  service.timelineFails = false;
  press([&] { return outcomes->told.size() == 2; });
  EXPECT_EQ(outcomes->told, (std::vector<bool>{false, true}));
  EXPECT_EQ(published().size(), 1u) << "found, not sent again";
  EXPECT_EQ(service.stored, 1);
  EXPECT_TRUE(showed("内容发布成功！"));
}

// The call was cut before the service stored anything: the time line lacks the record (an
// earlier record of the same text is not it); once the call's life is over and a look found
// nothing, the outbox sends it again (the user pressed once): one record, the photos up once.
TEST_F(PublishTest, ALostCallThatStoredNothingIsSentAgainByTheOutboxOnce) {
  StoringService service(*this);
  service.listEarlier("8001", "1", "");
  ASSERT_TRUE(open(1));
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  f.settle();
  EXPECT_FALSE(buttonsEnabled());
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_FALSE(showed("内容保存失败！"));
  EXPECT_EQ(published().size(), 2u);
  EXPECT_EQ(service.stored, 1);
  EXPECT_EQ(f.service.requests("POST", kImages).size(), 1u) << "the photos went up once";
}

// A call held on its way is stored after the first look found nothing: until the call's life is
// over the press waits (the text kept, nothing sent, 发表 not offered), and the look after it
// finds the record: one record.
TEST_F(PublishTest, ACallStoredAfterTheFirstLookIsWaitedForAndPublishedOnce) {
  StoringService service(*this);
  ASSERT_TRUE(open(0));
  typeText("路上被耽搁的一条");
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  const auto reads = service.timelineReads();
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(f.waitFor([&] { return service.timelineReads() == reads + 1; }));
  f.settle();
  EXPECT_FALSE(buttonsEnabled()) << "nothing is offered before the call's life is over";
  EXPECT_FALSE(showed("内容保存失败！"));
  EXPECT_TRUE(outcomes->told.empty());
  EXPECT_EQ(typedText(), "路上被耽搁的一条");
  // The held call reaches the service now and is stored.
  service.listEarlier("9100", "5", "路上被耽搁的一条");
  {
    std::lock_guard lock(service.mutex);
    std::rotate(service.entries.rbegin(), service.entries.rbegin() + 1, service.entries.rend());
  }
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_TRUE(showed("内容发布成功！"));
  EXPECT_EQ(published().size(), 1u) << "sent once";
}

// A call held on its way past its life arrives after the outbox sent the record again and the
// repeat was stored: the earlier call's copy is a twin, deleted once the repeat's own life is
// over: one record stays, the one the repeat stored.
TEST_F(PublishTest, ARecordStoredAgainAfterACallHeldPastItsLifeKeepsOne) {
  StoringService service(*this);
  ASSERT_TRUE(open(0));
  typeText("路上被耽搁的一条");
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  ASSERT_EQ(service.stored, 1);
  // The held call reaches the service now and is stored.
  service.heldCallArrives("9100", "路上被耽搁的一条");
  ASSERT_EQ(service.listed("路上被耽搁的一条"), 2u);
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return service.listed("路上被耽搁的一条") == 1; }));
  // The time line is read once more after the deletion: one record, the row settled.
  ASSERT_TRUE(
      f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  f.settle();
  EXPECT_EQ(service.listed("路上被耽搁的一条"), 1u);
  const auto deletes = f.service.requests("DELETE", "/syw/v2/contents/.*");
  ASSERT_EQ(deletes.size(), 1u);
  EXPECT_EQ(deletes[0].path, "/syw/v2/contents/9100");
}

// The program ends while a record's lost answer is confirmed (its call held on its way), starts
// again, and the user presses the same text from a new composer: the outbox still holds the
// first call, so the press looks for it instead of sending it again; the held call arrives
// within its life, and one record is stored and told published.
TEST_F(PublishTest, ARecordPressedAgainAfterARestartWhileConfirmingIsStoredOnce) {
  StoringService service(*this);
  ASSERT_TRUE(open(0));
  typeText("重启之后");
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  // The program ends, and starts again.
  composer->dismiss(false);
  composer.reset();
  f.settle();
  YQAccountOutbox::resetForTesting();
  ASSERT_TRUE(YQAccountOutbox::ofSignedInAccount()->resume());

  ASSERT_TRUE(open(0));
  typeText("重启之后");
  composer->doneItem()->perform();
  f.settle();
  EXPECT_EQ(published().size(), 1u) << "the second press looks first";
  service.heldCallArrives("9100", "重启之后");
  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told.back(), true);
  EXPECT_EQ(published().size(), 1u);
  EXPECT_EQ(service.listed("重启之后"), 1u);
}

namespace {
// The photos the picker offers first are other pictures from now on.
void replaceFirstPhotos(PublishWorld& world) {
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%02d.png", i);
    MediaFixtures::writePng(world.f.photoFolder() / name, 40, 30,
                            std::vector<std::uint8_t>(40 * 30 * 3, 200));
  }
}
}  // namespace

// A photo record without text whose answer was lost, the program ended and started again, and
// another photo record without text published: they are two records, told apart by their
// pictures' bytes, and the second is sent at once and told published.
TEST_F(PublishTest, APhotoRecordOfOtherPicturesIsNotTakenForAnUnsettledOne) {
  StoringService service(*this);
  ASSERT_TRUE(open(1));
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  composer->dismiss(false);
  composer.reset();
  f.settle();
  YQAccountOutbox::resetForTesting();
  ASSERT_TRUE(YQAccountOutbox::ofSignedInAccount()->resume());

  replaceFirstPhotos(*this);
  ASSERT_TRUE(open(1));
  press([this] { return published().size() == 2; });
  ASSERT_EQ(published().size(), 2u) << "the other pictures' record is sent";
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_NE(published()[0].json()["image_ids"], published()[1].json()["image_ids"]);
}

// A photo record whose answer was lost and whose look cannot tell is given up with 放弃: the
// user is told, nothing more of it is sent, and another photo record published is sent and
// stored on its own.
TEST_F(PublishTest, AnUnsettledRecordGivenUpIsNotSentAgainAndAnotherIsSent) {
  StoringService service(*this);
  ASSERT_TRUE(open(1));
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  service.timelineFails = true;
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(f.waitFor([&] { return buttonsEnabled(); })) << "cannot tell: the press is over";
  f.driver.advance(3);
  composer->cancelItem()->perform();
  f.settle();
  ASSERT_TRUE(f.driver.answerAlert("放弃"));
  f.settle();
  EXPECT_TRUE(showed(YQRecordPublisher::kAbandonedMessage));
  service.timelineFails = false;
  f.driver.advance(3);

  replaceFirstPhotos(*this);
  ASSERT_TRUE(open(1));
  press([this] { return published().size() == 2; });
  ASSERT_EQ(published().size(), 2u);
  for (int life = 0; life < 2; ++life) {
    f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
    f.settle();
  }
  // The row given up counts its copies once its call's life is over: none.
  ASSERT_TRUE(
      f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  EXPECT_EQ(published().size(), 2u) << "the record given up is not sent again";
  EXPECT_EQ(service.stored, 1);
}

namespace {
// The user's next post, pressed beside the composer's while that one is being confirmed.
struct NextPress {
  std::shared_ptr<YQRecordPublisher> publisher =
      std::make_shared<YQRecordPublisher>(std::weak_ptr<platform::ViewController>());
  std::vector<bool> told;
  // Publishes `draft` and runs until the press is told (the manual clock stands still).
  bool publish(YQRecordPublisher::Draft draft) {
    publisher->published = [this](bool success) { told.push_back(success); };
    publisher->publish(std::move(draft));
    return platform::MainQueue::shared().runUntil([this] { return !told.empty(); }, 30);
  }
};
}  // namespace

// Two photo posts without text: A's call was cut before the service stored it, and B (other
// pictures) is published and stored meanwhile. B is listed after A's bound with A's type and
// text, but its pictures are not the ones A's upload returned: A's look does not take it, A's
// screen goes on waiting, and once the call's life is over the outbox sends A again: one
// record each.
TEST_F(PublishTest, APhotoPostWithoutTextIsNotTakenForAnotherPublishedMeanwhile) {
  StoringService service(*this);
  ASSERT_TRUE(open(1));
  service.cutsBeforeStoring = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  ASSERT_EQ(published().size(), 1u);
  const json mine = published()[0].json()["image_ids"];

  replaceFirstPhotos(*this);
  YQRecordPublisher::Draft other;
  other.recordType = 1;
  const auto photos = f.photos();
  other.assets.assign(photos.begin(), photos.begin() + 3);
  NextPress next;
  ASSERT_TRUE(next.publish(other));
  EXPECT_EQ(next.told, std::vector<bool>{true});
  ASSERT_EQ(service.stored, 1);
  ASSERT_EQ(published().size(), 2u);
  EXPECT_NE(published()[1].json()["image_ids"], mine);

  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  f.waitFor([&] { return service.detailReads() > 0 || !outcomes->told.empty(); });
  EXPECT_TRUE(outcomes->told.empty()) << "B's record is not A's";
  EXPECT_FALSE(buttonsEnabled());

  f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told, std::vector<bool>{true});
  EXPECT_EQ(service.stored, 2) << "told once its own record exists";
  ASSERT_EQ(published().size(), 3u);
  EXPECT_EQ(published()[2].json()["image_ids"], mine);

  // A's twin check keeps both: B is not a copy of A.
  f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(
      f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  EXPECT_TRUE(f.service.requests("DELETE", "/syw/v2/contents/.*").empty());
  EXPECT_EQ(service.listed(""), 2u);
}

// The same text with another book, child or reader setting, pressed while the first is being
// confirmed (its call cut before the service stored it): a second row and a second record, and
// the first's look does not take the second's record; after the call's life the first is sent
// again as it was.
TEST(YQWriteRecordPublish, TheSameTextWithAnotherBookChildOrReaderSettingIsAnotherRecord) {
  struct Case {
    std::string name;
    std::function<void(PublishWorld&)> beforeOpening;
    std::function<void(PublishWorld&)> afterOpening;
    std::function<void(YQRecordPublisher::Draft&)> second;
    std::string field;
  };
  const std::vector<Case> cases = {
      {"another book", [](PublishWorld& w) { w.f.menu->setIsbn_id("9780064430173"); }, nullptr,
       [](YQRecordPublisher::Draft& d) { d.isbn_id = "9780060256654"; }, "isbn_id"},
      {"another child", nullptr,
       [](PublishWorld& w) { w.composer->relateBabyId = std::string("3003"); },
       [](YQRecordPublisher::Draft& d) { d.relateBabyId = "3004"; }, "baby_id"},
      {"not open to others", nullptr, nullptr,
       [](YQRecordPublisher::Draft& d) { d.bindReaderClub = false; }, "is_open"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PublishWorld t;
    StoringService service(t);
    if (c.beforeOpening) c.beforeOpening(t);
    ASSERT_TRUE(t.open(0));
    if (c.afterOpening) c.afterOpening(t);
    t.typeText("晚安月亮");
    service.cutsBeforeStoring = true;
    t.composer->doneItem()->perform();
    t.waitForTheCheckingMessage();
    ASSERT_EQ(t.published().size(), 1u);
    const json first = t.published()[0].json();

    YQRecordPublisher::Draft draft;
    draft.text = "晚安月亮";
    if (first.contains("isbn_id")) draft.isbn_id = first["isbn_id"].get<std::string>();
    if (first.contains("baby_id")) draft.relateBabyId = first["baby_id"].get<std::string>();
    c.second(draft);
    NextPress next;
    ASSERT_TRUE(next.publish(draft)) << "the second is a send of its own";
    EXPECT_EQ(next.told, std::vector<bool>{true});
    ASSERT_EQ(t.published().size(), 2u);
    EXPECT_NE(t.published()[1].json().value(c.field, json()), first.value(c.field, json()));

    t.f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
    t.f.waitFor([&] { return service.detailReads() > 0 || !t.outcomes->told.empty(); });
    EXPECT_TRUE(t.outcomes->told.empty()) << "the second's record is not the first's";

    t.f.driver.advance(YQRequest::kCallLife);
    ASSERT_TRUE(t.f.waitFor([&] { return !t.outcomes->told.empty(); }));
    EXPECT_EQ(t.outcomes->told, std::vector<bool>{true});
    EXPECT_EQ(service.stored, 2);
    ASSERT_EQ(t.published().size(), 3u);
    EXPECT_EQ(t.published()[2].json(), first);
  }
}

// The record's answer was lost after the service stored it, and its detail cannot be read: the
// look cannot tell (its type and text on the time line are not enough), so nothing is sent
// again however long it takes; once the detail can be read the record is found: one record.
TEST_F(PublishTest, ADetailThatCannotBeReadCannotTellAndNothingIsSentAgain) {
  StoringService service(*this);
  ASSERT_TRUE(open(0));
  typeText("读不到详情的一条");
  service.losesAnswer = true;
  service.detailFails = true;
  composer->doneItem()->perform();
  waitForTheCheckingMessage();
  f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(f.waitFor([&] { return !outcomes->told.empty(); }));
  EXPECT_EQ(outcomes->told, std::vector<bool>{false});
  EXPECT_TRUE(showed(YQOutboxKinds::kRecordCannotTellMessage));
  EXPECT_GT(service.detailReads(), 0u);
  // Each look's answer comes before the clock moves on: the next look is due a pause after it.
  for (int life = 0; life < 2; ++life) {
    f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
    ASSERT_TRUE(platform::testing::ServiceAnswers::wait());
    f.settle();
  }
  EXPECT_EQ(published().size(), 1u) << "nothing is sent again on a guess";
  EXPECT_EQ(YQAccountOutbox::ofSignedInAccount()->unsettledCount(), 1u);

  service.detailFails = false;
  ASSERT_TRUE(platform::testing::ServiceAnswers::wait());
  f.driver.advance(YQOutbox::kRetryPause);
  ASSERT_TRUE(
      f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  EXPECT_EQ(published().size(), 1u);
  EXPECT_EQ(service.stored, 1);
  EXPECT_EQ(service.listed("读不到详情的一条"), 1u);
}

namespace {
// A text record pressed whose first call is cut before the service stored it, until its first
// look has found nothing: the outbox sends it again once the call's life is over.
void pressWithTheFirstCallCut(PublishWorld& w, StoringService& service, const std::string& text) {
  ASSERT_TRUE(w.open(0));
  w.typeText(text);
  service.cutsBeforeStoring = true;
  w.composer->doneItem()->perform();
  w.waitForTheCheckingMessage();
  w.f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  w.f.settle();
}

// A text record's first call is held on its way; after its life the outbox sends it again, and
// the repeat's answer is lost too (stored or not, as `repeatStores` says). While neither can be
// told (the time line cannot be read), the user gives the record up with 放弃.
void giveUpAfterARepeat(PublishWorld& w, StoringService& service, const std::string& text,
                        bool repeatStores) {
  pressWithTheFirstCallCut(w, service, text);
  if (repeatStores) {
    service.losesAnswer = true;
  } else {
    service.cutsBeforeStoring = true;
  }
  w.f.driver.advance(YQRequest::kCallLife);
  ASSERT_TRUE(w.f.waitFor([&] { return w.published().size() == 2; })) << "sent again";
  w.f.settle();
  service.timelineFails = true;
  w.f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(w.f.waitFor([&] { return w.buttonsEnabled(); })) << "cannot tell: the press is over";
  w.composer->cancelItem()->perform();
  w.f.settle();
  ASSERT_TRUE(w.f.driver.answerAlert("放弃"));
  w.f.settle();
  EXPECT_TRUE(w.showed(YQRecordPublisher::kAbandonedMessage));
  service.timelineFails = false;
}
}  // namespace

// Given up while its repeat and its held first call are both on their way, and both arrive: the
// copies are counted once the repeat's life is over, and neither stays.
TEST_F(PublishTest, ARecordGivenUpWhileItsRepeatAndItsHeldCallAreOnTheirWayKeepsNone) {
  StoringService service(*this);
  giveUpAfterARepeat(*this, service, "放弃之后", true);
  service.heldCallArrives("9100", "放弃之后");
  ASSERT_EQ(service.listed("放弃之后"), 2u);
  f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(
      f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  f.settle();
  EXPECT_EQ(service.listed("放弃之后"), 0u);
  EXPECT_EQ(f.service.requests("DELETE", "/syw/v2/contents/.*").size(), 2u);
  EXPECT_EQ(published().size(), 2u) << "nothing more is sent";
}

namespace {
// The same text written again after a give-up (or after its stored copy was deleted on another
// phone), pressed while the time line fails, freed at its bound and given up in turn: the
// composer says it was given up, and nothing of it is published once the time line is back.
void giveUpAPressThatJoinedARowStillCounting(PublishWorld& w, bool deletedElsewhere) {
  StoringService service(w);
  const std::string text = deletedElsewhere ? "发了又删" : "放弃两次";
  if (deletedElsewhere) {
    pressWithTheFirstCallCut(w, service, text);
    w.f.driver.advance(YQRequest::kCallLife);
    ASSERT_TRUE(w.f.waitFor([&] { return w.outcomes->told == std::vector<bool>{true}; }))
        << "the repeat stored it";
    w.f.settle();
    ASSERT_EQ(service.listed(text), 1u);
    service.deleteElsewhere("9001");
  } else {
    giveUpAfterARepeat(w, service, text, false);
  }
  const std::size_t sent = w.published().size();
  w.outcomes->told.clear();
  ASSERT_TRUE(w.open(0));
  w.typeText(text);
  service.timelineFails = true;
  w.composer->doneItem()->perform();
  w.f.settle();
  w.f.driver.advance(YQOutbox::kPressBound);
  ASSERT_TRUE(w.f.waitFor([&] { return w.buttonsEnabled(); })) << "cannot tell: the press is over";
  w.f.driver.messages().clear();
  w.composer->cancelItem()->perform();
  w.f.settle();
  ASSERT_TRUE(w.f.driver.answerAlert("放弃"));
  w.f.settle();
  EXPECT_TRUE(w.showed(YQRecordPublisher::kAbandonedMessage));
  EXPECT_FALSE(w.f.composer());
  service.timelineFails = false;
  for (int life = 0; life < 3; ++life) {
    w.f.driver.advance(YQOutbox::kRetryPause + YQRequest::kCallLife);
    w.f.settle();
  }
  ASSERT_TRUE(
      w.f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  EXPECT_EQ(w.published().size(), sent) << "nothing more is sent";
  EXPECT_EQ(service.listed(text), 0u);
}
}  // namespace

TEST_F(PublishTest, APressThatJoinedAGivenUpRowIsGivenUpToo) {
  giveUpAPressThatJoinedARowStillCounting(*this, false);
}

TEST_F(PublishTest, APressAfterTheStoredCopyWasDeletedElsewhereIsGivenUpToo) {
  giveUpAPressThatJoinedARowStillCounting(*this, true);
}

namespace {
// The same text pressed again after it was given up, while its copies wait to be counted: the
// press is answered by the copy that stays, or, when neither call stored it, sent anew then.
void pressAgainAfterGivingUp(PublishWorld& w, bool repeatStores) {
  StoringService service(w);
  giveUpAfterARepeat(w, service, "又想发了", repeatStores);
  w.outcomes->told.clear();
  ASSERT_TRUE(w.open(0));
  w.typeText("又想发了");
  w.composer->doneItem()->perform();
  w.f.settle();
  EXPECT_EQ(w.published().size(), 2u) << "nothing is sent while they are counted";
  w.f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(w.f.waitFor([&] { return !w.outcomes->told.empty(); }));
  EXPECT_EQ(w.outcomes->told, std::vector<bool>{true});
  // Sent anew, it is a repeat: a late copy of the calls before would be its twin until its life
  // is over.
  w.f.driver.advance(YQRequest::kCallLife + YQOutbox::kTravelMargin);
  ASSERT_TRUE(
      w.f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  w.f.settle();
  EXPECT_EQ(service.listed("又想发了"), 1u);
  EXPECT_EQ(w.published().size(), repeatStores ? 2u : 3u);
}
}  // namespace

TEST_F(PublishTest, ARecordPressedAgainAfterItWasGivenUpIsAnsweredByTheCopyThatStays) {
  pressAgainAfterGivingUp(*this, true);
}

TEST_F(PublishTest, ARecordPressedAgainAfterItWasGivenUpUnstoredIsSentAnew) {
  pressAgainAfterGivingUp(*this, false);
}

namespace {
// A record whose look could not tell is found stored later while its composer is still open:
// the composer hears it and closes as published, so that nobody presses "发表" again; changed
// meanwhile, it stays with what the user changed.
void foundAfterCannotTell(PublishWorld& w, bool changedMeanwhile) {
  StoringService service(w);
  ASSERT_TRUE(w.open(0));
  w.typeText("后来才找到");
  service.losesAnswer = true;
  w.composer->doneItem()->perform();
  w.waitForTheCheckingMessage();
  service.timelineFails = true;
  w.f.driver.advance(YQRecordPublisher::kLostAnswerLookDelay);
  ASSERT_TRUE(w.f.waitFor([&] { return w.buttonsEnabled(); })) << "cannot tell: the press is over";
  EXPECT_EQ(w.outcomes->told, std::vector<bool>{false});
  if (changedMeanwhile) w.typeText("，又改了");
  service.timelineFails = false;
  w.f.driver.advance(YQOutbox::kRetryPause);
  ASSERT_TRUE(w.f.waitFor([&] { return w.outcomes->told.size() == 2; }));
  EXPECT_EQ(w.outcomes->told, (std::vector<bool>{false, true}));
  EXPECT_TRUE(w.showed("内容发布成功！"));
  w.f.driver.advance(1.6);
  w.f.settle();
  if (changedMeanwhile) {
    ASSERT_TRUE(w.f.composer()) << "what the user changed stays";
    EXPECT_EQ(w.typedText(), "后来才找到，又改了");
  } else {
    EXPECT_FALSE(w.f.composer()) << "closed as published";
  }
  EXPECT_EQ(w.published().size(), 1u);
  EXPECT_EQ(service.listed("后来才找到"), 1u);
}
}  // namespace

TEST_F(PublishTest, ARecordFoundAfterItsPressWasToldCannotTellClosesItsComposerAsPublished) {
  foundAfterCannotTell(*this, false);
}

TEST_F(PublishTest, ARecordFoundAfterItsComposerWasChangedLeavesTheChangeOnScreen) {
  foundAfterCannotTell(*this, true);
}

namespace {
// Found stored while no screen waited to hear it (its answer lost, the program started again),
// then the same text from a new composer: a new post, sent, whether or not the first copy was
// deleted from another phone meanwhile. Nothing found is remembered to answer it.
void publishAgainAfterFoundUntold(PublishWorld& w, bool deletedElsewhere) {
  StoringService service(w);
  const std::string text = "又发一遍";
  ASSERT_TRUE(w.open(0));
  w.typeText(text);
  service.losesAnswer = true;
  w.composer->doneItem()->perform();
  ASSERT_TRUE(w.f.waitFor([&] { return w.published().size() == 1; }));
  // The program is killed and started again: its start finds the row's record.
  w.composer->dismiss(false);
  w.composer.reset();
  w.f.settle();
  YQAccountOutbox::resetForTesting();
  ASSERT_TRUE(YQAccountOutbox::ofSignedInAccount()->resume());
  ASSERT_TRUE(
      w.f.waitFor([] { return YQAccountOutbox::ofSignedInAccount()->unsettledCount() == 0; }));
  ASSERT_EQ(service.listed(text), 1u);
  if (deletedElsewhere) {
    service.deleteElsewhere("9001");
    ASSERT_EQ(service.listed(text), 0u);
  }
  ASSERT_TRUE(w.open(0));
  w.typeText(text);
  w.press([&] { return !w.outcomes->told.empty(); });
  EXPECT_EQ(w.outcomes->told, std::vector<bool>{true});
  EXPECT_EQ(w.published().size(), 2u) << "sent";
  EXPECT_EQ(service.listed(text), deletedElsewhere ? 1u : 2u);
}
}  // namespace

TEST_F(PublishTest, TheSameTextAfterItsPostWasFoundAndDeletedElsewhereIsPublishedAgain) {
  publishAgainAfterFoundUntold(*this, true);
}

TEST_F(PublishTest, TheSameTextPostedAgainAfterItsPostWasFoundIsASecondPost) {
  publishAgainAfterFoundUntold(*this, false);
}
