/*
 * Maps one area-code entry of the JSON list to a record and turns its numeric code into text.
 */
#include "account/YQAreaModel.h"

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/base/Text.h"

using namespace records;

const RecordType& YQAreaModel::declaration() {
  static const auto type = RecordType::declare<YQAreaModel>(
      "YQAreaModel", {
                         {"areaName", "val", &YQAreaModel::areaName},
                         {"areaCode", "code", &YQAreaModel::areaCode},
                         {"groupIndex", "index", &YQAreaModel::groupIndex},
                     });
  return type;
}

std::string YQAreaModel::areaCodeText() const {
  if (!areaCode) return "";
  const double code = *areaCode;
  // The code is stored as a floating-point number. A whole value such as 86.0 goes through an
  // integer, so that its text carries no decimal part.
  if (std::floor(code) == code)
    return platform::Text::describe(nlohmann::json(static_cast<long long>(code)));
  return platform::Text::describe(nlohmann::json(code));
}
