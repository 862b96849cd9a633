/*
 * Checks that clearing a folder spares files marked as in use, along with the folders leading to
 * them, and that holds on a file are counted. Files are held by path, cleared around, then
 * released and cleared again. Both tests use one shared registry, so every hold they take is given
 * back before they end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/base/Folders.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/testing/TestHome.h"

using platform::TemporaryFiles;

namespace {

// Makes the parent folders first, since an output stream creates a file but not its folder. The
// temporary stream closes at the end of its statement, so the file is complete on return.
void write(const std::filesystem::path& file) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file) << "bytes";
}

TEST(TemporaryFilesTest, ClearingLeavesTheFilesInUseAndTheFoldersThatHoldThem) {
  platform::testing::TestHome home;
  auto& files = TemporaryFiles::shared();
  const auto folder = platform::Folders::temporary();
  write(folder / "free.tmp");
  write(folder / "held.part");
  write(folder / "cache" / "held.part");
  write(folder / "cache" / "free.part");
  write(folder / "other" / "free.part");
  files.hold(folder / "held.part");
  // Another spelling of the same file is the same file.
  files.hold(folder / "cache" / ".." / "cache" / "held.part");

  // Starts at a value other than 0 to show that the call really writes the count.
  std::size_t failures = 9;
  // The three are free.tmp, cache/free.part and other/free.part. The emptied folder "other" goes
  // too but isn't counted.
  EXPECT_EQ(files.removeItemsNotInUse(folder, &failures), 3u);
  EXPECT_EQ(failures, 0u);
  EXPECT_TRUE(std::filesystem::exists(folder / "held.part"));
  EXPECT_TRUE(std::filesystem::exists(folder / "cache" / "held.part"));
  EXPECT_FALSE(std::filesystem::exists(folder / "cache" / "free.part"));
  EXPECT_FALSE(std::filesystem::exists(folder / "free.tmp"));
  EXPECT_FALSE(std::filesystem::exists(folder / "other"));

  files.release(folder / "held.part");
  // This file was held under a spelling with ".." in it, so both spellings must lead to the same
  // entry.
  files.release(folder / "cache" / "held.part");
  EXPECT_EQ(files.removeItemsNotInUse(folder), 2u);
  EXPECT_TRUE(std::filesystem::is_empty(folder));
  // A folder that is not there holds nothing and fails nothing.
  EXPECT_EQ(files.removeItemsNotInUse(folder / "missing", &failures), 0u);
  EXPECT_EQ(failures, 0u);
}

TEST(TemporaryFilesTest, AFileHeldTwiceStaysInUseUntilBothHoldsAreGivenBack) {
  platform::testing::TestHome home;
  auto& files = TemporaryFiles::shared();
  const auto file = platform::Folders::temporary() / "twice.part";
  files.hold(file);
  files.hold(file);
  files.release(file);
  EXPECT_TRUE(files.isInUse(file));
  files.release(file);
  EXPECT_FALSE(files.isInUse(file));
  // Giving back what was never held changes nothing.
  files.release(file);
  // Had the stray release taken the count to -1, this hold would only bring it back to 0 and the
  // file would look free.
  files.hold(file);
  EXPECT_TRUE(files.isInUse(file));
  files.release(file);
  EXPECT_FALSE(files.isInUse(file));
}

}  // namespace
