#include "platform/draw/ContentPainter.h"

#include "platform/draw/TextPainter.h"
#include "platform/ui/Label.h"

namespace platform {

void ContentPainter::paint(cairo_t* cr, const View& view) {
  if (auto* label = dynamic_cast<const Label*>(&view)) {
    const Size size = label->bounds().size;
    auto layout = label->textLayout(size.width);
    // A label centres its text block vertically in its bounds.
    const double top = (size.height - layout.size.height) / 2;
    TextPainter::Style style{label->font(), label->textColor(), label->textAlignment(),
                             label->lineBreakMode()};
    TextPainter::draw(cr, layout, label->attributedText() ? &*label->attributedText() : nullptr,
                      style, {0, top, size.width, layout.size.height});
  }
}

}  // namespace platform
