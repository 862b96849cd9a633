#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "records/FieldValue.h"
#include "records/RecordValues.h"

namespace records {

// A list of points (a polygon), archived as [[x, y], ...].
using PointList = std::vector<Point>;

template <>
struct FieldValue<PointList> {
  using Member = PointList;
  using Value = Member;
  static constexpr const char* kKind = "point list";
  static void set(Member& m, Member&& value) { m = std::move(value); }
  static void reset(Member& m) { m.clear(); }
  static bool hasValue(const Member& m) { return !m.empty(); }
  static bool equal(const Member& a, const Member& b) { return a == b; }
  static nlohmann::json archived(const Member& m) {
    auto out = nlohmann::json::array();
    for (const auto& p : m) out.push_back({p.x, p.y});
    return out;
  }
  // A damaged element leaves the whole list empty.
  static void restore(const nlohmann::json& a, Member& m) {
    if (!a.is_array()) return;
    Member out;
    for (const auto& p : a) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) return;
      out.push_back({p[0].get<double>(), p[1].get<double>()});
    }
    m = std::move(out);
  }
  static std::size_t hash(const Member& m) {
    std::size_t h = 0;
    for (const auto& p : m) h = h * 31 + std::hash<double>{}(p.x) * 7 + std::hash<double>{}(p.y);
    return h;
  }
  static std::string describe(const Member& m) { return hasValue(m) ? archived(m).dump() : "nil"; }
};

// A JSON list of pairs gives their points in order: each element that is a list of exactly two
// numbers (or numeric texts) becomes one point, read in single precision; other elements are
// skipped. Anything but a list gives no points.
struct PointsOfPairs {
  using Value = PointList;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string&) const {
    if (!value || !value->is_array()) return true;
    auto single = [](const nlohmann::json& v) -> std::optional<double> {
      if (v.is_number()) return static_cast<double>(static_cast<float>(v.get<double>()));
      if (v.is_string()) {
        try {
          std::size_t used = 0;
          const float f = std::stof(v.get<std::string>(), &used);
          return static_cast<double>(f);
        } catch (...) {
          return std::nullopt;
        }
      }
      return std::nullopt;
    };
    PointList points;
    for (const auto& element : *value) {
      if (!element.is_array() || element.size() != 2) continue;
      const auto x = single(element[0]);
      const auto y = single(element[1]);
      if (x && y) points.push_back({*x, *y});
    }
    out = std::move(points);
    return true;
  }
};

}  // namespace records
