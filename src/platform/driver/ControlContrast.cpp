#include "platform/driver/ControlContrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/ControlInk.h"
#include "platform/draw/Renderer.h"
#include "platform/draw/RgbaPicture.h"
#include "platform/driver/ScreenDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Display.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// A channel's share of light, its sRGB curve undone.
const std::array<double, 256>& linearLight() {
  static const auto table = [] {
    std::array<double, 256> light{};
    for (int v = 0; v < 256; ++v) {
      const double c = v / 255.0;
      light[v] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    }
    return light;
  }();
  return table;
}

// A pixel's relative luminance (WCAG): the share of light a person sees in it.
double luminanceOf(const std::uint8_t* rgba) {
  const auto& light = linearLight();
  return 0.2126 * light[rgba[0]] + 0.7152 * light[rgba[1]] + 0.0722 * light[rgba[2]];
}

// The contrast ratio (WCAG) of a pixel as shown against the pixel under it: 1 where they are
// alike in light, 21 for black on white.
double contrast(const std::uint8_t* shown, const std::uint8_t* under) {
  if (std::equal(shown, shown + 4, under)) return 1;
  const double a = luminanceOf(shown), b = luminanceOf(under);
  return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// A control with no background and no border of its own shows only its title or image, so
// every part of what it draws must stand out: a title half on a dark header and half on a pale
// table is read as half a title.
bool showsOnlyContent(const Control& control) {
  if (control.backgroundColor() && !control.backgroundColor()->isClear()) return false;
  if (control.layer().borderWidth() > 0) return false;
  const auto* button = dynamic_cast<const Button*>(&control);
  return button && !button->currentBackgroundImage();
}

// The contrast of a control's pixels against what lies under them, row by row over its frame
// on the picture.
struct FrameDifferences {
  int left = 0, top = 0, width = 0, height = 0;
  std::vector<double> values;

  double at(int x, int y) const {
    return values[static_cast<std::size_t>(y - top) * width + (x - left)];
  }

  int standingOut(int fromX, int fromY, int toX, int toY) const {
    int count = 0;
    for (int y = fromY; y < toY; ++y) {
      for (int x = fromX; x < toX; ++x) count += at(x, y) >= ControlContrast::kLeastContrast;
    }
    return count;
  }

  // The halves (upper, lower, left, right) of what the control changes on screen in which too
  // few pixels stand out, named.
  std::vector<std::string> unseenHalves() const {
    int minX = left + width, minY = top + height, maxX = left, maxY = top;
    for (int y = top; y < top + height; ++y) {
      for (int x = left; x < left + width; ++x) {
        if (at(x, y) < ControlContrast::kInkContrast) continue;
        minX = std::min(minX, x), minY = std::min(minY, y);
        maxX = std::max(maxX, x + 1), maxY = std::max(maxY, y + 1);
      }
    }
    if (minX >= maxX || minY >= maxY) return {};
    const int midX = (minX + maxX + 1) / 2, midY = (minY + maxY + 1) / 2;
    const struct {
      const char* name;
      int fromX, fromY, toX, toY;
    } halves[] = {{"upper", minX, minY, maxX, midY},
                  {"lower", minX, midY, maxX, maxY},
                  {"left", minX, minY, midX, maxY},
                  {"right", midX, minY, maxX, maxY}};
    std::vector<std::string> unseen;
    for (const auto& half : halves) {
      if (standingOut(half.fromX, half.fromY, half.toX, half.toY) < ControlContrast::kSeenInHalf) {
        unseen.push_back(half.name);
      }
    }
    return unseen;
  }
};

// Whether what the control shows is ink of its own to be read: an empty text field shows only
// its placeholder, in the platform's light grey, and a button of a picture from outside (a
// photo, an avatar, as its image or its background) only that picture, whose light is the
// picture's own.
bool showsInk(const Control& control) {
  if (const auto* field = dynamic_cast<const TextField*>(&control)) return !field->text().empty();
  const auto* button = dynamic_cast<const Button*>(&control);
  if (!button || (button->currentTitle() && !button->currentTitle()->empty())) return true;
  if (control.backgroundColor() && !control.backgroundColor()->isClear()) return true;
  const auto image = button->currentImage();
  if (image) return !image->isPicture();
  // Only a background picture: from outside (a channel's icon) it is that picture alone.
  const auto background = button->currentBackgroundImage();
  return !background || !background->isPicture();
}

// Whether the control has anything of its own to show.
bool showsSomething(const Control& control) {
  if (control.backgroundColor() && !control.backgroundColor()->isClear()) return true;
  if (control.layer().borderWidth() > 0) return true;
  const auto* button = dynamic_cast<const Button*>(&control);
  if (!button) return true;
  const auto title = button->currentTitle();
  return (title && !title->empty()) || button->currentImage() || button->currentBackgroundImage();
}

// The control and every view around it at full opacity enough to be looked at.
bool opaqueEnough(const View& view) {
  double alpha = view.alpha();
  for (auto v = view.superview(); v; v = v->superview()) alpha *= v->alpha();
  return alpha >= 0.1;
}

std::string describe(ScreenDriver& driver, const std::shared_ptr<View>& view) {
  const std::string tree = driver.dump(view);
  const auto end = tree.find('\n');
  std::string line = tree.substr(0, end);
  const auto start = line.find_first_not_of(' ');
  return start == std::string::npos ? line : line.substr(start);
}

// A part of a control's ink to be read, and how a finding names it.
struct InkPart {
  ControlInk ink;
  const char* what;
};

// The ink the control draws of its own: typed text, a title, an icon (not a picture, whose
// light is its own).
std::vector<InkPart> readableInk(const Control& control) {
  if (const auto* field = dynamic_cast<const TextField*>(&control)) {
    if (field->text().empty()) return {};
    return {{ControlInk::Title, "its ink (text): "}};
  }
  const auto* button = dynamic_cast<const Button*>(&control);
  if (!button) return {};
  std::vector<InkPart> parts;
  if (const auto title = button->currentTitle(); title && !title->empty()) {
    parts.push_back({ControlInk::Title, "its ink (title): "});
  }
  if (const auto image = button->currentImage(); image && !image->isPicture()) {
    parts.push_back({ControlInk::Image, "its ink (icon): "});
  }
  return parts;
}

// The contrast of each pixel of `shown` against the same pixel of `under`, over the control's
// frame on the picture.
FrameDifferences differencesOver(const RgbaPicture& shown, const RgbaPicture& under, int left,
                                 int top, int right, int bottom) {
  FrameDifferences differences{left, top, right - left, bottom - top, {}};
  differences.values.reserve(static_cast<std::size_t>(differences.width) * differences.height);
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * shown.width + x) * 4;
      differences.values.push_back(contrast(&shown.pixels[at], &under.pixels[at]));
    }
  }
  return differences;
}

