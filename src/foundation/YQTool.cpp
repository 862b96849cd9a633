#include "foundation/YQTool.h"

#include <sys/statvfs.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdlib>
#include <vector>

#include "foundation/YQPercentEncoding.h"
#include "platform/base/Crypto.h"
#include "platform/base/Text.h"

namespace fs = std::filesystem;
using platform::Text;

namespace {
constexpr const char* kEmailPattern = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
constexpr const char* kMobilePattern =
    "^((17[0-9])|(13[0-9])|(14[0-9])|(15[^4,\\D])|(18[0-9]))\\d{8}$";
constexpr const char* kPasswordPattern = "^.{6,20}$";
constexpr long long kEnoughSpaceMiB = 500;

// White space and line breaks as the platform's trimming sees them.
bool isSpaceOrLineBreak(UChar32 c) {
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto type = u_charType(c);
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

std::string trimmed(const std::string& text) {
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t start = 0;
  while (start < length) {
    int32_t next = start;
    UChar32 c;
    U8_NEXT(data, next, length, c);
    if (c < 0 || !isSpaceOrLineBreak(c)) break;
    start = next;
  }
  int32_t end = length;
  while (end > start) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(data, 0, previous, c);
    if (c < 0 || !isSpaceOrLineBreak(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// A key or value as written, when its escapes do not decode.
std::string decodedOrAsIs(const std::string& text) {
  return YQPercentEncoding::unescape(text).value_or(text);
}

double numberOrZero(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  return end == begin ? 0 : value;
}
}  // namespace

bool YQTool::validEmail(const std::string& text) { return Text::wholeMatch(text, kEmailPattern); }

bool YQTool::validMobile(const std::string& text) { return Text::wholeMatch(text, kMobilePattern); }

bool YQTool::validPassword(const std::string& text) {
  return Text::wholeMatch(text, kPasswordPattern);
}

bool YQTool::isEmptyString(const nlohmann::json& object) {
  if (object.is_null()) return true;
  if (!object.is_string()) return false;
  return isEmptyString(object.get_ref<const std::string&>());
}

bool YQTool::isEmptyString(const std::optional<std::string>& text) {
  return !text || isEmptyString(*text);
}

bool YQTool::isEmptyString(const std::string& text) { return trimmed(text).empty(); }

bool YQTool::isEmptyString(const char* text) { return !text || isEmptyString(std::string(text)); }

std::optional<std::string> YQTool::trimString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return trimmed(*text);
}

std::string YQTool::hideMobile(const std::string& text) {
  if (!validMobile(text)) return text;
  return text.substr(0, 3) + "****" + text.substr(text.size() - 4);
}

std::optional<std::map<std::string, std::string>> YQTool::paramDictFromQueryString(
    const std::optional<std::string>& query) {
  if (isEmptyString(query)) return std::nullopt;
  std::map<std::string, std::string> params;
  for (const auto& part : Text::split(*query, '&')) {
    const auto pieces = Text::split(part, '=');
    if (pieces.size() < 2) continue;
    params[decodedOrAsIs(pieces.front())] = decodedOrAsIs(pieces.back());
  }
  return params;
}

std::optional<std::string> YQTool::md5(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return platform::Crypto::md5Hex(*text);
}

YQTool::Size YQTool::imageSizeFromURL(const std::string& address) {
  if (address.empty()) return {};
  const auto queryStart = address.find('?');
  if (queryStart == std::string::npos) return {};
  std::string query = address.substr(queryStart + 1);
  if (auto fragment = query.find('#'); fragment != std::string::npos) query.erase(fragment);
  const auto params = paramDictFromQueryString(query);
  if (!params || !params->count("w") || !params->count("h")) return {};
  return {numberOrZero(params->at("w")), numberOrZero(params->at("h"))};
}

long long YQTool::deviceFreeSpace() {
  struct statvfs info {};
  if (::statvfs("/var", &info) != 0) return 0;
  const unsigned long long bytes = static_cast<unsigned long long>(info.f_bfree) *
                                   static_cast<unsigned long long>(info.f_frsize);
  return static_cast<long long>(bytes / 1048576ULL);
}

bool YQTool::isDeviceHasEnoughSpace() { return deviceFreeSpace() > kEnoughSpaceMiB; }

double YQTool::getCacheSizeWithFilePath(const fs::path& folder) {
  std::error_code ec;
  unsigned long long total = 0;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->path().string().find(".DS") != std::string::npos) continue;
    std::error_code fileError;
    if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
    const auto size = it->file_size(fileError);
    if (!fileError) total += size;
  }
  return static_cast<double>(total) / 1024.0 / 1024.0;
}

bool YQTool::clearCacheWithFilePath(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;  // nothing to clear
  std::vector<fs::path> items;
  for (fs::directory_iterator it(folder, ec); !ec && it != fs::directory_iterator();
       it.increment(ec)) {
    items.push_back(it->path());
  }
  if (ec) return false;
  for (const auto& item : items) {
    fs::remove_all(item, ec);
    if (ec) return false;
  }
  return true;
}
