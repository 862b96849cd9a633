/*
 * Keeps a tree of rectangles and answers where each lies, which one a touch hits and which one has
 * the keyboard focus. Parents own their children through shared pointers, while children point
 * back with a raw pointer that is cleared on removal or when the parent dies. Changes to geometry,
 * hierarchy or constraints are stored at once and call LayoutEngine::invalidate(); the engine
 * later hands solved frames back through setFrameFromLayout(). Moves between parents go through
 * insertAt(), which also drops constraints that would span two trees. The focus is one weak
 * pointer shared by all views. A view must be owned by a shared_ptr before it is used as a parent,
 * focused or constrained, because those paths call shared_from_this() or weak_from_this().
 */
#include "platform/ui/View.h"

#include <algorithm>
#include <cmath>

#include "platform/base/MainQueue.h"
#include "platform/ui/ClassName.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutEngine.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/SnapshotView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace platform {

namespace {
// Focus moving from one view to another is one change for the keyboard, not a hide and a show.
int focusMoves = 0;
// Tells the keyboard about a focus change, except while becomeFirstResponder() is making the old
// responder resign. That call reports once itself when the new responder is in place.
void focusDidChange() {
  if (focusMoves == 0) Keyboard::current().firstResponderDidChange();
}
}  // namespace

namespace {

// The pointer is weak, so having the focus keeps no view alive, and once the focused view is
// destroyed lock() gives null, which reads as no focus.
std::weak_ptr<View>& firstResponder() {
  static std::weak_ptr<View> responder;
  return responder;
}

// Picks the slot in hugging_ and compression_: 0 for horizontal, 1 for the other axis.
int axisIndex(LayoutAxis axis) { return axis == LayoutAxis::Horizontal ? 0 : 1; }

// Maps a point of `view`'s bounds into its superview's coordinates.
Point toSuper(const View& view, Point p) {
  Rect b = view.bounds();
  // The transform works around the centre of the bounds, so the point is first measured from
  // there. Subtracting the bounds origin accounts for scrolled content: with bounds {0, 50, 100,
  // 100}, centre (50, 50) and no transform, the point (10, 60) has offset (-40, -40) and lands at
  // (10, 10) in the superview.
  Point offset{p.x - b.origin.x - b.size.width / 2, p.y - b.origin.y - b.size.height / 2};
  Point t = view.transform().apply(offset);
  return {view.center().x + t.x, view.center().y + t.y};
}

// Undoes toSuper() by taking its steps in reverse: remove the centre, invert the transform, then
// add back half the size and the bounds origin.
Point fromSuper(const View& view, Point p) {
  Rect b = view.bounds();
  Point t = view.transform().inverted().apply({p.x - view.center().x, p.y - view.center().y});
  return {t.x + b.origin.x + b.size.width / 2, t.y + b.origin.y + b.size.height / 2};
}

const View* rootOf(const View* view) {
  while (auto super = view->superview()) view = super.get();
  return view;
}

// Climbs one superview at a time and stops in the root's own bounds coordinates; the root's centre
// and transform are not applied.
Point toRoot(const View* view, Point p) {
  for (auto super = view->superview(); super; super = view->superview()) {
    p = toSuper(*view, p);
    view = super.get();
  }
  return p;
}

// The chain is gathered from the view upwards, without the root, and then walked backwards,
// because a point can only enter a view from its superview's coordinates.
Point fromRoot(const View* view, Point p) {
  std::vector<const View*> chain;
  for (const View* v = view; v->superview(); v = v->superview().get()) chain.push_back(v);
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) p = fromSuper(**it, p);
  return p;
}

