/*
 * Maps one learning record entry to a record made of text members alone. The table is created on
 * the first call and shared afterwards.
 */
#include "records/YQBabyLearningRecordModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQBabyLearningRecordModel::declaration() {
  // TextForm marks the entries whose value may come as a number: a check_status of -1 becomes
  // "-1", the text that the status is compared with. Dropping it would leave these text members
  // dependent on how the service writes the value.
  static const auto type = RecordType::declare<YQBabyLearningRecordModel>(
      "YQBabyLearningRecordModel",
      {
          {"content_id", &YQBabyLearningRecordModel::content_id},
          {"content_type", &YQBabyLearningRecordModel::content_type, TextForm{}},
          {"title", &YQBabyLearningRecordModel::title},
          {"summary", &YQBabyLearningRecordModel::summary},
          {"pub_time", &YQBabyLearningRecordModel::pub_time},
          {"cover_middle", &YQBabyLearningRecordModel::cover_middle},
          {"cover_thumb", &YQBabyLearningRecordModel::cover_thumb},
          {"is_open", &YQBabyLearningRecordModel::is_open, TextForm{}},
          {"encode_status", &YQBabyLearningRecordModel::encode_status, TextForm{}},
          {"check_status", &YQBabyLearningRecordModel::check_status, TextForm{}},
          {"praise", &YQBabyLearningRecordModel::praise, TextForm{}},
          {"click", &YQBabyLearningRecordModel::click, TextForm{}},
          {"month", &YQBabyLearningRecordModel::month},
          {"day", &YQBabyLearningRecordModel::day},
      });
  return type;
}
