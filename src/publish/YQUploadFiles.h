#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQLookup.h"
#include "publish/YQUploadTask.h"

class YQDBManager;
class YQPixelImage;

// The files of the upload queue's tasks in the temporary folder. Each stored task's files are
// registered as in use with the temporary files until its task ends, so that clearing the cache,
// whoever is signed in, never takes them away; a kept recording or cover that no stored row
// names any more is swept.
class YQUploadFiles {
 public:
  YQUploadFiles() = default;
  // Every registration goes with the queue.
  ~YQUploadFiles();
  YQUploadFiles(const YQUploadFiles&) = delete;
  YQUploadFiles& operator=(const YQUploadFiles&) = delete;

  // At launch: registers the files of the tasks stored in every table whose name starts with
  // `tablePrefix` (every user's), and removes the kept files that none of them names. Only after
  // every table was read whole: when a read fails nothing is removed, and it answers false (to
  // be tried again).
  bool holdStored(const std::string& tablePrefix);
  // The tasks stored in those tables, read whole from `store` (on any thread; a row that no
  // longer decodes cannot be told). Then `holdStored` of them, on the queue's thread: what they
  // name and what is held at that moment (a press since the read) stays.
  using StoredTasks = YQLookup<std::vector<YQUploadTaskPtr>>;
  static StoredTasks readStored(YQDBManager& store, const std::string& tablePrefix);
  void holdStored(const std::vector<YQUploadTaskPtr>& stored);
  // Registers a task's files, once per task, and gives them back.
  void hold(const YQUploadTask& task);
  void release(const YQUploadTask& task);

  // Keeps the recorded video beside the task's file to be, for an export still to come: linked,
  // or copied to another file system. False when it cannot be kept.
  static bool keepRecording(const YQUploadTask& task, const std::filesystem::path& recorded);
  // Writes the chosen cover beside it; false (and no cover) when it cannot be written.
  static bool keepCover(const YQUploadTask& task, const YQPixelImage& cover);
  // Removes the recorded video and cover kept at the press.
  static void removeKept(const YQUploadTask& task);
  // The same, unless the task's row in `table` still names files or cannot be read.
  static void removeKeptUnlessNamed(const YQUploadTask& task,
                                    const std::optional<std::string>& table);

 private:
  // The registered files by the task's file name.
  std::map<std::string, std::vector<std::filesystem::path>> held_;
};
