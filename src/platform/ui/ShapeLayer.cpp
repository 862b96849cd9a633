/*
 * Adds the path, stroke, fill and cap to the layer's description, after the facts of the base
 * class.
 */
#include "platform/ui/ShapeLayer.h"

namespace platform {

void ShapeLayer::describe(std::vector<std::string>& facts) const {
  Layer::describe(facts);
  if (!path_.empty()) facts.push_back("path=" + path_.describe());
  if (strokeColor_)
    facts.push_back("stroke=" + strokeColor_->hex() + " " + formatNumber(lineWidth_));
  facts.push_back(fillColor_ ? "fill=" + fillColor_->hex() : "no-fill");
  if (lineCap_ == LineCap::Round) facts.push_back("cap=round");
  if (lineCap_ == LineCap::Square) facts.push_back("cap=square");
  // The default range 0 to 1 draws the whole path and is left out; either end differing lists
  // both.
  if (strokeStart_ != 0 || strokeEnd_ != 1)
    facts.push_back("stroke=" + formatNumber(strokeStart_) + ".." + formatNumber(strokeEnd_));
}

}  // namespace platform
