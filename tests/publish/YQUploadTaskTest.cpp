/*
 * These tests pin how an upload task is stored and read back. A task goes through the archive
 * either wrapped in a YQDBObject or through Archiver directly, where its fields sit as JSON under
 * "$fields" beside a "$class" name. Working on that JSON lets the later tests change or leave out
 * single fields before decoding. They cover three outcomes: a sound row comes back equal, a row
 * with an unacceptable file name gives no task, and a row without a usable stage gets one worked
 * out from its other fields.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/YQDBObject.h"
#include "platform/base/Archiver.h"
#include "platform/base/Folders.h"
#include "platform/testing/TestHome.h"
#include "publish/YQOSSPartInfo.h"
#include "publish/YQUploadTask.h"
#include "records/YQContentDetailModel.h"

// Fields are given distinct, non-empty values so that one dropped or swapped in encoding shows up
// as a mismatch.
TEST(YQUploadTask, EveryPropertyAndEveryPartSurvivesArchiving) {
  platform::testing::TestHome home;
  auto task = std::make_shared<YQUploadTask>();
  // The directory is deliberately not the temporary folder: only the last path component is
  // expected back, joined to the temporary folder on reading.
  task->setFileURL("/somewhere/else/1765790000123456.mp4");
  task->objectType = "1";
  task->detailModel = std::make_shared<YQContentDetailModel>();
  task->detailModel->content = "一段视频";
  task->detailModel->content_type = "2";
  task->detailModel->video_width = "360";
  task->isbn_id = "9787";
  // A string and a number together check that each id keeps its JSON type, so 2 must not come back
  // as "2".
  task->imageIds = {"i1", 2};
  task->uploadId = "U1";
  task->objectKey = "video/diary/202612/1.mp4";
  task->partInfo = {YQOSSPartInfo::partInfoWithPartNum(1, "E1", 1048576),
                    YQOSSPartInfo::partInfoWithPartNum(2, "E2", 17)};
  task->taskProgress = 67;

  auto object = YQDBObject::unarchive(YQDBObject(task).archivedData());
  ASSERT_TRUE(object);
  auto back = object->record<YQUploadTask>();
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fileName(), "1765790000123456.mp4");
  EXPECT_EQ(back->fileURL(), platform::Folders::temporary() / "1765790000123456.mp4")
      << "the file is always looked for in the temporary folder";
  EXPECT_EQ(back->objectType, "1");
  ASSERT_TRUE(back->detailModel);
  EXPECT_EQ(back->detailModel->content, "一段视频");
  EXPECT_EQ(back->detailModel->content_type, "2");
  EXPECT_EQ(back->detailModel->video_width, "360");
  EXPECT_EQ(back->isbn_id, "9787");
  EXPECT_EQ(back->imageIds, (std::vector<nlohmann::json>{"i1", 2}));
  EXPECT_EQ(back->uploadId, "U1");
  EXPECT_EQ(back->objectKey, "video/diary/202612/1.mp4");
  // Stops the test here on a wrong count, since the next checks index into the vector.
  ASSERT_EQ(back->partInfo.size(), 2u);
  EXPECT_EQ(back->partInfo[1]->description(), "YQOSSPartInfo__partNum:2,eTag:E2,size:17");
  EXPECT_EQ(static_cast<platform::ObjectStoragePart>(*back->partInfo[0]),
            (platform::ObjectStoragePart{1, "E1", 1048576}));
  EXPECT_EQ(back->taskProgress, 67);
}

TEST(YQUploadTask, ADamagedOrForeignPartDecodesAsEmptyAndANewTaskHasNoFile) {
  YQOSSPartInfo part;
  // Each value has the wrong type or is not a number; decoding must leave a default part.
  part.decodeFields({{"partNum", "x"}, {"eTag", 5}, {"size", "big"}});
  EXPECT_EQ(static_cast<platform::ObjectStoragePart>(part), platform::ObjectStoragePart{});
  // With no name set the path is empty, not the temporary folder itself.
  EXPECT_EQ(YQUploadTask().fileURL(), std::filesystem::path());
}

// A stored task whose file name is not a plain name of the temporary folder would resume the
// folder itself, its parent or a file elsewhere: it reads as damaged, as the photo library's
// names do.
TEST(YQUploadTask, AStoredFileNameThatLeavesTheTemporaryFolderReadsAsDamaged) {
  platform::testing::TestHome home;
  // Encodes a valid task and replaces only the stored name, so a null result can be put down to
  // that name.
  auto stored = [](const nlohmann::json& name) {
    auto task = std::make_shared<YQUploadTask>();
    task->setFileURL("/tmp/1765790000123456.mp4");
    task->uploadId = "U1";
    auto archive = platform::Archiver::encode(task);
    archive["$fields"]["fileURL"] = name;
    return platform::Archiver::unarchiveObject<YQUploadTask>(
        platform::Archiver::archivedData(archive));
  };
  // The explicit length 7 keeps the NUL and the x after it. Without it the string would end at
  // "1.mp4", a plain name that is accepted.
  for (const std::string& name : std::vector<std::string>{
           ".", "..", "../1.mp4", "a/1.mp4", "/etc/passwd", "1.mp4/", std::string("1.mp4\0x", 7)}) {
    EXPECT_FALSE(stored(name)) << name;
  }
  auto plain = stored("1765790000123456.mp4");
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->fileURL(), platform::Folders::temporary() / "1765790000123456.mp4");
  EXPECT_EQ(plain->uploadId, "U1");
  // Names with dots that stay inside the folder are plain names.
  EXPECT_TRUE(stored("..mp4"));
  EXPECT_TRUE(stored(".hidden.mp4"));
}

// Every stage is stored by name and read back; a row of an earlier version, which has no
// stage, is read at the step its fields show: an uploaded one as sent, so that the service
// is asked before it is published again.
TEST(YQUploadTask, TheStageSurvivesArchivingAndEarlierRowsReadAtTheStepTheyShow) {
  platform::testing::TestHome home;
  using Stage = YQUploadTask::Stage;
  // Takes bare fields, so it serves both the output of encodeFields and rows written by hand with
  // keys missing.
  auto roundTrip = [](const nlohmann::json& fields) {
    nlohmann::json archive = {{"$class", YQUploadTask::kClassName}, {"$fields", fields}};
    return platform::Archiver::unarchiveObject<YQUploadTask>(
        platform::Archiver::archivedData(archive));
  };
  // The list is written by hand: a stage added to the enum is tested only once it is added here
  // too.
  for (auto stage :
       {Stage::Kept, Stage::Cleared, Stage::Exported, Stage::PartsStored, Stage::Uploaded,
        Stage::PublishSent, Stage::FileGone, Stage::Refused, Stage::Checking}) {
    auto task = std::make_shared<YQUploadTask>();
    task->setFileURL("1.mp4");
    task->stage = stage;
    task->userId = "1001";
    task->refusal = "内容含有不当信息";
    // The half is exact in a double, so plain equality works and a loss of the fraction would
    // show.
    task->settleAfter = 1.8e9 + 0.5;
    task->repeated = true;
    task->publishedAs = "c7";
    auto back = roundTrip(task->encodeFields());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->stage, stage) << YQUploadTask::stageName(stage);
    // The kept recording and cover stay named while they may still be needed.
    const bool keepsRecording =
        back->needsExport() || stage == Stage::FileGone || stage == Stage::Refused;
    // The expectation relies on needsExport() of the decoded task, so this checks files() against
    // it, not which stages need an export.
    EXPECT_EQ(back->files().size(), keepsRecording ? 3u : 1u);
    EXPECT_EQ(back->userId, "1001");
    EXPECT_EQ(back->refusal, "内容含有不当信息");
    EXPECT_EQ(back->settleAfter, 1.8e9 + 0.5);
    EXPECT_TRUE(back->repeated);
    EXPECT_EQ(back->publishedAs, "c7");
  }
  // A nested record is stored in the same "$class" and "$fields" form as the task itself.
  const nlohmann::json record = {{"$class", "YQContentDetailModel"},
                                 {"$fields", {{"video_url", "video/diary/1.mp4"}}}};
  struct Case {
    nlohmann::json fields;
    Stage stage;
  };
  // Each row shows a further step: a name alone reads as Exported, an uploadId makes it
  // PartsStored, and an objectKey with the record makes it PublishSent. The unknown stage name
  // "shipped" does not fail the row; it is read by its fields, here again Exported.
  const std::vector<Case> earlier = {
      {{{"fileURL", "1.mp4"}, {"needsExport", true}}, Stage::Cleared},
      {{{"fileURL", "1.mp4"}}, Stage::Exported},
      {{{"fileURL", "1.mp4"}, {"uploadId", "U1"}}, Stage::PartsStored},
      {{{"fileURL", "1.mp4"},
        {"uploadId", "U1"},
        {"objectKey", "video/diary/1.mp4"},
        {"detailModel", record}},
       Stage::PublishSent},
      {{{"fileURL", "1.mp4"}, {"stage", "shipped"}}, Stage::Exported},
  };
  for (const auto& c : earlier) {
    auto back = roundTrip(c.fields);
    ASSERT_TRUE(back) << c.fields.dump();
    EXPECT_EQ(back->stage, c.stage) << c.fields.dump();
  }
}