// A rotation or a negative scale can put the corners in any order, so both extremes are searched
// over all four.
Rect boundingBox(const Point (&corners)[4]) {
  double x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const auto& c : corners) {
    x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

// Lists the view first and then its descendants, depth first. The raw pointers hold only as long
// as the tree is left unchanged.
void collectTree(View* view, std::vector<View*>& out) {
  out.push_back(view);
  for (const auto& sub : view->subviews()) collectTree(sub.get(), out);
}

// An anchor on a layout guide counts as one on the view that owns the guide. An anchor whose
// target is gone refers to nothing and gives false.
bool refersInto(const LayoutAnchor& anchor, const std::vector<View*>& views) {
  const View* target = nullptr;
  if (auto v = anchor.view.lock()) {
    target = v.get();
  } else if (auto guide = anchor.guide.lock()) {
    target = guide->owningView().get();
  }
  return target && std::find(views.begin(), views.end(), target) != views.end();
}

}  // namespace

View::View() : layer_(std::make_shared<Layer>()) {}

// Delegates to the default constructor first, because setFrame() reads the transform from layer_,
// which must exist by then.
View::View(const Rect& frame) : View() { setFrame(frame); }

// Subviews and recognizers may outlive this view if someone else holds them, so their raw back
// pointers are cleared here and cannot dangle.
View::~View() {
  for (auto& sub : subviews_) sub->superview_ = nullptr;
  for (auto& g : gestureRecognizers_) g->view_ = nullptr;
}

// ---- Geometry

Rect View::frame() const {
  Size s = bounds_.size;
  if (transform().isIdentity()) {
    return {center_.x - s.width / 2, center_.y - s.height / 2, s.width, s.height};
  }
  // The corners are transformed around the centre and boxed. A 100 by 50 view centred at (100,
  // 100) and turned by 90 degrees answers {75, 50, 50, 100}.
  const Transform& t = transform();
  double w = s.width / 2, h = s.height / 2;
  Point corners[4] = {t.apply({-w, -h}), t.apply({w, -h}), t.apply({-w, h}), t.apply({w, h})};
  return boundingBox(corners).offsetBy(center_.x, center_.y);
}

void View::setFrame(const Rect& frame) {
  Point center = frame.center();
  Size size = frame.size;
  // A view that is only scaled and moved (a zoomed picture) keeps its transform: its bounds and
  // centre are chosen so that frame() answers the frame given.
  const Transform& t = transform();
  // Reverses what frame() will do: for a scale of 2 and the frame {0, 0, 200, 100}, the bounds
  // become 100 by 50 and the centre (100, 50). Zero scales are left out because the division needs
  // a nonzero factor. With those, or with rotation or skew, the given centre and size are stored
  // as they are.
  if (!t.isIdentity() && t.b == 0 && t.c == 0 && t.a != 0 && t.d != 0) {
    center = {center.x - t.tx, center.y - t.ty};
    size = {size.width / std::abs(t.a), size.height / std::abs(t.d)};
  }
  // Stops here when nothing changes, so setting the same frame again does not ask for a new
  // layout.
  if (center == center_ && size == bounds_.size) return;
  Size old = bounds_.size;
  center_ = center;
  bounds_.size = size;
  resizeSubviews(old);
  LayoutEngine::invalidate();
}

// Stores the solver's frame as it is, without compensating for the transform. It marks the screen
// as changed instead of invalidating, since this is the result of a layout; only subviews resized
// by their masks may invalidate, through setFrame().
void View::setFrameFromLayout(const Rect& frame) {
  if (frame.center() != center_ || frame.size != bounds_.size) ScreenChanges::mark();
  Size old = bounds_.size;
  center_ = frame.center();
  bounds_.size = frame.size;
  resizeSubviews(old);
}

// The centre stays put, so a new size grows or shrinks the view around it. A change of origin
// alone shifts where the content appears but leaves the subviews' frames alone, as
// resizeSubviews() returns when the size is the same.
void View::setBounds(const Rect& bounds) {
  if (bounds == bounds_) return;
  Size old = bounds_.size;
  bounds_ = bounds;
  resizeSubviews(old);
  LayoutEngine::invalidate();
}

