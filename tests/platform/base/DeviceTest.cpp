#include <gtest/gtest.h>

#include "platform/base/Config.h"
#include "platform/base/Device.h"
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
  platform::testing::TestHome fresh;  // a new world reads the system again
  EXPECT_NE(device.modelIdentifier(), "iPhone7,2");
  EXPECT_EQ(device.systemVersion(), "12.4");
}

TEST(DeviceTest, TheConfigurationGivesAnotherSystem) {
  platform::testing::TestHome home;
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
