/*
 * Maps a child's JSON to its record, with the birthday turned into a date, and works out the
 * child's age in months from that date when asked.
 */
#include "records/YQBabyModel.h"

#include "platform/base/Dates.h"
#include "records/Conversions.h"

using namespace records;

const RecordType& YQBabyModel::declaration() {
  // Both keys take part in identity, so a child whose name was changed no longer equals a copy
  // loaded before the change, though baby_id is the same.
  static const auto type =
      RecordType::declare<YQBabyModel>("YQBabyModel",
                                       {
                                           {"baby_id", &YQBabyModel::baby_id},
                                           {"user_id", &YQBabyModel::user_id},
                                           {"name", &YQBabyModel::name},
                                           {"age", &YQBabyModel::age, TextForm{}},
                                           {"birthday", &YQBabyModel::birthday, DayDate{}},
                                           {"sex", &YQBabyModel::sex, SexCode{}},
                                           {"avatar", &YQBabyModel::avatar},
                                           {"avatar_thumb", &YQBabyModel::avatar_thumb},
                                           {"stage", &YQBabyModel::stage},
                                           {"readCount", "read_count", &YQBabyModel::readCount},
                                           {"readRank", "read_rank", &YQBabyModel::readRank},
                                           {"days", &YQBabyModel::days, TextForm{}},
                                           {"is_selected", &YQBabyModel::is_selected, TextForm{}},
                                       })
          .identifiedBy({"baby_id", "name"});
  return type;
}

int YQBabyModel::monthForBirthday() const {
  // An empty optional must not be dereferenced, so this test comes first. A child younger than one
  // month also gives 0, so test birthday itself to tell the cases apart.
  if (!birthday) return 0;
  // The clock is read on every call, so the result can grow while the record stays unchanged.
  return platform::Dates::wholeMonthsBetween(birthday->secondsSince1970, platform::Dates::now());
}
