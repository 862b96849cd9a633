/*
 * Maps a course, together with its nested missions and attachments, from the service's JSON.
 * Counts go through NumberReading, the two ids with TextForm become text, and each nested list is
 * read with the record type of its elements. The table is built on the first call of declaration()
 * and reused afterwards.
 */
#include "records/YQOfferCourseModel.h"

#include "records/Conversions.h"
#include "records/RecordListOf.h"

using namespace records;

const RecordType& YQOfferCourseModel::declaration() {
  // The identity compares converted values: a `course_id` sent as 8 and one sent as "8" both
  // become "8" and can match. The name counts too, so a course whose name has changed no longer
  // equals its earlier record.
  static const auto type =
      RecordType::declare<YQOfferCourseModel>(
          "YQOfferCourseModel",
          {
              {"course_id", &YQOfferCourseModel::course_id, TextForm{}},
              {"course_name", &YQOfferCourseModel::course_name},
              {"introduce", &YQOfferCourseModel::introduce},
              {"course_img_thumb", &YQOfferCourseModel::course_img_thumb},
              {"course_img_middle", &YQOfferCourseModel::course_img_middle},
              {"content_count", &YQOfferCourseModel::content_count, NumberReading{}},
              {"completed_content_count", &YQOfferCourseModel::completed_content_count,
               NumberReading{}},
              {"section_count", &YQOfferCourseModel::section_count, NumberReading{}},
              {"completed_section_count", &YQOfferCourseModel::completed_section_count,
               NumberReading{}},
              {"is_next_channel", &YQOfferCourseModel::is_next_channel, NumberReading{}},
              {"next_channel_id", &YQOfferCourseModel::next_channel_id},
              {"next_course_time", &YQOfferCourseModel::next_course_time},
              {"next_course_interval", &YQOfferCourseModel::next_course_interval, NumberReading{}},
              {"isbn_id", &YQOfferCourseModel::isbn_id, TextForm{}},
              {"bookname", &YQOfferCourseModel::bookname},
              {"shop_url", &YQOfferCourseModel::shop_url},
              {"share_url", &YQOfferCourseModel::share_url},
              {"missions", &YQOfferCourseModel::missions, RecordListOf<YQCourseMissionModel>{}},
              {"attachments", &YQOfferCourseModel::attachments,
               RecordListOf<YQCourseAttachmentModel>{}},
          })
          .identifiedBy({"course_id", "course_name"});
  return type;
}

// Uses the same reader as the count fields, so a value read here agrees with a mapped one: 12 and
// "12" both give 12.0, and a value that spells no number gives nothing.
std::optional<double> YQOfferCourseModel::numberFromValue(const nlohmann::json& value) {
  return NumberReading::read(value);
}
