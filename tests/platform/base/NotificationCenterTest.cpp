/*
 * Exercises observer registration, delivery by name and removal, with much of the weight on
 * changes made while a post is still running. Callbacks append to the fixture's calls list, so its
 * order shows which observers ran and when. The tests work on one shared center and reuse names
 * such as "n", often leaving observers behind that capture fixture members by reference, so each
 * test relies on the center starting out empty.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/NotificationCenter.h"
#include "platform/testing/TestHome.h"

using platform::Notification;
using platform::NotificationCenter;

class NotificationCenterTest : public ::testing::Test {
 protected:
  platform::testing::TestHome home;
  NotificationCenter& center = NotificationCenter::defaultCenter();
  std::vector<std::string> calls;
};

TEST_F(NotificationCenterTest, DeliversByNameWithUserInfoAndObject) {
  nlohmann::json received;
  std::string object;
  center.addObserver("com.syw.a", [&](const Notification& n) {
    received = n.userInfo;
    if (auto* text = n.objectText()) object = *text;
  });
  center.addObserver("com.syw.b", [&](const Notification&) { calls.push_back("b"); });
  center.post("com.syw.a", {{"number", 3}}, std::string("all"));
  EXPECT_EQ(received["number"], 3);
  EXPECT_EQ(object, "all");
  EXPECT_TRUE(calls.empty());
}

TEST_F(NotificationCenterTest, ObserverEndsWithItsOwner) {
  auto owner = std::make_shared<int>(1);
  // The center is handed a shared_ptr, yet the reset below must end the observation, so the center
  // may not keep a strong reference of its own.
  center.addObserver("n", std::shared_ptr<const void>(owner),
                     [&](const Notification&) { calls.push_back("owned"); });
  center.post("n");
  owner.reset();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"owned"}));
  // Nobody called removeObserver: an observer whose owner is gone no longer counts.
  EXPECT_EQ(center.observerCount("n"), 0u);
}

TEST_F(NotificationCenterTest, RemovingAnObserverDuringDeliveryIsSafe) {
  NotificationCenter::ObserverId second = 0;
  // The callback captures second by reference because the real id is only assigned after this
  // registration returns.
  NotificationCenter::ObserverId first = center.addObserver("n", [&](const Notification&) {
    calls.push_back("first");
    center.removeObserver(second);  // a later observer removed by an earlier one
  });
  second = center.addObserver("n", [&](const Notification&) { calls.push_back("second"); });
  center.addObserver("n", [&](const Notification&) {
    calls.push_back("third");
    center.removeObserver(first);  // removing oneself's predecessor mid-delivery
  });
  center.post("n");
  // First removes second before its turn comes, and third removes first, which has already run.
  // The next post therefore reaches third alone.
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
  calls.clear();
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
}

TEST_F(NotificationCenterTest, ObserverMayRemoveItselfAndAddOthersWhileDelivering) {
  NotificationCenter::ObserverId self = 0;
  self = center.addObserver("n", [&](const Notification&) {
    calls.push_back("once");
    center.removeObserver(self);
    center.addObserver("n", [&](const Notification&) { calls.push_back("added"); });
  });
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"once"})) << "an observer added mid-delivery waits";
  center.post("n");
  EXPECT_EQ(calls, (std::vector<std::string>{"once", "added"}));
}

TEST_F(NotificationCenterTest, RemoveObserversOfAnOwnerAddress) {
  int screen = 0;
  center.addObserver("a", &screen, [&](const Notification&) { calls.push_back("a"); });
  center.addObserver("b", &screen, [&](const Notification&) { calls.push_back("b"); });
  // With a name only that registration of the owner goes, so "b" still arrives once. The call
  // without a name drops the rest.
  center.removeObserversOf(&screen, "a");
  center.post("a");
  center.post("b");
  center.removeObserversOf(&screen);
  center.post("b");
  EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
}
