#include "platform/draw/ContentPainter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw/BackdropBlur.h"
#include "platform/draw/CairoShapes.h"
#include "platform/draw/DatePickerPainter.h"
#include "platform/draw/TextPainter.h"
#include "platform/draw/VideoFrames.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/BlurView.h"
#include "platform/ui/Button.h"
#include "platform/ui/CaptureVideoPreviewLayer.h"
#include "platform/ui/Display.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/HtmlPageText.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PlayerView.h"
#include "platform/ui/ProgressRingView.h"
#include "platform/ui/RefreshControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Unicode.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

// The phone's own colours for what the application leaves unset.
const Color kSystemBlue = Color::rgb(0, 122, 255);
const Color kSystemGreen = Color::rgb(76, 217, 100);
const Color kPlaceholderGrey = Color::rgb(199, 199, 205);
const Color kTrackGrey = Color::rgb(183, 183, 183);
const Color kHairline = Color::rgb(178, 178, 178);
const Color kSeparator = Color::rgb(200, 199, 204);
const Color kBarDefault = Color::rgb(248, 248, 248);
const Color kKeyboardGrey = Color::rgb(209, 212, 217);
constexpr double kSliderThumb = 31;
constexpr double kCaretWidth = 2;
constexpr double kBlurRadius = 20;
const Color kSwitchOffBorder = Color::rgb(229, 229, 234);

Rect boundsBox(const View& view) {
  const Size s = view.bounds().size;
  return {0, 0, s.width, s.height};
}

void fillRect(cairo_t* cr, const Rect& r, const Color& color) {
  cairo_rectangle(cr, r.minX(), r.minY(), r.width(), r.height());
  CairoShapes::setColor(cr, color);
  cairo_fill(cr);
}

// A white round knob with the soft shadow the phone gives it.
void knob(cairo_t* cr, Point centre, double radius) {
  CairoShapes::oval(cr, {centre.x - radius, centre.y - radius + 1, 2 * radius, 2 * radius});
  CairoShapes::setColor(cr, Color::black(), 0.15);
  cairo_fill(cr);
  CairoShapes::oval(cr, {centre.x - radius, centre.y - radius, 2 * radius, 2 * radius});
  CairoShapes::setColor(cr, Color::white());
  cairo_fill_preserve(cr);
  cairo_set_line_width(cr, 0.5);
  CairoShapes::setColor(cr, Color::black(), 0.12);
  cairo_stroke(cr);
}

// Text laid in `box` as a one-line control shows it: vertically centred, aligned as asked.
void centredText(cairo_t* cr, const TextMetrics::Layout& layout, const AttributedString* attributed,
                 const TextPainter::Style& style, const Rect& box) {
  const double top = box.minY() + (box.height() - layout.size.height) / 2;
  TextPainter::draw(cr, layout, attributed, style,
                    {box.minX(), top, box.width(), layout.size.height});
}

void paintLabel(cairo_t* cr, const Label& label) {
  const Size size = label.bounds().size;
  if (label.text().empty()) return;
  // One line cut short is laid whole and cut by characters, keeping its start, end or middle
  // as the phone does (not broken at a word).
  const bool oneLineCut =
      label.numberOfLines() == 1 && (label.lineBreakMode() == LineBreakMode::TruncateTail ||
                                     label.lineBreakMode() == LineBreakMode::TruncateHead ||
                                     label.lineBreakMode() == LineBreakMode::TruncateMiddle);
  // (No wider than the label is ever measured: the rest of a huge text is never read.)
  if (oneLineCut) {
    TextPainter::Style style{label.font(), label.textColor(), label.textAlignment(),
                             label.lineBreakMode()};
    centredText(cr, label.shownLayout(Label::kWidestLine, 1),
                label.attributedText() ? &*label.attributedText() : nullptr, style,
                boundsBox(label));
    return;
  }
  // Lines are laid only down to what can show, the label's bottom or the clip's (a line is
  // never shorter than a quarter of the font's): a text of any length costs what shows.
  double clipX0, clipY0, clipX1, clipY1;
  cairo_clip_extents(cr, &clipX0, &clipY0, &clipX1, &clipY1);
  const double shownDown = std::max(0.0, std::min(size.height, clipY1));
  const int reach = static_cast<int>(shownDown / (TextMetrics::lineHeight(label.font()) / 4)) + 2;
  const int lines = label.numberOfLines() > 0 ? std::min(label.numberOfLines(), reach) : reach;
  const auto& attributed = label.attributedText();
  // Laid out once while the label and what shows of it stay as they are.
  const auto& layout = label.shownLayout(size.width, lines);
  TextPainter::Style style{label.font(), label.textColor(), label.textAlignment(),
                           label.lineBreakMode()};
  const bool cutByReach = layout.truncated && lines == reach && lines != label.numberOfLines() &&
                          layout.lines.size() == static_cast<std::size_t>(reach);
  if (!cutByReach) {
    centredText(cr, layout, attributed ? &*attributed : nullptr, style, boundsBox(label));
    return;
  }
  // The text runs on past what shows: it fills the label from its top, and the line cut at the
  // reach (never seen) gets no ellipsis.
  auto uncut = layout;
  uncut.truncated = false;
  TextPainter::draw(cr, uncut, attributed ? &*attributed : nullptr, style,
                    {0, 0, size.width, layout.size.height});
}