namespace {
// Shares `delta` among the flexible ones of three lengths (margin, size, margin).
void share(double delta, double lengths[3], const bool flexible[3]) {
  double total = 0;
  int count = 0;
  for (int i = 0; i < 3; ++i) {
    // A negative margin weighs as zero but still counts as flexible.
    if (flexible[i]) total += std::max(0.0, lengths[i]), ++count;
  }
  if (count == 0) return;
  for (int i = 0; i < 3; ++i) {
    if (!flexible[i]) continue;
    // Parts are proportional to the current lengths. With delta 60, lengths {20, 100, 80} and the
    // first two flexible, the total is 120, so they gain 10 and 50 and become {30, 150, 80}. If
    // the flexible lengths are all zero or less, they share the change equally.
    double part = total > 0 ? std::max(0.0, lengths[i]) / total : 1.0 / count;
    lengths[i] += delta * part;
  }
}
}  // namespace

void View::resizeSubviews(Size old) {
  if (old == bounds_.size) return;
  // Walks a copy, which keeps the subviews alive and the loop valid whatever happens to the list
  // meanwhile.
  for (auto& sub : std::vector(subviews_)) {
    unsigned m = sub->autoresizingMask_;
    // Views placed by constraints are skipped: their frames come from the solver, not from their
    // masks.
    if (m == AutoresizingNone || !sub->translatesFrame_) continue;
    Rect f = sub->frame();
    // Near margin, size and far margin are measured against the old size, so together they add up
    // to it. With old width 200 and a subview at x 20 that is 100 wide, they are {20, 100, 80}.
    double h[3] = {f.minX(), f.width(), old.width - f.maxX()};
    const bool hf[3] = {(m & AutoresizingFlexibleLeftMargin) != 0,
                        (m & AutoresizingFlexibleWidth) != 0,
                        (m & AutoresizingFlexibleRightMargin) != 0};
    double v[3] = {f.minY(), f.height(), old.height - f.maxY()};
    const bool vf[3] = {(m & AutoresizingFlexibleTopMargin) != 0,
                        (m & AutoresizingFlexibleHeight) != 0,
                        (m & AutoresizingFlexibleBottomMargin) != 0};
    share(bounds_.size.width - old.width, h, hf);
    share(bounds_.size.height - old.height, v, vf);
    // The far margins need no storing, as they follow from position, size and the new bounds. A
    // shrink larger than the size can absorb stops at zero instead of giving a negative size.
    sub->setFrame({h[0], v[0], std::max(0.0, h[1]), std::max(0.0, v[1])});
  }
}

void View::setCenter(Point center) {
  if (center == center_) return;
  center_ = center;
  LayoutEngine::invalidate();
}

const Transform& View::transform() const { return layer_->transform(); }

void View::setTransform(const Transform& transform) { layer_->setTransform(transform); }

// ---- Hierarchy

void View::addSubview(const Ptr& view) { insertAt(view, subviews_.size()); }

void View::insertSubview(const Ptr& view, std::size_t index) { insertAt(view, index); }

// A sibling that is not among the subviews puts the view on top. The index is counted with the
// view still in the list; insertAt() corrects it if the view already sits lower.
void View::insertSubviewBelow(const Ptr& view, const Ptr& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertAt(view, it == subviews_.end() ? subviews_.size() : it - subviews_.begin());
}

void View::insertSubviewAbove(const Ptr& view, const Ptr& sibling) {
  auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
  insertAt(view, it == subviews_.end() ? subviews_.size() : it - subviews_.begin() + 1);
}

