// The composer's "发表" against the sample service and its storage endpoint: an audio record's
// one put and a video record handed to the upload queue, both ending in the reading circle.
#include <gtest/gtest.h>
#include <httplib.h>

#include <fstream>
#include <sstream>

#include "SampleServiceWorld.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "publish/YQRecordPublisher.h"
#include "publish/YQUploadManager.h"
#include "publish/YQWriteRecordViewController.h"
#include "publish/YQWriteRecordViewControllerDelegate.h"
#include "records/YQContentDetailModel.h"
#include "records/YQContentModel.h"
#include "server/StorageStore.h"
#include "service/YQContentApi.h"
#include "service/YQPublishedRecordMatch.h"

namespace servertest {
namespace {

using platform::ReachabilityMonitor;
using platform::testing::MediaFixtures;

struct PublishOutcome : YQWriteRecordViewControllerDelegate {
  std::vector<bool> told;
  void writeRecordViewController(YQWriteRecordViewController&, bool success) override {
    told.push_back(success);
  }
};

std::string bytesOf(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class PublishRecordTest : public SampleServiceWorld {
 protected:
  PublishRecordTest() {
    platform::Config::shared().set("objectStorage.plainHttpHosts",
                                   nlohmann::json::array({"127.0.0.1"}));
    ReachabilityMonitor::shared().startMonitoring();
    ReachabilityMonitor::shared().setSimulatedStatus(ReachabilityMonitor::Status::ReachableViaWiFi);
    signIn();
    YQUploadManager::resetForTesting();
  }
  ~PublishRecordTest() override {
    YQUploadManager::resetForTesting();
    ReachabilityMonitor::shared().resetForTesting();
  }

  // A composer of `type` for `file`, presented over a plain screen as the compose menu does.
  std::shared_ptr<YQWriteRecordViewController> present(long type, const std::filesystem::path& file,
                                                       const std::string& duration) {
    auto composer = std::make_shared<YQWriteRecordViewController>(type);
    composer->fileUrl = file;
    composer->durationFormat = duration;
    composer->twitter = std::optional<std::string>("晚安 " + std::to_string(type));
    composer->setRecordDelegate(outcome);
    shown.screen()->present(platform::NavigationController::make(composer), false);
    driver.settle();
    return composer;
  }
  bool presented() { return shown.screen()->presentedViewController() != nullptr; }

  std::vector<std::shared_ptr<YQContentModel>> feed() {
    YQContentApi contents;
    return std::get<0>(ask<std::vector<std::shared_ptr<YQContentModel>>, std::string>(
        [&](auto done) { contents.getReaderClubContentsWithIndex(std::nullopt, done); }));
  }

  std::string domain() const {
    return service->baseURL() + "/" + sywservice::StorageStore::kBucket + "/";
  }

  platform::testing::ScreenDriver driver;
  platform::testing::ShownScreen shown{std::make_shared<platform::ViewController>()};
  std::shared_ptr<PublishOutcome> outcome = std::make_shared<PublishOutcome>();
};

TEST_F(PublishRecordTest, AnAudioRecordGoesUpInOnePutAndIsPublishedWithItsAddress) {
  const auto take = home.path() / "take.mp3";
  MediaFixtures::writeMp3(take, 2);
  auto composer = present(3, take, "00:02");
  composer->doneItem()->perform();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return !outcome->told.empty(); }, 30));
  EXPECT_EQ(outcome->told, std::vector<bool>{true});
  const auto model = composer->publisher()->model;
  ASSERT_TRUE(model && model->radio_url);
  const std::string key = *model->radio_url;
  EXPECT_TRUE(key.starts_with("audio/diary/")) << key;
  // The bytes at the record's address are the take's.
  httplib::Client anyone("127.0.0.1", service->port());
  auto played =
      anyone.Get(("/" + std::string(sywservice::StorageStore::kBucket) + "/" + key).c_str());
  ASSERT_TRUE(played);
  EXPECT_EQ(played->status, 200);
  EXPECT_EQ(played->body, bytesOf(take));
  const auto items = feed();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->radio_url, domain() + key);
  EXPECT_EQ(items[0]->title, "晚安 3");
  driver.advance(2);
  EXPECT_FALSE(presented());

  // The time line names no audio: the record a call made is told from the user's other posts of
  // the same text by its detail, which shows the recording, book, child and reader setting.
  YQContentApi contents;
  using Found = std::pair<bool, std::vector<std::string>>;
  auto find = [&](const YQContentDetailModel& record, const std::optional<std::string>& isbn) {
    auto match = YQPublishedRecordMatch::ofCall(record, isbn, std::nullopt);
    match.setEarlierIds({});
    return ask1<Found>([&](auto done) {
      contents.findPublishedRecords(match, [done](YQContentApi::RecordsLook look) {
        done(Found{!look.isUnknown(), look.isFound() ? look.value() : std::vector<std::string>{}});
      });
    });
  };
  EXPECT_EQ(find(*model, std::nullopt), (Found{true, {*items[0]->content_id}}));
  auto otherTake = model->copy();
  otherTake->radio_url = "audio/diary/another.mp3";
  EXPECT_EQ(find(*otherTake, std::nullopt), (Found{true, {}}));
  EXPECT_EQ(find(*model, std::string("9780064430173")), (Found{true, {}})) << "another book";
  auto closed = model->copy();
  closed->is_open = "0";
  EXPECT_EQ(find(*closed, std::nullopt), (Found{true, {}})) << "another reader setting";
}

