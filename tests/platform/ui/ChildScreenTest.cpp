/*
 * These tests check that a child screen hears its appearance calls in step with the parent that
 * holds it. Parent and child write into one shared log, so the order between the two can be
 * compared as well as the calls themselves. Each test attaches the child before or after the
 * parent is shown, then compares the log with the exact list expected, emptying it first where
 * earlier steps have already written to it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/driver/ScreenDriver.h"
#include "platform/testing/ShownScreen.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"

using namespace platform;

namespace {

// Writes each appearance call into a shared log as "name call".
class LoggingScreen : public ViewController {
 public:
  LoggingScreen(std::string name, std::vector<std::string>& log)
      : name_(std::move(name)), log_(log) {}
  void viewWillAppear(bool) override { log_.push_back(name_ + " will appear"); }
  void viewDidAppear(bool) override { log_.push_back(name_ + " did appear"); }
  void viewWillDisappear(bool) override { log_.push_back(name_ + " will disappear"); }
  void viewDidDisappear(bool) override { log_.push_back(name_ + " did disappear"); }

 private:
  std::string name_;
  // A reference, so that both screens append to the fixture's single log, which has to outlive
  // them.
  std::vector<std::string>& log_;
};

class ChildScreenTest : public ::testing::Test {
 protected:
  // Links the controllers, then the views, and ends with didMoveToParent. The first test expects
  // both of the child's appearance calls to be logged by the time this returns.
  void addChild() {
    parent->addChild(child);
    child->view()->setFrame({0, 0, 375, 200});
    parent->view()->addSubview(child->view());
    child->didMoveToParent(parent);
  }
  platform::testing::TestHome home;
  ScreenDriver driver;
  // Declared before the screens because their initialisers bind to it: members are built in this
  // order and destroyed in reverse.
  std::vector<std::string> log;
  std::shared_ptr<LoggingScreen> parent = std::make_shared<LoggingScreen>("parent", log);
  std::shared_ptr<LoggingScreen> child = std::make_shared<LoggingScreen>("child", log);
};

}  // namespace

TEST_F(ChildScreenTest, AppearsWhenAddedToAShownParentAndGoesWhenRemoved) {
  platform::testing::ShownScreen shown(parent);
  log.clear();
  addChild();
  EXPECT_EQ(log, (std::vector<std::string>{"child will appear", "child did appear"}));
  EXPECT_EQ(child->appearance(), ViewController::Appearance::Appeared);
  log.clear();
  // Removal mirrors addChild: announce the move to no parent, take the view out, then unlink the
  // controllers.
  child->willMoveToParent(nullptr);
  child->view()->removeFromSuperview();
  child->removeFromParent();
  EXPECT_EQ(log, (std::vector<std::string>{"child will disappear", "child did disappear"}));
}

TEST_F(ChildScreenTest, FollowsItsParentWhenPushedOverAndBack) {
  platform::testing::ShownScreen shown(parent);
  addChild();
  log.clear();
  shown.navigation()->pushViewController(std::make_shared<ViewController>(), false);
  driver.settle();
  // Both screens hear "will" before either hears "did", with the parent first each time.
  EXPECT_EQ(log, (std::vector<std::string>{"parent will disappear", "child will disappear",
                                           "parent did disappear", "child did disappear"}));
  log.clear();
  shown.navigation()->popViewController(false);
  driver.settle();
  EXPECT_EQ(log, (std::vector<std::string>{"parent will appear", "child will appear",
                                           "parent did appear", "child did appear"}));
}

TEST_F(ChildScreenTest, AChildAddedBeforeItsParentIsShownAppearsWithIt) {
  addChild();
  // The parent is not on screen yet, so joining it must not count as appearing.
  EXPECT_TRUE(log.empty());
  platform::testing::ShownScreen shown(parent);
  EXPECT_EQ(log, (std::vector<std::string>{"parent will appear", "child will appear",
                                           "parent did appear", "child did appear"}));
}
