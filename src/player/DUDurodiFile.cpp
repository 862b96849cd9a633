/*
 * Turns media addresses into file names and carries a download from a temporary file into the
 * cache. The temporary file is created, grows by appended chunks, can be read back by range, and
 * is at last copied into the cache folder. Lookup and naming share aa_fileNameWithURL, so a file
 * is found only if it was cached under the name that function gives. No file stays open between
 * calls.
 */
#include "player/DUDurodiFile.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/media/MediaProbe.h"
#include "platform/ui/ImageLoader.h"

namespace fs = std::filesystem;

namespace {

// The path of an address: after the scheme and host, before the query or fragment.
std::string pathOf(const std::string& url) {
  std::string rest = url;
  // The query goes first, so a "://" or "/" inside it cannot be taken for the scheme or the path.
  const auto cut = rest.find_first_of("?#");
  if (cut != std::string::npos) rest.resize(cut);
  const auto scheme = rest.find("://");
  if (scheme != std::string::npos) {
    const auto slash = rest.find('/', scheme + 3);
    return slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  return rest;
}

bool isExtension(const std::string& text) {
  // isalnum follows the locale, so the 0x80 bound keeps the test to ASCII; the unsigned parameter
  // keeps negative char values away from it.
  return !text.empty() && text.size() <= 8 &&
         std::all_of(text.begin(), text.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0 && c < 0x80; });
}

}  // namespace

std::string aa_fileNameWithURL(const std::string& url) {
  const std::string path = pathOf(url);
  const auto slash = path.rfind('/');
  const std::string folders = slash == std::string::npos ? std::string() : path.substr(0, slash);
  const std::string component = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto firstDot = component.find('.');
  const std::string stem = component.substr(0, firstDot);
  const auto lastDot = component.rfind('.');
  // A component without "." stands for its own extension.
  std::string extension = lastDot == std::string::npos ? component : component.substr(lastDot + 1);
  if (!isExtension(extension)) extension = kMediaFallbackExtension;
  return platform::Crypto::md5Hex(folders + "/" + stem) + "." + extension;
}

fs::path aa_tempFilePathWithURL(const std::string& url, unsigned long variant) {
  const auto folder = platform::Folders::home() / "tmp";
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string name = aa_fileNameWithURL(url);
  if (variant != 0) name += "." + std::to_string(variant) + ".part";
  return folder / name;
}

fs::path aa_cacheFolderPath() { return platform::ImageLoader::shared().diskCachePath(); }

std::optional<std::string> aa_cacheFileExistsWithURL(const std::optional<std::string>& url) {
  if (!url || url->empty()) return std::nullopt;
  const auto path = aa_cacheFolderPath() / aa_fileNameWithURL(*url);
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  return path.string();
}

std::optional<std::string> aa_playableCacheFileWithURL(const std::optional<std::string>& url) {
  auto path = aa_cacheFileExistsWithURL(url);
  if (!path) return std::nullopt;
  const auto info = platform::MediaProbe::probeFile(*path);
  if (info.playable) return path;
  // A damaged copy would fail every later play without asking the network again.
  platform::Log::info("media cache: dropping an unplayable file (" + info.reason + ")");
  std::error_code ec;
  fs::remove(*path, ec);
  return std::nullopt;
}

bool aa_createTempFile(const fs::path& path) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  // Old data has to go, because the writer below only appends.
  fs::remove(path, ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  return static_cast<bool>(out);
}

bool aa_writeTempFileData(const std::string& data, const fs::path& path) {
  std::ofstream out(path, std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(data.data(), static_cast<std::streamsize>(data.size()));
  return static_cast<bool>(out);
}

// Reading past the end shortens the result: offset 8 and length 5 in a 10-byte file give 2 bytes.
// The whole length is allocated first, so it should stay modest.
std::string aa_readTempFileData(std::uint64_t offset, std::uint64_t length, const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in || length == 0) return {};
  in.seekg(static_cast<std::streamoff>(offset));
  if (!in) return {};
  std::string out(static_cast<std::size_t>(length), '\0');
  in.read(out.data(), static_cast<std::streamsize>(length));
  out.resize(static_cast<std::size_t>(in.gcount()));
  return out;
}

// Copies and does not move, so the temporary file stays and its removal is left to the caller.
bool aa_cacheTempFile(const fs::path& temp, const std::string& fileName) {
  const auto folder = aa_cacheFolderPath();
  std::error_code ec;
  fs::create_directories(folder, ec);
  const auto target = folder / fileName;
  // Lies in the target's own folder, so the rename stays within one file system. A leftover from a
  // failed copy is removed at the next attempt.
  const auto partial = folder / ("." + fileName + ".copying");
  fs::remove(partial, ec);
  if (!fs::copy_file(temp, partial, fs::copy_options::overwrite_existing, ec)) return false;
  fs::rename(partial, target, ec);
  if (ec) {
    fs::remove(partial, ec);
    return false;
  }
  return true;
}

bool isHighLevelMediaWithURL(const std::string& url) {
  const std::string path = pathOf(url);
  // Searched in the whole path, as ".f30" stands before the real extension in "abc.f30.mp4"; the
  // query is not searched.
  return path.find(".f30") != std::string::npos || path.find(".mp3") != std::string::npos;
}
