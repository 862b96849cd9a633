/*
 * Shows a sequence of pictures in a popup window and moves through it by taps. showWithIdentify
 * stores the guide's id, on which the pictures, the layout, the closing step and the stored flag
 * all depend. Guide 1 is a single image view; any other id gets a scroll view with two pages, the
 * first part on the lower page and the second on the upper one. Taps advance an index per part,
 * and running past the last picture either scrolls up to the second part or dismisses the guide.
 */
#include "coursemapviews/YQClassroomCourseMapGuideView.h"

#include "coursemapviews/YQPopupWindow.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/Display.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace {
std::vector<platform::ImagePtr> images(std::initializer_list<const char*> names) {
  std::vector<platform::ImagePtr> out;
  for (const char* name : names) out.push_back(platform::Image::named(name));
  return out;
}

std::shared_ptr<platform::ImageView> guideImageView(platform::ImagePtr first,
                                                    std::function<void()> tapped) {
  auto view = std::make_shared<platform::ImageView>(std::move(first));
  view->setContentMode(platform::ContentMode::ScaleAspectFill);
  view->setUserInteractionEnabled(true);
  view->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>(
      [tapped = std::move(tapped)](platform::GestureRecognizer&) { tapped(); }));
  return view;
}
}  // namespace

const std::vector<platform::ImagePtr>& YQClassroomCourseMapGuideView::firstSectionImages() {
  // The choice is made once per object, so guideId must have its final value before the first call
  // of an image or image view accessor.
  if (!imagesChosen_) {
    imagesChosen_ = true;
    if (guideId == 1) {
      firstSectionImages_ =
          images({"classroom-course-section-guide1", "classroom-course-section-guide2",
                  "classroom-course-section-guide3", "classroom-course-section-guide4"});
    } else {
      firstSectionImages_ = images({"classroom-course-map-guide1", "classroom-course-map-guide2",
                                    "classroom-course-map-guide3", "classroom-course-map-guide4",
                                    "classroom-course-map-guide5"});
      secondSectionImages_ = images({"classroom-course-map-guide6", "classroom-course-map-guide7"});
    }
  }
  return firstSectionImages_;
}

const std::vector<platform::ImagePtr>& YQClassroomCourseMapGuideView::secondSectionImages() {
  // Both lists are filled in one go, so asking for the first also prepares the second. For guide 1
  // the second stays empty.
  firstSectionImages();
  return secondSectionImages_;
}

const std::shared_ptr<platform::ScrollView>& YQClassroomCourseMapGuideView::scrollView() {
  if (!scrollView_) {
    scrollView_ = std::make_shared<platform::ScrollView>();
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setShowsVerticalScrollIndicator(false);
    scrollView_->setScrollEnabled(false);
    scrollView_->setContentInsetAdjustmentBehavior(platform::ContentInsetAdjustment::Never);
  }
  return scrollView_;
}

const std::shared_ptr<platform::ImageView>& YQClassroomCourseMapGuideView::firstSectionImageView() {
  if (!firstSectionImageView_) {
    firstSectionIndex = 0;
    const auto& pictures = firstSectionImages();
    // The tap handler holds a plain this: the guide owns the view, and a shared pointer here would
    // close an ownership cycle.
    firstSectionImageView_ = guideImageView(pictures.empty() ? nullptr : pictures.front(),
                                            [this] { nextImageOfFirstSection(); });
  }
  return firstSectionImageView_;
}

const std::shared_ptr<platform::ImageView>&
YQClassroomCourseMapGuideView::secondSectionImageView() {
  if (!secondSectionImageView_) {
    secondSectionIndex = 0;
    const auto& pictures = secondSectionImages();
    secondSectionImageView_ = guideImageView(pictures.empty() ? nullptr : pictures.front(),
                                             [this] { nextImageOfSectionSection(); });
  }
  return secondSectionImageView_;
}

void YQClassroomCourseMapGuideView::showWithIdentify(long identify, std::function<void()> done) {
  // Stored before anything else, because the accessors below pick their pictures by it. No flag is
  // checked here: the guide shows even if its flag is already stored.
  guideId = identify;
  doneHandler = std::move(done);
  const auto screen = platform::Display::main().size();
  const double w = screen.width;
  const double h = screen.height;
  auto self = shared_from_this();
  if (guideId == 1) {
    auto window = YQPopupWindow::make({0, 0, w, h});
    // The member is a weak reference; the local pointer holds the window while it is being filled.
    window_ = window;
    window->addSubview(self);
    setFrame(window->bounds());
    addSubview(firstSectionImageView());
    firstSectionImageView()->setFrame(frame());
    return;
  }
  auto window = YQPopupWindow::make({0, 0, w, h - kUncoveredBottom});
  window_ = window;
  window->addSubview(self);
  setFrame(window->bounds());
  addSubview(scrollView());
  scrollView()->setFrame(frame());
  scrollView()->setDelegate(
      std::static_pointer_cast<YQClassroomCourseMapGuideView>(shared_from_this()));
  scrollView()->addSubview(secondSectionImageView());
  scrollView()->addSubview(firstSectionImageView());
  // The pages keep the full screen height although the window is 44 shorter. On a screen 667 high
  // the window shows 623, so the starting offset of 667 displays 667 to 1290 of the 1334 high
  // content, and the lowest 44 of the picture are cut off.
  secondSectionImageView()->setFrame({0, 0, w, h});
  firstSectionImageView()->setFrame({0, h, w, h});
  scrollView()->setContentSize({0, 2 * h});
  scrollView()->setContentOffset({0, h}, false);
}

void YQClassroomCourseMapGuideView::nextImageOfFirstSection() {
  // The index is raised before the test. With five pictures, four taps show indices 1 to 4 and the
  // fifth reaches 5, which ends the part.
  ++firstSectionIndex;
  const auto& pictures = firstSectionImages();
  if (firstSectionIndex < pictures.size()) {
    firstSectionImageView()->setImage(pictures[firstSectionIndex]);
    return;
  }
  if (guideId == 1) {
    dismiss();
  } else {
    // User scrolling is switched off, so this call is what brings the second part into view.
    scrollView()->setContentOffset({0, 0}, true);
  }
}

void YQClassroomCourseMapGuideView::nextImageOfSectionSection() {
  ++secondSectionIndex;
  const auto& pictures = secondSectionImages();
  if (secondSectionIndex >= pictures.size()) {
    dismiss();
  } else {
    secondSectionImageView()->setImage(pictures[secondSectionIndex]);
  }
}

void YQClassroomCourseMapGuideView::dismiss() {
  // Keeps the guide alive to the end: its window held the last reference.
  auto self = shared_from_this();
  // The block refers to the local self, so it relies on being run before dismiss returns.
  View::animate(0.3, [&] {
    YQPopupWindow::tearDown(window_, self, nullptr);
    // Stored ahead of the done handler, so a handler that reads the flag already finds it set.
    platform::UserDefaults::standard().setBool(guideId == 1 ? kCourseSectionFlag : kCourseMapFlag,
                                               true);
    if (doneHandler) doneHandler();
  });
}