// The blinking caret of the field being typed in, shown as it stands: a bar of the font's line
// in the tint colour, centred on `midY`.
void caret(cairo_t* cr, double x, double midY, const Font& font, const std::optional<Color>& tint) {
  const double height = font.lineHeight();
  fillRect(cr, {x, midY - height / 2, kCaretWidth, height}, tint.value_or(kSystemBlue));
}

void paintTextField(cairo_t* cr, const TextField& field, bool withText) {
  Rect box = boundsBox(field);
  if (field.borderStyle() == TextBorderStyle::RoundedRect) {
    CairoShapes::roundedRect(cr, box.inset({0.25, 0.25, 0.25, 0.25}), 5);
    CairoShapes::setColor(cr, Color::white());
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 0.5);
    CairoShapes::setColor(cr, kHairline);
    cairo_stroke(cr);
    box = box.inset({0, 7, 0, 7});
  } else if (field.borderStyle() == TextBorderStyle::Line) {
    cairo_rectangle(cr, 0.5, 0.5, box.width() - 1, box.height() - 1);
    cairo_set_line_width(cr, 1);
    CairoShapes::setColor(cr, Color::black());
    cairo_stroke(cr);
    box = box.inset({0, 4, 0, 4});
  }
  if (!withText) return;
  // The text lies between the side views that show.
  if (const auto& left = field.leftView(); left && !left->isHidden()) {
    box = box.inset({0, std::max(0.0, left->frame().maxX() - box.minX()), 0, 0});
  }
  if (const auto& right = field.rightView(); right && !right->isHidden()) {
    box = box.inset({0, 0, 0, std::max(0.0, box.maxX() - right->frame().minX())});
  }
  if (box.width() <= 0) return;
  cairo_save(cr);
  cairo_rectangle(cr, box.minX(), box.minY(), box.width(), box.height());
  cairo_clip(cr);
  double textWidth = 0;
  if (field.text().empty()) {
    // The placeholder, in its own colours when attributed, else the phone's light grey.
    const auto& attributed = field.attributedPlaceholder();
    const std::string shown = attributed ? attributed->string() : field.placeholder().value_or("");
    if (!shown.empty()) {
      TextPainter::Style style{field.font(), kPlaceholderGrey, field.textAlignment(),
                               LineBreakMode::TruncateTail};
      auto layout = attributed ? TextMetrics::layout(*attributed, field.font(), 0, 1)
                               : TextMetrics::layout(shown, field.font(), 0, 1);
      centredText(cr, layout, attributed ? &*attributed : nullptr, style, box);
    }
  } else {
    std::string shown = field.text();
    if (field.isSecureTextEntry()) {
      shown.clear();
      for (std::size_t n = Unicode::decode(field.text()).size(); n > 0; --n) shown += "\u2022";
    }
    TextPainter::Style style{field.font(), field.textColor(), field.textAlignment(),
                             LineBreakMode::Clip};
    const auto layout = TextMetrics::layout(shown, field.font(), 0, 1);
    textWidth = layout.size.width;
    centredText(cr, layout, nullptr, style, box);
  }
  if (field.isFirstResponder()) {
    // The caret after the text (the phone puts it at the end of what was typed).
    double x = box.minX() + std::min(textWidth, box.width() - kCaretWidth);
    if (field.textAlignment() == TextAlignment::Center) x = box.midX() + textWidth / 2;
    if (field.textAlignment() == TextAlignment::Right) x = box.maxX() - kCaretWidth;
    caret(cr, x, box.midY(), field.font(), field.tintColor());
  }
  cairo_restore(cr);
}

