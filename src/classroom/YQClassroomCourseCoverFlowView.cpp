/*
 * Feeds a horizontal collection from three course lists and passes taps, pulls and resting cards
 * on to a weakly held delegate. Groups without courses are left out, so sections() is what turns a
 * section number into a group, and the data source, the insets and the reports all go through it.
 * These methods read the stored lists directly, so a setter has to be followed by reloadData() to
 * keep the collection in step. reloadHistoryCourses() replaces and reloads the previous courses
 * alone.
 */
#include "classroom/YQClassroomCourseCoverFlowView.h"

#include <algorithm>

#include "classroom/YQClassroomCourseCoverFlowLayout.h"
#include "classroom/YQClassroomOfferCourseCell.h"
#include "foundation/YQTool.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Display.h"
#include "platform/ui/Image.h"
#include "records/YQOfferCourseModel.h"

using platform::IndexPath;

std::shared_ptr<YQClassroomCourseCoverFlowView> YQClassroomCourseCoverFlowView::make(
    const platform::Rect& frame) {
  // The constructor is private, which rules out make_shared; the shared pointer has to exist
  // before the view can be handed over as data source and delegate.
  std::shared_ptr<YQClassroomCourseCoverFlowView> view(new YQClassroomCourseCoverFlowView());
  view->setFrame(frame);
  auto collection = std::make_shared<platform::CollectionView>(
      platform::Rect{{0, 0}, frame.size}, std::make_shared<YQClassroomCourseCoverFlowLayout>());
  collection->setDataSource(view);
  collection->setDelegate(view);
  collection->setBackgroundColor(platform::Color::clear());
  collection->setShowsHorizontalScrollIndicator(false);
  collection->registerCellClass<YQClassroomOfferCourseCell>(
      YQClassroomOfferCourseCell::reuseIdentifier());
  view->addSubview(collection);
  collection->makeConstraints([&](platform::ConstraintMaker& make) { make.edges().equalTo(view); });
  view->collectionView_ = collection;
  return view;
}

double YQClassroomCourseCoverFlowView::calculateHeight() {
  return YQClassroomCourseCoverFlowLayout::carouselHeight(platform::Display::main().size().width);
}

void YQClassroomCourseCoverFlowView::setPre_courses(const Courses& courses) {
  preCourses_.assign(courses.rbegin(), courses.rend());
}

// With no previous courses, section 0 is the current group, or the coming group when that one is
// empty too.
std::vector<std::string> YQClassroomCourseCoverFlowView::sections() const {
  std::vector<std::string> groups;
  for (const char* group : {kPreCourses, kCurrentCourses, kNextCourses}) {
    if (!coursesOf(group).empty()) groups.push_back(group);
  }
  return groups;
}

const YQClassroomCourseCoverFlowView::Courses& YQClassroomCourseCoverFlowView::coursesOf(
    const std::string& group) const {
  // A static empty list keeps the returned reference valid for an unknown group.
  static const Courses none;
  if (group == kPreCourses) return preCourses_;
  if (group == kCurrentCourses) return currentCourses_;
  if (group == kNextCourses) return nextCourses_;
  return none;
}

std::shared_ptr<YQOfferCourseModel> YQClassroomCourseCoverFlowView::courseModelAtIndexPath(
    const IndexPath& path) const {
  const auto groups = sections();
  if (path.section >= 0 && path.section < static_cast<int>(groups.size())) {
    const auto& courses = coursesOf(groups[path.section]);
    if (path.item >= 0 && path.item < static_cast<int>(courses.size())) return courses[path.item];
  }
  // A path outside the groups yields a fresh blank course instead of null.
  return std::make_shared<YQOfferCourseModel>();
}

void YQClassroomCourseCoverFlowView::reloadData() {
  // Taken first, so that every card of this reload shows it.
  currentCompleted_ = currentCourses_.empty() || !currentCourses_.front()
                          ? std::nullopt
                          : currentCourses_.front()->completed_content_count;
  const auto groups = sections();
  // The empty-state source is set only while no group has courses, and is taken away again once
  // there are cards.
  if (groups.empty()) {
    collectionView_->setEmptyDataSetSource(
        std::static_pointer_cast<YQClassroomCourseCoverFlowView>(shared_from_this()));
  } else {
    collectionView_->setEmptyDataSetSource(nullptr);
  }
  collectionView_->reloadData();
  collectionView_->reloadEmptyDataSet();
  // Previous courses, when present, are section 0, so section 1 is the current group, or the
  // coming one if there is no current course. The carousel opens on its first card without
  // animation. The layout pass comes first so that the reloaded cards have positions to scroll to.
  if (groups.size() >= 2 && !preCourses_.empty()) {
    collectionView_->layoutIfNeeded();
    collectionView_->scrollToItemAtIndexPath({1, 0}, platform::ScrollPosition::CenteredHorizontally,
                                             false);
  }
}

