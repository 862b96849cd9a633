/*
 * Collects helpers for text checks, query strings, picture compression, disk space, cache folders,
 * messages and the root screen. The emptiness checks all end in trimmed(), and imageSizeFromURL()
 * reads its numbers through paramDictFromQueryString(). compressImage() first shrinks a large
 * picture and then lets compressWithImage() lower the JPEG quality. Overlays and the root switch
 * are queued on the main queue, so they happen after the call has returned or later, while
 * alertMessage() works directly on the calling thread.
 */
#include "foundation/YQTool.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "foundation/YQPercentEncoding.h"
#include "platform/base/Crypto.h"
#include "platform/base/Device.h"
#include "platform/base/MainQueue.h"
#include "platform/base/TemporaryFiles.h"
#include "platform/base/Text.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace fs = std::filesystem;
using platform::Text;

namespace {
constexpr const char* kEmailPattern = "[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,4}";
// A known three-digit prefix and eight more digits. "[^4,\\D]" is a double negative: no 4, no
// comma and no non-digit, which leaves any digit but 4.
constexpr const char* kMobilePattern =
    "^((17[0-9])|(13[0-9])|(14[0-9])|(15[^4,\\D])|(18[0-9]))\\d{8}$";
// Checks the length alone; no mix of letters and digits is asked for.
constexpr const char* kPasswordPattern = "^.{6,20}$";
constexpr long long kEnoughSpaceMiB = 500;
constexpr double kMessageOffset = -100;
constexpr double kRootSwitchSeconds = 0.4;
constexpr double kDefaultTextSize = 15;

// White space and line breaks as the platform's trimming sees them.
bool isSpaceOrLineBreak(UChar32 c) {
  // Tab, the line breaks and U+0085 are control characters to ICU, not separators, so the type
  // test below would miss them.
  if ((c >= 0x09 && c <= 0x0D) || c == 0x85) return true;
  const auto type = u_charType(c);
  // Takes in the wider spaces too, such as the no-break space U+00A0 and the ideographic space
  // U+3000.
  return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR;
}

// Moves in from both ends by whole characters, so a multi-byte one is never cut. An ill-formed
// byte counts as text and stops the walk. For text of spaces alone the first loop reaches the end,
// the second does not run, and the result is empty.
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
    // U8_PREV moves `previous` back to the first byte of the character before it, so `end` lands
    // between two characters.
    U8_PREV(data, 0, previous, c);
    if (c < 0 || !isSpaceOrLineBreak(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
}

// One overlay on the key window that hides itself; `decorate` fills it.
void showOverlay(const std::string& text, std::function<void()> done,
                 std::function<void(platform::ProgressHUD&)> decorate) {
  // Everything is captured by value, because the block may run after the caller's own strings are
  // gone.
  platform::MainQueue::shared().async(
      [text, done = std::move(done), decorate = std::move(decorate)] {
        auto window = platform::Application::shared().keyWindow();
        if (!window) {
          // With no window there is nothing to show, but `done` still runs after the same delay,
          // so a caller that continues from it is not left waiting.
          if (done) platform::MainQueue::shared().after(YQTool::kMessageSeconds, done);
          return;
        }
        auto hud = platform::ProgressHUD::showAdded(window, true);
        decorate(*hud);
        hud->label()->setText(text);
        hud->setOffset({0, kMessageOffset});
        // Each message adds its own overlay, so it has to leave the window once hidden.
        hud->setRemoveFromSuperViewOnHide(true);
        if (done) hud->setCompletion(done);
        hud->hideAnimated(true, YQTool::kMessageSeconds);
      });
}

// A key or value as written, when its escapes do not decode.
std::string decodedOrAsIs(const std::string& text) {
  return YQPercentEncoding::unescape(text).value_or(text);
}

// Reads the number at the start and ignores what follows: "120px" gives 120, while "px" gives 0.
double numberOrZero(const std::string& text) {
  const char* begin = text.c_str();
  char* end = nullptr;
  const double value = std::strtod(begin, &end);
  // "inf", "nan" and numbers beyond a double read as no size.
  return end == begin || !std::isfinite(value) ? 0 : value;
}
}  // namespace

bool YQTool::validEmail(const std::string& text) { return Text::wholeMatch(text, kEmailPattern); }

bool YQTool::validMobile(const std::string& text) { return Text::wholeMatch(text, kMobilePattern); }

bool YQTool::validPassword(const std::string& text) {
  return Text::wholeMatch(text, kPasswordPattern);
}

// Null and blank strings are empty. Other JSON values are not, even 0, an empty array or an empty
// object.
bool YQTool::isEmptyString(const nlohmann::json& object) {
  if (object.is_null()) return true;
  if (!object.is_string()) return false;
  return isEmptyString(object.get_ref<const std::string&>());
}

bool YQTool::isEmptyString(const std::optional<std::string>& text) {
  return !text || isEmptyString(*text);
}

bool YQTool::isEmptyString(const std::string& text) { return trimmed(text).empty(); }

// Null is tested first, since a std::string must not be built from it.
bool YQTool::isEmptyString(const char* text) { return !text || isEmptyString(std::string(text)); }

// A missing text stays missing, while one of spaces alone becomes an empty string.
std::optional<std::string> YQTool::trimString(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return trimmed(*text);
}

std::string YQTool::hideMobile(const std::string& text) {
  // The cuts below count bytes from both ends, so other text is returned unchanged. "13800001234"
  // becomes "138****1234".
  if (!validMobile(text)) return text;
  return text.substr(0, 3) + "****" + text.substr(text.size() - 4);
}

std::optional<platform::AttributedString> YQTool::attrString(
    const std::optional<std::string>& text, const std::optional<platform::Color>& color,
    const std::optional<platform::Font>& font) {
  if (!text) return std::nullopt;
  platform::TextAttributes attributes;
  // A missing colour becomes black and a missing font the system font at 15.
  attributes.foregroundColor = color.value_or(platform::Color::black());
  attributes.font = font.value_or(platform::Font::system(kDefaultTextSize));
  return platform::AttributedString(*text, attributes);
}

std::optional<std::map<std::string, std::string>> YQTool::paramDictFromQueryString(
    const std::optional<std::string>& query) {
  if (isEmptyString(query)) return std::nullopt;
  std::map<std::string, std::string> params;
  for (const auto& part : Text::split(*query, '&')) {
    const auto pieces = Text::split(part, '=');
    // A part without "=" has no value and is left out.
    if (pieces.size() < 2) continue;
    // Decoding comes after the splitting, so an escaped "&" or "=" inside a value does not cut it.
    // When a key comes twice, the later value wins.
    params[decodedOrAsIs(pieces.front())] = decodedOrAsIs(pieces.back());
  }
  return params;
}

std::optional<std::string> YQTool::md5(const std::optional<std::string>& text) {
  // Only a missing text gives nothing; an empty one is hashed like any other.
  if (!text) return std::nullopt;
  return platform::Crypto::md5Hex(*text);
}

YQTool::Size YQTool::imageSizeFromURL(const std::string& address) {
  if (address.empty()) return {};
  const auto queryStart = address.find('?');
  if (queryStart == std::string::npos) return {};
  std::string query = address.substr(queryStart + 1);
  // Without this cut an "&" inside the fragment could add or replace parameters.
  // "a.jpg?w=120&h=80#top" gives 120 by 80.
  if (auto fragment = query.find('#'); fragment != std::string::npos) query.erase(fragment);
  const auto params = paramDictFromQueryString(query);
  // Both sides must be present; a width alone gives the same default Size as an address without a
  // query.
  if (!params || !params->count("w") || !params->count("h")) return {};
  return {numberOrZero(params->at("w")), numberOrZero(params->at("h"))};
}

std::optional<std::string> YQTool::compressWithImage(const std::shared_ptr<YQPixelImage>& image,
                                                     long long maxSize) {
  if (!image) return std::nullopt;
  // maxSize counts units of 1024 bytes, so 200 allows 204800. Anything up to 1, negative numbers
  // included, is taken as 1, which also keeps a negative from turning into a huge unsigned limit.
  const std::size_t limit = maxSize > 1 ? static_cast<std::size_t>(maxSize) * 1024 : 1024;
  std::string data = image->jpegData(1.0);
  // Then 0.8 down to 0.0 in tenths (0.9 is skipped); the last try is answered whatever its size.
  for (int tenths = 8; data.size() > limit && tenths >= 0; --tenths) {
    data = image->jpegData(tenths / 10.0);
  }
  return data;
}

std::shared_ptr<YQPixelImage> YQTool::compressImage(const std::shared_ptr<YQPixelImage>& image,
                                                    long long maxSize) {
  if (!image) return nullptr;
  const auto screen = platform::Display::main().size();
  const double screenArea = std::floor(screen.width * screen.height);
  const double imageArea = image->width() * image->height();
  auto drawn = image;
  // Both areas are in points. A picture larger than the screen is brought down to about a quarter
  // of the screen's area, with its proportions kept. On a 400 × 800 screen an 800 × 1600 picture
  // has four times the area, so the factor is 2 * 2 = 4 and the result 200 × 400.
  if (imageArea > screenArea) {
    const double factor = 2 * std::sqrt(imageArea / screenArea);
    drawn = scaleDown(image, Size{image->width() / factor, image->height() / factor});
  }
  // The dereference relies on `drawn` being set: compressWithImage() gives nothing only for a
  // missing picture. The data is decoded at scale 1, so the result's size in points equals its
  // pixels, whatever the scale of the original.
  return YQPixelImage::fromData(*compressWithImage(drawn, maxSize));
}

std::shared_ptr<YQPixelImage> YQTool::scaleDown(const std::shared_ptr<YQPixelImage>& image,
                                                Size size) {
  if (!image) return nullptr;
  // `size` is in points and the display's scale sets the pixels: 100 points at scale 3 are 300
  // pixels. Transparent parts turn black on the way.
  return image->drawnOpaque(size.width, size.height, platform::Display::main().scale());
}

std::shared_ptr<YQPixelImage> YQTool::scaleDown(const std::shared_ptr<YQPixelImage>& image,
                                                double maxWidth) {
  // Answers the same object, not a copy, when the picture is narrow enough already or the limit is
  // below one point.
  if (!image || maxWidth >= image->width() || maxWidth < 1) return image;
  const double ratio = image->width() / image->height();
  // The height follows from the proportions: 800 × 600 with a limit of 400 becomes 400 × 300.
  return scaleDown(image, Size{maxWidth, maxWidth / ratio});
}

long long YQTool::deviceFreeSpace() {
  // 1048576 bytes are one MiB; the division drops the remainder.
  return static_cast<long long>(platform::Device::current().freeDiskSpace() / 1048576ULL);
}

// The free space must exceed 500 whole MiB, so 500.9 counts as 500 and is not enough.
bool YQTool::isDeviceHasEnoughSpace() { return deviceFreeSpace() > kEnoughSpaceMiB; }

double YQTool::getCacheSizeWithFilePath(const fs::path& folder) {
  std::error_code ec;
  unsigned long long total = 0;
  // A folder that is missing or cannot be opened sets `ec`, so the loop does not start and the
  // size is 0. An error later on ends the walk with the sum so far.
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (; !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    // The system's folder notes (".DS_Store"), by the file's own name: the folder asked about
    // may well have ".DS" in its path.
    if (it->path().filename().string().find(".DS") != std::string::npos) continue;
    // Each file has its own error code, so one that disappears during the walk is left out without
    // ending the loop.
    std::error_code fileError;
    // is_regular_file() follows links, so links are excluded separately; otherwise their target's
    // size would be added.
    if (!it->is_regular_file(fileError) || it->is_symlink(fileError)) continue;
    const auto size = it->file_size(fileError);
    if (!fileError) total += size;
  }
  // In MiB with the fraction kept: 1572864 bytes give 1.5.
  return static_cast<double>(total) / 1024.0 / 1024.0;
}

bool YQTool::clearCacheWithFilePath(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return true;  // nothing to clear
  // Unfinished downloads, their resume data and playing media keep the files they still use.
  std::size_t failures = 0;
  platform::TemporaryFiles::shared().removeItemsNotInUse(folder, &failures);
  return failures == 0;
}

void YQTool::showMessage(const std::string& text) { showMessage(text, nullptr); }

void YQTool::showMessage(const std::string& text, std::function<void()> done) {
  showOverlay(text, std::move(done),
              [](platform::ProgressHUD& hud) { hud.setMode(platform::ProgressHUDMode::Text); });
}

void YQTool::showCompleteMessage(const std::string& text, std::function<void()> done) {
  showOverlay(text, std::move(done), [](platform::ProgressHUD& hud) {
    hud.setMode(platform::ProgressHUDMode::CustomView);
    // Created inside the callback, so the image view is made on the main queue together with the
    // overlay.
    hud.setCustomView(
        std::make_shared<platform::ImageView>(platform::Image::named("public-checkmark")));
  });
}

std::shared_ptr<platform::ViewController> YQTool::keyRootViewController() {
  auto window = platform::Application::shared().keyWindow();
  return window ? window->rootViewController() : nullptr;
}

void YQTool::alertMessage(const std::string& text) {
  auto root = keyRootViewController();
  // Without a key window or a root screen there is nothing to present on, and the text is dropped.
  if (!root) return;
  auto alert = platform::AlertController::make("提示", text);
  alert->addAction(platform::AlertAction::make("确定", platform::AlertActionStyle::Cancel));
  root->present(alert, true);
}

void YQTool::changeRootViewController(const std::shared_ptr<platform::ViewController>& screen) {
  platform::MainQueue::shared().async([screen] {
    auto window = platform::Application::shared().keyWindow();
    if (!window || !screen) return;
    // Taken before the switch, while the window still shows the old screen. Laid over the new
    // screen, it hides the change until it slides away.
    auto snapshot = window->snapshotView(true);
    screen->view()->addSubview(snapshot);
    window->setRootViewController(screen);
    const double height = snapshot->frame().height();
    platform::View::animate(
        kRootSwitchSeconds,
        [&] { snapshot->setTransform(platform::Transform::translation(0, height)); },
        [snapshot](bool) { snapshot->removeFromSuperview(); });
  });
}
