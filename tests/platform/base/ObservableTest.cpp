/*
 * Checks when an observable value calls its observers and when an observation ends. Each
 * assignment passes the new value first and the old one second, and an observation stops through
 * its owner's end or through its id, even in the middle of a notification.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Observable.h"

using platform::Observable;

TEST(ObservableTest, EveryAssignmentNotifiesWithNewAndOldEvenWhenEqual) {
  Observable<std::string> text("a");
  std::vector<std::pair<std::string, std::string>> seen;
  text.observe(
      [&](const std::string& now, const std::string& old) { seen.emplace_back(now, old); });
  text = "b";
  // Assigning an equal value still notifies, which gives the pair "b", "b".
  text = "b";
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::string>>{{"b", "a"}, {"b", "b"}}));
}

TEST(ObservableTest, InitialValueOnRequest) {
  Observable<int> n(7);
  std::vector<int> seen;
  // Nothing is assigned in this test, so the one recorded 7 comes from the registration itself.
  n.observe([&](const int& now, const int&) { seen.push_back(now); }, /*initial=*/true);
  EXPECT_EQ(seen, std::vector<int>{7});
}

TEST(ObservableTest, ObservationEndsWithItsOwner) {
  Observable<int> n;
  int calls = 0;
  auto owner = std::make_shared<int>();
  n.observe(std::shared_ptr<const void>(owner), [&](const int&, const int&) { ++calls; });
  n = 1;
  owner.reset();
  n = 2;
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(n.observationCount(), 0u);
}

TEST(ObservableTest, ObserverRemovedDuringNotificationIsNotCalled) {
  Observable<int> n;
  std::vector<std::string> calls;
  Observable<int>::ObservationId second = 0;
  n.observe([&](const int&, const int&) {
    calls.push_back("first");
    n.removeObservation(second);
  });
  // The id reaches the first observer by reference, so that observer can remove this one before
  // its turn.
  second = n.observe([&](const int&, const int&) { calls.push_back("second"); });
  n = 1;
  EXPECT_EQ(calls, std::vector<std::string>{"first"});
}
