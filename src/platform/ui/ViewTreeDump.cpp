/*
 * Builds an indented text picture of views by walking the tree depth first and appending to one
 * shared string. A view gives its own line, then its layers, then its subviews from back to front,
 * both one level deeper. dump() starts at one view and dumpScreen() at the application's windows.
 */
#include "platform/ui/ViewTreeDump.h"

#include <vector>

#include "platform/ui/Application.h"
#include "platform/ui/Layer.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {

void dumpLayers(const Layer& layer, int depth, bool includeHidden, std::string& out) {
  for (const auto& sub : layer.sublayers()) {
    // Leaving a layer out also leaves out everything under it; an opacity of 0.005 counts as
    // hidden.
    if (!includeHidden && (sub->isHidden() || sub->opacity() < 0.01)) continue;
    std::vector<std::string> facts;
    sub->describe(facts);
    std::string text = sub->className();
    for (const auto& fact : facts) text += " " + fact;
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + text + "\n";
    dumpLayers(*sub, depth + 1, includeHidden, out);
  }
}

void dumpInto(const View& view, int depth, bool includeHidden, std::string& out) {
  if (!includeHidden && (view.isHidden() || view.alpha() < 0.01)) return;
  out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + ViewTreeDump::line(view) + "\n";
  dumpLayers(view.layer(), depth + 1, includeHidden, out);
  for (const auto& sub : view.subviewsBackToFront()) dumpInto(*sub, depth + 1, includeHidden, out);
}

}  // namespace

std::string ViewTreeDump::line(const View& view) {
  std::string text = view.className();
  if (!view.name().empty()) text += " #" + view.name();
  if (auto screen = view.owningViewController()) text += " [" + screen->className() + "]";
  text += " " + describe(view.frame());
  // Where it lies in its window, when that differs (inside moved, scrolled or turned views).
  Point at = view.convertRectTo(view.bounds(), nullptr).origin;
  // A view with frame origin (0,10) whose superview lies at (0,100) in the window is at (0,110),
  // so the second position is printed.
  if (view.superview() && at != view.frame().origin) text += " at=" + describe(at);
  std::vector<std::string> facts;
  view.describe(facts);
  for (const auto& fact : facts) text += " " + fact;
  return text;
}

std::string ViewTreeDump::dump(const View& view, bool includeHidden) {
  std::string out;
  dumpInto(view, 0, includeHidden, out);
  return out;
}

std::string ViewTreeDump::dumpScreen(bool includeHidden) {
  std::string out;
  auto windows = Application::shared().windows();
  // The list is walked from its end, so the last window comes out first.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it)
    dumpInto(**it, 0, includeHidden, out);
  return out;
}

}  // namespace platform
