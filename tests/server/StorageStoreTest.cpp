#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/testing/TestHome.h"
#include "server/ServiceStore.h"
#include "server/StorageStore.h"

namespace servertest {
namespace {

namespace fs = std::filesystem;
using sywservice::StorageStore;

class StorageStoreTest : public ::testing::Test {
 protected:
  // A request's body as the endpoint leaves it before the store keeps it.
  fs::path written(const std::string& bytes) {
    const fs::path file = bucket.newTemporaryFile();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  StorageStore::Upload uploadWithAPart(const std::string& key) {
    auto upload = bucket.initiateUpload(key, "video/mp4");
    bucket.putPart(upload.uploadId, 1, written("part"), "E1", 4);
    return upload;
  }

  platform::testing::TestHome home;
  sywservice::ServiceStore records{home.path() / "service.sqlite"};
  StorageStore bucket{records, home.path() / "storage"};
};

// An upload can end (aborted, or completed by another request) between the checks of a request
// and the change it makes: the change then finds no upload and keeps nothing.
TEST_F(StorageStoreTest, AnUploadThatEndedMeanwhileTakesNoPartAndCompletesToNothing) {
  struct Case {
    std::string name;
    std::function<void(StorageStore&, const StorageStore::Upload&)> end;
  };
  const std::vector<Case> cases = {
      {"aborted",
       [](StorageStore& bucket, const StorageStore::Upload& upload) {
         EXPECT_TRUE(bucket.abortUpload(upload.uploadId));
       }},
      {"completed",
       [](StorageStore& bucket, const StorageStore::Upload& upload) {
         EXPECT_TRUE(bucket.completeUpload(upload, {1}));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string key = "video/" + c.name + ".mp4";
    const auto upload = uploadWithAPart(key);
    c.end(bucket, upload);

    EXPECT_FALSE(bucket.upload(upload.uploadId));
    EXPECT_TRUE(bucket.parts(upload.uploadId).empty());
    EXPECT_FALSE(fs::exists(home.path() / "storage" / "parts" / upload.uploadId));
    const fs::path late = written("late");
    EXPECT_THROW(bucket.putPart(upload.uploadId, 2, late, "E2", 4), std::runtime_error);
    EXPECT_FALSE(fs::exists(late));
    EXPECT_FALSE(fs::exists(home.path() / "storage" / "parts" / upload.uploadId));
    EXPECT_TRUE(bucket.parts(upload.uploadId).empty());
    EXPECT_FALSE(bucket.completeUpload(upload, {1}));
    EXPECT_FALSE(bucket.abortUpload(upload.uploadId));
  }
  // Only the completed upload made an object.
  EXPECT_FALSE(bucket.object("video/aborted.mp4"));
  ASSERT_TRUE(bucket.object("video/completed.mp4"));
  EXPECT_EQ(bucket.object("video/completed.mp4")->size, 4);
}

}  // namespace
}  // namespace servertest
