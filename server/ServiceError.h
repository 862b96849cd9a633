#pragma once

#include <stdexcept>
#include <string>

namespace sywservice {

// A refusal a handler throws: the status, the error code the client branches on and a message.
class ServiceError : public std::runtime_error {
 public:
  ServiceError(int status, std::string code, const std::string& message)
      : std::runtime_error(message), status_(status), code_(std::move(code)) {}

  // Bad input: 400 "ValidationError", the message naming the field.
  static ServiceError badInput(const std::string& field, const std::string& problem) {
    ServiceError error(400, "ValidationError", field + ": " + problem);
    error.field_ = field;
    return error;
  }
  static ServiceError notFound(const std::string& what) {
    return ServiceError(404, "NotFound", what + " not found");
  }

  int status() const { return status_; }
  const std::string& code() const { return code_; }
  const std::string& field() const { return field_; }

 private:
  int status_;
  std::string code_;
  std::string field_;
};

}  // namespace sywservice
