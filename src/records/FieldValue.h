/*
 * Gives the member types a record can hold one common set of static operations, picked at compile
 * time by the member's type. Data enters as raw JSON through typeCheck, as a finished conversion
 * result through set, or from an archive through restore; it leaves through archived, hash and
 * describe. The functions keep no state and work only on the member they are handed. Ask hasValue
 * before archived, because several kinds dereference there without a check. Nested records are
 * compared, hashed and described through their own methods, so these operations recurse down a
 * tree of records.
 */
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "platform/base/Archiver.h"
#include "platform/base/Dates.h"
#include "platform/base/Text.h"
#include "records/Record.h"
#include "records/RecordValues.h"

namespace records {

// What each kind of field does with its value: take a type-checked JSON value, take or clear a
// conversion's result, archive and restore, compare, hash and describe. `Value` is the type a
// conversion must produce for a field of this kind.
template <class M>
struct FieldValue;

// Shared by the kinds held as std::optional<V>.
template <class V>
struct OptionalFieldValue {
  using Member = std::optional<V>;
  using Value = V;
  static void set(Member& m, V&& value) { m = std::move(value); }
  static void reset(Member& m) { m.reset(); }
  static bool hasValue(const Member& m) { return m.has_value(); }
  // Two empty members are equal, and an empty one differs from one that holds a value, as
  // std::optional compares.
  static bool equal(const Member& a, const Member& b) { return a == b; }
};

template <>
struct FieldValue<Text> : OptionalFieldValue<std::string> {
  static constexpr const char* kKind = "text";
  // The type is tested before anything is written, so a false result leaves the member as it was.
  static bool typeCheck(const nlohmann::json& v, Text& m) {
    if (!v.is_string()) return false;
    m = v.get<std::string>();
    return true;
  }
  // The member must hold a value here; RecordType::archived asks hasValue first.
  static nlohmann::json archived(const Text& m) { return *m; }
  static void restore(const nlohmann::json& a, Text& m) {
    // An archived value of another type is skipped and the member keeps what it held.
    if (a.is_string()) m = a.get<std::string>();
  }
  // An empty member hashes to 0, which a held value may do as well; only equal tells them apart.
  static std::size_t hash(const Text& m) { return m ? std::hash<std::string>{}(*m) : 0; }
  static std::string describe(const Text& m) { return m ? "\"" + *m + "\"" : "nil"; }
};

template <>
struct FieldValue<Number> : OptionalFieldValue<double> {
  static constexpr const char* kKind = "number";
  static bool typeCheck(const nlohmann::json& v, Number& m) {
    // Booleans need their own branch because is_number is false for them; true becomes 1.0 and
    // false 0.0.
    if (v.is_boolean()) {
      m = v.get<bool>() ? 1.0 : 0.0;
      return true;
    }
    if (!v.is_number()) return false;
    m = v.get<double>();
    return true;
  }
  static nlohmann::json archived(const Number& m) { return *m; }
  static void restore(const nlohmann::json& a, Number& m) {
    // Narrower than typeCheck: archived writes a double, so a boolean is not taken here.
    if (a.is_number()) m = a.get<double>();
  }
  static std::size_t hash(const Number& m) { return m ? std::hash<double>{}(*m) : 0; }
  static std::string describe(const Number& m) { return m ? platform::Text::describe(*m) : "nil"; }
};

// There is no type check for dates, so one comes in as a conversion's result or from an archive.
template <>
struct FieldValue<Day> : OptionalFieldValue<Date> {
  static constexpr const char* kKind = "date";
  static nlohmann::json archived(const Day& m) { return m->secondsSince1970; }
  static void restore(const nlohmann::json& a, Day& m) {
    if (a.is_number()) m = Date{a.get<double>()};
  }
  static std::size_t hash(const Day& m) { return m ? std::hash<double>{}(m->secondsSince1970) : 0; }
  static std::string describe(const Day& m) {
    return m ? platform::Dates::format(m->secondsSince1970, "yyyy-MM-dd HH:mm:ss") : "nil";
  }
};

template <>
struct FieldValue<Flag> {
  using Value = bool;
  static constexpr const char* kKind = "truth value";
  static bool typeCheck(const nlohmann::json& v, Flag& m) {
    if (!v.is_boolean() && !v.is_number()) return false;
    // Any number but zero counts as true: 0.5 and -1 give true, 0 gives false.
    m = v.is_boolean() ? v.get<bool>() : v.get<double>() != 0;
    return true;
  }
  static void set(Flag& m, bool value) { m = value; }
  static void reset(Flag& m) { m = false; }
  // A plain bool has no empty state, so false counts as a value and is archived; after reset the
  // member cannot be told from one that was set to false.
  static bool hasValue(const Flag&) { return true; }
  static bool equal(const Flag& a, const Flag& b) { return a == b; }
  static nlohmann::json archived(const Flag& m) { return m; }
  static void restore(const nlohmann::json& a, Flag& m) {
    if (a.is_boolean()) m = a.get<bool>();
  }
  static std::size_t hash(const Flag& m) { return std::hash<bool>{}(m); }
  static std::string describe(const Flag& m) { return m ? "YES" : "NO"; }
};

// Raw JSON values: a list of them, or one key/value object (null when empty).
template <class M, bool (nlohmann::json::*kIsKind)() const noexcept>
struct JsonFieldValue {
  using Value = M;
  static void set(M& m, M&& value) { m = std::move(value); }
  static void reset(M& m) { m = M(); }
  static bool typeCheck(const nlohmann::json& v, M& m) {
    // Calls the test given as template argument, is_array or is_object, through a member pointer.
    if (!(v.*kIsKind)()) return false;
    m = v.get<M>();
    return true;
  }
  static bool hasValue(const M& m) {
    // An empty list counts as no value, but an object only when it is null. RecordType::archived
    // therefore leaves out [] and still writes {}.
    if constexpr (std::is_same_v<M, JsonList>) {
      return !m.empty();
    } else {
      return !m.is_null();
    }
  }
  static bool equal(const M& a, const M& b) { return a == b; }
  static nlohmann::json archived(const M& m) { return m; }
  static void restore(const nlohmann::json& a, M& m) {
    if ((a.*kIsKind)()) m = a.get<M>();
  }
  static std::size_t hash(const M& m) { return std::hash<nlohmann::json>{}(nlohmann::json(m)); }
  static std::string describe(const M& m) {
    return hasValue(m) ? platform::Text::describe(nlohmann::json(m)) : "nil";
  }
};

template <>
struct FieldValue<JsonList> : JsonFieldValue<JsonList, &nlohmann::json::is_array> {
  static constexpr const char* kKind = "list";
};

template <>
struct FieldValue<JsonObject> : JsonFieldValue<JsonObject, &nlohmann::json::is_object> {
  static constexpr const char* kKind = "key/value object";
};

// A list of records; only a record-list conversion fills it (no type check).
template <class T>
struct FieldValue<RecordList<T>> {
  using Member = RecordList<T>;
  using Value = Member;
  static constexpr const char* kKind = "record list";
  static void set(Member& m, Member&& value) { m = std::move(value); }
  static void reset(Member& m) { m.clear(); }
  static bool hasValue(const Member& m) { return !m.empty(); }
  static bool equal(const Member& a, const Member& b) {
    // Comparing sizes first also keeps b[i] in range in the loop.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      // The condition of the ?: is "either is null". Then the pointers are compared, so two nulls
      // match and a null beside a record does not; otherwise the records are compared by content,
      // even when they are separate objects.
      if (!a[i] || !b[i] ? a[i] != b[i] : !a[i]->isEqual(*b[i])) return false;
    }
    return true;
  }
  static nlohmann::json archived(const Member& m) {
    return platform::Archiver::encode(std::vector<platform::ArchivablePtr>(m.begin(), m.end()));
  }
  // A damaged element leaves the whole list empty.
  static void restore(const nlohmann::json& a, Member& m) {
    if (!a.is_array()) return;
    // Built apart and moved in only at the end, so a failure halfway never leaves part of a list
    // in the member.
    Member out;
    for (const auto& item : a) {
      // The cast also gives null for a record of another type, which then counts as a damaged
      // element.
      auto record = std::dynamic_pointer_cast<T>(platform::Archiver::decodeRecord(item));
      if (!record) return;
      out.push_back(std::move(record));
    }
    m = std::move(out);
  }
  static std::size_t hash(const Member& m) {
    std::size_t h = 0;
    // The multiplication makes order count: element hashes 1, 2 give 1 * 31 + 2 = 33, while 2, 1
    // give 63. A null element adds 0.
    for (const auto& r : m) h = h * 31 + (r ? r->hash() : 0);
    return h;
  }
  static std::string describe(const Member& m) {
    std::string out = "[";
    for (std::size_t i = 0; i < m.size(); ++i) {
      // The separator goes before each element but the first, so an empty list gives [].
      out += (i ? ", " : "") + (m[i] ? m[i]->description() : std::string("nil"));
    }
    return out + "]";
  }
};

