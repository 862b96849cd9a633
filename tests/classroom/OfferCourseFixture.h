#pragma once

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ClassroomFixture.h"

class YQClassroomOfferCoursePageController;
class YQClassroomOfferCourseListViewController;

// The pages of course 101 pushed on a tab, signed in with one current child ("1"), on Wi-Fi,
// against a local service that lists `contents` and accepts progress reports.
struct OfferCourseFixture : ClassroomFixture {
  static constexpr const char* kContentsPath = "/syw/v2/courses/101/contents";
  static constexpr const char* kProgressPath = "/syw/v2/babies/1/courses/101/contents/[^/]+";

  std::shared_ptr<platform::ViewController> root;  // the pages are pushed over it
  std::shared_ptr<YQClassroomOfferCoursePageController> page;
  std::vector<nlohmann::json> progressPosts;  // user info of each progress notification

  explicit OfferCourseFixture(double width = 375);
  ~OfferCourseFixture();

  // Pushes the pages of a course with these contents and turns to the list.
  void open(const nlohmann::json& contents, const nlohmann::json& course = nullptr);
  void push(std::shared_ptr<YQClassroomOfferCoursePageController> pages);
  std::shared_ptr<YQClassroomOfferCourseListViewController> list() const;
  // Scrolls the strip so its left edge is at `x`.
  void scrollTo(double x);
  void tap(const std::shared_ptr<platform::View>& view);
  std::size_t progressReports() const { return service.requests("PUT", kProgressPath).size(); }
  // The current screen width.
  double width() const;

  // Contents of each kind, open and unread unless changed.
  static nlohmann::json video(const std::string& id);
  static nlohmann::json cloudVideo(const std::string& id, const std::string& vid);
  static nlohmann::json audio(const std::string& id, const std::string& address);
  static nlohmann::json article(const std::string& id);
};
