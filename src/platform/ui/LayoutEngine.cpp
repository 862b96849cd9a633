/*
 * Turns the constraints of a view tree into linear expressions, solves them and writes the
 * resulting frames back. A Pass collects the tree, gives four solver variables to each view placed
 * by constraints, and treats the other views as fixed boxes inside their parents. All positions
 * are in the root's coordinates until apply() makes them relative to the superview.
 * layoutIfNeeded() works from the topmost view and repeats while layout hooks invalidate the
 * result, which it detects through a shared generation counter; fittingSize() solves with a free
 * root size and places nothing.
 */
#include "platform/ui/LayoutEngine.h"

#include <cmath>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/base/Log.h"
#include "platform/base/ScreenChanges.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/LayoutSolver.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform {

namespace {

using Expression = LayoutSolver::Expression;

// Counts invalidations. A root whose laidOutGeneration_ equals it has nothing to lay out.
unsigned long long& generation() {
  static unsigned long long value = 1;
  return value;
}

bool& checksAmbiguity() {
  static bool value = true;
  return value;
}

// Below every priority a screen can give.
constexpr double kStayPriority = 0.001;
// Above the views' stay, so when the two conflict the content size is kept and the undecided view
// gives way.
constexpr double kContentStayPriority = 0.01;
// How far checkAmbiguity() shifts the stays to see which values follow.
constexpr double kAmbiguityProbe = 97;
// Limits the re-solving when a text's width and height keep changing each other.
constexpr int kTextRounds = 3;

std::string nameOf(const View& view) {
  return view.className() + (view.name().empty() ? "" : " #" + view.name());
}

struct Box {
  Expression x, y, w, h;
};

Expression constant(double value) {
  Expression e;
  e.constant = value;
  return e;
}

// A scale of -1 gives a difference, and 0.5 on a size gives the way to a centre.
Expression sum(const Expression& a, const Expression& b, double scaleB = 1) {
  Expression e = a;
  e.add(b, scaleB);
  return e;
}

constexpr unsigned kLeftEnd = 1, kRightEnd = 2, kTopEnd = 4, kBottomEnd = 8;

// Sizes and centres give 0, since they pin no end.
unsigned endBit(LayoutAttribute attribute) {
  switch (attribute) {
    case LayoutAttribute::Left:
    case LayoutAttribute::Leading:
      return kLeftEnd;
    case LayoutAttribute::Right:
    case LayoutAttribute::Trailing:
      return kRightEnd;
    case LayoutAttribute::Top:
      return kTopEnd;
    case LayoutAttribute::Bottom:
      return kBottomEnd;
    default:
      return 0;
  }
}

// Built from centre and bounds so that a transform doesn't enter the layout: centre (50, 40) with
// size 20 × 10 gives origin (40, 35).
Rect untransformedFrame(const View& view) {
  Size s = view.bounds().size;
  return {view.center().x - s.width / 2, view.center().y - s.height / 2, s.width, s.height};
}

void runUpdateConstraints(View& view) {
  if (view.needsUpdateConstraints()) view.updateConstraints();
  // A copy of the list, so that updateConstraints() in a subview may add or remove siblings during
  // the walk.
  auto subs = view.subviews();
  for (auto& sub : subs) runUpdateConstraints(*sub);
}

// Parents are laid out before their subviews. The list is copied after layoutSubviews(), so
// subviews added there are visited too.
void runLayoutSubviews(View& view) {
  auto controller = view.owningViewController();
  if (controller) controller->viewWillLayoutSubviews();
  view.layoutSubviews();
  if (controller) controller->viewDidLayoutSubviews();
  view.displayIfNeeded();
  auto subs = view.subviews();
  for (auto& sub : subs) runLayoutSubviews(*sub);
}

}  // namespace

// One solve of one tree.
class LayoutEngine::Pass {
 public:
  Pass(View& root, bool freeRootSize) : root_(root), freeRootSize_(freeRootSize) { collect(&root); }

  bool hasConstrainedViews() const { return !constrained_.empty() || freeRootSize_; }

