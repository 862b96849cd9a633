#pragma once

#include <optional>
#include <string>

#include "platform/ui/TextStyle.h"
#include "platform/ui/TextView.h"

// The multi-line input box of the application's forms: white, rounded, with a thin grey border,
// showing a grey placeholder while it is empty. It does not follow the user's typing itself:
// owners set the placeholder to nothing while there is text and back when the field is empty.
class YQTextView : public platform::TextView {
 public:
  // What the last drawing put on the view besides the text: the placeholder, where and how.
  struct PlaceholderDrawing {
    std::string text;
    platform::Rect rect;
    platform::TextAttributes attributes;
  };

  YQTextView();
  explicit YQTextView(const platform::Rect& frame);

  const std::optional<std::string>& placeholder() const { return placeholder_; }
  void setPlaceholder(std::optional<std::string> placeholder);
  const std::optional<platform::Color>& placeholderColor() const { return placeholderColor_; }
  void setPlaceholderColor(std::optional<platform::Color> color);
  // Font, colour, line breaking by character and alignment of the placeholder.
  platform::TextAttributes placeholderTextAttributes() const;

  void setText(std::string text) override;
  void setAttributedText(std::optional<platform::AttributedString> text) override;
  void setFont(const platform::Font& font) override;
  void setTextAlignment(platform::TextAlignment alignment) override;

  // Lines the content takes (at least 1), and the view's height.
  int numberLinesOfText() const;
  double calculateHeight() const { return frame().height(); }

  // ---- Drawing: a request marks the view; it draws at the next layout (or displayIfNeeded),
  // and again whenever its size has changed.
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  void displayIfNeeded();
  // How often the view has drawn itself, and what its last drawing showed.
  int drawCount() const { return drawCount_; }
  const std::optional<PlaceholderDrawing>& drawnPlaceholder() const { return drawnPlaceholder_; }

  void layoutSubviews() override;
  std::vector<std::string> shownTexts() const override;
  void describe(std::vector<std::string>& facts) const override;

 protected:
  virtual void drawRect(const platform::Rect& rect);
  // The placeholder drawn (its lines, where drawRect put it) for the renderer.
  void draw(platform::GraphicsContext& context, const platform::Rect& rect) override;

 private:
  void configureTextView();

  std::optional<std::string> placeholder_;
  std::optional<platform::Color> placeholderColor_;
  bool needsDisplay_ = true;
  int drawCount_ = 0;
  platform::Size drawnSize_;
  std::optional<PlaceholderDrawing> drawnPlaceholder_;
};
