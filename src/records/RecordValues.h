#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace records {

// A calendar moment, as seconds since 1970.
struct Date {
  double secondsSince1970 = 0;
  bool operator==(const Date&) const = default;
};

// The kinds a record field can have. Each starts empty: no value, false, an empty list, or
// the JSON null for a key/value object.
using Text = std::optional<std::string>;       // empty differs from nil
using Number = std::optional<double>;          // an integer, a decimal or a truth value
using Flag = bool;                             // a plain truth value
using Day = std::optional<Date>;               // a date
using JsonList = std::vector<nlohmann::json>;  // a list of raw JSON values
using JsonObject = nlohmann::json;             // a JSON object held as it came
template <class T>
using RecordList = std::vector<std::shared_ptr<T>>;
template <class T>
using RecordRef = std::shared_ptr<T>;  // one nested record, or none

// A point, e.g. a place on an image in that image's pixels.
struct Point {
  double x = 0;
  double y = 0;
  bool operator==(const Point&) const = default;
};
using PointValue = std::optional<Point>;

}  // namespace records
