/*
 * The tests run the log manager against a fake service and the local store, with the clock,
 * device, permissions and network state all set by hand. Bug logs are added, stored as rows, sent
 * together in one body and removed once the service accepts them; device reports go to a second
 * path and reuse the record built by the first report. Each test gets its own service world and
 * manager, while the clock, reachability and display are shared by the process. Because uploads
 * finish asynchronously, a test has to wait for the callbacks before it reads the stored rows.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "ServiceTestSupport.h"
#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Crypto.h"
#include "platform/base/Dates.h"
#include "platform/base/Device.h"
#include "platform/base/Permissions.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/NetworkActivity.h"
#include "platform/net/ReachabilityMonitor.h"
#include "platform/ui/Display.h"
#include "service/YQAccessToken.h"
#include "service/YQLogManager.h"

namespace yq_log_manager_test {

using nlohmann::json;
using platform::testing::FakeAnswer;

namespace {

constexpr const char* kBugLogPath = "/account/v1/statistics/buglog";
constexpr const char* kClientLogPath = "/account/v1/statistics/clientlog";

class YQLogManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    YQGlobalConfig::setProductionMode(false);
    // The user id and the token saved on the next line together make up the Authorization header
    // that the upload test decodes by hand.
    YQGlobalConfig::saveUserId("1001");
    YQAccessToken::manager().save("token-abc");
    // The fraction is deliberate: rows are expected under 1489000000, so the part below a second
    // has to be dropped.
    platform::Dates::setNow(1489000000.4);
  }
  // Both objects belong to the process, not to the fixture, so a simulated network status or
  // screen size would otherwise carry over into the next test.
  void TearDown() override {
    platform::ReachabilityMonitor::shared().resetForTesting();
    platform::Display::main().reset();
  }

  // The stored rows, newest first.
  static json storedLogs() {
    json rows = json::array();
    // The rows are held in a variable of the loop itself, which keeps them alive while row refers
    // into them.
    for (const auto readRows =
             YQDBManager::manager().objectsAtTable(YQLogManager::kTable).valueOrEvenIfUnknown({});
         const auto& row : readRows) {
      rows.push_back(row.value());
    }
    return rows;
  }
  // Builds the expected form of a row: exactly these two keys, with the time as a whole number, so
  // any further key in a stored row would fail the comparison.
  static json log(const std::string& content, long long logAt) {
    return {{"content", content}, {"log_at", logAt}};
  }
  // Waits until `count` uploads reached the service and the last answer was handled (the
  // activity indicator goes once the callbacks have run).
  void waitForUploads(std::size_t count) {
    // The count runs from the start of the test, so a second upload is awaited with 2, not 1. A
    // timeout ends only this helper; the calling test goes on to its next line.
    ASSERT_TRUE(servicetest::waitFor([&] {
      return world.service.requestCount() >= count &&
             !platform::NetworkActivity::isIndicatorVisible();
    }));
  }
  // An upload that starts shows the activity indicator at once.
  static bool uploadStarted() { return platform::NetworkActivity::isIndicatorVisible(); }

  // Declared before the manager, the world is built first and destroyed last, so the manager never
  // outlives the service it talks to.
  servicetest::ServiceWorld world;
  YQLogManager manager;
};

}  // namespace

TEST_F(YQLogManagerTest, StoresEachFailureUnderItsSecond) {
  manager.addBuglog("oss upload failed");
  manager.addBuglog("vod lookup failed");  // the same second: two rows, one key
  // A missing text adds no row, whereas the empty string added below does: four calls leave three
  // rows.
  manager.addBuglog(std::nullopt);
  // Here 1489000007.9 must be stored as 1489000007; rounding would give 1489000008 and fail.
  platform::Dates::setNow(1489000007.9);
  manager.addBuglog("");
  EXPECT_EQ(storedLogs(), json::array({log("", 1489000007), log("vod lookup failed", 1489000000),
                                       log("oss upload failed", 1489000000)}));
  // The key is the second written as text, and a lookup returns every row under it, so the two
  // logs of the first second come back together.
  EXPECT_EQ(YQDBManager::manager().objectForKey("1489000000", YQLogManager::kTable).value().size(),
            2u);
  EXPECT_EQ(YQDBManager::manager().objectForKey("1489000007", YQLogManager::kTable).value().size(),
            1u);
}

TEST_F(YQLogManagerTest, UploadsEveryLogInOneBodyThenRemovesThem) {
  world.service.on("POST", kBugLogPath, FakeAnswer::json(json::object()));
  // The indicator appears as soon as an upload starts, so the check that nothing was sent needs no
  // waiting.
  manager.reportBugLog();  // nothing stored: nothing sent
  EXPECT_FALSE(uploadStarted());

  manager.addBuglog("a");
  manager.addBuglog("b");
  platform::Dates::setNow(1489000001);
  manager.addBuglog("c");
  manager.reportBugLog();
  // The rows are removed when the answer is handled, not when the request arrives, so the check of
  // the empty table at the end depends on this wait.
  waitForUploads(1);
  auto request = world.service.lastRequest();
  EXPECT_EQ(request->method, "POST");
  EXPECT_EQ(request->path, kBugLogPath);
  EXPECT_EQ(request->header("Authorization"),
            "YWAPI " + platform::Crypto::base64Encode("1001:token-abc"));
  // The logs go out newest first, and the two of the same second also in reverse order of adding:
  // c, then b, then a.
  EXPECT_EQ(
      request->json(),
      json({{"logInfo", {log("c", 1489000001), log("b", 1489000000), log("a", 1489000000)}}}));
  EXPECT_EQ(storedLogs(), json::array());
}

TEST_F(YQLogManagerTest, AFailedUploadKeepsTheLogs) {
  manager.addBuglog("a");
  // Three kinds of failure follow: a server error, a refusal and a service that cannot be reached.
  // Each must leave the row in place for a later upload.
  world.service.on("POST", kBugLogPath, FakeAnswer::text("busy", 500));
  manager.reportBugLog();
  waitForUploads(1);
  EXPECT_EQ(storedLogs(), json::array({log("a", 1489000000)}));

  world.service.on("POST", kBugLogPath, FakeAnswer::json({{"code", "ValidationError"}}, 400));
  manager.reportBugLog();
  waitForUploads(2);
  EXPECT_EQ(storedLogs().size(), 1u);

  // With the service stopped no request can be counted, so the test follows the indicator instead.
  // It is first checked to be on, because otherwise the wait for it to go off would pass even if
  // no upload had begun.
  world.service.stop();
  manager.reportBugLog();
  EXPECT_TRUE(uploadStarted());
  ASSERT_TRUE(servicetest::waitFor([] { return !uploadStarted(); }));
  EXPECT_EQ(storedLogs().size(), 1u);
}

TEST_F(YQLogManagerTest, LogsAddedDuringTheUploadWaitForTheNextOne) {
  // The delayed answer opens a gap of 0.3 seconds in which the logs below are added while the
  // upload is still out.
  world.service.on("POST", kBugLogPath, FakeAnswer::json(json::object()).after(0.3));
  manager.addBuglog("same");
  manager.addBuglog("first");
  manager.reportBugLog();
  // Waits for the arrival of the request only. Waiting for the answer as well would let the upload
  // finish before the new logs are added.
  ASSERT_TRUE(servicetest::waitFor([&] { return world.service.requestCount() == 1; }));
  manager.addBuglog("same");  // same text, same second as a row on its way
  manager.addBuglog("meanwhile");
  platform::Dates::setNow(1489000002);
  manager.addBuglog("later");
  waitForUploads(1);

  // The body was fixed when the upload began. One "same" was sent and the other stays, so neither
  // the text nor the second is enough to decide which rows to remove.
  EXPECT_EQ(world.service.lastRequest()->json()["logInfo"],
            json::array({log("first", 1489000000), log("same", 1489000000)}));
  json kept = storedLogs();
  // The rows that stay were not touched: still in the order they were stored.
  EXPECT_EQ(kept, json::array({log("later", 1489000002), log("meanwhile", 1489000000),
                               log("same", 1489000000)}));
  // Sorting makes this second check independent of the stored order: objects compare by content
  // first, giving later, meanwhile, same.
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, json::array({log("later", 1489000002), log("meanwhile", 1489000000),
                               log("same", 1489000000)}));

  manager.reportBugLog();  // still newest first
  waitForUploads(2);
  EXPECT_EQ(world.service.lastRequest()->json()["logInfo"],
            json::array(
                {log("later", 1489000002), log("meanwhile", 1489000000), log("same", 1489000000)}));
  EXPECT_EQ(storedLogs(), json::array());
}

TEST_F(YQLogManagerTest, OnceADayGuard) {
  EXPECT_FALSE(manager.isBugReportToday());
  manager.updateBugReportToday();
  EXPECT_TRUE(manager.isBugReportToday());
  // Once the day is marked, even a stored log starts no upload.
  manager.addBuglog("a");
  manager.reportBugLog();
  EXPECT_FALSE(uploadStarted());

  // Two full days ahead is a different calendar day in any time zone.
  platform::Dates::setNow(1489000000.4 + 2 * 86400);
  EXPECT_FALSE(manager.isBugReportToday());
  world.home.restart();  // the day was written to the settings file
  // The clock goes back to the marked day after the restart, so a true answer can only come from
  // what was saved.
  platform::Dates::setNow(1489000000.4);
  EXPECT_TRUE(manager.isBugReportToday());
}

TEST_F(YQLogManagerTest, MarketingNames) {
  auto& device = platform::Device::current();
  // An identifier without an entry, such as iPhone10,3, comes back unchanged.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"iPhone7,2", "iPhone 6"},   {"iPhone9,4", "iPhone 7 Plus"}, {"iPad3,1", "iPad 3(WiFi)"},
      {"iPad4,9", "iPad mini 3"},  {"x86_64", "Simulator"},        {"iPhone10,3", "iPhone10,3"},
      {"iPad2,4", "iPad 2 (32nm)"}};
  for (const auto& [identifier, name] : names) {
    device.setModelIdentifier(identifier);
    EXPECT_EQ(YQLogManager::deviceModelName(), name);
  }
}

TEST_F(YQLogManagerTest, DeviceRecordFromTheDevice) {
  auto& device = platform::Device::current();
  auto& permissions = platform::Permissions::shared();
  device.setModelIdentifier("iPhone7,2");
  device.setSystem("iOS", "10.3.1");
  platform::Display::main().setSize({414, 736});
  permissions.setMicrophone(platform::AuthorizationStatus::Authorized);
  permissions.setCamera(platform::AuthorizationStatus::Denied);
  permissions.setPhotoLibrary(platform::AuthorizationStatus::Authorized);
  permissions.setLocation(platform::LocationAuthorization::WhenInUse);
  // Sound alone is enough for is_notify to be "1"; further down, with nothing granted, it is "0".
  permissions.setNotifications({.alert = false, .badge = false, .sound = true});
  auto& reachability = platform::ReachabilityMonitor::shared();
  reachability.setSimulatedStatus(platform::ReachabilityMonitor::Status::ReachableViaWWAN);
  reachability.setSimulatedRadioAccessTechnology(platform::ReachabilityMonitor::kRadioLTE);

  auto config = manager.deviceConfigInfo();
  EXPECT_EQ(config->userId, "1001");
  EXPECT_EQ(config->model, "iPhone 6");
  EXPECT_EQ(config->system, "iOS10.3.1");
  EXPECT_EQ(config->screen, "414*736");
  EXPECT_EQ(config->app_version, YQGlobalConfig::currentVersion());
  EXPECT_EQ(config->gsm, "4G");
  EXPECT_EQ(config->is_gps, "1");
  EXPECT_EQ(config->coordinate, "");
  EXPECT_EQ(config->is_microphone, "1");
  EXPECT_EQ(config->is_camera, "0");
  EXPECT_EQ(config->is_album, "1");
  EXPECT_EQ(config->is_notify, "1");
  // The push flag has no value here, since it is given by a device report and not read from the
  // device.
  EXPECT_FALSE(config->is_push);
  EXPECT_FALSE(manager.deviceModel());  // asking does not keep it

  permissions.setLocation(platform::LocationAuthorization::Always);
  permissions.setNotifications({});
  // An empty identifier gets the name for an unknown device, unlike an unlisted one, which is
  // returned as it is.
  device.setModelIdentifier("");
  device.setSystem(std::nullopt, std::nullopt);
  auto other = manager.deviceConfigInfo();
  EXPECT_EQ(other->is_gps, "0");
  EXPECT_EQ(other->is_notify, "0");
  EXPECT_EQ(other->model, "未知设备");
  EXPECT_NE(other->system, "");
}

TEST_F(YQLogManagerTest, DeviceReportCarriesTwelveKeysAndIsBuiltOnce) {
  world.service.on("POST", kClientLogPath, FakeAnswer::json(json::object()));
  platform::Device::current().setModelIdentifier("iPhone9,1");
  manager.reportDeviceLogWithPushStatus("1");
  waitForUploads(1);
  auto request = world.service.lastRequest();
  EXPECT_EQ(request->path, kClientLogPath);
  EXPECT_TRUE(request->header("Authorization"));
  const json body = request->json();
  ASSERT_TRUE(body.is_object());
  // Eleven device values and the push flag make twelve; the user id is part of the record but is
  // left out of the body.
  EXPECT_EQ(body.size(), 12u);
  for (const char* key :
       {"model", "system", "screen", "app_version", "gsm", "is_gps", "coordinate", "is_microphone",
        "is_camera", "is_album", "is_notify", YQDeviceConfigModel::kPushStatusKey}) {
    EXPECT_TRUE(body.contains(key)) << key;
  }
  EXPECT_FALSE(body.contains("userId"));
  EXPECT_EQ(body["model"], "iPhone 7");
  EXPECT_EQ(body[YQDeviceConfigModel::kPushStatusKey], "1");
  ASSERT_TRUE(manager.deviceModel());
  EXPECT_EQ(manager.deviceConfigInfo(), manager.deviceModel());

  // Later reports send the values of the first, with the new push flag.
  platform::Device::current().setModelIdentifier("iPhone7,2");
  platform::Permissions::shared().setCamera(platform::AuthorizationStatus::Authorized);
  // The identifier now set would give iPhone 6, yet the body must still say iPhone 7, because the
  // first report's record is kept.
  manager.reportDeviceLogWithPushStatus("0");
  waitForUploads(2);
  json second = world.service.lastRequest()->json();
  EXPECT_EQ(second[YQDeviceConfigModel::kPushStatusKey], "0");
  // With the flag set back to "1" the whole bodies can be compared, which shows that nothing but
  // the flag changed.
  second[YQDeviceConfigModel::kPushStatusKey] = "1";
  EXPECT_EQ(second, body);

  // A report without a status repeats the last flag given, here "0".
  manager.reportDeviceLog();
  waitForUploads(3);
  EXPECT_EQ(world.service.lastRequest()->json()[YQDeviceConfigModel::kPushStatusKey], "0");
}

TEST_F(YQLogManagerTest, ADeviceReportBeforeAnyPushAnswerHasNoFlag) {
  // The failing answer does not matter to this test, which looks only at the body that was sent.
  world.service.on("POST", kClientLogPath, FakeAnswer::text("down", 503));
  manager.reportDeviceLog();
  waitForUploads(1);
  const json body = world.service.lastRequest()->json();
  EXPECT_EQ(body.size(), 12u);
  // The unknown flag is sent as null instead of being dropped, which keeps the count at twelve.
  EXPECT_TRUE(body[YQDeviceConfigModel::kPushStatusKey].is_null());
}

}  // namespace yq_log_manager_test