// Why a person cannot see what `differences` shows, as " (…)": too few pixels stand out, or
// (`byHalves`) a half of it has too few; nothing when it can be seen.
std::optional<std::string> tooLittle(const FrameDifferences& differences, bool byHalves,
                                     const std::string& what) {
  const int standingOut = differences.standingOut(differences.left, differences.top,
                                                  differences.left + differences.width,
                                                  differences.top + differences.height);
  if (standingOut < ControlContrast::kSeenPixels) {
    return " (" + what + std::to_string(standingOut) + " pixels stand out)";
  }
  if (!byHalves) return std::nullopt;
  std::string named;
  for (const auto& half : differences.unseenHalves()) named += (named.empty() ? "" : ", ") + half;
  if (named.empty()) return std::nullopt;
  return " (" + what + "its " + named + " half cannot be seen)";
}

}  // namespace

std::vector<std::string> ControlContrast::unseenControls() {
  ScreenDriver driver = ScreenDriver::attached();
  driver.layout();
  const double scale = Display::main().scale();
  const Size screen = Display::main().size();
  Renderer renderer;
  RgbaPicture shown;
  RgbaPicture without;
  RgbaPicture bare;
  std::vector<std::string> unseen;
  if (!renderer.drawScreen(scale, shown)) return {"the screen cannot be drawn"};
  for (const auto& view : driver.findAll(ScreenDriver::Query{})) {
    auto control = std::dynamic_pointer_cast<Control>(view);
    if (!control || !control->isEnabled() || !showsSomething(*control) || !showsInk(*control) ||
        !opaqueEnough(*control)) {
      continue;
    }
    const Rect frame = control->convertRectTo(control->bounds(), nullptr);
    const Rect onScreen = frame.intersection({0, 0, screen.width, screen.height});
    if (onScreen.isEmpty()) continue;
    // Only what a finger reaches: a control covered by another view, or lying under the
    // keyboard (whose keys are drawn, not hit), is not looked at.
    const Point centre{onScreen.midX(), onScreen.midY()};
    const auto touched = driver.viewAt(centre);
    if (!touched || !touched->isDescendantOf(control.get())) continue;
    const auto& keyboard = Keyboard::current();
    if (keyboard.isVisible() && !control->isDescendantOf(keyboard.window().get()) &&
        keyboard.frame().contains(centre)) {
      continue;
    }
    const double alpha = control->alpha();
    control->setAlpha(0);
    const bool drawn = renderer.drawScreen(scale, without);
    control->setAlpha(alpha);
    if (!drawn) return {"the screen cannot be drawn"};
    const int left = std::max(0, static_cast<int>(std::floor(onScreen.minX() * scale)));
    const int top = std::max(0, static_cast<int>(std::floor(onScreen.minY() * scale)));
    const int right = std::min(shown.width, static_cast<int>(std::ceil(onScreen.maxX() * scale)));
    const int bottom = std::min(shown.height, static_cast<int>(std::ceil(onScreen.maxY() * scale)));
    if (left >= right || top >= bottom) continue;
    // The control against the page; what it shows lies on the page itself when it has no fill
    // or border of its own, so then every half of it must stand out too.
    const bool onlyContent = showsOnlyContent(*control);
    if (auto why =
            tooLittle(differencesOver(shown, without, left, top, right, bottom), onlyContent, "")) {
      unseen.push_back(describe(driver, control) + *why);
      continue;
    }
    // Each part of its ink (title or text, icon) against all else the control draws (its fill,
    // border, background picture, the other part): a fill or a border that stands out from the
    // page says nothing of whether the title can be read, nor does a large dark icon beside it.
    // Alone on the page, a title or an icon was judged above.
    const auto parts = readableInk(*control);
    if (onlyContent && parts.size() < 2) continue;
    for (const auto& part : parts) {
      renderer.setShownWithout(control.get(), part.ink);
      const bool drawnBare = renderer.drawScreen(scale, bare);
      renderer.setShownWithout(nullptr, part.ink);
      if (!drawnBare) return {"the screen cannot be drawn"};
      if (auto why =
              tooLittle(differencesOver(shown, bare, left, top, right, bottom), true, part.what)) {
        unseen.push_back(describe(driver, control) + *why);
        break;
      }
    }
  }
  return unseen;
}

}  // namespace platform
