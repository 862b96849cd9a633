#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "records/YQArticleOfBookModel.h"
#include "records/YQBookOfChannelModel.h"
#include "records/YQChannelModel.h"
#include "records/YQChannelTheoryCourseModel.h"
#include "records/YQChannelTheoryModel.h"
#include "records/YQCourseContentModel.h"
#include "records/YQCourseMapModel.h"
#include "records/YQCourseModel.h"
#include "records/YQCourseReportModel.h"
#include "records/YQCourseResourceModel.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQCourseTestModel.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQApiReplies.h"
#include "service/YQBaseApi.h"

// The classroom calls: a child's course map, a course with its sections, resources, practices
// and report, the progress reports, a channel's theory page and courses, and the classroom
// home's channels, books, courses and offered-course contents. Every call sends the version
// "v2"; unless said otherwise it sends the token and requires every argument (a missing one
// sends nothing and calls nothing back). A list is nothing (not empty) after a mapping error,
// another status or a failure, except where said. Identifiers go into the path as values.
class YQClassroomApi : public YQBaseApi {
 public:
  // The channel facts of a book list: "introduce_img", "fit_age" and "channel_name".
  using ChannelFacts = std::map<std::string, std::string>;

  // Lesson road.

  // (map, nothing) after a 200; (nothing, the answer's "code") after another status;
  // (nothing, nothing) after a failure. Overlay.
  void getCourseMapWithBabyId(const Text& babyId,
                              std::function<void(std::shared_ptr<YQCourseMapModel>, Text)> done);
  void getCourseWithCourseId(const Text& courseId,
                             std::function<void(std::shared_ptr<YQOfferCourseModel>)> done);
  // Overlay.
  void getSectionsOfCourse(const Text& courseId,
                           std::function<void(OptionalList<YQCourseSectionModel>)> done);
  // `type` "2" video, "3" audio; it is not required. Overlay.
  void getSectionResourceOfCourse(const Text& courseId, const Text& sectionId, const Text& type,
                                  std::function<void(OptionalList<YQCourseResourceModel>)> done);
  void getSectionVideosOfCourse(const Text& courseId, const Text& sectionId,
                                std::function<void(OptionalList<YQCourseResourceModel>)> done);
  void getSectionAudiosOfCourse(const Text& courseId, const Text& sectionId,
                                std::function<void(OptionalList<YQCourseResourceModel>)> done);
  // Overlay.
  void getSectionTestOfCourse(const Text& courseId, const Text& sectionId,
                              std::function<void(OptionalList<YQCourseTestModel>)> done);
  // Overlay.
  void getCourseReport(const Text& courseId,
                       std::function<void(std::shared_ptr<YQCourseReportModel>)> done);

  // The reports: true exactly after a 200.
  void updateSectionReadDuration(std::int64_t duration, const Text& courseId, const Text& sectionId,
                                 const Text& resourceId, const Text& babyId,
                                 std::function<void(bool)> done);
  void updateTestScore(std::int64_t score, const Text& courseId, const Text& sectionId,
                       const Text& testId, const Text& babyId, std::function<void(bool)> done);
  // `from` (none: "course") tells where the course was opened: "course" or "bookshelf".
  void updateCompleteStateOfCourseId(const Text& courseId, const Text& sectionId,
                                     const Text& babyId, const Text& from,
                                     std::function<void(bool)> done);
  void updateCompleteCourseMission(const Text& missionId, const Text& courseId, const Text& babyId,
                                   std::function<void(bool)> done);

  // Overlay.
  void getChannelTheory(const Text& channelId,
                        std::function<void(std::shared_ptr<YQChannelTheoryModel>)> done);
  // One page (none: "1") of the theory courses: (list, next page, "sort_by_stage"). The texts
  // are read from every answer; the list only after a 200. A failure gives (nothing, "-1",
  // "0"). Overlay.
  void getChannelCourses(
      const Text& channelId, const Text& page,
      std::function<void(OptionalList<YQChannelTheoryCourseModel>, std::string, std::string)> done);

  // Classroom home.

  // Without token: (channels, default channel) after a 200 with a dictionary.
  void getChannels(
      std::function<void(OptionalList<YQChannelModel>, std::shared_ptr<YQChannelModel>)> done);
  // Without token: the channels of a dictionary's "items" or of a bare list.
  void gethomeChannelsWithId(const Text& channelId,
                             std::function<void(OptionalList<YQChannelModel>)> done);
  // (books, channel facts) after a 200 with a dictionary, else (nothing, nothing). Overlay.
  void getBooksOfChannel(
      const Text& channelId,
      std::function<void(OptionalList<YQBookOfChannelModel>, std::optional<ChannelFacts>)> done);
  // Overlay.
  void getBooksWithGoodsId(const Text& goodsId,
                           std::function<void(OptionalList<YQBookOfChannelModel>)> done);
  // The reader articles of a book (its ISBN id). Overlay.
  void getArticlesOfBook(const Text& bookId,
                         std::function<void(OptionalList<YQArticleOfBookModel>)> done);
  // Checks nothing: (courses, nothing) after a 200; (nothing, the answer's "code") after
  // another status; (nothing, nothing) after a failure. Overlay.
  void getCoursesWithBabyId(const Text& babyId,
                            std::function<void(std::shared_ptr<YQCourseModel>, Text)> done);
  // One page from `index` (none: "0"): (courses of "pre_courses", the text of "next", nothing)
  // after a 200; (nothing, "0", the answer's "code") after another status; (nothing, "0",
  // nothing) after a failure.
  void getHistoryCoursesWithBabyId(
      const Text& babyId, const Text& index,
      std::function<void(OptionalList<YQOfferCourseModel>, std::string, Text)> done);
  // Checks nothing; the list is never nothing: empty unless a 200 maps. Overlay.
  void getContentOfCourse(const Text& courseId,
                          std::function<void(List<YQCourseContentModel>)> done);
  // Checks nothing: (true exactly after a 200, the answer; null after a failure).
  void updateProgressWithCourseId(const Text& courseId, const Text& babyId, const Text& contentId,
                                  std::function<void(bool, nlohmann::json)> done);
};
