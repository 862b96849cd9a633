#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "records/RecordValues.h"

// The named conversions a record field may choose, from one JSON value to the field's value.
// Each is called with the value found under the field's key path, or with nullptr for a JSON
// null ("nothing"). It leaves `out` empty when it gives no value, and returns false (with
// `error`) only when it cannot handle its input, which fails the whole record.
namespace records {

// Text stays; a number becomes its decimal text (12, 2.5); true/false give "1"/"0"; nothing
// gives "(null)".
struct TextForm {
  using Value = std::string;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// Text stays; anything else gives nothing, with an info-log line: for fields whose damage must
// not cost the rest of their record.
struct TextOrNothing {
  using Value = std::string;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// A number (true/false included) stays; text is read as a number, or gives no value.
struct NumberReading {
  using Value = double;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
  // The rule applied to one value: a number, or nothing.
  static std::optional<double> read(const nlohmann::json& value);
};

// The integer value: numbers are cut, text gives the whole number its leading digits spell
// (0 without digits), true 1, false and nothing 0. A value that no 64-bit whole number holds
// (1e300, -1e20, twenty digits) gives no value.
struct WholeNumber {
  using Value = double;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// Numbers are true when not 0; text when its first significant character is Y, T or 1-9.
struct TruthValue {
  using Value = bool;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// "yyyy-MM-dd" gives the start of that day in the device's time zone; anything else nothing.
struct DayDate {
  using Value = Date;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// "男" gives "1", "女" gives "2", other text stays.
struct SexCode {
  using Value = std::string;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// A JSON object stays; anything else gives nothing.
struct ObjectOnly {
  using Value = nlohmann::json;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// The text form read as an absolute address: kept only with both a scheme and a host.
struct Address {
  using Value = std::string;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
  // The rule applied to one value: the address text, or nothing.
  static std::optional<std::string> read(const nlohmann::json& value);
};

// Nothing gives 1 (visible); any other value its whole number.
struct Visibility {
  using Value = double;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

// A JSON list of exactly two numbers gives the point of their whole parts ([360.9, 390.2] gives
// (360, 390)); anything else, nothing included, gives (0, 0).
struct PointOfPair {
  using Value = Point;
  bool operator()(const nlohmann::json* value, std::optional<Value>& out, std::string& error) const;
};

}  // namespace records