  // Solves; fills values_. `fittingWidth` only for free root sizes.
  void solve(double stayOffset, std::optional<double> fittingWidth, bool report) {
    LayoutSolver solver;
    // Boxes and variables belong to one solver, so every solve starts them afresh.
    boxes_.clear();
    vars_.clear();
    // These variables must be created first and in this order: index() and the reading of values_
    // rely on view i owning numbers 4i to 4i + 3, as x, y, w, h.
    for (View* v : constrained_) {
      vars_[v] = {solver.newVariable(), solver.newVariable(), solver.newVariable(),
                  solver.newVariable()};
    }
    rootW_ = rootH_ = -1;
    if (freeRootSize_) {  // after the views' four each (see index() and rootSize())
      rootW_ = solver.newVariable();
      rootH_ = solver.newVariable();
    }
    contents_.clear();
    std::vector<std::string> descriptions;
    auto add = [&](const Expression& e, LayoutRelation r, double priority, std::string what) {
      // The tag is the index the description is about to get, so that failed tags can be turned
      // back into text.
      solver.add(e, r, priority, static_cast<int>(descriptions.size()));
      descriptions.push_back(std::move(what));
    };
    // A scroll view whose content is pinned to both its ends (left and right, or top and
    // bottom) by equalities takes its content size from its content: edges of the scroll view
    // that its content refers to are then those of its content area. Its size and centres stay
    // those of its frame, so content centred on the scroll view is as wide as the frame.
    auto scrollPinnedBy = [](const LayoutAnchor& a, const LayoutAnchor& other) -> ScrollView* {
      auto scroll = std::dynamic_pointer_cast<ScrollView>(a.view.lock());
      auto inside = other.view.lock();
      const bool frameAttribute =
          a.attribute == LayoutAttribute::Width || a.attribute == LayoutAttribute::Height ||
          a.attribute == LayoutAttribute::CenterX || a.attribute == LayoutAttribute::CenterY;
      // Only a descendant's constraint can refer to the content area; a sibling pinned to the
      // scroll view still meets its frame.
      if (!scroll || !scroll->sizesContentFromConstraints() || !inside || inside == scroll ||
          !inside->isDescendantOf(scroll.get()) || frameAttribute)
        return nullptr;
      return scroll.get();
    };
    // The ends are gathered over the whole tree first, because whether an edge means frame or
    // content depends on constraints that may come later.
    std::unordered_map<ScrollView*, unsigned> pinnedEnds;
    for (View* v : views_) {
      for (const auto& c : v->constraints()) {
        if (!c->hasSecond || c->relation != LayoutRelation::Equal) continue;
        if (auto scroll = scrollPinnedBy(c->first, c->second))
          pinnedEnds[scroll] |= endBit(c->first.attribute);
        if (auto scroll = scrollPinnedBy(c->second, c->first))
          pinnedEnds[scroll] |= endBit(c->second.attribute);
      }
    }
    for (View* v : views_) {
      for (const auto& c : v->constraints()) {
        auto contentOf = [&](const LayoutAnchor& a, const LayoutAnchor& other) -> ScrollView* {
          auto scroll = scrollPinnedBy(a, other);
          if (!scroll) return nullptr;
          unsigned ends = pinnedEnds[scroll];
          // Both ends of one axis are enough to switch the edges of both axes: left and right
          // (bits 1 and 2) do, left and top (1 and 4) don't.
          bool pinned = ((ends & kLeftEnd) && (ends & kRightEnd)) ||
                        ((ends & kTopEnd) && (ends & kBottomEnd));
          if (!pinned) return nullptr;
          if (!contents_.count(scroll))
            contents_[scroll] = {solver.newVariable(), solver.newVariable()};
          return scroll;
        };
        ScrollView* firstContent = c->hasSecond ? contentOf(c->first, c->second) : nullptr;
        ScrollView* secondContent = c->hasSecond ? contentOf(c->second, c->first) : nullptr;
        auto lhs = firstContent ? std::optional(contentAttribute(*firstContent, c->first.attribute))
                                : anchorExpression(c->first);
        std::optional<Expression> rhs = constant(c->constant);
        if (c->hasSecond) {
          auto second = secondContent
                            ? std::optional(contentAttribute(*secondContent, c->second.attribute))
                            : anchorExpression(c->second);
          rhs = second ? std::optional(sum(constant(c->constant), *second, c->multiplier))
                       : std::nullopt;
        }
        if (!lhs || !rhs) continue;  // refers to a view outside this tree
        // Both sides are moved to the left and compared with zero: "left = other left + 8" becomes
        // left - other left - 8 = 0. Priorities above 1000 count as 1000.
        add(sum(*lhs, *rhs, -1), c->relation, std::min(c->priority, 1000.0), c->describe());
      }
    }
    for (View* v : constrained_) addIntrinsic(*v, vars_[v].w, vars_[v].h, add);
    if (freeRootSize_) {
      addIntrinsic(root_, rootW_, rootH_, add);
      Expression w = Expression{}.add(rootW_, 1), h = Expression{}.add(rootH_, 1);
      if (fittingWidth) {
        add(sum(w, constant(*fittingWidth), -1), LayoutRelation::Equal, 1000, "fitting width");
      } else {
        // Without a given width, a weak pull towards zero makes the root as narrow as stronger
        // constraints allow; the height below is always found this way.
        add(w, LayoutRelation::Equal, LayoutPriority::FittingSizeLevel, "fitting width");
      }
      add(h, LayoutRelation::Equal, LayoutPriority::FittingSizeLevel, "fitting height");
    }
    for (auto& [scroll, size] : contents_) {
      Size current = scroll->contentSize();
      Expression w = Expression{}.add(size.first, 1), h = Expression{}.add(size.second, 1);
      w.constant = -current.width;
      h.constant = -current.height;
      // A content size set by hand holds unless the constraints decide it.
      add(w, LayoutRelation::Equal, kContentStayPriority, "stay");
      add(h, LayoutRelation::Equal, kContentStayPriority, "stay");
    }
    for (View* v : constrained_) {
      Rect current = currentRect(*v);
      const auto& var = vars_[v];
      double values[4] = {current.minX(), current.minY(), current.width(), current.height()};
      LayoutSolver::Variable ids[4] = {var.x, var.y, var.w, var.h};
      for (int k = 0; k < 4; ++k) {
        Expression stay = Expression{}.add(ids[k], 1);
        // Asks each value to stay where it is, plus the offset. Being the weakest wish, it decides
        // only what no other constraint does.
        stay.constant = -(values[k] + stayOffset);
        add(stay, LayoutRelation::Equal, kStayPriority, "stay");
      }
    }
    auto failed = solver.solve();
    if (report) {
      // Logged when the tree's troubles change, not again on every layout.
      std::string lines;
      // Each description ends in a line break, which the splitting loop below needs to find the
      // end of every line.
      for (int tag : failed)
        lines += "unable to satisfy constraint, left out: " + descriptions[tag] + "\n";
      if (lines != root_.unsatisfiedReport_) {
        for (std::size_t at = 0, next; at < lines.size(); at = next + 1) {
          next = lines.find('\n', at);
          Log::warning(lines.substr(at, next - at));
        }
      }
      // Stored even when empty, so a trouble that goes away and comes back is logged again.
      root_.unsatisfiedReport_ = lines;
    }
    values_.clear();
    // Only view and root variables are copied; content sizes are read by their own numbers below.
    int count = static_cast<int>(constrained_.size()) * 4 + (freeRootSize_ ? 2 : 0);
    for (int i = 0; i < count; ++i) values_.push_back(clean(solver.value(i)));
    // The ambiguity probe solves with an offset, and its content sizes must not replace the real
    // ones that apply() uses.
    if (stayOffset == 0) {
      contentSizes_.clear();
      for (auto& [scroll, size] : contents_) {
        contentSizes_[scroll] = {std::max(0.0, clean(solver.value(size.first))),
                                 std::max(0.0, clean(solver.value(size.second)))};
      }
    }
  }

