/*
 * Puts a course's pages on a simulated phone screen over a fake service, so tests can drive them
 * with taps and scroll offsets. The constructor prepares the child, the network state, the
 * service's answers and a recorder of progress notifications. After that, open() registers the
 * contents, pushes the pages and turns to the list, while push() takes pages a test built itself.
 * The static builders return JSON contents that tests alter before opening. The network monitor,
 * notification center and offline store are shared by the whole process, so the destructor cleans
 * up all three.
 */
#include "OfferCourseFixture.h"

#include <gtest/gtest.h>

#include "classroom/YQClassroomOfferCourseListViewController.h"
#include "classroom/YQClassroomOfferCoursePageController.h"
#include "platform/base/NotificationCenter.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ScrollView.h"
#include "records/YQOfferCourseModel.h"
#include "store/YQOfflineManager.h"

using nlohmann::json;
using platform::testing::FakeAnswer;

OfferCourseFixture::OfferCourseFixture(double width) : ClassroomFixture({width, 667}) {
  storeBabies(1, 0);
  // The monitor outlives a fixture, so it is reset before Wi-Fi is simulated. A test that wants
  // another network sets it after construction and before open().
  auto& reachability = platform::ReachabilityMonitor::shared();
  reachability.resetForTesting();
  reachability.setSimulatedStatus(platform::ReachabilityMonitor::Status::ReachableViaWiFi);
  reachability.startMonitoring();
  service.on("PUT", kProgressPath,
             FakeAnswer::json({{"completed_content_count", 1}, {"content_count", 4}}));
  // The list's cloud-video client fetches its credentials as the list loads.
  service.on("GET", "/account/v1/signs/qcmvs",
             FakeAnswer::json({{"sign", "s"}, {"bucket", "b"}, {"appid", "1"}, {"ttl", 3600}}));
  platform::NotificationCenter::defaultCenter().addObserver(
      YQClassroomOfferCourseListViewController::kProgressNotification, this,
      [this](const platform::Notification& note) { progressPosts.push_back(note.userInfo); });
}

OfferCourseFixture::~OfferCourseFixture() {
  // The observer's callback captures this and must go before progressPosts does. Stored offline
  // records would otherwise turn up in the next test's counts.
  platform::NotificationCenter::defaultCenter().removeObserversOf(this);
  YQOfflineManager::manager().removeAllObjects();
  platform::ReachabilityMonitor::shared().resetForTesting();
}

void OfferCourseFixture::open(const json& contents, const json& course) {
  service.on("GET", kContentsPath, FakeAnswer::json({{"contents", contents}}));
  // A null course means the default record. Any other value replaces it whole, so a record without
  // course_id stays without one.
  const json record = course.is_null() ? json{{"course_id", 101},
                                              {"course_name", "Brown Bear"},
                                              {"introduce", "一起读绘本"},
                                              {"content_count", 10},
                                              {"completed_content_count", 3}}
                                       : course;
  push(
      std::make_shared<YQClassroomOfferCoursePageController>(YQOfferCourseModel::fromJSON(record)));
  page->startCourseAction();
  settle();
  driver.advance(1);  // the fetch's overlay fades out
  for (const auto& shown : window->subviews())
    EXPECT_FALSE(std::dynamic_pointer_cast<platform::ProgressHUD>(shown))
        << "an overlay is left over the pages";
}

void OfferCourseFixture::push(std::shared_ptr<YQClassroomOfferCoursePageController> pages) {
  // Set first, because list() reads page. The root needs its navigation controller from
  // showInTabs() before anything can be pushed over it.
  page = std::move(pages);
  root = std::make_shared<platform::ViewController>();
  showInTabs(root, false);
  root->navigationController()->pushViewController(page, false);
  settle();
}

// Null before a push and again after a test resets page.
std::shared_ptr<YQClassroomOfferCourseListViewController> OfferCourseFixture::list() const {
  return page ? page->listController() : nullptr;
}

void OfferCourseFixture::scrollTo(double x) { list()->scrollView()->setContentOffset({x, 0}); }

void OfferCourseFixture::tap(const std::shared_ptr<platform::View>& view) {
  auto touch = driver.tap(view);
  // A failed ASSERT leaves this helper only: settle() is skipped, but the calling test goes on.
  ASSERT_TRUE(touch) << touch.reason;
  settle();
}

double OfferCourseFixture::width() const { return window->frame().width(); }

json OfferCourseFixture::video(const std::string& id) {
  return {{"content_id", id},
          {"content_type", "2"},
          {"title", "视频 " + id},
          {"summary", "看短片 " + id},
          {"is_mvs", "1"},
          {"share_url", "https://m.example/s?id=" + id},
          {"cover_middle", "https://img.example/" + id + ".png"},
          {"mvs_video_info",
           {{"video_play_url",
             {{"f0", "https://v.example/" + id + "-0.mp4"},
              {"f10", "https://v.example/" + id + "-10.mp4"},
              {"f30", "https://v.example/" + id + "-30.mp4"}}}}},
          {"isbn_id", 9787},
          {"bookname", "Brown Bear"},
          {"is_visible", 1},
          {"is_read", 0}};
}

// Without mvs_video_info the content carries no play address, just the vid with which its sources
// are looked up.
json OfferCourseFixture::cloudVideo(const std::string& id, const std::string& vid) {
  json content = video(id);
  content.erase("mvs_video_info");
  content["is_mvs"] = 0;
  content["vid"] = vid;
  return content;
}

json OfferCourseFixture::audio(const std::string& id, const std::string& address) {
  return {{"content_id", id},     {"content_type", "3"}, {"title", "音频 " + id}, {"summary", ""},
          {"radio_url", address}, {"is_visible", 1},     {"is_read", 0}};
}

json OfferCourseFixture::article(const std::string& id) {
  return {{"content_id", id},    {"content_type", "4"}, {"title", "文章 " + id},
          {"summary", "读一读"}, {"is_visible", 1},     {"is_read", 0}};
}
