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
// book and image ids, how far its multipart upload has got and the one step it stands at.
// Every property is archived; the file is kept by name only, since it always lies in the
// temporary folder.
class YQUploadTask : public platform::Archivable {
 public:
  static constexpr const char* kClassName = "YQUploadTask";

  // The steps of a task, in the order it moves through them. Each is stored before anything
  // it makes unnecessary is removed, so that a program ending between two steps finds the
  // task at the earlier one with everything that step needs.
  enum class Stage {
    Kept,         // stored at the press: credentials, the network question and the export next
    Cleared,      // the credentials answered and the upload was agreed to: the export next
    Exported,     // exported, its cover up: the upload next
    PartsStored,  // the multipart upload began (some parts may be stored)
    Uploaded,     // the upload completed and the record names the object: publishing next
    PublishSent,  // its publish went to the outbox: at a later try the outbox confirms it first
    FileGone,     // the video is gone: the user was told and may drop the task
    Dropped,      // ended with parts stored: the storage's upload is aborted, then the row goes
    Refused,      // refused for what it is: the recording goes to the photo library, then it ends
    Checking,     // (earlier versions) published by a repeat: the outbox checks for a late twin
  };
  // The stored name of a stage and back (nothing for a name of no stage).
  static const char* stageName(Stage stage);
  static std::optional<Stage> stageNamed(const std::string& name);

  YQUploadTask();

  // The temporary folder joined with the stored file's name (empty when no file was given).
  std::filesystem::path fileURL() const;
  void setFileURL(const std::filesystem::path& file);
  // The file's name: the task's row key in the upload table.
  const std::string& fileName() const { return fileName_; }
  // True once its upload has completed: only publishing is left.
  bool isUploaded() const { return stage == Stage::Uploaded || stage == Stage::PublishSent; }
  // Before the export (Kept, Cleared) the recorded video and the chosen cover wait beside the
  // file to be: the task was stored when "发表" was pressed.
  bool needsExport() const { return stage == Stage::Kept || stage == Stage::Cleared; }
  std::filesystem::path recordedFileURL() const;
  std::filesystem::path coverFileURL() const;
  // Whether a file name of the temporary folder has the form of a kept recording or cover.
  static bool isKeptFileName(const std::string& name);
  // Every file of the task that must outlive a clearing of the temporary folder, and that no
  // sweep may remove (none once dropped): the kept recording and cover too while they may
  // still be needed (before the export, when found gone, when refused).
  std::vector<std::filesystem::path> files() const;
  // The recording as it stands: the exported file once there is one, else the kept copy.
  std::filesystem::path recording() const;

  std::optional<std::string> objectType;
  std::shared_ptr<YQContentDetailModel> detailModel;
  std::optional<std::string> isbn_id;
  std::vector<nlohmann::json> imageIds;
  std::optional<std::string> uploadId;
  std::optional<std::string> objectKey;
  std::vector<YQOSSPartInfoPtr> partInfo;
  std::int64_t taskProgress = 0;
  Stage stage = Stage::Exported;
  // The account that pressed "发表": its table holds the row, whoever is signed in later.
  std::optional<std::string> userId;
  // Why the post was refused (the service's message, or the queue's own), for the user.
  std::optional<std::string> refusal;
  // The publish call sent last may still reach the service until this time (seconds since
  // 1970: a call's life after it left); the outbox counts the call's life from it.
  double settleAfter = 0;
  // Written by earlier versions (the publish call sent last repeated an earlier one); read and
  // kept, no longer used.
  bool repeated = false;
  // The record a repeat stored (the one that stays should a twin turn up), at checking.
  std::optional<std::string> publishedAs;

  std::shared_ptr<YQUploadTask> copy() const;

  std::string archiveClassName() const override { return kClassName; }
  nlohmann::json encodeFields() const override;
  void decodeFields(const nlohmann::json& fields) override;
  // A stored file name that is not a plain name of the temporary folder (".", "..", one
  // holding "/") would resume another file: such a task reads as damaged.
  bool isDamaged() const override;

 private:
  // A row without a stage (stored by an earlier version): read from what it holds.
  Stage stageOfEarlierRow(const nlohmann::json& fields) const;

  std::string fileName_;
  static const bool registered_;
};

using YQUploadTaskPtr = std::shared_ptr<YQUploadTask>;
