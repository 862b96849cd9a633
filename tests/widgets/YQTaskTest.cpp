/*
 * Pins down what a task keeps when archived and how little the shared task centre does. Archiving
 * carries the type alone, so a restored task has no owner, executor or user info, and a field of
 * the wrong kind decodes to zero. The centre is one object for the whole process, so a test that
 * changes it has to put it back.
 */
#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "platform/base/Archiver.h"
#include "widgets/YQTask.h"
#include "widgets/YQTaskCenter.h"

using platform::Archiver;

TEST(YQTaskTest, ArchivingKeepsOnlyTheType) {
  auto task = std::make_shared<YQTask>();
  task->type = 7;
  task->registerPerson = std::make_shared<std::string>("owner");
  task->executor = std::make_shared<int>(3);
  task->userInfo = {{"path", "/tmp/a.mp4"}};

  std::string bytes = Archiver::archivedData(task);
  auto restored = Archiver::unarchiveObject<YQTask>(bytes);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->type, 7);
  EXPECT_FALSE(restored->registerPerson);
  EXPECT_FALSE(restored->executor);
  EXPECT_TRUE(restored->userInfo.is_null());
  // The kind travels as a whole number under "type".
  EXPECT_EQ(Archiver::unarchive(bytes)->at("$fields"), (nlohmann::json{{"type", 7}}));
}

TEST(YQTaskTest, ATaskArchivedInAListComesBackAndDamagedFieldsGiveTypeZero) {
  auto first = std::make_shared<YQTask>();
  first->type = 1;
  auto second = std::make_shared<YQTask>();
  second->type = -2;
  auto list = Archiver::unarchiveList<YQTask>(
      Archiver::archivedData(std::vector<platform::ArchivablePtr>{first, second}));
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]->type, 1);
  EXPECT_EQ(list[1]->type, -2);

  auto damaged = std::make_shared<YQTask>();
  damaged->decodeFields({{"type", "seven"}});
  EXPECT_EQ(damaged->type, 0);
}

TEST(YQTaskCenterTest, OneCentreForEveryThreadThatKeepsNothing) {
  std::vector<std::future<YQTaskCenter*>> callers;
  for (int i = 0; i < 4; ++i) {
    // The async policy runs the calls on threads of their own; a deferred call would run inside
    // get() on this thread and prove nothing.
    callers.push_back(
        std::async(std::launch::async, [] { return &YQTaskCenter::defaultCenter(); }));
  }
  for (auto& caller : callers) EXPECT_EQ(caller.get(), &YQTaskCenter::defaultCenter());

  auto& center = YQTaskCenter::defaultCenter();
  EXPECT_FALSE(center.tasks);
  auto task = std::make_shared<YQTask>();
  task->executor = std::make_shared<int>(1);
  center.registerTask(task);
  EXPECT_FALSE(center.hasTaskForExecutor(task->executor));
  EXPECT_FALSE(center.tasks) << "the centre never makes a list";

  center.tasks = std::make_shared<YQTaskCenter::TaskList>();
  center.registerTask(task);
  EXPECT_TRUE(center.tasks->empty()) << "nor fills one it was given";
  // Removing a task the list does not hold has to be harmless.
  center.removeTask(task);
  EXPECT_FALSE(center.hasTaskForExecutor(task->executor));
  // The centre outlives this test, so the list is dropped again; otherwise the check for a null
  // list above would fail on a repeated run.
  center.tasks.reset();
}