void View::insertAt(const Ptr& view, std::size_t index) {
  // Refusing the view itself and its ancestors keeps the tree free of cycles, which the loops that
  // climb to the root rely on to end.
  if (!view || view.get() == this || isDescendantOf(view.get())) return;
  auto keep = view;
  auto oldWindow = view->window();
  if (auto old = view->superview()) {
    auto& list = old->subviews_;
    auto it = std::find(list.begin(), list.end(), view);
    if (old.get() == this && it != list.end()) {
      std::size_t from = it - list.begin();
      list.erase(it);
      // Taking the view out moves later siblings down by one. In [A, B, C], placing A below C asks
      // for index 2; after the erase it becomes 1 and gives [B, A, C].
      if (index > from) --index;
    } else if (it != list.end()) {
      // Only a change of parent drops constraints and calls willRemoveSubview(); reordering under
      // the same parent keeps the constraints. Both steps run before the erase, while the view is
      // still linked to its old tree.
      dropConstraintsAcross(*view);
      old->willRemoveSubview(view);
      list.erase(it);
    }
  }
  index = std::min(index, subviews_.size());
  subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), view);
  view->superview_ = this;
  // The hooks run once the view is linked, so they see the new tree: parent first, then the view.
  // They also run for a mere reorder, while the window notice goes out only if the window differs.
  didAddSubview(view);
  view->didMoveToSuperview();
  if (view->window() != oldWindow) view->notifyMovedToWindow();
  LayoutEngine::invalidate();
}

void View::dropConstraintsAcross(View& leaving) {
  // A view that leaves its tree takes no constraint with the rest of that tree along.
  std::vector<View*> inside, all;
  // Needs superview_ still set on the leaving view, or the climb to the root would stop there and
  // the rest of the tree would not be searched.
  collectTree(&leaving, inside);
  View* root = &leaving;
  while (root->superview_) root = root->superview_;
  collectTree(root, all);
  for (View* v : all) {
    bool in = std::find(inside.begin(), inside.end(), v) != inside.end();
    std::erase_if(v->constraints_, [&](const ConstraintPtr& c) {
      // A constraint with no second anchor, such as a fixed width, depends on no other view and
      // stays.
      if (!c->hasSecond) return false;
      // Views that leave lose constraints to targets outside the leaving part, including targets
      // that no longer exist. Views that stay lose those pointing into it.
      return in ? !refersInto(c->second, inside) : refersInto(c->second, inside);
    });
  }
}

void View::bringSubviewToFront(const Ptr& view) {
  // Works only on a direct subview. The index is one past the end once the view is taken out, and
  // insertAt() lowers it to match.
  if (view && view->superview().get() == this) insertAt(view, subviews_.size());
}

void View::sendSubviewToBack(const Ptr& view) {
  if (view && view->superview().get() == this) insertAt(view, 0);
}

void View::removeFromSuperview() {
  auto super = superview();
  if (!super) return;
  // The superview's list may hold the last reference, so this one keeps the view alive until the
  // hooks have run.
  auto keep = shared_from_this();
  auto oldWindow = window();
  // Focus is given up while the view is still in the tree. If the responder refuses, the focus is
  // cleared anyway, without didResignFirstResponder(), so that a removed view does not keep it.
  if (auto responder = firstResponder().lock(); responder && responder->isDescendantOf(this)) {
    responder->resignFirstResponder();
    if (firstResponder().lock() == responder) {
      firstResponder().reset();
      focusDidChange();
    }
  }
  dropConstraintsAcross(*this);
  super->willRemoveSubview(keep);
  auto& list = super->subviews_;
  list.erase(std::remove(list.begin(), list.end(), keep), list.end());
  superview_ = nullptr;
  didMoveToSuperview();
  if (oldWindow) notifyMovedToWindow();
  LayoutEngine::invalidate();
}

// Runs from the top down: the view, then the controller it belongs to, then the subviews. The list
// is copied because a hook may add or remove subviews.
void View::notifyMovedToWindow() {
  didMoveToWindow();
  if (auto owner = owner_.lock()) owner->rootViewDidMoveToWindow();
  auto subs = subviews_;
  for (auto& sub : subs) sub->notifyMovedToWindow();
}

bool View::isDescendantOf(const View* ancestor) const {
  for (const View* v = this; v; v = v->superview_) {
    if (v == ancestor) return true;
  }
  return false;
}

