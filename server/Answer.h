#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace sywservice {

// What a route answers: a status and a JSON body (an object or a list, never an envelope).
struct Answer {
  int status = 200;
  nlohmann::json body = nlohmann::json::object();

  static Answer ok(nlohmann::json body = nlohmann::json::object()) {
    return {200, std::move(body)};
  }
  static Answer error(int status, const std::string& code, const std::string& message) {
    return {status, {{"code", code}, {"message", message}}};
  }
};

}  // namespace sywservice
