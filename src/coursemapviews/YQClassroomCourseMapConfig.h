#pragma once

#include <memory>
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"

// The course map's theme: colours and fonts shared by the map, its node cells, the child
// switcher and the theory course rows. Only map type 0 has values; any other type has none.
class YQClassroomCourseMapConfig {
 public:
  virtual ~YQClassroomCourseMapConfig() = default;

  // Type 0 gives the default theme (YQClassroomCourseMapConfigDefault).
  static std::shared_ptr<YQClassroomCourseMapConfig> configWithMapType(long type);

  std::optional<platform::Color> backgoundColor;
  std::optional<platform::Font> channelNameFont;
  std::optional<platform::Color> channelNameColor;
  std::optional<platform::Font> courseNameFont;
  std::optional<platform::Color> courseNameColor;
  std::optional<platform::Color> courseBackgoundColor;
  std::optional<platform::Color> courseMaskColor;
  std::optional<platform::Color> courseColor;
  std::optional<platform::Font> numberFont;
  std::optional<platform::Color> numberColor;
  std::optional<platform::Color> babyBgColor;
  std::optional<platform::Color> babyMaskColor;
  std::optional<platform::Color> babyShowBgColor;
};