std::shared_ptr<Window> View::window() const {
  const View* root = this;
  while (root->superview_) root = root->superview_;
  // Only the root of the tree is tested, so a view has a window just when its topmost ancestor is
  // one.
  auto* window = dynamic_cast<const Window*>(root);
  if (!window) return nullptr;
  return std::static_pointer_cast<Window>(
      std::const_pointer_cast<View>(window->shared_from_this()));
}

View::Ptr View::viewWithTag(int tag) {
  // Searches depth first, starting with the view itself. Tags default to 0, so asking for 0 on an
  // untagged view answers that view.
  if (tag_ == tag) return shared_from_this();
  for (auto& sub : subviews_) {
    if (auto found = sub->viewWithTag(tag)) return found;
  }
  return nullptr;
}

// ---- Look

void View::setHidden(bool hidden) {
  if (hidden_ == hidden) return;
  hidden_ = hidden;
  ScreenChanges::mark();
  if (hidden) {
    // A focused view that gets hidden is asked to resign but may refuse, and then stays first
    // responder; removeFromSuperview() does not allow that.
    if (auto responder = firstResponder().lock(); responder && responder->isDescendantOf(this)) {
      responder->resignFirstResponder();
    }
  }
  hiddenDidChange();
}

bool View::clipsToBounds() const { return layer_->masksToBounds(); }

void View::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

bool View::isEffectivelyHidden() const {
  for (const View* v = this; v; v = v->superview_) {
    // Uses the same alpha limit as hitTest(). Alphas are tested one by one, not multiplied: a view
    // at 0.05 inside another at 0.05 does not count as hidden.
    if (v->hidden_ || v->alpha_ < 0.01) return true;
  }
  return false;
}

// ---- Coordinates

Point View::convertPointTo(Point point, const View* to) const {
  // Both directions pass through the root, so any two views can be converted. With no target the
  // answer stays in the root's coordinates.
  Point inRoot = toRoot(this, point);
  if (!to) return inRoot;
  const View* myRoot = rootOf(this);
  const View* theirRoot = rootOf(to);
  if (myRoot != theirRoot) {
    // Across trees through the screen: each root's frame places it on the screen.
    inRoot = fromSuper(*theirRoot, toSuper(*myRoot, inRoot));
  }
  return fromRoot(to, inRoot);
}

Point View::convertPointFrom(Point point, const View* from) const {
  // Without a source view the point is taken to be in the coordinates of this view's root already.
  if (!from) return fromRoot(this, point);
  return from->convertPointTo(point, this);
}

// Converts all four corners and boxes them, so under rotation the result can be larger than the
// rectangle: a 10 by 10 square turned by 45 degrees gives about 14.1 by 14.1.
Rect View::convertRectTo(const Rect& r, const View* to) const {
  Point corners[4] = {
      convertPointTo({r.minX(), r.minY()}, to), convertPointTo({r.maxX(), r.minY()}, to),
      convertPointTo({r.minX(), r.maxY()}, to), convertPointTo({r.maxX(), r.maxY()}, to)};
  return boundingBox(corners);
}

Rect View::convertRectFrom(const Rect& r, const View* from) const {
  Point corners[4] = {
      convertPointFrom({r.minX(), r.minY()}, from), convertPointFrom({r.maxX(), r.minY()}, from),
      convertPointFrom({r.minX(), r.maxY()}, from), convertPointFrom({r.maxX(), r.maxY()}, from)};
  return boundingBox(corners);
}

// ---- Touches

std::optional<Color> View::effectiveTintColor() const {
  for (const View* view = this; view; view = view->superview_) {
    // Asks through the virtual ownTint(), so a subclass can keep its tint from reaching its
    // subviews.
    if (auto tint = view->ownTint()) return tint;
  }
  return std::nullopt;
}

