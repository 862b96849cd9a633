#pragma once

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "platform/base/Archiver.h"

// The download state of one offline record: where its media comes from and lands, how far the
// download has got, its transfer task and its state. Archived on its own (not a mapped record).
class YQAttachmentModel : public platform::Archivable {
 public:
  enum OfflineState : std::int64_t {
    Waiting = 0,
    Downloading = 1,
    Paused = 2,
    AudioComplete = 3,
    VideoComplete = 4,
  };
  static constexpr const char* kClassName = "YQAttachmentModel";

  YQAttachmentModel();

  std::optional<std::string> offline_key;
  std::optional<std::string> remoteURL;
  // Bytes that let an interrupted transfer continue where it stopped.
  std::optional<std::string> resumeData;
  // The media file's path in the "download" folder.
  std::optional<std::string> localURL;
  // Download progress in percent, 0 to 100; 100 means the file is complete.
  std::optional<std::int64_t> precent;
  std::int64_t taskIdentifier = -1;
  std::int64_t offlineState = Waiting;

  bool isFinished() const { return precent && *precent == 100; }
  std::shared_ptr<YQAttachmentModel> copy() const {
    return std::make_shared<YQAttachmentModel>(*this);
  }

  std::string archiveClassName() const override { return kClassName; }
  nlohmann::json encodeFields() const override;
  // Starts from a fresh object: a missing object key leaves the field empty, a missing integer
  // key reads 0.
  void decodeFields(const nlohmann::json& fields) override;

 private:
  static const bool registered_;
};
