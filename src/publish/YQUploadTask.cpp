/*
 * Keeps one upload task's state and turns it into a stored row and back. The file name is the root
 * of the paths: the task's own file, the kept recording and the cover are all derived from it, and
 * the stage decides which of them still count. Decoding starts from a blank task, takes over the
 * fields whose type fits and settles the stage last, because a row without a known stage is judged
 * by the fields already read.
 */
#include "publish/YQUploadTask.h"

#include <cmath>
#include <system_error>

#include "platform/base/Folders.h"
#include "platform/base/Numbers.h"
#include "records/YQContentDetailModel.h"

using nlohmann::json;

// Runs during static initialization, so the class is known to the archiver without a call from
// elsewhere.
const bool YQUploadTask::registered_ = [] {
  platform::Archiver::registerClass<YQUploadTask>();
  return true;
}();

YQUploadTask::YQUploadTask() { (void)registered_; }

std::filesystem::path YQUploadTask::fileURL() const {
  if (fileName_.empty()) return {};
  return platform::Folders::temporary() / fileName_;
}

// Keeps the last path component and discards the folder: "/a/b/clip.mp4" is stored as "clip.mp4",
// and fileURL() looks for it in the temporary folder.
void YQUploadTask::setFileURL(const std::filesystem::path& file) {
  fileName_ = file.filename().string();
}

namespace {
using Stage = YQUploadTask::Stage;
struct StageEntry {
  Stage stage;
  const char* name;
};
// These names are stored in rows. Changing one makes stageNamed() miss the rows already written,
// which decodeFields() then judges by their other fields; a new stage needs an entry here or it is
// stored as an empty name.
constexpr StageEntry kStages[] = {
    {Stage::Kept, "kept"},          {Stage::Cleared, "cleared"},
    {Stage::Exported, "exported"},  {Stage::PartsStored, "parts-stored"},
    {Stage::Uploaded, "uploaded"},  {Stage::PublishSent, "publish-sent"},
    {Stage::FileGone, "file-gone"}, {Stage::Dropped, "dropped"},
    {Stage::Refused, "refused"},    {Stage::Checking, "checking"},
};

// The endings of the files kept beside a task's own, named after it.
constexpr const char* kRecordedEnding = "-recorded";
constexpr const char* kCoverEnding = "-cover.png";

// A file beside the task's own, named after it.
std::filesystem::path besideTaskFile(const std::string& fileName, const std::string& ending) {
  // Without this, tasks with no name would all share one path, such as "-cover.png" in the
  // temporary folder. With "clip.mp4" the results are "clip-recorded.mp4" and "clip-cover.png".
  if (fileName.empty()) return {};
  return platform::Folders::temporary() /
         (std::filesystem::path(fileName).stem().string() + ending);
}
}  // namespace

const char* YQUploadTask::stageName(Stage stage) {
  for (const auto& entry : kStages) {
    if (entry.stage == stage) return entry.name;
  }
  return "";
}

std::optional<YQUploadTask::Stage> YQUploadTask::stageNamed(const std::string& name) {
  for (const auto& entry : kStages) {
    if (name == entry.name) return entry.stage;
  }
  return std::nullopt;
}

std::filesystem::path YQUploadTask::recordedFileURL() const {
  return besideTaskFile(fileName_,
                        kRecordedEnding + std::filesystem::path(fileName_).extension().string());
}

std::filesystem::path YQUploadTask::coverFileURL() const {
  return besideTaskFile(fileName_, kCoverEnding);
}

// The cover is matched with its extension, the recording by its stem alone, since a recording
// keeps the extension of the task's file: "clip-recorded.mov" counts as well as
// "clip-recorded.mp4".
bool YQUploadTask::isKeptFileName(const std::string& name) {
  const std::filesystem::path path(name);
  return name.ends_with(kCoverEnding) || path.stem().string().ends_with(kRecordedEnding);
}

std::vector<std::filesystem::path> YQUploadTask::files() const {
  if (fileName_.empty() || stage == Stage::Dropped) return {};
  // After the export the task's own file is enough, except where the recording may still be
  // wanted. The paths are listed whether or not the files exist.
  const bool keepsRecording = needsExport() || stage == Stage::FileGone || stage == Stage::Refused;
  if (!keepsRecording) return {fileURL()};
  return {fileURL(), recordedFileURL(), coverFileURL()};
}

std::filesystem::path YQUploadTask::recording() const {
  std::error_code error;
  // Before the export the kept copy is given even if something already lies at the task's own
  // path. After it, the kept copy is the fallback when the exported file cannot be found.
  if (!needsExport() && std::filesystem::exists(fileURL(), error)) return fileURL();
  return recordedFileURL();
}

std::shared_ptr<YQUploadTask> YQUploadTask::copy() const {
  // The member-wise copy still shares the record and the parts through their pointers. Both are
  // cloned below, so that a change to one task does not show in the other.
  auto task = std::make_shared<YQUploadTask>(*this);
  if (detailModel) task->detailModel = detailModel->copy();
  task->partInfo.clear();
  for (const auto& part : partInfo)
    task->partInfo.push_back(std::make_shared<YQOSSPartInfo>(*part));
  return task;
}