View::Ptr View::hitTest(Point point) {
  if (hidden_ || !userInteractionEnabled_ || alpha_ < 0.01) return nullptr;
  // The point must be inside this view before its subviews are tried, so by default a subview gets
  // no touch where it sticks out of its parent.
  if (!pointInside(point)) return nullptr;
  auto subs = subviewsBackToFront();
  // Goes from the topmost subview down, and the first hit wins. The point is converted into each
  // subview's coordinates before it is asked.
  for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
    if (auto hit = (*it)->hitTest(fromSuper(**it, point))) return hit;
  }
  return shared_from_this();
}

bool View::pointInside(Point point) const {
  if (!bounds_.contains(point)) return false;
  // Masks are tested in coordinates that start at the corner of the bounds: with a bounds origin
  // of (0, 50), the point (10, 60) is tested as (10, 10).
  Point inLayer{point.x - bounds_.minX(), point.y - bounds_.minY()};
  if (!layer_->maskAllows(inLayer, {{0, 0}, bounds_.size})) return false;
  return !maskView_ || maskView_->frame().contains(inLayer);
}

std::vector<View::Ptr> View::subviewsBackToFront() const {
  auto ordered = subviews_;
  // The sort must be stable so that subviews with equal z positions keep the order they were added
  // in.
  std::stable_sort(ordered.begin(), ordered.end(), [](const Ptr& a, const Ptr& b) {
    return a->layer().zPosition() < b->layer().zPosition();
  });
  return ordered;
}

void View::addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  if (!recognizer) return;
  // A recognizer belongs to one view at a time, so it is taken from its old one first. Adding it
  // again to the same view moves it to the end instead of listing it twice.
  if (auto old = recognizer->view()) old->removeGestureRecognizer(recognizer);
  recognizer->view_ = this;
  gestureRecognizers_.push_back(recognizer);
}

void View::removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer) {
  auto& list = gestureRecognizers_;
  auto it = std::find(list.begin(), list.end(), recognizer);
  if (it == list.end()) return;
  // The back pointer is cleared before the erase, which may drop the last reference to the
  // recognizer.
  recognizer->view_ = nullptr;
  list.erase(it);
}

// ---- First responder

bool View::becomeFirstResponder() {
  if (!canBecomeFirstResponder()) return false;
  auto current = firstResponder().lock();
  // A view that already has the focus succeeds without any hook or keyboard notice.
  if (current.get() == this) return true;
  if (!shouldBecomeFirstResponder()) return false;
  // While the count is raised, the old responder's resignation stays silent, so the keyboard hears
  // of the move once, below. If the old responder refuses, it keeps the focus and this call fails.
  ++focusMoves;
  bool resigned = !current || current->resignFirstResponder();
  --focusMoves;
  if (!resigned) return false;
  // Set before the hook, so that isFirstResponder() is already true inside
  // didBecomeFirstResponder().
  firstResponder() = weak_from_this();
  didBecomeFirstResponder();
  focusDidChange();
  return true;
}

bool View::resignFirstResponder() {
  // A view without the focus has nothing to give up, and that counts as success.
  if (!isFirstResponder()) return true;
  if (!shouldResignFirstResponder(false)) return false;
  // The hook may release the last outside reference, so the view is held until the method is done.
  auto keep = shared_from_this();
  firstResponder().reset();
  didResignFirstResponder();
  focusDidChange();
  return true;
}

bool View::isFirstResponder() const { return firstResponder().lock().get() == this; }

View::Ptr View::currentFirstResponder() { return firstResponder().lock(); }

void View::forgetFirstResponder() { firstResponder().reset(); }

bool View::endEditing(bool force) {
  auto responder = firstResponder().lock();
  if (!responder || !responder->isDescendantOf(this)) return true;
  if (!force) return responder->resignFirstResponder();
  // The view is still told, with force true, but its answer is ignored. The steps after it repeat
  // those of resignFirstResponder(), which would stop at a refusal.
  responder->shouldResignFirstResponder(true);
  firstResponder().reset();
  responder->didResignFirstResponder();
  focusDidChange();
  return true;
}

