/*
 * Maps a province from the service's JSON; TextForm lets the id be sent as a number, so 12 is kept
 * as "12".
 */
#include "records/YQProvinceModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQProvinceModel::declaration() {
  static const auto type = RecordType::declare<YQProvinceModel>(
      "YQProvinceModel", {
                             {"province_id", &YQProvinceModel::province_id, TextForm{}},
                             {"province_name", &YQProvinceModel::province_name},
                         });
  return type;
}