  // Texts that wrap take their height from their width: re-solve while widths move.
  void solveWithText(std::optional<double> fittingWidth) {
    for (View* v : constrained_) {
      // Starts from the present width. If that is 200 and the solve gives 150, the next round asks
      // for the text's height at 150.
      if (v->hasHeightForWidth()) textWidths_[v] = v->bounds().size.width;
    }
    for (int round = 0; round < kTextRounds; ++round) {
      // Troubles are reported only for a solve that can be the last, not for intermediate widths.
      solve(0, fittingWidth, round + 1 == kTextRounds || textWidths_.empty());
      bool moved = false;
      for (auto& [v, width] : textWidths_) {
        double solved = values_[index(v) + 2];
        // Moves of up to a quarter of a unit count as settled, so small differences don't cost
        // another round.
        if (std::abs(solved - width) > 0.25) moved = true, width = solved;
      }
      if (!moved) {
        // The widths settled in a round that didn't report, so the same problem is solved once
        // more for its report.
        if (round + 1 < kTextRounds && !textWidths_.empty()) solve(0, fittingWidth, true);
        return;
      }
    }
  }

  // Needs a finished solve in values_. It solves again with every stay shifted: a width held by
  // constraints remains the same, while one that only its stay decides goes from 120 to 217.
  // Whatever moved is reported as ambiguous.
  void checkAmbiguity(std::optional<double> fittingWidth) {
    std::vector<double> settled = values_;
    solve(kAmbiguityProbe, fittingWidth, false);
    std::string report;
    static const char* const kParts[] = {"left", "top", "width", "height"};
    for (View* v : constrained_) {
      std::string parts;
      for (int k = 0; k < 4; ++k) {
        if (std::abs(settled[index(v) + k] - values_[index(v) + k]) > 1e-6) {
          parts += std::string(parts.empty() ? "" : ",") + kParts[k];
        }
      }
      if (!parts.empty()) report += " " + nameOf(*v) + " (" + parts + ");";
    }
    // The probe's values must not reach apply(), so the settled ones are put back.
    values_ = settled;
    if (!report.empty() && report != root_.ambiguityReport_) {
      Log::warning("ambiguous layout:" + report);
    }
    root_.ambiguityReport_ = report;
  }

