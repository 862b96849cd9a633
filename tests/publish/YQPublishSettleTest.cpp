/*
 * Checks on a fixed clock how long a publish call is waited for. callGoesOut stores in the task
 * when the call's life ends and waitForCall tells what is left of it, while waited and forget set
 * and clear a mark that YQPublishSettle keeps by file name.
 */
#include <gtest/gtest.h>

#include <optional>

#include "platform/base/Dates.h"
#include "publish/YQPublishSettle.h"
#include "publish/YQUploadTask.h"
#include "service/YQRequest.h"

namespace {
class PublishSettleTest : public ::testing::Test {
 protected:
  PublishSettleTest() {
    platform::Dates::setNow(kSent);
    task.setFileURL("1765790000123456.mp4");
    task.stage = YQUploadTask::Stage::Uploaded;
  }
  // The clock is shared by the whole process, so a time left set would reach later tests.
  ~PublishSettleTest() override { platform::Dates::setNow(std::nullopt); }

  static constexpr double kSent = 1'765'790'000;
  YQPublishSettle settle;
  YQUploadTask task;
};
}  // namespace

TEST_F(PublishSettleTest, ACallIsWaitedForOnceARunUntilItsLifeHasPassed) {
  settle.callGoesOut(task);
  EXPECT_FALSE(task.repeated) << "the first call repeats nothing";
  EXPECT_EQ(task.settleAfter, kSent + YQRequest::kCallLife);

  platform::Dates::setNow(kSent + 10);
  EXPECT_EQ(settle.waitForCall(task), YQRequest::kCallLife - 10);
  EXPECT_EQ(settle.waitForCall(task), YQRequest::kCallLife - 10)
      << "a wait cut short (a sign-in restarted the task) is no wait";
  settle.waited(task.fileName());
  EXPECT_EQ(settle.waitForCall(task), std::nullopt)
      << "waited to its end in this run: the clocks agree that its life has passed";

  settle.forget(task.fileName());
  EXPECT_EQ(settle.waitForCall(task), YQRequest::kCallLife - 10) << "an ended task's wait";

  platform::Dates::setNow(task.settleAfter);
  settle.forget(task.fileName());
  EXPECT_EQ(settle.waitForCall(task), std::nullopt) << "its life has passed";

  // A time stored by a clock far ahead is waited for no longer than a call's life.
  task.settleAfter = kSent + 24 * 3600;
  // The clock stands at kSent + kCallLife, so 24 h less one call's life would remain; the result
  // is capped at one life.
  EXPECT_EQ(settle.waitForCall(task), YQRequest::kCallLife);
}

TEST_F(PublishSettleTest, ARepeatedCallIsMarkedAndItsRecordWaitedForAgain) {
  settle.callGoesOut(task);
  ASSERT_TRUE(settle.waitForCall(task));

  // No answer came: the task is stored as sent, and the next call repeats it.
  task.stage = YQUploadTask::Stage::PublishSent;
  // The repeat at 100 s moves settleAfter on, so a whole life is due again and not one shortened
  // by 100 s.
  platform::Dates::setNow(kSent + 100);
  settle.callGoesOut(task);
  EXPECT_TRUE(task.repeated);
  EXPECT_EQ(settle.waitForCall(task), YQRequest::kCallLife) << "the new call's whole life";

  settle.storedByRepeat(task, "C2");
  EXPECT_EQ(task.publishedAs, "C2");
  EXPECT_EQ(settle.waitForCall(task), YQRequest::kCallLife)
      << "the earlier call may still arrive: the twin is looked for after it";

  settle.waited(task.fileName());
  EXPECT_EQ(settle.waitForCall(task), std::nullopt) << "a twin deleted: read again at once";
}