// ---- Constraints

void View::makeConstraints(const std::function<void(ConstraintMaker&)>& block) {
  // shared_from_this() needs an owner, so this cannot be called from a constructor. The block only
  // fills the maker; install() then applies what was described.
  ConstraintMaker maker(shared_from_this(), ConstraintMaker::Mode::Make);
  block(maker);
  maker.install();
}

void View::updateConstraints(const std::function<void(ConstraintMaker&)>& block) {
  ConstraintMaker maker(shared_from_this(), ConstraintMaker::Mode::Update);
  block(maker);
  maker.install();
}

void View::remakeConstraints(const std::function<void(ConstraintMaker&)>& block) {
  ConstraintMaker maker(shared_from_this(), ConstraintMaker::Mode::Remake);
  block(maker);
  maker.install();
}

void View::addConstraint(const ConstraintPtr& constraint) {
  if (!constraint) return;
  if (std::find(constraints_.begin(), constraints_.end(), constraint) == constraints_.end()) {
    constraints_.push_back(constraint);
  }
  // Happens even if the constraint was already listed. From here on the autoresizing mask is
  // ignored, and removing constraints does not turn it back on; only
  // setTranslatesFrameIntoConstraints() does.
  translatesFrame_ = false;
  LayoutEngine::invalidate();
}

void View::removeConstraint(const ConstraintPtr& constraint) {
  constraints_.erase(std::remove(constraints_.begin(), constraints_.end(), constraint),
                     constraints_.end());
  LayoutEngine::invalidate();
}

void View::removeAllConstraints() {
  constraints_.clear();
  LayoutEngine::invalidate();
}

void View::setTranslatesFrameIntoConstraints(bool translates) {
  translatesFrame_ = translates;
  LayoutEngine::invalidate();
}

LayoutAnchor View::anchor(LayoutAttribute attribute) {
  LayoutAnchor a;
  // Anchors refer to the view weakly, so a constraint does not keep its target alive.
  a.view = weak_from_this();
  a.attribute = attribute;
  return a;
}

void View::invalidateIntrinsicContentSize() { LayoutEngine::invalidate(); }

double View::contentHuggingPriority(LayoutAxis axis) const { return hugging_[axisIndex(axis)]; }

void View::setContentHuggingPriority(double priority, LayoutAxis axis) {
  hugging_[axisIndex(axis)] = priority;
  LayoutEngine::invalidate();
}

double View::compressionResistancePriority(LayoutAxis axis) const {
  return compression_[axisIndex(axis)];
}

void View::setCompressionResistancePriority(double priority, LayoutAxis axis) {
  compression_[axisIndex(axis)] = priority;
  LayoutEngine::invalidate();
}

// The offered size is not used here. Each axis is decided alone: an intrinsic size of {80, -1}
// with bounds of 50 by 20 gives 80 by 20.
Size View::sizeThatFits(Size) const {
  Size intrinsic = intrinsicContentSize();
  Size current = bounds_.size;
  return {intrinsic.width >= 0 ? intrinsic.width : current.width,
          intrinsic.height >= 0 ? intrinsic.height : current.height};
}

// Keeps the top left corner of the frame rather than the centre, so the view grows to the right
// and down.
void View::sizeToFit() {
  Size fit = sizeThatFits(bounds_.size);
  Rect f = frame();
  setFrame({f.origin, fit});
}

Size View::systemLayoutSizeFitting(std::optional<double> width) {
  return LayoutEngine::fittingSize(*this, width);
}

void View::setNeedsLayout() { LayoutEngine::invalidate(); }

void View::layoutIfNeeded() { LayoutEngine::layoutIfNeeded(*this); }

// ---- Animation

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  animate(duration, 0, AnimationNone, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned, const std::function<void()>& animations,
                   std::function<void(bool)> completion) {
  // The changes are in place when this returns; only the completion waits. A negative delay or
  // duration counts as zero, so -1 and 0.3 wait 0.3, and the completion is told true.
  if (animations) animations();
  MainQueue::shared().after(std::max(0.0, delay) + std::max(0.0, duration),
                            [completion = std::move(completion)] {
                              if (completion) completion(true);
                            });
}