  // Turns root coordinates into superview coordinates: a view solved at (30, 35) in a parent at
  // (20, 30) is placed at (10, 5). Negative sizes become 0.
  void apply() {
    for (View* v : constrained_) {
      auto super = v->superview();
      Box parent = box(super.get());
      double px = evaluate(parent.x), py = evaluate(parent.y);
      std::size_t i = index(v);
      Rect frame{values_[i] - px, values_[i + 1] - py, std::max(0.0, values_[i + 2]),
                 std::max(0.0, values_[i + 3])};
      LayoutEngine::placeView(*v, frame);
    }
    for (auto& [scroll, size] : contentSizes_) scroll->setContentSize(size);
  }

  // Valid only with a free root size, after a solve; the two root values follow the views' four
  // each.
  Size rootSize() const {
    std::size_t i = constrained_.size() * 4;
    return {std::max(0.0, values_[i]), std::max(0.0, values_[i + 1])};
  }

 private:
  struct Vars {
    LayoutSolver::Variable x, y, w, h;
  };

  void collect(View* v) {
    views_.push_back(v);
    inTree_.insert(v);
    // The root is left out even when constraints place it, since its position is the origin of
    // this tree and its size is either given or free.
    if (v != &root_ && !v->translatesFrameIntoConstraints()) constrained_.push_back(v);
    for (const auto& sub : v->subviews()) collect(sub.get());
  }

  // Meant for views in constrained_ only; the 0 returned for others is also the first view's
  // index.
  std::size_t index(const View* v) const {
    for (std::size_t i = 0; i < constrained_.size(); ++i) {
      if (constrained_[i] == v) return i * 4;
    }
    return 0;
  }

  // Rounds to six decimals, so 99.9999999998 becomes 100 and solver noise isn't taken for a move.
  static double clean(double value) { return std::round(value * 1e6) / 1e6; }

