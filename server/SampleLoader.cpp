/*
 * Turns the sample folder into stored documents and media files. load() takes the JSON files in
 * name order and sends each list by its key: accounts go to the store, some kinds are made into
 * media files, and the remaining keys become documents through loadKind(). The files of "media/"
 * are copied last. An error ends the load and is not undone here; SampleService runs it in a store
 * transaction and removes the database if it throws.
 */
#include "server/SampleLoader.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <vector>

#include "server/MediaFolder.h"
#include "server/PictureWriter.h"
#include "server/SampleVideoWriter.h"
#include "server/ServiceStore.h"
#include "server/ToneMp3Writer.h"

namespace sywservice {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {
json readJsonFile(const fs::path& file) {
  std::ifstream in(file);
  // With exceptions off, a parse error or a file that did not open comes back as a discarded
  // value, so both end in the same message.
  auto value = json::parse(in, nullptr, false);
  if (value.is_discarded() || !value.is_object()) {
    throw std::runtime_error(file.string() + " is not a JSON object");
  }
  return value;
}

// Media names come from our own sample files; they still stay inside the media folder.
fs::path inside(const fs::path& folder, const std::string& name) {
  // The check works on the text of the path, not on the disk: "a/../b.png" becomes "b.png" and
  // passes, while "../b.png" gives a relative path starting with ".." and is refused.
  const fs::path path = (folder / name).lexically_normal();
  const auto relative = path.lexically_relative(folder);
  if (name.empty() || relative.empty() || *relative.begin() == "..") {
    throw std::runtime_error("sample media name " + name + " leaves the media folder");
  }
  return path;
}

void loadKind(ServiceStore& store, const std::string& kind, const json& documents,
              const fs::path& file) {
  // The kind "book" needs a text "book_id" in each document, and that text is the id it is stored
  // under.
  const std::string idKey = kind + "_id";
  for (const auto& document : documents) {
    if (!document.is_object() || !document.contains(idKey) || !document[idKey].is_string()) {
      throw std::runtime_error(file.string() + ": a " + kind + " needs the text " + idKey);
    }
    store.put(kind, document[idKey].get<std::string>(), document);
  }
}
}  // namespace

void SampleLoader::load(const fs::path& sampleDir, ServiceStore& store, MediaFolder& media) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(sampleDir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json") files.push_back(entry);
  }
  // directory_iterator gives entries in no fixed order; sorting makes each run load them alike.
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const json sample = readJsonFile(file);
    for (const auto& [kind, documents] : sample.items()) {
      if (!documents.is_array()) throw std::runtime_error(file.string() + ": " + kind);
      if (kind == "accounts") {
        for (const auto& account : documents) {
          // at() throws when a field is missing, and a value of the wrong type throws in the
          // conversion, so an incomplete entry ends the load.
          store.addAccount(account.at("user_id"), account.at("user_name"), account.at("mobile"),
                           account.at("password"));
        }
      } else if (kind == "tones") {
        for (const auto& tone : documents) {
          ToneMp3Writer::write(inside(media.folder(), tone.at("file")), tone.at("seconds"),
                               tone.at("frequency"));
        }
      } else if (kind == "videos") {
        for (const auto& video : documents) {
          SampleVideoWriter::write(inside(media.folder(), video.at("file")), video.at("seconds"),
                                   video.at("width"), video.at("height"));
        }
      } else if (kind == "pictures") {
        for (const auto& picture : documents) {
          PictureWriter::write(inside(media.folder(), picture.at("file")), picture.at("width"),
                               picture.at("height"), picture.at("color"));
        }
      } else if (kind == "codes") {
        for (const auto& code : documents) {
          PictureWriter::writeCode(inside(media.folder(), code.at("file")), code.at("format"),
                                   code.at("text"));
        }
      } else {
        loadKind(store, kind, documents, file);
      }
    }
  }
  const fs::path sampleMedia = sampleDir / "media";
  if (fs::is_directory(sampleMedia)) {
    for (const auto& entry : fs::directory_iterator(sampleMedia)) {
      if (entry.is_regular_file()) {
        // Only files directly in the folder are copied, and one with the name of a media file made
        // above replaces it.
        fs::copy_file(entry.path(), media.folder() / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
      }
    }
  }
}

}  // namespace sywservice
