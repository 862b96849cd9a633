/*
 * Records drawing calls as a list of operations and writes each one as a line of text. Every
 * drawing method goes through add(), which stamps the colour and the current shadow on a new
 * operation, and then fills in the fields its kind needs. Nothing is painted here.
 */
#include "platform/ui/GraphicsContext.h"

#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextStyle.h"

namespace platform {

std::string GraphicsContext::Operation::describe() const {
  std::string text;
  switch (kind) {
    case Kind::Line:
      text = "line" + platform::describe(from) + "-" + platform::describe(to) + " " +
             formatNumber(lineWidth);
      break;
    case Kind::FillRect:
      text = "rect" + platform::describe(rect);
      break;
    case Kind::StrokeRect:
      text = "frame" + platform::describe(rect) + " " + formatNumber(lineWidth);
      break;
    case Kind::FillEllipse:
      text = "ellipse" + platform::describe(rect);
      break;
    // The local string hides the member of the same name, hence this->text.
    case Kind::Text:
      text = "text " + quotedText(this->text) + " at" + platform::describe(rect.origin);
      break;
  }
  text += " " + color.hex();
  if (shadow)
    text += " shadow" + platform::describe(shadow->offset) + " " + formatNumber(shadow->blur);
  return text;
}

GraphicsContext::Operation& GraphicsContext::add(Operation::Kind kind, const Color& color) {
  Operation op;
  op.kind = kind;
  op.color = color;
  // The shadow is copied, so a later setShadow() leaves operations already recorded as they were.
  op.shadow = shadow_;
  operations_.push_back(op);
  // The reference points into the vector and holds only until the next add(), so callers finish
  // with it at once.
  return operations_.back();
}

void GraphicsContext::strokeLine(Point from, Point to, const Color& color, double width) {
  auto& op = add(Operation::Kind::Line, color);
  op.from = from, op.to = to, op.lineWidth = width;
}

void GraphicsContext::fillRect(const Rect& rect, const Color& color) {
  add(Operation::Kind::FillRect, color).rect = rect;
}

void GraphicsContext::strokeRect(const Rect& rect, const Color& color, double width) {
  auto& op = add(Operation::Kind::StrokeRect, color);
  op.rect = rect, op.lineWidth = width;
}

void GraphicsContext::fillEllipse(const Rect& rect, const Color& color) {
  add(Operation::Kind::FillEllipse, color).rect = rect;
}

void GraphicsContext::drawText(const std::string& text, Point at, const Font& font,
                               const Color& color) {
  auto& op = add(Operation::Kind::Text, color);
  op.text = text;
  // The size is measured while recording, so whoever reads the operation finds the text's extent
  // in its rectangle.
  op.rect = {at, TextMetrics::boundingSize(text, font, 0, 1)};
}

}  // namespace platform
