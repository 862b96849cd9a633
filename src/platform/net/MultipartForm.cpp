/*
 * Collects form parts in memory and writes them out between boundary lines only when body() is
 * called. applyTo() puts that text on a request with the matching Content-Type header; both use
 * the one boundary fixed at construction. The request gets a snapshot, so parts appended
 * afterwards do not reach it.
 */
#include "platform/net/MultipartForm.h"

#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

namespace platform {

namespace {

std::string randomBoundary() {
  std::random_device device;
  std::mt19937_64 generator(device());
  std::ostringstream text;
  text << "Boundary+" << std::hex << generator() << generator();
  return text.str();
}

// Quotes and line breaks in a name would end the header line: they are percent-escaped, as
// browsers do.
std::string quoted(const std::string& value) {
  std::string out = "\"";
  for (char c : value) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// Drops line breaks instead of escaping them, so a content type stays on its one header line:
// "a/b\r\nX: 1" becomes "a/bX: 1".
std::string headerValue(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c != '\r' && c != '\n') out += c;
  }
  return out;
}

}  // namespace

MultipartForm::MultipartForm() : boundary_(randomBoundary()) {}

MultipartForm::MultipartForm(std::string boundary) : boundary_(std::move(boundary)) {}

void MultipartForm::appendField(const std::string& name, const std::string& value) {
  // Without a file name and content type, body() writes neither "; filename=" nor a Content-Type
  // line.
  parts_.push_back(Part{name, std::nullopt, std::nullopt, value});
}

void MultipartForm::appendFile(const std::string& name, const std::string& fileName,
                               const std::string& contentType, std::string data) {
  parts_.push_back(Part{name, fileName, contentType, std::move(data)});
}

bool MultipartForm::appendFileAt(const std::string& name, const std::filesystem::path& path,
                                 const std::string& fileName, const std::string& contentType) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::string data((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Catches a read that broke off midway; appending comes after both checks, so a partial file
  // adds no part.
  if (file.bad()) return false;
  appendFile(name, fileName, contentType, std::move(data));
  return true;
}

std::string MultipartForm::contentType() const {
  return "multipart/form-data; boundary=" + boundary_;
}

std::string MultipartForm::body() const {
  std::string body;
  for (const auto& part : parts_) {
    body += "--" + boundary_ + "\r\n";
    body += "Content-Disposition: form-data; name=" + quoted(part.name);
    if (part.fileName) body += "; filename=" + quoted(*part.fileName);
    body += "\r\n";
    if (part.contentType) body += "Content-Type: " + headerValue(*part.contentType) + "\r\n";
    // The blank line ends the part's headers; what follows is data, copied unescaped.
    body += "\r\n";
    body += part.data;
    // This line break belongs to the next boundary line, not to the data.
    body += "\r\n";
  }
  // The trailing "--" marks the end of the form; a form without parts consists of this line alone.
  body += "--" + boundary_ + "--\r\n";
  return body;
}

void MultipartForm::applyTo(HttpRequest& request) const {
  request.body = body();
  request.headers.set("Content-Type", contentType());
}

}  // namespace platform
