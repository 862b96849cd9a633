#pragma once

#include <filesystem>

namespace sywservice {

class ServiceStore;
class MediaFolder;

// Fills a fresh data folder from the sample folder: every JSON file there is an object whose
// keys name document kinds and hold lists of documents, each identified by its "<kind>_id";
// "accounts" holds the sign-in accounts (their passwords are kept only as salted hashes),
// "tones" the MP3 files, "videos" the MP4 files and "pictures" the PNG pictures to make. Files
// under the sample folder's "media/" are copied as they are.
class SampleLoader {
 public:
  static void load(const std::filesystem::path& sampleDir, ServiceStore& store, MediaFolder& media);
};

}  // namespace sywservice
