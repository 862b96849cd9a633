/*
 * Holds the path and the drawing settings of a shape as plain values. The setters store what they
 * are given and mark a screen change, so a new setter that affects drawing should do the same. The
 * values come together again in describe(), while hit testing looks at the path alone.
 */
#pragma once

#include <optional>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/BezierPath.h"
#include "platform/ui/Layer.h"

namespace platform {

enum class LineCap { Butt, Round, Square };

// A layer that strokes and fills a path; stroke start and end (0 to 1) draw part of it.
class ShapeLayer : public Layer {
 public:
  const BezierPath& path() const { return path_; }
  void setPath(BezierPath path) {
    path_ = std::move(path);
    ScreenChanges::mark();
  }
  const std::optional<Color>& strokeColor() const { return strokeColor_; }
  void setStrokeColor(std::optional<Color> color) {
    strokeColor_ = color;
    ScreenChanges::mark();
  }
  // Black unless set; nothing for no fill.
  const std::optional<Color>& fillColor() const { return fillColor_; }
  void setFillColor(std::optional<Color> color) {
    fillColor_ = color;
    ScreenChanges::mark();
  }
  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) {
    lineWidth_ = width;
    ScreenChanges::mark();
  }
  LineCap lineCap() const { return lineCap_; }
  void setLineCap(LineCap cap) {
    lineCap_ = cap;
    ScreenChanges::mark();
  }
  double strokeStart() const { return strokeStart_; }
  // Stored as given, without clamping or comparing with the end; the caller keeps it within 0 to
  // 1.
  void setStrokeStart(double start) {
    strokeStart_ = start;
    ScreenChanges::mark();
  }
  double strokeEnd() const { return strokeEnd_; }
  void setStrokeEnd(double end) {
    strokeEnd_ = end;
    ScreenChanges::mark();
  }

  // Asks the path only: line width, stroke range and a missing fill make no difference to what
  // counts as inside.
  bool holds(Point point) const override { return path_.contains(point); }
  std::string className() const override { return "ShapeLayer"; }
  void describe(std::vector<std::string>& facts) const override;

 private:
  BezierPath path_;
  std::optional<Color> strokeColor_;
  // An empty optional means no fill, so the default has to be spelled out here.
  std::optional<Color> fillColor_ = Color::black();
  double lineWidth_ = 1;
  LineCap lineCap_ = LineCap::Butt;
  double strokeStart_ = 0;
  double strokeEnd_ = 1;
};

}  // namespace platform
