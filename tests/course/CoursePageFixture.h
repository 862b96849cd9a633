#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "TheoryFixture.h"
#include "course/YQClassroomCoursePageViewController.h"
#include "records/YQCourseMissionModel.h"

// What the course map hears from a course page.
struct CourseMapListener : YQClassroomCoursePageViewControllerDelegate {
  int updates = 0;
  void coursePageViewControllerDidCourseUpdate(YQClassroomCoursePageViewController&) override {
    ++updates;
  }
};

// A course "c9" of two sections for child "b1" against a local service that answers every
// write with 200; the section guide already seen. `open` pushes a page over a plain screen.
struct CoursePageFixture : TheoryFixture {
  nlohmann::json course;
  nlohmann::json sections;
  std::shared_ptr<CourseMapListener> listener = std::make_shared<CourseMapListener>();
  std::shared_ptr<YQClassroomCoursePageViewController> page;

  explicit CoursePageFixture(platform::Size size = {375, 667});
  ~CoursePageFixture();

  // Serves `course` (null: a failure) and `sections` as they are now.
  void answer();
  std::shared_ptr<YQClassroomCoursePageViewController> open(
      int form = 0, std::shared_ptr<YQCourseMissionModel> mission = nullptr);
  void settle();
  // Runs the clock on and answers what it started.
  void advance(double seconds);
  std::vector<platform::testing::RecordedRequest> writes() const;
  // The body of the one write to `path` (null when there is none or more than one).
  nlohmann::json writeTo(const std::string& path) const;
  // The screen presented over the page, or the root of a presented navigation controller.
  platform::ViewControllerPtr presented() const;
  template <class T>
  std::shared_ptr<T> presentedAs() const {
    return std::dynamic_pointer_cast<T>(presented());
  }
  std::shared_ptr<YQClassroomCourseViewController> sectionPage(std::size_t index) const {
    return page->pages().at(index);
  }
};

nlohmann::json courseAnswer(int sections = 2, int completed = 0);
nlohmann::json sectionAnswer(const std::string& id, nlohmann::json sort, int practice,
                             int completed = 0);
std::shared_ptr<YQCourseMissionModel> missionOf(const std::string& type, bool enforce = true,
                                                bool completed = false);
