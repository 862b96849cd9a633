/*
 * Builds fonts as plain values, either the system font at a given weight or a font by name whose
 * weight is read out of that name, and writes them as text.
 */
#include "platform/ui/Font.h"

#include <ostream>

#include "platform/ui/Geometry.h"
#include "platform/ui/TextMetrics.h"

namespace platform {

Font Font::system(double size, FontWeight weight) {
  Font f;
  f.size_ = size;
  f.weight_ = weight;
  return f;
}

Font Font::named(const std::string& name, double size) {
  Font f;
  f.name_ = name;
  f.size_ = size;
  f.system_ = false;
  // The search is case-sensitive and knows two outcomes: "Menlo-Bold" gives Bold, and a name with
  // "Heavy" gives Bold too, not Heavy.
  bool bold = name.find("Bold") != std::string::npos || name.find("Heavy") != std::string::npos;
  f.weight_ = bold ? FontWeight::Bold : FontWeight::Regular;
  return f;
}

bool Font::isBold() const { return weight_ >= FontWeight::Semibold; }

Font Font::withSize(double size) const {
  Font f = *this;
  f.size_ = size;
  return f;
}

double Font::lineHeight() const { return TextMetrics::lineHeight(*this); }

std::string Font::describe() const {
  // Indexed by the weight's enum value, so the order must stay that of FontWeight.
  static const char* const kWeights[] = {"ultralight", "thin", "light", "regular", "medium",
                                         "semibold",   "bold", "heavy", "black"};
  if (!system_) return name_ + " " + formatNumber(size_);
  std::string text = "system " + formatNumber(size_);
  if (weight_ != FontWeight::Regular)
    text += std::string(" ") + kWeights[static_cast<int>(weight_)];
  return text;
}

std::ostream& operator<<(std::ostream& out, const Font& font) { return out << font.describe(); }

}  // namespace platform
