#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace platform {

// What a view's draw step draws, recorded in order so that tests and the dump can read it and
// the renderer can replay it. A shadow set applies to what is drawn after it.
class GraphicsContext {
 public:
  struct Shadow {
    Size offset;
    double blur = 0;
    Color color;
    bool operator==(const Shadow&) const = default;
  };
  struct Operation {
    enum class Kind { Line, FillRect, StrokeRect, FillEllipse, Text };
    Kind kind = Kind::Line;
    Point from, to;  // Line
    Rect rect;       // FillRect, StrokeRect, FillEllipse; Text: where it starts and its size
    Color color;
    double lineWidth = 1;
    std::string text;
    std::optional<Shadow> shadow;
    std::string describe() const;
  };

  void setShadow(std::optional<Shadow> shadow) { shadow_ = shadow; }
  void strokeLine(Point from, Point to, const Color& color, double width);
  void fillRect(const Rect& rect, const Color& color);
  void strokeRect(const Rect& rect, const Color& color, double width);
  void fillEllipse(const Rect& rect, const Color& color);
  // Text on one line from `at` (its top left), measured by the text model.
  void drawText(const std::string& text, Point at, const Font& font, const Color& color);

  const std::vector<Operation>& operations() const { return operations_; }
  bool empty() const { return operations_.empty(); }

 private:
  Operation& add(Operation::Kind kind, const Color& color);
  std::vector<Operation> operations_;
  std::optional<Shadow> shadow_;
};

}  // namespace platform
