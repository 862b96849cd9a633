/*
 * Declares a screen that is also the data source and delegate of its own table, so the table's
 * questions reach the object that holds the report. Other code can replace relateCourse, while the
 * report and the layout flag can only be read from outside. The star count, the star picture and
 * the share link are static functions of their arguments, so they can be called without a screen.
 */
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "records/YQCourseReportModel.h"
#include "records/YQOfferCourseModel.h"

// Incomplete types are enough because this header only holds shared pointers to them; code that
// calls their members has to include the full headers.
class YQClassroomApi;
class YQClassroomCourseReportDurationView;
class YQShareAppView;

// The report of a finished course: the score as a number and as stars, the time spent with
// its audio and video, the sentences learnt, and a button that shares the course with a
// report link.
class YQClassroomCourseReportViewController : public platform::ViewController,
                                              public platform::TableViewDataSource,
                                              public platform::TableViewDelegate {
 public:
  static constexpr const char* kDefaultShareText = "我们正在使用书芽屋学习，快来跟我们一起学习吧";

  YQClassroomCourseReportViewController();
  ~YQClassroomCourseReportViewController() override;

  // The course page's own record.
  std::shared_ptr<YQOfferCourseModel> relateCourse;
  // Null until report_ is set. The result refers to the member itself, so a caller that needs the
  // same report across a reload should copy the pointer.
  const std::shared_ptr<YQCourseReportModel>& report() const { return report_; }
  bool tableViewLayoutFlag() const { return tableViewLayoutFlag_; }

  // Stars (in halves) for a score, and the picture of the star at position 1 … 5.
  static double starsForScore(double score);
  // Position counts from 1, while an index into starsView() counts from 0, so a loop over that
  // vector has to add one.
  static std::string starImageName(double stars, int position);
  // The link shared for a course: its page with the report mark and the in-app address.
  static std::string shareLink(const YQOfferCourseModel& course);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  void shareAction();
  void backAction();

  const std::shared_ptr<platform::Button>& closeButton();
  const std::shared_ptr<platform::ScrollView>& scrollView();
  const std::shared_ptr<platform::View>& contentView();
  const std::shared_ptr<platform::Label>& scoreLabel();
  // Const, unlike the other view accessors, and it hands out the vector as it stands: empty until
  // the stars have been added.
  const std::vector<std::shared_ptr<platform::ImageView>>& starsView() const { return stars_; }
  const std::shared_ptr<YQClassroomCourseReportDurationView>& audioDurationView();
  const std::shared_ptr<YQClassroomCourseReportDurationView>& videoDurationView();
  const std::shared_ptr<platform::TableView>& tableView();
  const std::shared_ptr<platform::View>& bottomView();
  const std::shared_ptr<platform::Button>& shareButton();
  const std::shared_ptr<YQShareAppView>& shareView();

  int numberOfRowsInSection(platform::TableView&, int section) override;
  platform::TableViewCellPtr cellForRowAtIndexPath(platform::TableView&,
                                                   const platform::IndexPath&) override;
  std::optional<double> heightForRowAtIndexPath(platform::TableView&,
                                                const platform::IndexPath&) override;

 private:
  void setupViews();
  void loadCourseReport();
  void updateViews();
  void updateStarsWithScore(double score);
  void remakeConstraintsWithTableView();
  // Returns a copy, so the text stays valid if report_ is replaced afterwards.
  std::string sentenceAt(int row) const;

  std::shared_ptr<YQCourseReportModel> report_;
  // Starts false and can be read from outside through tableViewLayoutFlag(), but changed only by
  // this class.
  bool tableViewLayoutFlag_ = false;
  std::shared_ptr<YQClassroomApi> api_;
  std::vector<std::shared_ptr<platform::ImageView>> stars_;
  std::shared_ptr<platform::Button> closeButton_;
  std::shared_ptr<platform::ScrollView> scrollView_;
  std::shared_ptr<platform::View> contentView_;
  std::shared_ptr<platform::Label> scoreLabel_;
  std::shared_ptr<platform::View> starRow_;
  std::shared_ptr<YQClassroomCourseReportDurationView> audioDurationView_;
  std::shared_ptr<YQClassroomCourseReportDurationView> videoDurationView_;
  std::shared_ptr<platform::View> divider_;
  std::shared_ptr<platform::View> gainsCard_;
  std::shared_ptr<platform::ImageView> tagView_;
  std::shared_ptr<platform::Label> headingLabel_;
  std::shared_ptr<platform::TableView> tableView_;
  std::shared_ptr<platform::View> bottomView_;
  std::shared_ptr<platform::Button> shareButton_;
  std::shared_ptr<YQShareAppView> shareView_;
  // Starts at 0 so that it has a defined value before a height is worked out.
  double pageHeight_ = 0;
};
