#include "publish/YQPublishSettle.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/base/Dates.h"
#include "records/YQContentDetailModel.h"
#include "service/YQContentApi.h"
#include "service/YQPublishedRecordMatch.h"

YQPublishSettle::YQPublishSettle() = default;
YQPublishSettle::~YQPublishSettle() = default;

std::shared_ptr<YQContentApi>& YQPublishSettle::api() {
  api_ = std::make_shared<YQContentApi>();
  return api_;
}

void YQPublishSettle::callGoesOut(YQUploadTask& task) {
  if (task.stage == YQUploadTask::Stage::PublishSent) task.repeated = true;
  task.settleAfter = platform::Dates::now() + kCallLife;
  waited_.erase(task.fileName());
}

void YQPublishSettle::storedByRepeat(YQUploadTask& task, const std::string& contentId) {
  task.publishedAs = contentId;
  task.settleAfter = platform::Dates::now() + kCallLife;
  waited_.erase(task.fileName());
}

std::optional<double> YQPublishSettle::waitForCall(const YQUploadTask& task) {
  const double left = task.settleAfter - platform::Dates::now();
  if (left <= 0 || waited_.count(task.fileName())) return std::nullopt;
  return std::min(left, kCallLife);
}

void YQPublishSettle::findRecord(const YQContentDetailModel& record, Found found) {
  api()->findPublishedRecord(YQPublishedRecordMatch::ofRecord(record), std::move(found));
}

void YQPublishSettle::findTwin(const YQContentDetailModel& record, Found found) {
  api()->findPublishedRecords(
      YQPublishedRecordMatch::ofRecord(record),
      [found = std::move(found)](bool answered, std::vector<std::string> ids) {
        found(answered, ids.size() > 1 ? std::optional<std::string>(ids.front()) : std::nullopt);
      });
}

void YQPublishSettle::deleteTwin(const std::string& contentId,
                                 std::function<void(bool deleted)> done) {
  api()->deleteWithId(contentId, std::move(done));
}
