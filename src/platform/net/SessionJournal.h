#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "platform/net/DownloadTask.h"

namespace platform {

// A background session's memory across processes: the last task identifier it gave and the
// downloads that had started and not ended, with their partial files. One file per session
// identifier under the caches folder.
class SessionJournal {
 public:
  // Task identifiers reserved at a time.
  static constexpr unsigned long kIdentifierBlock = 64;

  explicit SessionJournal(const std::string& identifier);

  // The last identifier given, or, as a process starts, the end of the block the earlier one
  // reserved.
  unsigned long lastIdentifier() const;
  void setLastIdentifier(unsigned long identifier);
  void record(unsigned long identifier, const DownloadTask::ResumePoint& point);
  void erase(unsigned long identifier);
  bool contains(unsigned long identifier) const;
  std::map<unsigned long, DownloadTask::ResumePoint> downloads() const;

 private:
  void load();
  void save() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  unsigned long lastIdentifier_ = 0;
  unsigned long reservedIdentifier_ = 0;            // the file's: no identifier above it was given
  std::map<unsigned long, std::string> downloads_;  // resume point texts
};

}  // namespace platform
