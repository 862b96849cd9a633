#pragma once

#include <filesystem>
#include <string>

namespace sywservice {

// The media files the service serves under "/media/" (with byte ranges): the sample audio and
// video, and the pictures people upload. Addresses are handed out as "${service}/media/NAME";
// the service writes its own address in when it answers.
class MediaFolder {
 public:
  static constexpr const char* kServicePlaceholder = "${service}";

  explicit MediaFolder(std::filesystem::path folder);

  const std::filesystem::path& folder() const { return folder_; }
  // The address of a file of the folder, as stored.
  static std::string address(const std::string& name);

  // Keeps an uploaded PNG picture under a new name of the service's choosing and gives its
  // address with its pixel size as "?w=…&h=…"; throws a ServiceError naming the part when the
  // bytes are not a PNG picture.
  std::string savePicture(const std::string& part, const std::string& bytes);

 private:
  std::filesystem::path folder_;
};

}  // namespace sywservice
