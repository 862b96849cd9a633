/*
 * Maps a city to its record; TextForm turns a numeric city_id such as 12 into "12".
 */
#include "records/YQCityModel.h"

#include "records/Conversions.h"

using namespace records;

const RecordType& YQCityModel::declaration() {
  static const auto type = RecordType::declare<YQCityModel>(
      "YQCityModel", {
                         {"city_id", &YQCityModel::city_id, TextForm{}},
                         {"city_name", &YQCityModel::city_name},
                     });
  return type;
}
