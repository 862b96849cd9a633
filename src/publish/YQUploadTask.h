#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/Archiver.h"
#include "publish/YQOSSPartInfo.h"

class YQContentDetailModel;

// One recorded video waiting in the upload queue: the file, the record to publish with its
// book and image ids, and how far its multipart upload has got. Every property is archived;
// the file is kept by name only, since it always lies in the temporary folder.
class YQUploadTask : public platform::Archivable {
 public:
  static constexpr const char* kClassName = "YQUploadTask";

  YQUploadTask();

  // The temporary folder joined with the stored file's name (empty when no file was given).
  std::filesystem::path fileURL() const;
  void setFileURL(const std::filesystem::path& file);
  // The file's name: the task's row key in the upload table.
  const std::string& fileName() const { return fileName_; }
  // True once its upload has completed: the record to publish already names the stored object
  // (its video address is the object key), so only publishing is left.
  bool isUploaded() const;
  // While `needsExport` holds, the recorded video and the chosen cover wait beside the file to
  // be: the task was stored when "发表" was pressed, before the video was exported smaller.
  std::filesystem::path recordedFileURL() const;
  std::filesystem::path coverFileURL() const;
  // Every file of the task that must outlive a clearing of the temporary folder.
  std::vector<std::filesystem::path> files() const;

  std::optional<std::string> objectType;
  std::shared_ptr<YQContentDetailModel> detailModel;
  std::optional<std::string> isbn_id;
  std::vector<nlohmann::json> imageIds;
  std::optional<std::string> uploadId;
  std::optional<std::string> objectKey;
  std::vector<YQOSSPartInfoPtr> partInfo;
  std::int64_t taskProgress = 0;
  // Stored before its export: the recorded copy is exported and the cover uploaded first.
  bool needsExport = false;

  std::shared_ptr<YQUploadTask> copy() const;

  std::string archiveClassName() const override { return kClassName; }
  nlohmann::json encodeFields() const override;
  void decodeFields(const nlohmann::json& fields) override;
  // A stored file name that is not a plain name of the temporary folder (".", "..", one
  // holding "/") would resume another file: such a task reads as damaged.
  bool isDamaged() const override;

 private:
  std::string fileName_;
  static const bool registered_;
};

using YQUploadTaskPtr = std::shared_ptr<YQUploadTask>;
