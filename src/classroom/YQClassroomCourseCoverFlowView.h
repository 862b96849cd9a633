#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "classroom/YQClassroomCourseCoverFlowViewDelegate.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/EmptyDataSetView.h"
#include "platform/ui/View.h"

class YQOfferCourseModel;

// The course carousel: a child's previous, current and coming courses as one row of cards in
// up to three groups, the middle card full size. It holds only what its owner gives it; the
// setters take effect at the next reloadData().
class YQClassroomCourseCoverFlowView : public platform::View,
                                       public platform::CollectionViewDataSource,
                                       public platform::CollectionViewDelegateFlowLayout,
                                       public platform::EmptyDataSetSource {
 public:
  using Courses = std::vector<std::shared_ptr<YQOfferCourseModel>>;
  static constexpr const char* kPreCourses = "pre_courses";
  static constexpr const char* kCurrentCourses = "current_courses";
  static constexpr const char* kNextCourses = "next_courses";
  static constexpr const char* kEmptyTitle = "课程正在紧张制作中，敬请期待...";
  // A deceleration that starts further past the left end than this asks for older courses.
  static constexpr double kLeftPull = 34;

  static std::shared_ptr<YQClassroomCourseCoverFlowView> make(const platform::Rect& frame);
  static double calculateHeight();

  std::weak_ptr<YQClassroomCourseCoverFlowViewDelegate> delegate;

  const Courses& pre_courses() const { return preCourses_; }
  // Kept newest first: the reverse of the service's order.
  void setPre_courses(const Courses& courses);
  const Courses& current_courses() const { return currentCourses_; }
  void setCurrent_courses(const Courses& courses) { currentCourses_ = courses; }
  const Courses& next_courses() const { return nextCourses_; }
  void setNext_courses(const Courses& courses) { nextCourses_ = courses; }
  const std::optional<double>& current_course_completed_content_count() const {
    return currentCompleted_;
  }

  void reloadData();
  // The first previous courses followed by every page fetched since, in the service's order.
  void reloadHistoryCourses(const Courses& courses);
  std::vector<std::string> sections() const;
  std::shared_ptr<YQOfferCourseModel> courseModelAtIndexPath(const platform::IndexPath& path) const;
  const std::shared_ptr<platform::CollectionView>& collectionView() const {
    return collectionView_;
  }

  // Collection.
  int numberOfSectionsInCollectionView(platform::CollectionView&) override;
  int numberOfItemsInSection(platform::CollectionView&, int section) override;
  platform::CollectionViewCellPtr cellForItemAtIndexPath(platform::CollectionView&,
                                                         const platform::IndexPath&) override;
  std::optional<platform::EdgeInsets> insetForSectionAtIndex(platform::CollectionView&,
                                                             platform::CollectionViewFlowLayout&,
                                                             int section) override;
  void didSelectItemAtIndexPath(platform::CollectionView&, const platform::IndexPath&) override;
  void scrollViewWillBeginDecelerating(platform::ScrollView&) override;
  void scrollViewDidEndDecelerating(platform::ScrollView&) override;

  // Empty state.
  platform::ImagePtr imageForEmptyDataSet(platform::ScrollView&) override;
  std::optional<platform::AttributedString> titleForEmptyDataSet(platform::ScrollView&) override;
  double spaceHeightForEmptyDataSet(platform::ScrollView&) override { return 34; }

  std::string className() const override { return "YQClassroomCourseCoverFlowView"; }

 private:
  YQClassroomCourseCoverFlowView() = default;
  const Courses& coursesOf(const std::string& group) const;

  Courses preCourses_;
  Courses currentCourses_;
  Courses nextCourses_;
  std::optional<double> currentCompleted_;
  std::shared_ptr<platform::CollectionView> collectionView_;
};