// Text that scrolls inside `box` (a text view, a web page), drawn from its top left `origin`
// (above the box when scrolled) at `width`, clipped to the box. Lines are laid only down to the
// bottom of what shows (a line is never shorter than a quarter of the font's), so a text of any
// length costs what is shown.
void paintScrolledText(cairo_t* cr, const Rect& box, Point origin, double width,
                       const std::string& text, const AttributedString* attributed,
                       const TextPainter::Style& style) {
  const double shownDown = box.height() - origin.y;
  const int lines =
      static_cast<int>(std::max(0.0, shownDown) / (TextMetrics::lineHeight(style.font) / 4)) + 2;
  const auto layout = attributed ? TextMetrics::layout(*attributed, style.font, width, lines)
                                 : TextMetrics::layout(text, style.font, width, lines);
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, box.width(), box.height());
  cairo_clip(cr);
  TextPainter::draw(cr, layout, attributed, style, {origin.x, origin.y, width, layout.size.height});
  cairo_restore(cr);
}

void paintTextView(cairo_t* cr, const TextView& view) {
  const EdgeInsets inset = view.textContainerInset();
  const double padding = view.lineFragmentPadding();
  const Rect box = boundsBox(view);
  const double width = std::max(0.0, box.width() - inset.left - inset.right - 2 * padding);
  const double top = inset.top - view.contentOffset().y;
  if (view.isFirstResponder()) {
    // The caret after the text (where typing goes on): at the end of its last line, or at the
    // start of the next when the text ends with a line break.
    double x = inset.left + padding;
    double midY = top + TextMetrics::lineHeight(view.font()) / 2;
    if (!view.text().empty()) {
      const auto layout = TextMetrics::layout(view.text(), view.font(), width);
      if (!layout.lines.empty()) {
        const auto& last = layout.lines.back();
        const bool broken = view.text().back() == '\n';
        // A text that ends with a line break may end with its empty line already laid.
        const double below = broken && !last.text.empty() ? last.height : 0;
        x += broken ? 0 : std::min(last.width, std::max(0.0, width - kCaretWidth));
        midY = top + last.top + below + last.height / 2;
      }
    }
    caret(cr, x, midY, view.font(), view.tintColor());
  }
  if (view.text().empty()) return;
  const auto& attributed = view.attributedText();
  paintScrolledText(cr, box, {inset.left + padding, inset.top - view.contentOffset().y}, width,
                    view.text(), attributed ? &*attributed : nullptr,
                    {view.font(), view.textColor(), view.textAlignment(), LineBreakMode::WordWrap});
}

// A page's text as pages are read here: the body's text in the system font with the body's
// margins, black, moved with the page's scroll view.
void paintWebPage(cairo_t* cr, const WebView& page) {
  if (page.pageText().empty()) return;
  const Rect box = boundsBox(page);
  const double margin = HtmlPageText::kBodyMargin;
  const double width = box.width() - 2 * margin;
  if (width <= 0) return;
  paintScrolledText(cr, box, {margin, margin - page.scrollView()->contentOffset().y}, width,
                    page.pageText(), nullptr,
                    {Font::system(HtmlPageText::kBodyFontSize), Color::black(), TextAlignment::Left,
                     LineBreakMode::WordWrap});
}

void paintSwitch(cairo_t* cr, const Switch& control) {
  const Rect box = boundsBox(control);
  const double h = std::min(box.height(), 31.0), w = std::min(box.width(), 51.0);
  const Rect track{0, (box.height() - h) / 2, w, h};
  CairoShapes::roundedRect(cr, track, h / 2);
  if (control.isOn()) {
    CairoShapes::setColor(cr, control.onTintColor().value_or(kSystemGreen));
    cairo_fill(cr);
  } else {
    CairoShapes::setColor(cr, Color::white());
    cairo_fill(cr);
    CairoShapes::roundedRect(cr, track.inset({0.75, 0.75, 0.75, 0.75}), h / 2 - 0.75);
    cairo_set_line_width(cr, 1.5);
    CairoShapes::setColor(cr, kSwitchOffBorder);
    cairo_stroke(cr);
  }
  const double r = h / 2 - 2;
  knob(cr, {control.isOn() ? track.maxX() - 2 - r : track.minX() + 2 + r, track.midY()}, r);
}