  // The expression may use only view and root variables, as values_ holds no content sizes. Boxes
  // keep to this, because contentAttribute() never stores its box in boxes_.
  double evaluate(const Expression& e) const {
    double total = e.constant;
    for (const auto& t : e.terms) total += t.coefficient * values_[t.variable];
    return total;
  }

  // Adds up the superviews' origins below the root, to match the solver's coordinates: (10, 5)
  // inside a parent at (20, 30) gives (30, 35).
  Rect currentRect(const View& v) const {
    Rect frame = untransformedFrame(v);
    Point origin = frame.origin;
    for (auto s = v.superview(); s && s.get() != &root_; s = s->superview()) {
      Rect sf = untransformedFrame(*s);
      origin.x += sf.minX();
      origin.y += sf.minY();
    }
    return {origin, frame.size};
  }

  // The box of a view of this tree in the tree's coordinates.
  Box box(const View* v) {
    auto it = boxes_.find(v);
    if (it != boxes_.end()) return it->second;
    Box b;
    if (v == &root_) {
      b = {constant(0), constant(0), constant(root_.bounds().size.width),
           constant(root_.bounds().size.height)};
      if (freeRootSize_) b.w = Expression{}.add(rootW_, 1), b.h = Expression{}.add(rootH_, 1);
    } else if (auto var = vars_.find(v); var != vars_.end()) {
      b = {Expression{}.add(var->second.x, 1), Expression{}.add(var->second.y, 1),
           Expression{}.add(var->second.w, 1), Expression{}.add(var->second.h, 1)};
    } else {
      // A view placed by its frame keeps its size and its offset from the parent, but the parent's
      // box may hold variables, so the view moves along with a constrained parent.
      Box parent = box(v->superview().get());
      Rect f = untransformedFrame(*v);
      b = {sum(parent.x, constant(f.minX())), sum(parent.y, constant(f.minY())),
           constant(f.width()), constant(f.height())};
    }
    boxes_[v] = b;
    return b;
  }

  // A scroll view's content area: at its frame's origin, as large as its content size.
  Expression contentAttribute(ScrollView& scroll, LayoutAttribute a) {
    Box frame = box(&scroll);
    const auto& size = contents_[&scroll];
    Box content{frame.x, frame.y, Expression{}.add(size.first, 1),
                Expression{}.add(size.second, 1)};
    return attributeOf(content, a);
  }

  static Expression attributeOf(const Box& b, LayoutAttribute a) {
    switch (a) {
      case LayoutAttribute::Left:
      case LayoutAttribute::Leading:
        return b.x;
      case LayoutAttribute::Right:
      case LayoutAttribute::Trailing:
        return sum(b.x, b.w);
      case LayoutAttribute::CenterX:
        return sum(b.x, b.w, 0.5);
      case LayoutAttribute::Top:
        return b.y;
      case LayoutAttribute::Bottom:
        return sum(b.y, b.h);
      case LayoutAttribute::CenterY:
        return sum(b.y, b.h, 0.5);
      case LayoutAttribute::Width:
        return b.w;
      case LayoutAttribute::Height:
        return b.h;
    }
    return b.x;
  }

  std::optional<Expression> anchorExpression(const LayoutAnchor& anchor) {
    if (auto view = anchor.view.lock()) {
      // An empty result makes solve() skip the whole constraint, since a view outside the tree has
      // no box here.
      if (!inTree_.count(view.get())) return std::nullopt;
      return attributeOf(box(view.get()), anchor.attribute);
    }
    if (auto guide = anchor.guide.lock()) {
      auto owner = guide->owningView();
      if (!owner || !inTree_.count(owner.get())) return std::nullopt;
      Box ob = box(owner.get());
      // A guide has no variables: its frame enters as constants relative to its owner, which may
      // itself be constrained.
      Rect g = guide->frame();
      Box gb{sum(ob.x, constant(g.minX())), sum(ob.y, constant(g.minY())), constant(g.width()),
             constant(g.height())};
      return attributeOf(gb, anchor.attribute);
    }
    return std::nullopt;
  }

