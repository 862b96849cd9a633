#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace platform {

// A multipart/form-data body: plain fields and file parts, in the order appended, separated by
// a boundary of the form's own.
class MultipartForm {
 public:
  MultipartForm();
  explicit MultipartForm(std::string boundary);

  void appendField(const std::string& name, const std::string& value);
  void appendFile(const std::string& name, const std::string& fileName,
                  const std::string& contentType, std::string data);
  // False, and nothing appended, when the file cannot be read.
  bool appendFileAt(const std::string& name, const std::filesystem::path& path,
                    const std::string& fileName, const std::string& contentType);

  const std::string& boundary() const { return boundary_; }
  // "multipart/form-data; boundary=…"
  std::string contentType() const;
  std::string body() const;
  // Sets the request's body and "Content-Type".
  void applyTo(HttpRequest& request) const;

 private:
  struct Part {
    std::string name;
    std::optional<std::string> fileName;
    std::optional<std::string> contentType;
    std::string data;
  };
  std::string boundary_;
  std::vector<Part> parts_;
};

}  // namespace platform