void paintSlider(cairo_t* cr, const Slider& slider, PicturePainter& pictures) {
  const Rect box = boundsBox(slider);
  const double x = slider.thumbCenter().x, y = box.midY();
  fillRect(cr, {0, y - 1, x, 2}, slider.minimumTrackTintColor().value_or(kSystemBlue));
  fillRect(cr, {x, y - 1, box.width() - x, 2}, slider.maximumTrackTintColor().value_or(kTrackGrey));
  if (auto thumb = slider.thumbImage(slider.state())) {
    const Size s = thumb->size();
    pictures.draw(cr, *thumb, {x - s.width / 2, y - s.height / 2, s.width, s.height},
                  ContentMode::ScaleToFill, slider.tintColor());
  } else {
    knob(cr, {x, y}, std::min({kSliderThumb, box.width(), box.height()}) / 2);
  }
}

void paintPageControl(cairo_t* cr, const PageControl& control) {
  if (!control.showsDots() || control.numberOfPages() <= 0) return;
  const Rect box = boundsBox(control);
  const Size all = control.sizeForNumberOfPages(control.numberOfPages());
  double x = box.midX() - all.width / 2;
  for (int page = 0; page < control.numberOfPages(); ++page, x += 16) {
    const bool current = page == control.currentPage();
    const Color color = current ? control.currentPageIndicatorTintColor().value_or(Color::white())
                                : control.pageIndicatorTintColor().value_or(Color::white(1, 0.3));
    CairoShapes::oval(cr, {x, box.midY() - 3.5, 7, 7});
    CairoShapes::setColor(cr, color);
    cairo_fill(cr);
  }
}

// Twelve spokes round `centre`, fading round the circle, as the phone's spinner.
void spokes(cairo_t* cr, Point centre, double outer, double width, const Color& color) {
  const double inner = outer * 0.5;
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, width);
  for (int i = 0; i < 12; ++i) {
    const double angle = -M_PI / 2 + i * M_PI / 6;
    cairo_move_to(cr, centre.x + inner * std::cos(angle), centre.y + inner * std::sin(angle));
    cairo_line_to(cr, centre.x + outer * std::cos(angle), centre.y + outer * std::sin(angle));
    CairoShapes::setColor(cr, color, 1 - i / 14.0);
    cairo_stroke(cr);
  }
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void paintActivityIndicator(cairo_t* cr, const ActivityIndicator& spinner) {
  if (!spinner.isAnimating() && spinner.hidesWhenStopped()) return;
  const Rect box = boundsBox(spinner);
  const bool large = spinner.style() == ActivityIndicatorStyle::WhiteLarge;
  const Color color =
      spinner.style() == ActivityIndicatorStyle::Gray ? Color::gray() : Color::white();
  spokes(cr, {box.midX(), box.midY()}, large ? 18 : 10, large ? 3.5 : 2, color);
}

// Above a scroll view's content: seen while the content is pulled down or while it refreshes,
// the spinner in the tint colour with the title, if any, under it.
void paintRefreshControl(cairo_t* cr, const RefreshControl& control) {
  const Rect box = boundsBox(control);
  const Color color = control.tintColor().value_or(Color::gray());
  const auto& title = control.attributedTitle();
  const bool titled = title && !title->string().empty();
  spokes(cr, {box.midX(), titled ? box.midY() - 8 : box.midY()}, 10, 2, color);
  if (!titled) return;
  const Font font = Font::system(12);
  const auto layout = TextMetrics::layout(*title, font, box.width(), 1);
  TextPainter::Style style{font, color, TextAlignment::Center, LineBreakMode::TruncateTail};
  centredText(cr, layout, &*title, style, {0, box.midY() + 8, box.width(), 16});
}

