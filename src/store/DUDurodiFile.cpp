/*
 * Maps a media address to the name of its finished cache file and checks the image loader's
 * disk-cache folder for it, without creating anything there.
 */
#include "store/DUDurodiFile.h"

#include "platform/base/Crypto.h"
#include "platform/base/URLPath.h"
#include "platform/ui/ImageLoader.h"

std::string aa_fileNameWithURL(const std::string& url) {
  using platform::URLPath;
  // A component without "." stands for its own extension.
  const std::string component = URLPath::lastComponent(url);
  // An address ending in "clip" has no dot, so the digest is followed by ".clip".
  const bool hasDot = component.find('.') != std::string::npos;
  return platform::Crypto::md5Hex(URLPath::baseName(url)) + "." +
         (hasDot ? URLPath::extension(url) : component);
}

std::filesystem::path aa_cacheFolderPath() {
  return platform::ImageLoader::shared().diskCachePath();
}

std::optional<std::string> aa_cacheFileExistsWithURL(const std::optional<std::string>& url) {
  if (!url || url->empty()) return std::nullopt;
  const auto path = aa_cacheFolderPath() / aa_fileNameWithURL(*url);
  // With an error code the check does not throw; a folder counts as no file.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path.string();
}
