#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "foundation/YQPixelImage.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

namespace platform {
class ViewController;
}

// The small class-level tools every subsystem uses: account-form checks, text helpers, query
// parsing, digests, image scaling and compression, disk space and cache folders, and the
// messages, alert and root switch.
class YQTool {
 public:
  YQTool() = delete;

  static bool validEmail(const std::string& text);
  static bool validMobile(const std::string& text);
  static bool validPassword(const std::string& text);

  // True for nil, the JSON null and text that is empty once white space and line breaks are
  // trimmed from both ends.
  static bool isEmptyString(const nlohmann::json& object);
  static bool isEmptyString(const std::optional<std::string>& text);
  static bool isEmptyString(const std::string& text);
  static bool isEmptyString(const char* text);
  static std::optional<std::string> trimString(const std::optional<std::string>& text);
  // "139****5678" for a valid mobile number; other text unchanged.
  static std::string hideMobile(const std::string& text);
  // The whole text in that colour (black when none) and font (system 15 when none).
  static std::optional<platform::AttributedString> attrString(
      const std::optional<std::string>& text, const std::optional<platform::Color>& color,
      const std::optional<platform::Font>& font);

  static std::optional<std::map<std::string, std::string>> paramDictFromQueryString(
      const std::optional<std::string>& query);
  static std::optional<std::string> md5(const std::optional<std::string>& text);

  struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
  };
  // The "w" and "h" of an image address's query, or the zero size.
  static Size imageSizeFromURL(const std::string& address);

  // Images (they draw: main thread). JPEG data no larger than `maxSize` KiB (1 KiB when
  // `maxSize` is 1 or less) at the best quality that fits, else at the lowest.
  static std::optional<std::string> compressWithImage(const std::shared_ptr<YQPixelImage>& image,
                                                      long long maxSize);
  // Larger than the screen: scaled to a quarter of its area first; then compressed and decoded.
  static std::shared_ptr<YQPixelImage> compressImage(const std::shared_ptr<YQPixelImage>& image,
                                                     long long maxSize);
  // Stretched onto an opaque canvas of `size` points at the screen's scale.
  static std::shared_ptr<YQPixelImage> scaleDown(const std::shared_ptr<YQPixelImage>& image,
                                                 Size size);
  // Narrowed to `maxWidth` points keeping its proportions; the image itself when it is not
  // wider or `maxWidth` is below 1.
  static std::shared_ptr<YQPixelImage> scaleDown(const std::shared_ptr<YQPixelImage>& image,
                                                 double maxWidth);

  // Free space of the file system that holds "/var", in MiB; 0 when it cannot be queried.
  static long long deviceFreeSpace();
  static bool isDeviceHasEnoughSpace();
  // Total size in MiB of the files below `folder` (files whose name contains ".DS" are skipped).
  static double getCacheSizeWithFilePath(const std::filesystem::path& folder);
  // Removes every item inside `folder` but the temporary files still in use (unfinished
  // downloads, their resume data, playing media); false when an item could not be removed.
  static bool clearCacheWithFilePath(const std::filesystem::path& folder);

  // Messages: on a later turn of the main queue, a text overlay on the key window, 100 pt
  // above its centre, that hides itself after 1.5 s; then `done` runs. Any thread.
  // How long a transient message shows before it hides itself.
  static constexpr double kMessageSeconds = 1.5;
  static void showMessage(const std::string& text);
  static void showMessage(const std::string& text, std::function<void()> done);
  // The same with the checkmark image above the text, for confirmations.
  static void showCompleteMessage(const std::string& text, std::function<void()> done);
  // "提示" with the text and one "确定" button, presented by the key window's root screen.
  static void alertMessage(const std::string& text);
  // The root screen of the key window, where alerts are presented; nothing without one.
  static std::shared_ptr<platform::ViewController> keyRootViewController();
  // On a later turn: `screen` becomes the key window's root while a picture of the old
  // screen slides down off it in 0.4 s.
  static void changeRootViewController(const std::shared_ptr<platform::ViewController>& screen);
};
