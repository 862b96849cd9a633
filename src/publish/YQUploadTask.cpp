#include "publish/YQUploadTask.h"

#include "platform/base/Folders.h"
#include "platform/base/Numbers.h"
#include "records/YQContentDetailModel.h"

using nlohmann::json;

const bool YQUploadTask::registered_ = [] {
  platform::Archiver::registerClass<YQUploadTask>();
  return true;
}();

YQUploadTask::YQUploadTask() { (void)registered_; }

std::filesystem::path YQUploadTask::fileURL() const {
  if (fileName_.empty()) return {};
  return platform::Folders::temporary() / fileName_;
}

void YQUploadTask::setFileURL(const std::filesystem::path& file) {
  fileName_ = file.filename().string();
}

namespace {
// A file beside the task's own, named after it.
std::filesystem::path besideTaskFile(const std::string& fileName, const std::string& ending) {
  if (fileName.empty()) return {};
  return platform::Folders::temporary() /
         (std::filesystem::path(fileName).stem().string() + ending);
}
}  // namespace

std::filesystem::path YQUploadTask::recordedFileURL() const {
  return besideTaskFile(fileName_,
                        "-recorded" + std::filesystem::path(fileName_).extension().string());
}

std::filesystem::path YQUploadTask::coverFileURL() const {
  return besideTaskFile(fileName_, "-cover.png");
}

std::vector<std::filesystem::path> YQUploadTask::files() const {
  if (fileName_.empty()) return {};
  if (!needsExport) return {fileURL()};
  return {fileURL(), recordedFileURL(), coverFileURL()};
}

bool YQUploadTask::isUploaded() const {
  return objectKey && !objectKey->empty() && detailModel && detailModel->video_url == objectKey;
}

std::shared_ptr<YQUploadTask> YQUploadTask::copy() const {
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
  if (needsExport) fields["needsExport"] = true;
  return fields;
}

bool YQUploadTask::isDamaged() const {
  return fileName_ == "." || fileName_ == ".." ||
         fileName_.find_first_of(std::string("/\0", 2)) != std::string::npos;
}

void YQUploadTask::decodeFields(const json& fields) {
  *this = YQUploadTask();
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
      if (auto part =
              std::dynamic_pointer_cast<YQOSSPartInfo>(platform::Archiver::decodeRecord(item))) {
        partInfo.push_back(part);
      }
    }
  }
  if (auto it = fields.find("taskProgress"); it != fields.end()) {
    taskProgress = platform::Numbers::whole<std::int64_t>(*it).value_or(0);
  }
  if (auto it = fields.find("needsExport"); it != fields.end() && it->is_boolean()) {
    needsExport = it->get<bool>();
  }
}
