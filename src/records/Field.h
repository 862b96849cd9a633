#pragma once

#include <cstddef>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "records/FieldValue.h"
#include "records/Record.h"

namespace records {

// No conversion: the JSON value must already have the field's kind.
struct TypeCheck {};

// One field of a record type's declaration: its name, its JSON key path (none for fields the
// application fills itself), its conversion and the member that holds it. Written as one
// table row, e.g. {"readCount", "read_count", &YQBabyModel::readCount} or
// {"age", &YQBabyModel::age, TextForm{}} (the key path is then the field's name).
class Field {
 public:
  template <class R, class M, class C = TypeCheck>
  Field(std::string name, M R::*member, C conversion = {})
      : Field(Build{}, name, name, member, std::move(conversion)) {}

  template <class R, class M, class C = TypeCheck>
  Field(std::string name, std::string keyPath, M R::*member, C conversion = {})
      : Field(Build{}, std::move(name), std::move(keyPath), member, std::move(conversion)) {}

  // A field that no JSON key fills; it is still archived, copied and compared.
  template <class R, class M>
  static Field local(std::string name, M R::*member) {
    return Field(Build{}, std::move(name), std::nullopt, member, TypeCheck{});
  }

  // A secret is mapped but never archived, described or compared.
  Field secret() const {
    Field copy = *this;
    copy.secret_ = true;
    return copy;
  }

  const std::string& name() const { return name_; }
  const std::vector<std::string>& keyPath() const { return keyPath_; }
  bool isMapped() const { return !keyPath_.empty(); }
  bool isSecret() const { return secret_; }

  // Sets the field from the value found under its key path, nullptr for a JSON null.
  bool assign(Record& record, const nlohmann::json* value, std::string& error) const {
    return access_->assign(record, value, error);
  }
  bool hasValue(const Record& record) const { return access_->hasValue(record); }
  nlohmann::json archived(const Record& record) const { return access_->archived(record); }
  void restore(Record& record, const nlohmann::json& value) const {
    access_->restore(record, value);
  }
  bool equal(const Record& a, const Record& b) const { return access_->equal(a, b); }
  std::size_t hash(const Record& record) const { return access_->hash(record); }
  std::string describe(const Record& record) const { return access_->describe(record); }

 private:
  class Access {
   public:
    virtual ~Access() = default;
    virtual bool assign(Record&, const nlohmann::json*, std::string&) const = 0;
    virtual bool hasValue(const Record&) const = 0;
    virtual nlohmann::json archived(const Record&) const = 0;
    virtual void restore(Record&, const nlohmann::json&) const = 0;
    virtual bool equal(const Record&, const Record&) const = 0;
    virtual std::size_t hash(const Record&) const = 0;
    virtual std::string describe(const Record&) const = 0;
  };

  template <class R, class M, class C>
  class MemberAccess final : public Access {
    using Value = FieldValue<M>;

   public:
    MemberAccess(M R::*member, C conversion) : member_(member), conversion_(std::move(conversion)) {
      static_assert(std::is_base_of_v<Record, R>, "a field belongs to a record");
      if constexpr (!std::is_same_v<C, TypeCheck>) {
        static_assert(std::is_same_v<typename C::Value, typename Value::Value>,
                      "the conversion does not give this field's kind");
      }
    }

    bool assign(Record& record, const nlohmann::json* json, std::string& error) const override {
      M& field = of(record);
      if constexpr (std::is_same_v<C, TypeCheck>) {
        if (!json) {
          Value::reset(field);
        } else if (!Value::typeCheck(*json, field)) {
          error = std::string("expected ") + Value::kKind + ", got " + json->type_name();
          return false;
        }
        return true;
      } else {
        std::optional<typename Value::Value> out;
        if (!conversion_(json, out, error)) return false;
        if (out) {
          Value::set(field, std::move(*out));
        } else {
          Value::reset(field);
        }
        return true;
      }
    }
    bool hasValue(const Record& r) const override { return Value::hasValue(of(r)); }
    nlohmann::json archived(const Record& r) const override { return Value::archived(of(r)); }
    void restore(Record& r, const nlohmann::json& json) const override {
      Value::restore(json, of(r));
    }
    bool equal(const Record& a, const Record& b) const override {
      return Value::equal(of(a), of(b));
    }
    std::size_t hash(const Record& r) const override { return Value::hash(of(r)); }
    std::string describe(const Record& r) const override { return Value::describe(of(r)); }

   private:
    M& of(Record& r) const { return static_cast<R&>(r).*member_; }
    const M& of(const Record& r) const { return static_cast<const R&>(r).*member_; }

    M R::*member_;
    C conversion_;
  };

  struct Build {};
  template <class R, class M, class C>
  Field(Build, std::string name, std::optional<std::string> keyPath, M R::*member, C conversion)
      : name_(std::move(name)),
        access_(std::make_shared<MemberAccess<R, M, C>>(member, std::move(conversion))) {
    if (keyPath) keyPath_ = platform::Text::split(*keyPath, '.');
  }

  std::string name_;
  std::vector<std::string> keyPath_;
  bool secret_ = false;
  std::shared_ptr<const Access> access_;
};

}  // namespace records
