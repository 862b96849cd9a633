#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// HTTP header fields in the order they were set; names compare without regard to case.
class HttpHeaders {
 public:
  using Field = std::pair<std::string, std::string>;

  HttpHeaders() = default;
  HttpHeaders(std::initializer_list<Field> fields);

  // Replaces every field of that name (an empty value is still a value).
  void set(const std::string& name, const std::string& value);
  // Adds a field even when one of that name exists (a second "Set-Cookie").
  void add(const std::string& name, const std::string& value);
  void remove(const std::string& name);
  std::optional<std::string> get(const std::string& name) const;
  bool has(const std::string& name) const { return get(name).has_value(); }

  const std::vector<Field>& fields() const { return fields_; }
  bool empty() const { return fields_.empty(); }
  // One value per name (the first), for callers that want a map.
  std::map<std::string, std::string> toMap() const;

  static bool sameName(const std::string& a, const std::string& b);

 private:
  std::vector<Field> fields_;
};

}  // namespace platform
