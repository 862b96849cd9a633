/*
 * Turns the raw pieces of one HTTP call into checked values for a route's handler. The constructor
 * parses the body once and lets only a JSON object through, which the field readers rely on. They
 * ask has() first, so a null field reads as a missing one, and bad input leaves as a thrown
 * ServiceError.
 */
#include "server/Call.h"

#include <charconv>

#include "server/ServiceError.h"

namespace sywservice {

using nlohmann::json;

Call::Call(Context context, std::map<std::string, std::string> pathValues,
           std::multimap<std::string, std::string> query, const std::string& body,
           std::string userId, std::map<std::string, std::string> parts)
    : context_(std::move(context)),
      pathValues_(std::move(pathValues)),
      query_(std::move(query)),
      userId_(std::move(userId)),
      parts_(std::move(parts)) {
  // An empty body counts as an object without fields, so a reader that needs a field reports it as
  // missing rather than the body as bad JSON.
  if (body.empty()) {
    body_ = json::object();
    return;
  }
  // With exceptions turned off, a failed parse comes back as a discarded value, which is then
  // reported as badInput.
  body_ = json::parse(body, nullptr, false);
  if (body_.is_discarded()) throw ServiceError::badInput("body", "is not JSON");
  if (!body_.is_object()) throw ServiceError::badInput("body", "must be a JSON object");
}

const std::string& Call::path(const std::string& name) const {
  // The result is a reference, so the empty text for an unknown name has to outlive the call.
  static const std::string empty;
  auto it = pathValues_.find(name);
  return it == pathValues_.end() ? empty : it->second;
}

std::optional<std::string> Call::query(const std::string& name) const {
  auto it = query_.find(name);
  if (it == query_.end()) return std::nullopt;
  return it->second;
}

long long Call::cursor(const std::string& name, long long absent) const {
  auto value = query(name);
  if (!value || value->empty() || *value == "(null)") return absent;
  long long number = 0;
  auto [end, error] = std::from_chars(value->data(), value->data() + value->size(), number);
  // Parsing stops at the first character that is no digit, so "12a" ends short of the text and is
  // refused; "-1" parses whole and fails on its sign.
  if (error != std::errc() || end != value->data() + value->size() || number < 0) {
    throw ServiceError::badInput(name, "must be a whole number from 0");
  }
  return number;
}

bool Call::has(const std::string& field) const {
  return body_.contains(field) && !body_[field].is_null();
}

std::optional<std::string> Call::optionalText(const std::string& field) const {
  if (!has(field)) return std::nullopt;
  // The const operator[] may not be used on an absent key, so has() must come first.
  const json& value = body_[field];
  if (value.is_string()) return value.get<std::string>();
  throw ServiceError::badInput(field, "must be a text");
}

std::string Call::text(const std::string& field) const {
  auto value = optionalText(field);
  if (!value) throw ServiceError::badInput(field, "is missing");
  return *value;
}

long long Call::whole(const std::string& field) const {
  if (!has(field)) throw ServiceError::badInput(field, "is missing");
  const json& value = body_[field];
  if (value.is_number_integer() || value.is_number_unsigned()) return value.get<long long>();
  // A fraction is cut toward zero: 3.9 gives 3.
  if (value.is_number_float()) return static_cast<long long>(value.get<double>());
  throw ServiceError::badInput(field, "must be a number");
}

const json& Call::list(const std::string& field) const {
  if (!has(field)) throw ServiceError::badInput(field, "is missing");
  if (!body_[field].is_array()) throw ServiceError::badInput(field, "must be a list");
  // The reference points into this call's own body, so it must not outlive the Call; the elements'
  // types are left to the handler.
  return body_[field];
}

}  // namespace sywservice
