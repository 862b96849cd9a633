#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The small XML documents of the object-storage protocol, read with the platform's expat
// parser: the root's name, the texts of the root's leaf elements ("UploadId", "Code",
// "Message") and, for each element under the root that has elements of its own ("Part"), a
// record of their texts.
struct ObjectStorageXml {
  std::string root;
  std::map<std::string, std::string> fields;
  struct Record {
    std::string name;
    std::map<std::string, std::string> fields;
  };
  std::vector<Record> records;

  // Nothing when the text is not a well-formed document.
  static std::optional<ObjectStorageXml> parse(const std::string& text);
  std::string field(const std::string& name) const;
  // Text escaped for an element's content, always well-formed: what XML cannot carry (bytes
  // that are not UTF-8, control characters) is replaced by U+FFFD.
  static std::string escape(const std::string& text);
};

}  // namespace platform
