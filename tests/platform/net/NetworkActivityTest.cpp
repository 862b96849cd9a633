#include <gtest/gtest.h>

#include "platform/net/NetworkActivity.h"

using platform::NetworkActivity;

TEST(NetworkActivityTest, OneFlagNotACount) {
  NetworkActivity::setIndicatorVisible(true);
  NetworkActivity::setIndicatorVisible(true);
  EXPECT_TRUE(NetworkActivity::isIndicatorVisible());
  // Two calls showed it; the first to end hides it although the other still runs.
  NetworkActivity::setIndicatorVisible(false);
  EXPECT_FALSE(NetworkActivity::isIndicatorVisible());
}
