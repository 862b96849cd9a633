/*
 * Writes a child's course progress to the service and keeps the local marks that go with it. The
 * service writes first ask writingBabyId() for a child and silently do nothing when it gives none.
 * Failed completions after a practice are remembered in a set that lives only as long as this
 * object. Play positions and report marks take the static path instead: they go to local stores,
 * need no instance and are not held back by a shared link.
 */
#include "course/YQCourseProgress.h"

#include <nlohmann/json.hpp>
#include <utility>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "records/YQBabyModel.h"
#include "records/YQCourseMissionModel.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQClassroomApi.h"
#include "store/YQUserMediaPlayRecord.h"
#include "store/YQUserMediaPlayRecordManager.h"

YQCourseProgress::YQCourseProgress(std::shared_ptr<YQClassroomApi> api, bool fromSharedLink,
                                   std::string origin)
    : api_(std::move(api)), fromSharedLink_(fromSharedLink), origin_(std::move(origin)) {}

std::optional<std::string> YQCourseProgress::writingBabyId(
    const std::shared_ptr<YQOfferCourseModel>& course) const {
  if (fromSharedLink_ || !api_ || !course || !course->course_id) return std::nullopt;
  auto baby = YQGlobalConfig::getCurrentBaby();
  if (!baby || !baby->baby_id) return std::nullopt;
  return baby->baby_id;
}

void YQCourseProgress::completeSection(const std::shared_ptr<YQOfferCourseModel>& course,
                                       const std::shared_ptr<YQCourseSectionModel>& section,
                                       bool afterPractice, std::function<void()> done) {
  // An absent is_completed counts as not complete. Returning here, or below for want of a child,
  // does not run `done`.
  if (!section || (section->is_completed && *section->is_completed == 1)) return;
  auto babyId = writingBabyId(course);
  if (!babyId) return;
  // The api object is shared with the page, which may have left its overlay on, so each write
  // turns it off first.
  api_->setShowProgressView(false);
  std::weak_ptr<YQCourseProgress> weak = shared_from_this();
  api_->updateCompleteStateOfCourseId(
      course->course_id, section->section_id, babyId, origin_,
      [weak, section, afterPractice, done = std::move(done)](bool success) {
        auto self = weak.lock();
        if (!self) return;
        const auto id = section->section_id.value_or("");
        if (!success) {
          // A finished practice is not lost: its section is written again later.
          if (afterPractice) self->pendingCompletions_.insert(id);
          return;
        }
        // Cleared before `done` runs, so a callback that asks isPending() already sees the section
        // as settled.
        self->pendingCompletions_.erase(id);
        if (done) done();
      });
}

bool YQCourseProgress::isPending(const std::optional<std::string>& sectionId) const {
  return sectionId && pendingCompletions_.count(*sectionId);
}

void YQCourseProgress::readDuration(const std::shared_ptr<YQOfferCourseModel>& course,
                                    const std::optional<std::string>& sectionId,
                                    const std::optional<std::string>& resourceId, long seconds) {
  auto babyId = writingBabyId(course);
  if (!babyId) return;
  api_->setShowProgressView(false);
  // The result is ignored: a failed write of watched seconds is neither reported nor repeated.
  api_->updateSectionReadDuration(seconds, course->course_id, sectionId, resourceId, babyId,
                                  [](bool) {});
}

void YQCourseProgress::completeMission(const std::shared_ptr<YQOfferCourseModel>& course,
                                       const std::shared_ptr<YQCourseMissionModel>& mission,
                                       std::function<void()> done) {
  auto babyId = writingBabyId(course);
  if (!babyId || !mission) return;
  api_->setShowProgressView(false);
  std::weak_ptr<YQCourseProgress> weak = shared_from_this();
  api_->updateCompleteCourseMission(mission->mission_id, course->course_id, babyId,
                                    [weak, done = std::move(done)](bool success) {
                                      // A reply that comes after this object is gone shows no
                                      // message, even if the write succeeded.
                                      if (!weak.lock() || !success) return;
                                      YQTool::showCompleteMessage("课程任务已完成", nullptr);
                                      if (done) done();
                                    });
}

// Takes the first address present in the order f30, f20, f10, so a section with f10 and f20 gives
// f20 and one with none gives nullopt. Positions are stored under this result, so changing the
// order would separate sections from positions already kept.
std::optional<std::string> YQCourseProgress::videoAddress(const YQCourseSectionModel& section) {
  if (section.video_play_url_f30) return section.video_play_url_f30;
  if (section.video_play_url_f20) return section.video_play_url_f20;
  return section.video_play_url_f10;
}

void YQCourseProgress::keepPlayPosition(const YQCourseSectionModel& section, long seconds) {
  auto record = std::make_shared<YQUserMediaPlayRecord>();
  record->resource_url = videoAddress(section);
  record->seekTime = static_cast<double>(seconds);
  auto baby = YQGlobalConfig::getCurrentBaby();
  // Without a current child the record is still stored, with no user id.
  record->user_id = baby ? baby->baby_id : std::nullopt;
  YQUserMediaPlayRecordManager::manager().addMediaRecord(record);
}

std::string YQCourseProgress::reportKey(const std::string& babyId, const std::string& courseId) {
  // JSON quoting keeps the two parts distinct: "1" with "23" gives ["1","23"] and "12" with "3"
  // gives ["12","3"], where plain joining would make both 123. Marks already stored depend on this
  // exact text.
  return nlohmann::json::array({babyId, courseId}).dump();
}

std::string YQCourseProgress::currentBabyKey(const std::string& courseId) {
  auto baby = YQGlobalConfig::getCurrentBaby();
  // With no current child the first part is empty, so such sessions share one mark per course.
  return reportKey(baby ? baby->baby_id.value_or("") : "", courseId);
}

bool YQCourseProgress::reportShown(const std::string& courseId) {
  auto marks = YQDBManager::manager().objectForKey(currentBabyKey(courseId), kReportTable);
  switch (marks.state()) {
    case YQDBManager::Rows::State::Absent:
      return false;
    case YQDBManager::Rows::State::Unknown:
      // A one-time report is not shown on a mark that cannot be read: it is asked again later.
      return true;
    case YQDBManager::Rows::State::Found:
      break;
  }
  const auto& value = marks.value().front().value();
  // Accepts a boolean or a number: true and 1 mean shown, false and 0 do not, and a value of
  // another type, such as the text "1", counts as not shown.
  return value.is_boolean() ? value.get<bool>() : (value.is_number() && value.get<double>() != 0);
}

void YQCourseProgress::markReportShown(const std::string& courseId) {
  // The key is built from the child who is current now, so mark the report before switching to
  // another child.
  YQDBManager::manager().insertObject(YQDBObject(nlohmann::json(true)), currentBabyKey(courseId),
                                      kReportTable);
}

bool YQCourseProgress::reportDue(const std::shared_ptr<YQOfferCourseModel>& course,
                                 const std::string& courseId) {
  if (!course || !course->section_count || *course->section_count == 0) return false;
  // The store is read last, only once the counts match: 5 of 5 without a mark is due, while 4 of 5
  // or an absent completed count is not.
  return course->completed_section_count &&
         *course->section_count == *course->completed_section_count && !reportShown(courseId);
}
