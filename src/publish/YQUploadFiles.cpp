#include "publish/YQUploadFiles.h"

#include <fstream>
#include <set>
#include <system_error>

#include "foundation/YQDBManager.h"
#include "foundation/YQPixelImage.h"
#include "platform/base/Folders.h"
#include "platform/base/TemporaryFiles.h"

YQUploadFiles::~YQUploadFiles() {
  for (const auto& held : held_) {
    for (const auto& file : held.second) platform::TemporaryFiles::shared().release(file);
  }
}

bool YQUploadFiles::holdStored(const std::string& tablePrefix) {
  const auto stored = readStored(YQDBManager::manager(), tablePrefix);
  if (stored.isUnknown()) return false;
  holdStored(stored.valueOrEvenIfUnknown({}));
  return true;
}

YQUploadFiles::StoredTasks YQUploadFiles::readStored(YQDBManager& store,
                                                     const std::string& tablePrefix) {
  const auto tables = store.tablesNamedFrom(tablePrefix);
  if (tables.isUnknown()) return StoredTasks::unknown(tables.why());
  std::vector<YQUploadTaskPtr> stored;
  for (const auto& table : tables.valueOrEvenIfUnknown({})) {
    // What no row names (or a row that cannot be read) cannot be told: the sweep waits for a
    // whole read.
    const auto rows = store.objectsAtTable(table, YQDBManager::Undecodable::CannotTell);
    if (rows.isUnknown()) return StoredTasks::unknown(rows.why());
    for (const auto& object : rows.valueOrEvenIfUnknown({})) {
      if (auto task = object.record<YQUploadTask>()) stored.push_back(std::move(task));
    }
  }
  return stored.empty() ? StoredTasks::absent() : StoredTasks::found(std::move(stored));
}

void YQUploadFiles::holdStored(const std::vector<YQUploadTaskPtr>& stored) {
  std::set<std::filesystem::path> named;
  for (const auto& task : stored) {
    hold(*task);
    for (const auto& file : task->files()) named.insert(file);
  }
  // The rows may have been read a while ago, off the main queue: a press since then kept its
  // recording and wrote a row the read did not see. What the queue or a press holds now stays.
  for (const auto& held : held_) named.insert(held.second.begin(), held.second.end());
  // The program ended after a task's row was moved past its export and before its kept files
  // went: nothing names them any more. Whatever a stored row names stays, at any stage.
  std::error_code error;
  for (const auto& entry :
       std::filesystem::directory_iterator(platform::Folders::temporary(), error)) {
    if (!YQUploadTask::isKeptFileName(entry.path().filename().string()) ||
        named.count(entry.path())) {
      continue;
    }
    std::error_code ignored;
    std::filesystem::remove(entry.path(), ignored);
  }
}

void YQUploadFiles::hold(const YQUploadTask& task) {
  if (task.fileName().empty() || held_.count(task.fileName())) return;
  const auto files = task.files();
  held_.emplace(task.fileName(), files);
  for (const auto& file : files) platform::TemporaryFiles::shared().hold(file);
}

void YQUploadFiles::release(const YQUploadTask& task) {
  const auto held = held_.find(task.fileName());
  if (held == held_.end()) return;
  for (const auto& file : held->second) platform::TemporaryFiles::shared().release(file);
  held_.erase(held);
}

bool YQUploadFiles::keepRecording(const YQUploadTask& task, const std::filesystem::path& recorded) {
  const auto kept = task.recordedFileURL();
  std::error_code error;
  std::filesystem::remove(kept, error);
  // A hard link costs nothing; another file system gets a copy.
  std::filesystem::create_hard_link(recorded, kept, error);
  if (!error) return true;
  return std::filesystem::copy_file(recorded, kept, error) && !error;
}

bool YQUploadFiles::keepCover(const YQUploadTask& task, const YQPixelImage& cover) {
  const auto bytes = cover.pngData();
  std::ofstream out(task.coverFileURL(), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (out.flush()) return true;
  out.close();
  std::error_code ignored;
  std::filesystem::remove(task.coverFileURL(), ignored);
  return false;
}

void YQUploadFiles::removeKept(const YQUploadTask& task) {
  std::error_code ignored;
  std::filesystem::remove(task.recordedFileURL(), ignored);
  std::filesystem::remove(task.coverFileURL(), ignored);
}

void YQUploadFiles::removeKeptUnlessNamed(const YQUploadTask& task,
                                          const std::optional<std::string>& table) {
  if (table) {
    const auto rows = YQDBManager::manager().objectForKey(task.fileName(), *table);
    if (rows.isUnknown()) return;
    for (const auto& object : rows.valueOrEvenIfUnknown({})) {
      auto row = object.record<YQUploadTask>();
      if (row && !row->files().empty()) return;
    }
  }
  removeKept(task);
}
