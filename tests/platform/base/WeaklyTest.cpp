/*
 * Checks that weakly wraps a method or lambda in a callable that does not keep its owner alive: it
 * runs while the owner lives and afterwards does nothing or returns a default value.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/base/Weakly.h"

namespace {

// The weak self pointer sits in Base, so shared_from_this() in Owner gives a pointer to Base, not
// to Owner.
struct Base : std::enable_shared_from_this<Base> {
  virtual ~Base() = default;
};

struct Owner : Base {
  int calls = 0;
  std::string last;
  void record(const std::string& text) { ++calls, last = text; }
  bool accepts(int value) const { return value > 0; }
  std::function<void(const std::string&)> bound() { return platform::weakly(this, &Owner::record); }
};

}  // namespace

TEST(WeaklyTest, RunsWhileTheOwnerLivesAndThenNothing) {
  auto owner = std::make_shared<Owner>();
  std::function<void(const std::string&)> callback = owner->bound();
  callback("one");
  EXPECT_EQ(owner->calls, 1);
  EXPECT_EQ(owner->last, "one");
  std::weak_ptr<Owner> watch = owner;
  owner.reset();
  EXPECT_TRUE(watch.expired()) << "the callback must not keep its owner";
  callback("two");  // nothing to call, no crash
}

TEST(WeaklyTest, LambdasGetTheOwnerAndResultsDefaultOnceItIsGone) {
  auto owner = std::make_shared<Owner>();
  std::function<bool(int)> check = platform::weakly(owner, &Owner::accepts);
  std::function<int(int)> twice =
      platform::weakly(owner, [](Owner& self, int value) { return ++self.calls, value * 2; });
  EXPECT_TRUE(check(3));
  EXPECT_FALSE(check(-1));
  EXPECT_EQ(twice(4), 8);
  EXPECT_EQ(owner->calls, 1);
  owner.reset();
  // 3 passed while the owner lived; now the method is not run and the default of bool comes back,
  // as does 0 for int.
  EXPECT_FALSE(check(3));
  EXPECT_EQ(twice(4), 0);
}
