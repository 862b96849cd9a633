/*
 * Checks the simulated device's identity and its permissions, both kept in shared objects that a
 * new TestHome sets back to their defaults. Permission requests answer on a worker thread, so the
 * last test passes the answers through the main queue and runs that queue until the expected
 * number has arrived.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/Config.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/testing/TestHome.h"

using platform::Device;
using platform::Permissions;

TEST(DeviceTest, SystemIdentificationUnlessSet) {
  platform::testing::TestHome home;
  auto& device = Device::current();
  ASSERT_TRUE(device.modelIdentifier());
  EXPECT_FALSE(device.modelIdentifier()->empty());
  EXPECT_EQ(device.systemName(), "iOS");
  EXPECT_EQ(device.systemVersion(), "12.4");
  device.setModelIdentifier("iPhone7,2");
  device.setSystem("iOS", "10.3.1");
  EXPECT_EQ(device.modelIdentifier(), "iPhone7,2");
  EXPECT_EQ(device.systemName(), "iOS");
  EXPECT_EQ(device.systemVersion(), "10.3.1");
  // device still refers to the same shared object; building a second TestHome is what drops the
  // values set above, even while the first one is alive.
  platform::testing::TestHome fresh;  // a new world reads the system again
  EXPECT_NE(device.modelIdentifier(), "iPhone7,2");
  EXPECT_EQ(device.systemVersion(), "12.4");
}

TEST(DeviceTest, TheConfigurationGivesAnotherSystem) {
  platform::testing::TestHome home;
  // Only the version is configured, so the name keeps its default.
  platform::Config::shared().set("device.systemVersion", "8.4");
  EXPECT_EQ(Device::current().systemVersion(), "8.4");
  EXPECT_EQ(Device::current().systemName(), "iOS");
}

TEST(DeviceTest, NothingIsGrantedInANewWorld) {
  platform::testing::TestHome home;
  auto& permissions = Permissions::shared();
  permissions.setCamera(platform::AuthorizationStatus::Authorized);
  permissions.setLocation(platform::LocationAuthorization::WhenInUse);
  permissions.setNotifications({.alert = false, .badge = true, .sound = false});
  EXPECT_EQ(permissions.camera(), platform::AuthorizationStatus::Authorized);
  EXPECT_TRUE(permissions.notifications().badge);
  platform::testing::TestHome fresh;
  EXPECT_EQ(permissions.camera(), platform::AuthorizationStatus::NotDetermined);
  EXPECT_EQ(permissions.location(), platform::LocationAuthorization::NotDetermined);
  EXPECT_FALSE(permissions.notifications().badge);
}

TEST(DeviceTest, RequestsAskOnceAndAnswerOffTheMainThread) {
  platform::testing::TestHome home;
  auto& permissions = Permissions::shared();
  auto& queue = platform::MainQueue::shared();
  std::vector<std::string> answers;
  bool onMain = true;
  // Runs on whichever thread delivers the answer. The list is changed only by blocks on the main
  // queue, so it needs no lock, and the text is copied into the block because the reference ends
  // with this call.
  auto record = [&](const std::string& what) {
    // Turns false at the first answer that arrives off the main thread and stays false from then
    // on.
    onMain = onMain && queue.isMainThread();
    queue.async([&answers, what] { answers.push_back(what); });
  };
  permissions.requestCamera([&](bool granted) { record(granted ? "camera yes" : "camera no"); });
  ASSERT_TRUE(queue.runUntil([&] { return answers.size() == 1; }));
  EXPECT_FALSE(onMain) << "the answer must come from a worker thread";
  EXPECT_EQ(permissions.camera(), platform::AuthorizationStatus::Authorized);

  // A refusal now affects only what is still undecided: the camera was granted above and answers
  // yes again without asking, while the microphone is asked about for the first time and denied.
  permissions.setUserAllows(false);
  permissions.requestMicrophone([&](bool granted) { record(granted ? "mic yes" : "mic no"); });
  permissions.requestCamera([&](bool granted) { record(granted ? "camera yes" : "camera no"); });
  // A status that is already decided is reported as it stands, so this request does not count as
  // asking.
  permissions.setPhotoLibrary(platform::AuthorizationStatus::Restricted);
  permissions.requestPhotoLibrary([&](platform::AuthorizationStatus status) {
    record(status == platform::AuthorizationStatus::Restricted ? "library restricted" : "?");
  });
  // One answer from before plus the three requested here.
  ASSERT_TRUE(queue.runUntil([&] { return answers.size() == 4; }));
  // The answers may arrive in any order, so they are sorted before comparing.
  std::sort(answers.begin(), answers.end());
  EXPECT_EQ(answers,
            (std::vector<std::string>{"camera yes", "camera yes", "library restricted", "mic no"}));
  EXPECT_EQ(permissions.microphone(), platform::AuthorizationStatus::Denied);
  EXPECT_EQ(permissions.timesAsked(), 2);  // camera and microphone, once each
}
