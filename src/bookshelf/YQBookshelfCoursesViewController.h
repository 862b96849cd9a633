#pragma once

#include <memory>
#include <vector>

#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQOfferCourseModel.h"

// The courses of a book, handed over complete by the book's detail: one row each; a row opens
// the course page as opened from the bookshelf.
class YQBookshelfCoursesViewController : public platform::ViewController,
                                         public platform::TableViewDataSource,
                                         public platform::TableViewDelegate {
 public:
  static constexpr const char* kPageName = "bookshelf.courses";
  static constexpr double kRowHeight = 114;
  using Courses = std::vector<std::shared_ptr<YQOfferCourseModel>>;

  explicit YQBookshelfCoursesViewController(Courses courses);
  std::string className() const override { return "YQBookshelfCoursesViewController"; }

  const Courses& courses() const { return courses_; }
  // Replaces the list and reloads the table.
  void setCourses(Courses courses);
  const std::shared_ptr<platform::TableView>& tableView();

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override {
    return kRowHeight;
  }
  void didSelectRowAtIndexPath(platform::TableView&, const platform::IndexPath&) override;

 private:
  Courses courses_;
  std::shared_ptr<platform::TableView> tableView_;
};
