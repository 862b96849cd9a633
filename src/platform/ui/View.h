#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/base/ScreenChanges.h"
#include "platform/ui/Color.h"
#include "platform/ui/Constraint.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LayoutAnchor.h"

namespace platform {

class ConstraintMaker;
class GestureRecognizer;
class GraphicsContext;
class Layer;
class ViewController;
class Window;

enum class ContentMode {
  ScaleToFill,
  ScaleAspectFit,
  ScaleAspectFill,
  Redraw,
  Center,
  Top,
  Bottom,
  Left,
  Right,
  TopLeft,
  TopRight,
  BottomLeft,
  BottomRight,
};

// How a view placed by frame follows its superview's size changes (flexible parts share the
// change in proportion to their sizes).
enum AutoresizingMask : unsigned {
  AutoresizingNone = 0,
  AutoresizingFlexibleLeftMargin = 1u << 0,
  AutoresizingFlexibleWidth = 1u << 1,
  AutoresizingFlexibleRightMargin = 1u << 2,
  AutoresizingFlexibleTopMargin = 1u << 3,
  AutoresizingFlexibleHeight = 1u << 4,
  AutoresizingFlexibleBottomMargin = 1u << 5,
};

// Options of View::animate (kept for whoever asks; nothing is drawn).
enum AnimationOptions : unsigned {
  AnimationNone = 0,
  AnimationCurveEaseInOut = 0,
  AnimationCurveEaseIn = 1u << 16,
  AnimationCurveEaseOut = 2u << 16,
  AnimationCurveLinear = 3u << 16,
  AnimationAllowUserInteraction = 1u << 1,
  AnimationBeginFromCurrentState = 1u << 2,
};

// A rectangle on screen and the root of everything shown. Frames are in points in the
// superview's coordinates; every property is kept so that tests and the driver can read it.
// Views are shared: make them with std::make_shared. Subviews and gestures may be added in a
// constructor; constraints are made once the view is owned (and placed in its superview).
class View : public std::enable_shared_from_this<View> {
 public:
  using Ptr = std::shared_ptr<View>;
  static constexpr double kNoIntrinsicMetric = -1;

  View();
  explicit View(const Rect& frame);
  virtual ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // ---- Geometry
  // The frame is the bounding box of the bounds around the centre after the transform.
  // Setting it on a view that is only scaled and moved keeps the transform and fits the bounds.
  Rect frame() const;
  void setFrame(const Rect& frame);
  Rect bounds() const { return bounds_; }
  void setBounds(const Rect& bounds);
  Point center() const { return center_; }
  void setCenter(Point center);
  const Transform& transform() const;
  void setTransform(const Transform& transform);
  unsigned autoresizingMask() const { return autoresizingMask_; }
  void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }

  // ---- Hierarchy
  Ptr superview() const { return superview_ ? superview_->shared_from_this() : nullptr; }
  const std::vector<Ptr>& subviews() const { return subviews_; }
  // Drawing order: by layer z position, then in the order added (last on top).
  std::vector<Ptr> subviewsBackToFront() const;
  void addSubview(const Ptr& view);
  void insertSubview(const Ptr& view, std::size_t index);
  void insertSubviewBelow(const Ptr& view, const Ptr& sibling);
  void insertSubviewAbove(const Ptr& view, const Ptr& sibling);
  void bringSubviewToFront(const Ptr& view);
  void sendSubviewToBack(const Ptr& view);
  void removeFromSuperview();
  bool isDescendantOf(const View* ancestor) const;  // true for the view itself
  // The window this view is in (itself for a window), or nothing.
  std::shared_ptr<Window> window() const;
  Ptr viewWithTag(int tag);

