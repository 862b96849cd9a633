/*
 * Reads a course attachment from JSON and hands the library one shared description of its fields.
 */
#include "records/YQCourseAttachmentModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCourseAttachmentModel::declaration() {
  // Where an entry has two strings, the first is the field name and the second the JSON key:
  // `type` is filled from "attachment_type".
  static const auto type = RecordType::declare<YQCourseAttachmentModel>(
      "YQCourseAttachmentModel",
      {
          {"attachment_id", &YQCourseAttachmentModel::attachment_id, TextForm{}},
          {"type", "attachment_type", &YQCourseAttachmentModel::type, TextForm{}},
          {"name", "attachment_name", &YQCourseAttachmentModel::name},
          {"url", "attachment_url", &YQCourseAttachmentModel::url, Address{}},
          {"cover", "attachment_cover", &YQCourseAttachmentModel::cover, Address{}},
      });
  return type;
}