void paintProgressRing(cairo_t* cr, const ProgressRingView& ring) {
  const Rect box = boundsBox(ring);
  const double r = std::min(box.width(), box.height()) / 2 - ring.lineWidth() / 2;
  if (r <= 0) return;
  cairo_set_line_width(cr, ring.lineWidth());
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.midX(), box.midY(), r, 0, 2 * M_PI);
  CairoShapes::setColor(cr, ring.trackColor());
  cairo_stroke(cr);
  const double progress = std::clamp(ring.progress(), 0.0, 1.0);
  if (progress <= 0) return;
  cairo_set_line_cap(cr, ring.roundedCorners() ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  cairo_new_sub_path(cr);
  cairo_arc(cr, box.midX(), box.midY(), r, -M_PI / 2, -M_PI / 2 + progress * 2 * M_PI);
  CairoShapes::setColor(cr, ring.progressColor());
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void paintBlur(cairo_t* cr, const BlurView& blur) {
  // Frosted glass: what lies behind, blurred, under the style's tint.
  BackdropBlur::apply(cr, boundsBox(blur), kBlurRadius);
  const Color tint = blur.style() == BlurStyle::Dark         ? Color::rgb(28, 28, 28, 0.7)
                     : blur.style() == BlurStyle::ExtraLight ? Color::white(0.97, 0.8)
                                                             : Color::white(0.97, 0.6);
  fillRect(cr, boundsBox(blur), tint);
}

// A bar: its background picture or colour, and a hairline on the edge that meets the content.
void paintBar(cairo_t* cr, const View& bar, const ImagePtr& background,
              const std::optional<Color>& barTint, const ImagePtr& shadow, bool hairlineAtBottom,
              PicturePainter& pictures) {
  const Rect box = boundsBox(bar);
  // A bar right under the status bar extends its background up behind it (to the top of the
  // screen), as on the phone: content scrolled under the bars stays hidden there too.
  Rect backdrop = box;
  const double top = bar.convertPointTo({0, 0}, nullptr).y;
  if (hairlineAtBottom && top > 0 && top <= Display::main().statusBarHeight() + 0.5) {
    backdrop = {0, -top, box.width(), box.height() + top};
  }
  if (background) {
    pictures.draw(cr, *background, backdrop, ContentMode::ScaleToFill, std::nullopt);
  } else if (!bar.backgroundColor()) {
    fillRect(cr, backdrop, barTint.value_or(kBarDefault));
  } else if (backdrop.minY() < 0) {
    fillRect(cr, {0, backdrop.minY(), box.width(), -backdrop.minY()}, *bar.backgroundColor());
  }
  // A shadow image of no size hides the line.
  if (shadow && (shadow->size().width <= 0 || shadow->size().height <= 0)) return;
  const double y = hairlineAtBottom ? box.maxY() : -0.5;
  if (shadow) {
    pictures.draw(cr, *shadow, {0, y, box.width(), 0.5}, ContentMode::ScaleToFill, std::nullopt);
  } else {
    fillRect(cr, {0, y, box.width(), 0.5}, kHairline);
  }
}

// Title and image of a button, as the phone places them: side by side, centred (or aligned as
// the control says) inside the content insets, each moved by its own insets.
void paintButton(cairo_t* cr, const Button& button, PicturePainter& pictures, bool withTitle,
                 bool withImage) {
  const Rect box = boundsBox(button);
  // An alert's or action sheet's actions (the buttons AlertController names so) are parted
  // from its text and from one another by hairlines, as on the phone.
  if (button.name() == "alert.action") {
    fillRect(cr, {0, 0, box.width(), 0.5}, kSeparator);
    if (button.frame().minX() > 0) fillRect(cr, {0, 0, 0.5, box.height()}, kSeparator);
  }
  if (auto background = button.currentBackgroundImage()) {
    pictures.draw(cr, *background, box, ContentMode::ScaleToFill, button.tintColor());
  }
  const Rect content = box.inset(button.contentEdgeInsets());
  const ImagePtr image = button.currentImage();
  // A system button (a bar's items and back button among them) draws its image in its tint,
  // its own or the nearest enclosing view's, as the phone does.
  const bool system = button.buttonType() == ButtonType::System;
  const auto imageTint =
      system ? button.effectiveTintColor().value_or(kSystemBlue) : button.tintColor();
  const auto imageAutomatic =
      system ? PicturePainter::Automatic::Template : PicturePainter::Automatic::Original;
  const auto attributed = button.currentAttributedTitle();
  const auto title = button.currentTitle();
  const Font font = button.titleLabel()->font();
  Size imageSize = image ? image->size() : Size{};
  imageSize.width = std::min(imageSize.width, content.width());
  imageSize.height = std::min(imageSize.height, content.height());
  TextMetrics::Layout layout;
  const bool hasTitle = title && !title->empty();
  const int lines = button.titleLabel()->numberOfLines();
  const double titleRoom = std::max(0.0, content.width() - imageSize.width);
  if (hasTitle) {
    layout = attributed ? TextMetrics::layout(*attributed, font, titleRoom, lines)
                        : TextMetrics::layout(*title, font, titleRoom, lines);
  }
  const Size titleSize{std::min(std::ceil(layout.size.width - 1e-9), titleRoom),
                       std::ceil(layout.size.height - 1e-9)};
  // A tab bar's item shows its image above its title.
  if (std::dynamic_pointer_cast<TabBar>(button.superview())) {
    const double top = content.midY() - (imageSize.height + 2 + titleSize.height) / 2;
    if (image && withImage) {
      pictures.draw(cr, *image,
                    {content.midX() - imageSize.width / 2, top, imageSize.width, imageSize.height},
                    button.imageView()->contentMode(), imageTint, imageAutomatic);
    }
    if (hasTitle && withTitle) {
      TextPainter::Style style{font, button.currentTitleColor(), TextAlignment::Center,
                               button.titleLabel()->lineBreakMode()};
      TextPainter::draw(cr, layout, attributed ? &*attributed : nullptr, style,
                        {content.midX() - titleSize.width / 2, top + imageSize.height + 2,
                         titleSize.width, titleSize.height});
    }
    return;
  }
  const double total = imageSize.width + titleSize.width;
  double x = content.minX() + (content.width() - total) / 2;
  switch (button.contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left:
      x = content.minX();
      break;
    case ContentHorizontalAlignment::Right:
      x = content.maxX() - total;
      break;
    default:
      break;
  }
  // An inset moves the content away from the edge it is aligned to; the far side's inset only
  // makes room (a back button aligned right keeps its arrow inside it whatever its left inset).
  const auto shift = [&](const EdgeInsets& in) {
    switch (button.contentHorizontalAlignment()) {
      case ContentHorizontalAlignment::Left:
        return in.left;
      case ContentHorizontalAlignment::Right:
        return -in.right;
      default:
        return in.left - in.right;
    }
  };
  if (image && withImage) {
    const EdgeInsets in = button.imageEdgeInsets();
    Rect at{x + shift(in), content.midY() - imageSize.height / 2 + in.top - in.bottom,
            imageSize.width, imageSize.height};
    pictures.draw(cr, *image, at, button.imageView()->contentMode(), imageTint, imageAutomatic);
  }
  if (hasTitle && withTitle) {
    const EdgeInsets in = button.titleEdgeInsets();
    Rect at{x + imageSize.width + shift(in),
            content.midY() - titleSize.height / 2 + in.top - in.bottom, titleSize.width,
            titleSize.height};
    TextPainter::Style style{font, button.currentTitleColor(), TextAlignment::Center,
                             button.titleLabel()->lineBreakMode()};
    TextPainter::draw(cr, layout, attributed ? &*attributed : nullptr, style, at);
  }
}

void paintImageView(cairo_t* cr, const ImageView& view, PicturePainter& pictures) {
  ImagePtr image = view.currentImage();
  if (!image && view.isAnimating() && !view.animationImages().empty()) {
    image = view.animationImages().front();
  }
  if (image) pictures.draw(cr, *image, boundsBox(view), view.contentMode(), view.tintColor());
}

// A table row's accessory mark and, under a list that draws them, its separator line.
void paintCell(cairo_t* cr, const TableViewCell& cell) {
  const Rect box = boundsBox(cell);
  if (!cell.accessoryView() && !cell.isEditing()) {
    const auto type = cell.accessoryType();
    cairo_set_line_width(cr, 2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (type == TableViewCellAccessoryType::DisclosureIndicator ||
        type == TableViewCellAccessoryType::DetailDisclosureButton) {
      const double x = box.maxX() - 20, y = box.midY();
      cairo_move_to(cr, x, y - 6);
      cairo_line_to(cr, x + 6, y);
      cairo_line_to(cr, x, y + 6);
      CairoShapes::setColor(cr, Color::rgb(199, 199, 204));
      cairo_stroke(cr);
    } else if (type == TableViewCellAccessoryType::Checkmark) {
      const double x = box.maxX() - 28, y = box.midY();
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + 5, y + 5);
      cairo_line_to(cr, x + 14, y - 6);
      CairoShapes::setColor(cr, cell.tintColor().value_or(kSystemBlue));
      cairo_stroke(cr);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  }
  auto table = std::dynamic_pointer_cast<TableView>(cell.superview());
  if (table && table->separatorStyle() == TableViewCellSeparatorStyle::SingleLine) {
    const EdgeInsets in = cell.separatorInset();
    fillRect(cr, {in.left, box.maxY() - 0.5, box.width() - in.left - in.right, 0.5},
             table->separatorColor().value_or(kSeparator));
  }
}

// The keys are not drawn one by one: a grey area of the keyboard's height.
bool isKeyboardKeys(const View& view) {
  const auto& window = Keyboard::current().window();
  return window && view.name() == "keyboard" && view.superview().get() == window.get();
}

template <class T, class Draw>
bool drawAs(const View& view, Draw&& draw) {
  auto* as = dynamic_cast<const T*>(&view);
  if (as) draw(*as);
  return as != nullptr;
}

PictureSize devicePixelsOf(cairo_t* cr, const Rect& rect) {
  double w = rect.width(), h = rect.height();
  cairo_user_to_device_distance(cr, &w, &h);
  auto side = [](double v) {
    return static_cast<int>(std::clamp(std::ceil(std::abs(v)), 1.0, 8192.0));
  };
  return {side(w), side(h)};
}

void paintRecorded(cairo_t* cr, const GraphicsContext& drawing) {
  for (const auto& op : drawing.operations()) {
    cairo_save(cr);
    if (op.shadow && !op.shadow->color.isClear()) {
      // The shadow as the same shape once more, offset and faint, under the shape.
      cairo_save(cr);
      cairo_translate(cr, op.shadow->offset.width, op.shadow->offset.height);
      const double a = op.shadow->color.alpha;
      if (op.kind == GraphicsContext::Operation::Kind::Text) {
        TextPainter::drawLine(cr, op.text, op.rect.origin, Font::system(op.rect.height() / 1.2),
                              op.shadow->color.withAlpha(a * 0.6));
      } else if (op.kind == GraphicsContext::Operation::Kind::FillEllipse) {
        CairoShapes::oval(cr, op.rect.inset({-op.shadow->blur / 2, -op.shadow->blur / 2,
                                             -op.shadow->blur / 2, -op.shadow->blur / 2}));
        CairoShapes::setColor(cr, op.shadow->color, 0.6);
        cairo_fill(cr);
      } else {
        const Rect r = op.rect.inset({-op.shadow->blur / 2, -op.shadow->blur / 2,
                                      -op.shadow->blur / 2, -op.shadow->blur / 2});
        fillRect(cr, r, op.shadow->color.withAlpha(a * 0.6));
      }
      cairo_restore(cr);
    }
    switch (op.kind) {
      case GraphicsContext::Operation::Kind::Line:
        cairo_move_to(cr, op.from.x, op.from.y);
        cairo_line_to(cr, op.to.x, op.to.y);
        cairo_set_line_width(cr, op.lineWidth);
        CairoShapes::setColor(cr, op.color);
        cairo_stroke(cr);
        break;
      case GraphicsContext::Operation::Kind::FillRect:
        fillRect(cr, op.rect, op.color);
        break;
      case GraphicsContext::Operation::Kind::StrokeRect:
        cairo_rectangle(cr, op.rect.minX(), op.rect.minY(), op.rect.width(), op.rect.height());
        cairo_set_line_width(cr, op.lineWidth);
        CairoShapes::setColor(cr, op.color);
        cairo_stroke(cr);
        break;
      case GraphicsContext::Operation::Kind::FillEllipse:
        CairoShapes::oval(cr, op.rect);
        CairoShapes::setColor(cr, op.color);
        cairo_fill(cr);
        break;
      case GraphicsContext::Operation::Kind::Text:
        // The step records the text's box: its height is the font's line.
        TextPainter::drawLine(cr, op.text, op.rect.origin, Font::system(op.rect.height() / 1.2),
                              op.color);
        break;
    }
    cairo_restore(cr);
  }
}

}  // namespace

ContentPainter::ContentPainter(PictureCache& pictures, VideoFrames& frames)
    : pictures_(pictures), frames_(frames) {}

ContentPainter::~ContentPainter() = default;

void ContentPainter::paint(cairo_t* cr, const View& view) {
  auto& pictures = pictures_;
  const bool withTitle = &view != withoutInk_ || inkLeftOut_ != ControlInk::Title;
  const bool withImage = &view != withoutInk_ || inkLeftOut_ != ControlInk::Image;
  // The kinds, most particular first; the first that the view is draws it.
  [[maybe_unused]] const bool known =
      drawAs<Label>(view, [&](const Label& v) { paintLabel(cr, v); }) ||
      drawAs<Button>(
          view, [&](const Button& v) { paintButton(cr, v, pictures, withTitle, withImage); }) ||
      drawAs<ImageView>(view, [&](const ImageView& v) { paintImageView(cr, v, pictures); }) ||
      drawAs<TextField>(view, [&](const TextField& v) { paintTextField(cr, v, withTitle); }) ||
      drawAs<TextView>(view, [&](const TextView& v) { paintTextView(cr, v); }) ||
      drawAs<Switch>(view, [&](const Switch& v) { paintSwitch(cr, v); }) ||
      drawAs<Slider>(view, [&](const Slider& v) { paintSlider(cr, v, pictures); }) ||
      drawAs<PageControl>(view, [&](const PageControl& v) { paintPageControl(cr, v); }) ||
      drawAs<DatePicker>(view, [&](const DatePicker& v) { DatePickerPainter::paint(cr, v); }) ||
      drawAs<RefreshControl>(view, [&](const RefreshControl& v) { paintRefreshControl(cr, v); }) ||
      drawAs<ActivityIndicator>(
          view, [&](const ActivityIndicator& v) { paintActivityIndicator(cr, v); }) ||
      drawAs<ProgressRingView>(view,
                               [&](const ProgressRingView& v) { paintProgressRing(cr, v); }) ||
      drawAs<BlurView>(view, [&](const BlurView& v) { paintBlur(cr, v); }) ||
      drawAs<NavigationBar>(view,
                            [&](const NavigationBar& v) {
                              paintBar(cr, v, v.backgroundImage(), v.barTintColor(),
                                       v.shadowImage(), true, pictures);
                            }) ||
      drawAs<TabBar>(view,
                     [&](const TabBar& v) {
                       paintBar(cr, v, v.backgroundImage(), v.barTintColor(), v.shadowImage(),
                                false, pictures);
                     }) ||
      drawAs<Toolbar>(view,
                      [&](const Toolbar& v) {
                        paintBar(cr, v, nullptr, v.barTintColor(), nullptr, false, pictures);
                      }) ||
      drawAs<WebView>(view, [&](const WebView& v) { paintWebPage(cr, v); }) ||
      drawAs<PlayerView>(view, [&](const PlayerView& v) { paintPlayer(cr, v); });
  if (isKeyboardKeys(view)) fillRect(cr, boundsBox(view), kKeyboardGrey);
  if (const auto& drawing = view.drawing(); drawing && !drawing->empty()) {
    paintRecorded(cr, *drawing);
  }
}

void ContentPainter::paintOver(cairo_t* cr, const View& view) {
  if (auto* cell = dynamic_cast<const TableViewCell*>(&view)) paintCell(cr, *cell);
}

void ContentPainter::paintPlayer(cairo_t* cr, const PlayerView& view) {
  // Black until the first frame, as the phone's player layer.
  const Rect video = view.videoRect();
  fillRect(cr, video, Color::black());
  if (auto frame = frames_.playerFrame(view, devicePixelsOf(cr, video))) {
    PicturePainter::drawSurface(cr, frame.get(), video, ContentMode::ScaleToFill);
  }
}

void ContentPainter::paintLayer(cairo_t* cr, const Layer& layer) {
  auto* preview = dynamic_cast<const CaptureVideoPreviewLayer*>(&layer);
  if (!preview) return;
  const Rect box = layer.bounds();
  fillRect(cr, box, Color::black());
  auto frame = frames_.cameraFrame(*preview, devicePixelsOf(cr, preview->pictureRect()));
  if (frame)
    PicturePainter::drawSurface(cr, frame.get(), preview->pictureRect(), ContentMode::ScaleToFill);
}

}  // namespace platform