  // ---- Look and behaviour
  const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<Color> color) {
    backgroundColor_ = color;
    ScreenChanges::mark();
  }
  double alpha() const { return alpha_; }
  void setAlpha(double alpha) {
    alpha_ = alpha;
    ScreenChanges::mark();
  }
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden);
  bool clipsToBounds() const;
  void setClipsToBounds(bool clips);
  bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
  void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  // The accessibility identifier: a name that tests and the driver find the view by.
  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  ContentMode contentMode() const { return contentMode_; }
  void setContentMode(ContentMode mode) {
    contentMode_ = mode;
    ScreenChanges::mark();
  }
  const std::optional<Color>& tintColor() const { return tintColor_; }
  void setTintColor(std::optional<Color> color) {
    tintColor_ = color;
    ScreenChanges::mark();
  }
  // The tint the view draws with, as on the phone: its own, else the nearest enclosing view's
  // (a bar's tint reaches its items); nothing when none sets one.
  std::optional<Color> effectiveTintColor() const;
  Layer& layer() const { return *layer_; }
  // A view whose frame (in this view's coordinates) clips this view and its touches.
  const Ptr& maskView() const { return maskView_; }
  void setMaskView(Ptr view) {
    maskView_ = std::move(view);
    ScreenChanges::mark();
  }
  // Hidden, fully transparent, or inside such a view.
  bool isEffectivelyHidden() const;

  // ---- Coordinates (nullptr means the window's coordinates)
  Point convertPointTo(Point point, const View* to) const;
  Point convertPointFrom(Point point, const View* from) const;
  Rect convertRectTo(const Rect& rect, const View* to) const;
  Rect convertRectFrom(const Rect& rect, const View* from) const;

  // ---- Touches
  // The deepest visible, interactive view under `point` (in this view's coordinates).
  virtual Ptr hitTest(Point point);
  virtual bool pointInside(Point point) const;
  void addGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  void removeGestureRecognizer(const std::shared_ptr<GestureRecognizer>& recognizer);
  const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const {
    return gestureRecognizers_;
  }

  // ---- First responder (one for the whole application)
  virtual bool canBecomeFirstResponder() const { return false; }
  bool becomeFirstResponder();
  bool resignFirstResponder();
  bool isFirstResponder() const;
  static Ptr currentFirstResponder();
  // Tests: forgets the first responder without telling it.
  static void forgetFirstResponder();
  // Makes the first responder inside this view resign; `force` skips its consent.
  bool endEditing(bool force);
  // While this view is first responder the keyboard shows (text inputs, or any view with an
  // input view): the input view in place of the keys, the accessory view above them.
  virtual bool showsKeyboard() const { return inputView_ != nullptr; }
  const Ptr& inputView() const { return inputView_; }
  void setInputView(Ptr view) { inputView_ = std::move(view); }
  const Ptr& inputAccessoryView() const { return inputAccessoryView_; }
  void setInputAccessoryView(Ptr view) { inputAccessoryView_ = std::move(view); }

  // ---- Constraint layout
  void makeConstraints(const std::function<void(ConstraintMaker&)>& block);
  void updateConstraints(const std::function<void(ConstraintMaker&)>& block);
  void remakeConstraints(const std::function<void(ConstraintMaker&)>& block);
  const std::vector<ConstraintPtr>& constraints() const { return constraints_; }
  void addConstraint(const ConstraintPtr& constraint);
  void removeConstraint(const ConstraintPtr& constraint);
  void removeAllConstraints();
  // False once the view is placed by constraints; its frame is then the solver's.
  bool translatesFrameIntoConstraints() const { return translatesFrame_; }
  void setTranslatesFrameIntoConstraints(bool translates);
  LayoutAnchor anchor(LayoutAttribute attribute);
  LayoutAnchor leftAnchor() { return anchor(LayoutAttribute::Left); }
  LayoutAnchor rightAnchor() { return anchor(LayoutAttribute::Right); }
  LayoutAnchor topAnchor() { return anchor(LayoutAttribute::Top); }
  LayoutAnchor bottomAnchor() { return anchor(LayoutAttribute::Bottom); }
  LayoutAnchor leadingAnchor() { return anchor(LayoutAttribute::Leading); }
  LayoutAnchor trailingAnchor() { return anchor(LayoutAttribute::Trailing); }
  LayoutAnchor widthAnchor() { return anchor(LayoutAttribute::Width); }
  LayoutAnchor heightAnchor() { return anchor(LayoutAttribute::Height); }
  LayoutAnchor centerXAnchor() { return anchor(LayoutAttribute::CenterX); }
  LayoutAnchor centerYAnchor() { return anchor(LayoutAttribute::CenterY); }

  // The natural size of the content; kNoIntrinsicMetric where there is none.
  virtual Size intrinsicContentSize() const { return {kNoIntrinsicMetric, kNoIntrinsicMetric}; }
  // Content whose height follows the width it is given (wrapping text) answers true and
  // gives its size for a width (0 or less: no limit).
  virtual bool hasHeightForWidth() const { return false; }
  virtual Size intrinsicContentSizeForWidth(double) const { return intrinsicContentSize(); }
  // Call when what intrinsicContentSize() answers has changed.
  void invalidateIntrinsicContentSize();
  double contentHuggingPriority(LayoutAxis axis) const;
  void setContentHuggingPriority(double priority, LayoutAxis axis);
  double compressionResistancePriority(LayoutAxis axis) const;
  void setCompressionResistancePriority(double priority, LayoutAxis axis);

  // The size that fits the content within `size` (default: the intrinsic size, else the frame).
  virtual Size sizeThatFits(Size size) const;
  void sizeToFit();
  // The smallest size of this view's content under its constraints: `width` fixed when given
  // (self-sizing cells and cards), everything else as compressed as the constraints allow.
  Size systemLayoutSizeFitting(std::optional<double> width = std::nullopt);

  // Layout happens when a screen lays out, and on layoutIfNeeded(): the whole tree this view is
  // in is solved (when anything changed) and layoutSubviews() runs from the top down.
  void setNeedsLayout();
  void layoutIfNeeded();
  virtual void layoutSubviews() {}
  // updateConstraints() runs at the start of the next layout (and before the first).
  void setNeedsUpdateConstraints() { needsUpdateConstraints_ = true, setNeedsLayout(); }
  bool needsUpdateConstraints() const { return needsUpdateConstraints_; }
  virtual void updateConstraints() {}

  // ---- Animation: changes take effect at once; the completion runs on the main queue's clock
  // once delay + duration have passed (told true).
  static void animate(double duration, const std::function<void()>& animations,
                      std::function<void(bool)> completion = nullptr);
  static void animate(double duration, double delay, unsigned options,
                      const std::function<void()>& animations,
                      std::function<void(bool)> completion = nullptr);
  static void animateWithSpring(double duration, double delay, double damping, double velocity,
                                unsigned options, const std::function<void()>& animations,
                                std::function<void(bool)> completion = nullptr);
  static void performWithoutAnimation(const std::function<void()>& changes);

  // ---- Custom drawing: draw() runs in the next layout after setNeedsDisplay() (and once when
  // the view is first laid out); what it draws is kept until the next time.
  virtual void draw(GraphicsContext& /*context*/, const Rect& /*rect*/) {}
  void setNeedsDisplay();
  bool needsDisplay() const { return needsDisplay_; }
  const std::shared_ptr<GraphicsContext>& drawing() const { return drawing_; }
  // Runs the draw step when it is due (layout calls it).
  void displayIfNeeded();

  // ---- Snapshot: a view showing what this view shows now (its texts and images, as a picture).
  virtual Ptr snapshotView(bool afterScreenUpdates);

  // ---- Description (dumps, the driver)
  // The class name without namespaces ("View", "YQLoginViewController").
  virtual std::string className() const;
  // Facts for the dump line after class, name and frame: texts, images, states.
  virtual void describe(std::vector<std::string>& facts) const;
  // The texts this view itself shows (not its subviews'), for finding views by text.
  virtual std::vector<std::string> shownTexts() const { return {}; }
  // Names of the images this view itself shows.
  virtual std::vector<std::string> shownImageNames() const { return {}; }

  // The screen whose root view this is, if any.
  std::shared_ptr<ViewController> owningViewController() const { return owner_.lock(); }
  void setOwningViewController(const std::shared_ptr<ViewController>& controller);

 protected:
  // Hooks for subclasses.
  virtual void didAddSubview(const Ptr&) {}
  virtual void willRemoveSubview(const Ptr&) {}
  virtual void didMoveToSuperview() {}
  // The tint this view hands to itself and its subviews (a bar keeps its own in its look).
  virtual std::optional<Color> ownTint() const { return tintColor_; }
  virtual void didMoveToWindow() {}
  virtual void hiddenDidChange() {}
  // Consent to become first responder (after canBecomeFirstResponder()).
  virtual bool shouldBecomeFirstResponder() { return true; }
  virtual void didBecomeFirstResponder() {}
  // Consent to resign; `force` says it will happen anyway.
  virtual bool shouldResignFirstResponder(bool /*force*/) { return true; }
  virtual void didResignFirstResponder() {}

 private:
  friend class LayoutEngine;
  void insertAt(const Ptr& view, std::size_t index);
  static void dropConstraintsAcross(View& leaving);
  void notifyMovedToWindow();
  void setFrameFromLayout(const Rect& frame);
  // Moves and sizes the subviews with autoresizing masks after this view's size changed.
  void resizeSubviews(Size old);

  View* superview_ = nullptr;  // cleared by the superview when it goes
  std::vector<Ptr> subviews_;
  Point center_;
  Rect bounds_;
  std::shared_ptr<Layer> layer_;
  std::optional<Color> backgroundColor_;
  std::optional<Color> tintColor_;
  double alpha_ = 1;
  bool hidden_ = false;
  bool userInteractionEnabled_ = true;
  int tag_ = 0;
  std::string name_;
  ContentMode contentMode_ = ContentMode::ScaleToFill;
  std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers_;
  std::vector<ConstraintPtr> constraints_;
  bool translatesFrame_ = true;
  bool needsUpdateConstraints_ = true;
  double hugging_[2] = {250, 250};
  double compression_[2] = {750, 750};
  std::weak_ptr<ViewController> owner_;
  Ptr inputView_;
  Ptr inputAccessoryView_;
  Ptr maskView_;
  bool needsDisplay_ = true;
  unsigned autoresizingMask_ = AutoresizingNone;
  std::shared_ptr<GraphicsContext> drawing_;
  unsigned long long laidOutGeneration_ = 0;
  std::string unsatisfiedReport_;  // what layout last logged for the tree this view roots
  std::string ambiguityReport_;
};

using ViewPtr = std::shared_ptr<View>;

}  // namespace platform