// One archivable object held by the record that is not itself a record: archived through the
// object's own archiving, compared and hashed by its archived fields. A damaged archive leaves it
// empty.
template <class T>
requires(std::is_base_of_v<platform::Archivable, T> &&
         !std::is_base_of_v<Record, T>) struct FieldValue<std::shared_ptr<T>> {
  using Member = std::shared_ptr<T>;
  using Value = Member;
  static constexpr const char* kKind = "object";
  static void set(Member& m, Member&& value) { m = std::move(value); }
  static void reset(Member& m) { m.reset(); }
  // Refuses every raw JSON value, so only a conversion or an archive fills a field of this kind.
  static bool typeCheck(const nlohmann::json&, Member&) { return false; }
  static bool hasValue(const Member& m) { return m != nullptr; }
  static bool equal(const Member& a, const Member& b) {
    // With a null on either side, only two nulls are equal.
    if (!a || !b) return a == b;
    // The class name is compared too, since two classes may encode the same fields.
    return a->archiveClassName() == b->archiveClassName() && a->encodeFields() == b->encodeFields();
  }
  static nlohmann::json archived(const Member& m) { return platform::Archiver::encode(m); }
  static void restore(const nlohmann::json& a, Member& m) {
    // An object of another class fails the cast, and the member then keeps what it held.
    if (auto object = std::dynamic_pointer_cast<T>(platform::Archiver::decodeRecord(a))) {
      m = std::move(object);
    }
  }
  static std::size_t hash(const Member& m) {
    // The class name is not hashed, so objects of two classes with the same fields share a hash
    // and equal separates them.
    return m ? std::hash<std::string>{}(m->encodeFields().dump()) : 0;
  }
  static std::string describe(const Member& m) {
    return m ? m->archiveClassName() + " " + m->encodeFields().dump() : "nil";
  }
};