TEST_F(PublishRecordTest, AVideoRecordEndsInTheQueueWhichUploadsAndPublishesIt) {
  const auto movie = home.path() / "movie.mp4";
  MediaFixtures::writeMp4(movie, 3, 320, 240);
  int published = 0;
  auto watch = platform::NotificationCenter::defaultCenter().addObserver(
      "com.syw.addNewContentSuccessNotification", [&](const auto&) { ++published; });
  auto composer = present(2, movie, "00:03");
  ASSERT_TRUE(composer->coverPixels());
  composer->doneItem()->perform();
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return !presented(); }, 60));
  // Closed without a word: the queue has the task.
  EXPECT_TRUE(outcome->told.empty());
  EXPECT_EQ(published, 0);
  auto current = YQUploadManager::manager().currentTask();
  auto tasks = YQUploadManager::manager().uploadTasks();
  ASSERT_TRUE(current || !tasks.empty());
  ASSERT_TRUE(platform::MainQueue::shared().runUntil([&] { return published > 0; }, 60));
  platform::NotificationCenter::defaultCenter().removeObserver(watch);

  const auto items = feed();
  ASSERT_FALSE(items.empty());
  EXPECT_EQ(items[0]->title, "晚安 2");
  const std::string address = items[0]->video_play_url.value("f10", "");
  EXPECT_TRUE(address.starts_with(domain() + "video/diary/")) << address;
  EXPECT_EQ(items[0]->video_width, "320");
  EXPECT_EQ(items[0]->video_height, "240");
  EXPECT_TRUE(items[0]->cover.value_or("").starts_with(service->baseURL() + "/media/uploads/"));

  // The user's own time line carries no media address: it names the record by the key of its
  // cover, with its type and text: how the queue settles a publish call whose answer was lost.
  const auto model = composer->publisher()->model;
  ASSERT_TRUE(model && model->video_url && model->cover);
  YQContentApi contents;
  using Found = std::pair<bool, std::optional<std::string>>;
  auto find = [&](const YQContentDetailModel& record) {
    return ask1<Found>([&](auto done) {
      contents.findPublishedRecord(YQPublishedRecordMatch::ofRecord(record), [done](YQContentApi::
                                                                                        RecordLook
                                                                                            look) {
        done(Found{!look.isUnknown(), look.isFound() ? std::optional(look.value()) : std::nullopt});
      });
    });
  };
  EXPECT_EQ(find(*model), (Found{true, items[0]->content_id}));
  auto otherCover = model->copy();
  otherCover->cover = service->baseURL() + "/media/uploads/none.png";
  EXPECT_EQ(find(*otherCover), (Found{true, std::nullopt}));
  auto otherText = model->copy();
  otherText->content = "晚安 9";
  EXPECT_EQ(find(*otherText), (Found{true, std::nullopt}));

  // Every publish call stores a record, as the real service does: the same stored video
  // published again is a second record.
  auto again = ask1<std::shared_ptr<YQContentDetailModel>>(
      [&](auto done) { contents.addConent(model, std::nullopt, std::nullopt, done); });
  ASSERT_TRUE(again);
  EXPECT_NE(again->content_id, items[0]->content_id);
  const auto after = feed();  // a page: the newest first
  ASSERT_GE(after.size(), 2u);
  EXPECT_EQ(after[0]->content_id, again->content_id);
  EXPECT_EQ(after[1]->content_id, items[0]->content_id);
}

}  // namespace
}  // namespace servertest
