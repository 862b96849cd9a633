/*
 * Keeps header fields as a plain list in insertion order and finds them by a linear scan that
 * ignores case. Setting a name removes its fields and appends one, while adding just appends, so a
 * name can occur twice. Lookup returns the earliest match.
 */
#include "platform/net/HttpHeaders.h"

#include <algorithm>
#include <cctype>

namespace platform {

HttpHeaders::HttpHeaders(std::initializer_list<Field> fields) {
  for (const auto& [name, value] : fields) set(name, value);
}

bool HttpHeaders::sameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // tolower is undefined for negative values, which a plain char above 127 may have;
           // hence the casts.
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

void HttpHeaders::set(const std::string& name, const std::string& value) {
  // Drops every spelling of the name, so a replaced field moves to the end.
  remove(name);
  fields_.emplace_back(name, value);
}

void HttpHeaders::add(const std::string& name, const std::string& value) {
  fields_.emplace_back(name, value);
}

void HttpHeaders::remove(const std::string& name) {
  std::erase_if(fields_, [&](const Field& f) { return sameName(f.first, name); });
}

std::optional<std::string> HttpHeaders::get(const std::string& name) const {
  for (const auto& f : fields_) {
    if (sameName(f.first, name)) return f.second;
  }
  return std::nullopt;
}

std::map<std::string, std::string> HttpHeaders::toMap() const {
  std::map<std::string, std::string> map;
  for (const auto& f : fields_) map.emplace(f.first, f.second);
  return map;
}

}  // namespace platform