void YQClassroomCourseCoverFlowView::reloadHistoryCourses(const Courses& courses) {
  // Section 0 is the previous group only while that list has courses. Going from or to an empty
  // list would change the number of sections, which reloading one section can't express.
  if (courses.empty() || preCourses_.empty()) return;
  const auto before = static_cast<long>(preCourses_.size());
  const auto after = static_cast<long>(courses.size());
  setPre_courses(courses);
  collectionView_->reloadSections({0});
  collectionView_->layoutIfNeeded();
  // The reversed list puts newly fetched courses in front. Going from 10 to 20, items 0 to 9 are
  // new and item 10 was the leftmost before, so item 9, its new left neighbour, is centred.
  // Without growth the result is held at 0.
  const int item = static_cast<int>(std::max(after - before - 1, 0L));
  collectionView_->scrollToItemAtIndexPath({0, item},
                                           platform::ScrollPosition::CenteredHorizontally, true);
}

int YQClassroomCourseCoverFlowView::numberOfSectionsInCollectionView(platform::CollectionView&) {
  return static_cast<int>(sections().size());
}

int YQClassroomCourseCoverFlowView::numberOfItemsInSection(platform::CollectionView&, int section) {
  const auto groups = sections();
  if (section < 0 || section >= static_cast<int>(groups.size())) return 0;
  return static_cast<int>(coursesOf(groups[section]).size());
}

platform::CollectionViewCellPtr YQClassroomCourseCoverFlowView::cellForItemAtIndexPath(
    platform::CollectionView& collection, const IndexPath& path) {
  auto cell = std::static_pointer_cast<YQClassroomOfferCourseCell>(
      collection.dequeueReusableCell(YQClassroomOfferCourseCell::reuseIdentifier(), path));
  auto course = courseModelAtIndexPath(path);
  // The count dates from the last reloadData(), so a card made later while scrolling gets the same
  // one.
  cell->setCurrent_course_completed_content_count(currentCompleted_);
  cell->updateWithCourseModel(course);
  cell->setName("course-" + course->course_id.value_or(""));
  return cell;
}

std::optional<platform::EdgeInsets> YQClassroomCourseCoverFlowView::insetForSectionAtIndex(
    platform::CollectionView&, platform::CollectionViewFlowLayout&, int section) {
  return YQClassroomCourseCoverFlowLayout::sectionInset(static_cast<int>(sections().size()),
                                                        section);
}

void YQClassroomCourseCoverFlowView::didSelectItemAtIndexPath(platform::CollectionView&,
                                                              const IndexPath& path) {
  auto owner = delegate.lock();
  const auto groups = sections();
  if (!owner || path.section >= static_cast<int>(groups.size())) return;
  owner->classroomCourseCoverFlowViewDidSelectedCourse(*this, courseModelAtIndexPath(path),
                                                       groups[path.section]);
}

void YQClassroomCourseCoverFlowView::scrollViewWillBeginDecelerating(platform::ScrollView& scroll) {
  // The offset is negative past the left end: -35 is reported, -34 is not.
  if (scroll.contentOffset().x >= -kLeftPull) return;
  if (auto owner = delegate.lock())
    owner->classroomCourseCoverFlowViewScrollToLeftSide(*this, true);
}

void YQClassroomCourseCoverFlowView::scrollViewDidEndDecelerating(platform::ScrollView& scroll) {
  const auto bounds = scroll.bounds();
  // The bounds of a scroll view start at its content offset, so their centre is the visible middle
  // in content coordinates. When no card lies there, nothing is reported.
  auto path = collectionView_->indexPathForItemAtPoint(bounds.center());
  auto owner = delegate.lock();
  const auto groups = sections();
  if (!path || !owner || path->section >= static_cast<int>(groups.size())) return;
  owner->classroomCourseCoverFlowViewCurrentVisibleSection(*this, path->section,
                                                           groups[path->section]);
}

platform::ImagePtr YQClassroomCourseCoverFlowView::imageForEmptyDataSet(platform::ScrollView&) {
  return platform::Image::named("classroom-course-no-course");
}

std::optional<platform::AttributedString> YQClassroomCourseCoverFlowView::titleForEmptyDataSet(
    platform::ScrollView&) {
  return YQTool::attrString(kEmptyTitle, platform::Color::white(), platform::Font::system(15));
}
