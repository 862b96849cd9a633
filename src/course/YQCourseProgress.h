#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

class YQClassroomApi;
class YQCourseMissionModel;
class YQCourseSectionModel;
class YQOfferCourseModel;

// What the course page records of the current child's progress in one course: section
// completions (one that fails after a practice is kept and sent again), watched seconds and the
// course mission, written to the service for the current child unless the page came from a
// shared link; and whether the course report has been shown, kept per child and course.
class YQCourseProgress : public std::enable_shared_from_this<YQCourseProgress> {
 public:
  static constexpr const char* kReportTable = "YQCourse_report";

  // `api` is the page's own (its overlay setting is shared); `origin` is what the completion
  // write names as the page's origin ("course" or "bookshelf").
  YQCourseProgress(std::shared_ptr<YQClassroomApi> api, bool fromSharedLink, std::string origin);

  // The report mark's key: child and course kept apart.
  static std::string reportKey(const std::string& babyId, const std::string& courseId);

  // Writes the completion of `section` (nothing for one already complete); `done` runs after
  // a successful write. A failure with `afterPractice` keeps the section pending.
  void completeSection(const std::shared_ptr<YQOfferCourseModel>& course,
                       const std::shared_ptr<YQCourseSectionModel>& section, bool afterPractice,
                       std::function<void()> done);
  // Whether a completion of this section failed after its practice and waits to be sent again.
  bool isPending(const std::optional<std::string>& sectionId) const;
  void readDuration(const std::shared_ptr<YQOfferCourseModel>& course,
                    const std::optional<std::string>& sectionId,
                    const std::optional<std::string>& resourceId, long seconds);
  // Writes the mission's completion; `done` runs after a successful write, after the message.
  void completeMission(const std::shared_ptr<YQOfferCourseModel>& course,
                       const std::shared_ptr<YQCourseMissionModel>& mission,
                       std::function<void()> done);

  // The section video's best address: where its play position is kept and what a download of
  // the section fetches.
  static std::optional<std::string> videoAddress(const YQCourseSectionModel& section);
  // Keeps where the current child stopped the section video.
  static void keepPlayPosition(const YQCourseSectionModel& section, long seconds);

  // The course report of `courseId` for the current child.
  static bool reportShown(const std::string& courseId);
  static void markReportShown(const std::string& courseId);
  // Every section of a course of at least one is complete and its report not yet shown.
  static bool reportDue(const std::shared_ptr<YQOfferCourseModel>& course,
                        const std::string& courseId);

 private:
  // The child a write goes out for: none from a shared link, without a course or a child.
  std::optional<std::string> writingBabyId(const std::shared_ptr<YQOfferCourseModel>& course) const;
  static std::string currentBabyKey(const std::string& courseId);

  std::shared_ptr<YQClassroomApi> api_;
  bool fromSharedLink_ = false;
  std::string origin_;
  std::set<std::string> pendingCompletions_;
};