  template <class Add>
  void addIntrinsic(View& v, LayoutSolver::Variable w, LayoutSolver::Variable h, Add& add) {
    // Texts that wrap are measured at the width of the latest round, the others without a width.
    auto text = textWidths_.find(&v);
    Size s = text != textWidths_.end() ? v.intrinsicContentSizeForWidth(text->second)
                                       : v.intrinsicContentSize();
    auto one = [&](LayoutSolver::Variable var, double value, LayoutAxis axis) {
      // A negative size means the view has no intrinsic size on this axis.
      if (value < 0) return;
      Expression e = Expression{}.add(var, 1);
      e.constant = -value;
      std::string what =
          nameOf(v) + (axis == LayoutAxis::Horizontal ? " intrinsic width" : " intrinsic height");
      // One size becomes two wishes: for 80, hugging asks for at most 80 and compression
      // resistance for at least 80, each with its own priority, so a view may stretch more readily
      // than it shrinks, or the reverse.
      add(e, LayoutRelation::LessOrEqual, std::min(1000.0, v.contentHuggingPriority(axis)), what);
      add(e, LayoutRelation::GreaterOrEqual,
          std::min(1000.0, v.compressionResistancePriority(axis)), what);
    };
    one(w, s.width, LayoutAxis::Horizontal);
    one(h, s.height, LayoutAxis::Vertical);
  }

  View& root_;
  bool freeRootSize_;
  std::vector<View*> views_;
  std::vector<View*> constrained_;
  std::unordered_set<const View*> inTree_;
  std::unordered_map<const View*, Vars> vars_;
  std::unordered_map<const View*, Box> boxes_;
  std::unordered_map<const View*, double> textWidths_;
  std::unordered_map<ScrollView*, std::pair<LayoutSolver::Variable, LayoutSolver::Variable>>
      contents_;
  std::unordered_map<ScrollView*, Size> contentSizes_;
  LayoutSolver::Variable rootW_ = -1, rootH_ = -1;
  std::vector<double> values_;
};

void LayoutEngine::placeView(View& view, const Rect& frame) { view.setFrameFromLayout(frame); }

void LayoutEngine::invalidate() {
  // What needs laying out (a frame, the view tree, a text's size) shows differently too.
  ScreenChanges::mark();
  // Makes every root's recorded generation out of date, so each one is laid out again when next
  // asked.
  ++generation();
}

void LayoutEngine::setChecksAmbiguity(bool checks) { checksAmbiguity() = checks; }

void LayoutEngine::layoutIfNeeded(View& view) {
  View* root = &view;
  while (auto super = root->superview()) root = super.get();
  // Hooks run during layout could drop the last other reference to the root.
  auto keep = root->shared_from_this();
  for (int round = 0; round < 3; ++round) {
    if (root->laidOutGeneration_ == generation()) return;
    runUpdateConstraints(*root);
    {
      Pass pass(*root, false);
      if (pass.hasConstrainedViews()) {
        pass.solveWithText(std::nullopt);
        // Must come between solving and applying: the probe's stays read the views' present
        // frames, which apply() changes.
        if (checksAmbiguity()) pass.checkAmbiguity(std::nullopt);
        pass.apply();
      }
    }
    auto before = generation();
    // Recorded before the hooks run, so an invalidation made by placing the views is covered,
    // while one made in layoutSubviews() starts another round.
    root->laidOutGeneration_ = before;
    runLayoutSubviews(*root);
    if (generation() == before) return;
  }
  // After three rounds the tree counts as laid out even if the hooks invalidated it again, which
  // stops views that do so on every layout from looping for ever.
  root->laidOutGeneration_ = generation();
}

// Treats the view as the root, so constraints reaching outside it are skipped. A given width is
// required; frames stay untouched, though pending updateConstraints() calls do run.
Size LayoutEngine::fittingSize(View& view, std::optional<double> width) {
  auto keep = view.shared_from_this();
  runUpdateConstraints(view);
  Pass pass(view, true);
  pass.solveWithText(width);
  return pass.rootSize();
}

}  // namespace platform
