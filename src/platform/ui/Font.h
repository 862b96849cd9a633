#pragma once

#include <iosfwd>
#include <string>

namespace platform {

enum class FontWeight { UltraLight, Thin, Light, Regular, Medium, Semibold, Bold, Heavy, Black };

// A font: the system font by size and weight, or a font by name ("Menlo-Bold").
class Font {
 public:
  Font() = default;
  static Font system(double size, FontWeight weight = FontWeight::Regular);
  static Font boldSystem(double size) { return system(size, FontWeight::Bold); }
  static Font named(const std::string& name, double size);

  const std::string& name() const { return name_; }  // "System" for the system font
  double size() const { return size_; }
  FontWeight weight() const { return weight_; }
  bool isSystem() const { return system_; }
  bool isBold() const;
  Font withSize(double size) const;
  // Height of one line of text (see TextMetrics).
  double lineHeight() const;
  // "system 17", "system 19 bold", "Menlo-Bold 47".
  std::string describe() const;
  bool operator==(const Font&) const = default;

 private:
  std::string name_ = "System";
  double size_ = 17;
  FontWeight weight_ = FontWeight::Regular;
  bool system_ = true;
};

std::ostream& operator<<(std::ostream& out, const Font& font);

}  // namespace platform