// Damping and velocity have no effect, and the completion comes after delay plus duration as with
// a plain animation.
void View::animateWithSpring(double duration, double delay, double, double, unsigned options,
                             const std::function<void()>& animations,
                             std::function<void(bool)> completion) {
  animate(duration, delay, options, animations, std::move(completion));
}

void View::performWithoutAnimation(const std::function<void()>& changes) {
  if (changes) changes();
}

// ---- Snapshot and description

View::Ptr View::snapshotView(bool afterScreenUpdates) {
  // Runs any pending layout first, so the snapshot shows the frames after recent changes.
  if (afterScreenUpdates) layoutIfNeeded();
  return SnapshotView::of(*this);
}

// typeid on a polymorphic object gives the class of the actual object, so subclasses get their own
// name without overriding this.
std::string View::className() const { return shortClassName(typeid(*this)); }

// Adds a fact only where the view differs from the plain case, in a fixed order, which keeps dumps
// short and comparable.
void View::describe(std::vector<std::string>& facts) const {
  if (backgroundColor_ && !backgroundColor_->isClear())
    facts.push_back("bg=" + backgroundColor_->hex());
  if (alpha_ < 1) facts.push_back("alpha=" + formatNumber(alpha_));
  if (hidden_) facts.push_back("hidden");
  // Only where it matters: what holds views or handles touches.
  bool handles = !subviews_.empty() || !gestureRecognizers_.empty();
  if (!userInteractionEnabled_ && handles) facts.push_back("noninteractive");
  if (tag_ != 0) facts.push_back("tag=" + std::to_string(tag_));
  if (layer_->cornerRadius() > 0) facts.push_back("radius=" + formatNumber(layer_->cornerRadius()));
  if (layer_->borderWidth() > 0) {
    facts.push_back("border=" + formatNumber(layer_->borderWidth()) +
                    (layer_->borderColor() ? " " + layer_->borderColor()->hex() : ""));
  }
  if (!transform().isIdentity()) facts.push_back("transform=" + platform::describe(transform()));
  if (!layer_->transform3D().isIdentity())
    facts.push_back("transform3D=" + platform::describe(layer_->transform3D()));
  if (layer_->zPosition() != 0) facts.push_back("z=" + formatNumber(layer_->zPosition()));
  if (layer_->mask()) facts.push_back("masked-corners=" + std::to_string(layer_->mask()->corners));
  if (layer_->maskLayer() || maskView_) facts.push_back("masked");
  if (drawing_) {
    std::string drew;
    // Operations are joined in the order they were drawn, so two of them read as drew[first;
    // second].
    for (const auto& op : drawing_->operations())
      drew += (drew.empty() ? "" : "; ") + op.describe();
    facts.push_back("drew[" + drew + "]");
  }
  if (isFirstResponder()) facts.push_back("first-responder");
}

void View::setNeedsDisplay() {
  needsDisplay_ = true;
  LayoutEngine::invalidate();
}

void View::displayIfNeeded() {
  // A view with empty bounds keeps its flag, so it is drawn in a later layout once it has a size.
  if (!needsDisplay_ || bounds_.isEmpty()) return;
  // Cleared before draw(), so a setNeedsDisplay() made while drawing is kept for the next layout.
  needsDisplay_ = false;
  auto context = std::make_shared<GraphicsContext>();
  draw(*context, bounds_);
  // The new drawing replaces the old one whole. If nothing was drawn, null is stored and
  // describe() leaves the fact out.
  drawing_ = context->empty() ? nullptr : context;
}

void View::setOwningViewController(const std::shared_ptr<ViewController>& controller) {
  // Held weakly, so the view does not keep its controller alive.
  owner_ = controller;
}

}  // namespace platform