// One point, archived as [x, y].
template <>
struct FieldValue<PointValue> : OptionalFieldValue<Point> {
  static constexpr const char* kKind = "point";
  static nlohmann::json archived(const PointValue& m) { return {m->x, m->y}; }
  static void restore(const nlohmann::json& a, PointValue& m) {
    // Exactly two numbers are required: [1, 2] restores the point (1, 2), while [1] or [1, null]
    // changes nothing.
    if (a.is_array() && a.size() == 2 && a[0].is_number() && a[1].is_number()) {
      m = Point{a[0].get<double>(), a[1].get<double>()};
    }
  }
  static std::size_t hash(const PointValue& m) {
    // The factor 31 gives x and y different weight, so swapped coordinates need not collide;
    // overflow of the unsigned result just wraps.
    return m ? std::hash<double>{}(m->x) * 31 + std::hash<double>{}(m->y) : 0;
  }
  static std::string describe(const PointValue& m) {
    return m ? "(" + platform::Text::describe(m->x) + ", " + platform::Text::describe(m->y) + ")"
             : "nil";
  }
};

// One nested record; only a conversion fills it (no type check).
template <class T>
requires std::is_base_of_v<Record, T>
struct FieldValue<RecordRef<T>> {
  using Member = RecordRef<T>;
  using Value = Member;
  static constexpr const char* kKind = "record";
  static void set(Member& m, Member&& value) { m = std::move(value); }
  static void reset(Member& m) { m.reset(); }
  static bool hasValue(const Member& m) { return m != nullptr; }
  // isEqual lets a nested record's own identity decide, if its type declares one; with a null on
  // either side only two nulls match.
  static bool equal(const Member& a, const Member& b) { return !a || !b ? a == b : a->isEqual(*b); }
  static nlohmann::json archived(const Member& m) { return platform::Archiver::encode(m); }
  static void restore(const nlohmann::json& a, Member& m) {
    if (auto record = std::dynamic_pointer_cast<T>(platform::Archiver::decodeRecord(a))) {
      m = std::move(record);
    }
  }
  // Uses the nested record's own hash, which covers the fields its isEqual looks at.
  static std::size_t hash(const Member& m) { return m ? m->hash() : 0; }
  static std::string describe(const Member& m) { return m ? m->description() : "nil"; }
};

}  // namespace records