json YQUploadTask::encodeFields() const {
  json fields = json::object();
  // Only the name: the temporary folder moves between installations.
  if (!fileName_.empty()) fields["fileURL"] = fileName_;
  if (objectType) fields["objectType"] = *objectType;
  if (detailModel) fields["detailModel"] = platform::Archiver::encode(detailModel->copyRecord());
  if (isbn_id) fields["isbn_id"] = *isbn_id;
  fields["imageIds"] = imageIds;
  if (uploadId) fields["uploadId"] = *uploadId;
  if (objectKey) fields["objectKey"] = *objectKey;
  fields["partInfo"] = platform::Archiver::encode(
      std::vector<platform::ArchivablePtr>(partInfo.begin(), partInfo.end()));
  fields["taskProgress"] = taskProgress;
  fields["stage"] = stageName(stage);
  if (userId) fields["userId"] = *userId;
  if (refusal) fields["refusal"] = *refusal;
  // Left out at its default, like the optional fields: decoding begins with a fresh task, so a
  // missing key reads back as the same default.
  if (settleAfter > 0) fields["settleAfter"] = settleAfter;
  if (repeated) fields["repeated"] = true;
  if (publishedAs) fields["publishedAs"] = *publishedAs;
  // Read by earlier versions, which know no stages.
  if (needsExport()) fields["needsExport"] = true;
  return fields;
}

bool YQUploadTask::isDamaged() const {
  // The length 2 is needed to get the NUL character into the search set; a plain literal would end
  // before it. An empty name is not damaged, it just means no file.
  return fileName_ == "." || fileName_ == ".." ||
         fileName_.find_first_of(std::string("/\0", 2)) != std::string::npos;
}

// The object is reset first, so nothing it held before survives where the row lacks a field.
void YQUploadTask::decodeFields(const json& fields) {
  *this = YQUploadTask();
  // A value of the wrong type reads as absent instead of making the JSON library throw.
  auto text = [&](const char* key) -> std::optional<std::string> {
    auto it = fields.find(key);
    if (it == fields.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
  };
  // The name as stored: one that is not a plain file name makes the task damaged.
  if (auto name = text("fileURL")) fileName_ = *name;
  objectType = text("objectType");
  if (auto it = fields.find("detailModel"); it != fields.end()) {
    detailModel =
        std::dynamic_pointer_cast<YQContentDetailModel>(platform::Archiver::decodeRecord(*it));
  }
  isbn_id = text("isbn_id");
  if (auto it = fields.find("imageIds"); it != fields.end() && it->is_array()) {
    imageIds.assign(it->begin(), it->end());
  }
  uploadId = text("uploadId");
  objectKey = text("objectKey");
  if (auto it = fields.find("partInfo"); it != fields.end() && it->is_array()) {
    for (const auto& item : *it) {
      // An entry that does not decode to a part is skipped and the others are kept.
      if (auto part =
              std::dynamic_pointer_cast<YQOSSPartInfo>(platform::Archiver::decodeRecord(item))) {
        partInfo.push_back(part);
      }
    }
  }
  if (auto it = fields.find("taskProgress"); it != fields.end()) {
    taskProgress = platform::Numbers::whole<std::int64_t>(*it).value_or(0);
  }
  userId = text("userId");
  refusal = text("refusal");
  if (auto it = fields.find("settleAfter"); it != fields.end() && it->is_number()) {
    settleAfter = it->get<double>();
    // A time that is not finite could not be compared sensibly with the clock, so it counts as
    // none.
    if (!std::isfinite(settleAfter)) settleAfter = 0;
  }
  if (auto it = fields.find("repeated"); it != fields.end() && it->is_boolean()) {
    repeated = it->get<bool>();
  }
  publishedAs = text("publishedAs");
  // Must stay after the other fields: stageOfEarlierRow() looks at objectKey, detailModel and
  // uploadId as decoded above. An unknown stage name takes the same way as a missing one.
  if (auto name = text("stage"); name && stageNamed(*name)) {
    stage = *stageNamed(*name);
  } else {
    stage = stageOfEarlierRow(fields);
  }
}

YQUploadTask::Stage YQUploadTask::stageOfEarlierRow(const json& fields) const {
  // Rows of earlier versions were stored at the press after the credentials and the network
  // question; an uploaded one may have had its publish call sent, so the service is asked.
  if (auto it = fields.find("needsExport");
      it != fields.end() && it->is_boolean() && it->get<bool>()) {
    return Stage::Cleared;
  }
  // Tested before uploadId, which a row may hold as well: with both an uploadId and a record whose
  // video_url equals the object key, the upload counts as complete, not as begun.
  if (objectKey && !objectKey->empty() && detailModel && detailModel->video_url == objectKey) {
    return Stage::PublishSent;
  }
  if (uploadId) return Stage::PartsStored;
  return Stage::Exported;
}
