#include "store/DUDurodiFile.h"

#include "platform/base/Crypto.h"
#include "platform/ui/ImageLoader.h"

namespace {
// The text after the address's last "/", without query or fragment.
std::string lastPathComponent(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}
}  // namespace

std::string aa_fileNameWithURL(const std::string& url) {
  const std::string component = lastPathComponent(url);
  const auto firstDot = component.find('.');
  const auto lastDot = component.rfind('.');
  const std::string stem = component.substr(0, firstDot);
  const std::string extension =
      lastDot == std::string::npos ? component : component.substr(lastDot + 1);
  return platform::Crypto::md5Hex(stem) + "." + extension;
}

std::filesystem::path aa_cacheFolderPath() {
  return platform::ImageLoader::shared().diskCachePath();
}

std::optional<std::string> aa_cacheFileExistsWithURL(const std::optional<std::string>& url) {
  if (!url || url->empty()) return std::nullopt;
  const auto path = aa_cacheFolderPath() / aa_fileNameWithURL(*url);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  return path.string();
}
