/*
 * Builds the report page in code, requests the report of relateCourse and fills in the score,
 * stars, durations and sentence list. The layout comes first, so the page shows a zero score,
 * empty stars and no rows until loadCourseReport stores report_, which updateViews and the table
 * callbacks then read. The page starts with a height derived from its view and can be lengthened
 * once when the list overflows, handing the scrolling to the outer scroll view. Subviews are made
 * on first use, and several accessors call shared_from_this(), so a shared_ptr must already own
 * the page.
 */
#include "course/YQClassroomCourseReportViewController.h"

#include <cmath>

#include "course/YQClassroomCourseReportCell.h"
#include "course/YQClassroomCourseReportDurationView.h"
#include "foundation/YQTheme.h"
#include "foundation/YQTool.h"
#include "platform/base/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/ConstraintMaker.h"
#include "platform/ui/Display.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutGuide.h"
#include "platform/ui/NavigationController.h"
#include "service/YQClassroomApi.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"

using platform::Color;

namespace {
// Used for the bar's own height and again when the lengthened page height is worked out.
constexpr double kBottomBarHeight = 75;

// One measuring row for the whole process.
YQClassroomCourseReportCell& measuringCell() {
  // This row is never put in a table. Its text is overwritten before each measurement, so what an
  // earlier row or page left in it doesn't matter.
  static auto cell = std::make_shared<YQClassroomCourseReportCell>(
      platform::TableViewCellStyle::Default, "ReportCell");
  return *cell;
}
}  // namespace

YQClassroomCourseReportViewController::YQClassroomCourseReportViewController() = default;
YQClassroomCourseReportViewController::~YQClassroomCourseReportViewController() = default;

// A score of 75 gives floor(6.5) = 6 steps, so 1 + 3 = 4 stars, and 89 gives 4.5. The formula
// would reach 5 at 90 anyway; the first test also keeps higher scores from going past five stars.
// Below 10 there are none, so the result is never a lone half star.
double YQClassroomCourseReportViewController::starsForScore(double score) {
  if (score >= 90) return 5;
  if (score < 10) return 0;
  // Every 10 points from 10 give half a star more, from one star at 10.
  return 1 + 0.5 * std::floor((score - 10) / 10);
}

// Positions count from 1. With 3.5 stars, position 3 is full, position 4 is half because 3.5 is
// above 3, and position 5 is empty.
std::string YQClassroomCourseReportViewController::starImageName(double stars, int position) {
  if (stars >= position) return "classroom-course-report-full-star";
  if (stars > position - 1) return "classroom-course-report-half-star";
  return "classroom-course-report-empty-star";
}

// The app link has a query of its own, so it is encoded to travel as the value of one parameter.
// The parts are joined with "&", which relies on share_url already containing a query.
std::string YQClassroomCourseReportViewController::shareLink(const YQOfferCourseModel& course) {
  const std::string appLink = "syw://yw/course?course_id=" + course.course_id.value_or("");
  const std::string reportLink = course.share_url.value_or("") + "&report=1";
  return reportLink + "&appurl=" + YQRequest::encodeUrlString(appLink).value_or("");
}

void YQClassroomCourseReportViewController::viewDidLoad() {
  // The layout has to come before the request: updateStarsWithScore goes through stars_, which
  // setupViews fills, and the lengthening of the page needs the pageHeight_ recorded there.
  setupViews();
  loadCourseReport();
}

void YQClassroomCourseReportViewController::viewWillAppear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void YQClassroomCourseReportViewController::viewDidAppear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default, animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void YQClassroomCourseReportViewController::viewWillDisappear(bool animated) {
  platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::LightContent,
                                                    animated);
}

void YQClassroomCourseReportViewController::loadCourseReport() {
  // Without a course there is nothing to ask for, and the page keeps its initial zero score.
  if (!relateCourse) return;
  if (!api_) api_ = std::make_shared<YQClassroomApi>();
  api_->setShowProgressView(true);
  // The reply holds the page weakly, so a pending request doesn't keep a closed page alive, and a
  // reply that comes after its destruction is dropped.
  std::weak_ptr<YQClassroomCourseReportViewController> weak =
      std::static_pointer_cast<YQClassroomCourseReportViewController>(shared_from_this());
  api_->getCourseReport(relateCourse->course_id,
                        [weak](std::shared_ptr<YQCourseReportModel> report) {
                          auto self = weak.lock();
                          if (!self) return;
                          self->report_ = std::move(report);
                          self->updateViews();
                        });
}

void YQClassroomCourseReportViewController::updateViews() {
  // A null report leaves the labels and stars as they are.
  if (!report_) return;
  // The label gets a whole number, while the stars below are worked out from the unconverted
  // score. A missing score counts as 0 for both.
  const auto score = platform::Numbers::clampedWhole<long long>(report_->score.value_or(0));
  scoreLabel()->setText(std::to_string(score) + "分");
  audioDurationView()->setDuration(report_->audio_duration);
  videoDurationView()->setDuration(report_->video_duration);
  updateStarsWithScore(report_->score.value_or(0));
  tableView()->reloadData();
  // Laying out now makes the table's frame and content size current before they are compared.
  view()->layoutIfNeeded();
  // The rows were measured before the list knew its full height: look once more.
  remakeConstraintsWithTableView();
  // A second pass applies the new page height, if there is one, so that the comparison below sees
  // the table's final frame.
  view()->layoutIfNeeded();
  // A list shorter than its frame doesn't scroll by itself, which leaves dragging to the outer
  // scroll view. If the list is still as long as its frame or longer, the table scrolls on its
  // own.
  tableView()->setScrollEnabled(tableView()->contentSize().height >=
                                tableView()->frame().size.height);
}

void YQClassroomCourseReportViewController::updateStarsWithScore(double score) {
  const double stars = starsForScore(score);
  for (int i = 0; i < static_cast<int>(stars_.size()); ++i) {
    stars_[i]->setImage(platform::Image::named(starImageName(stars, i + 1)));
  }
}

// Bad data gives an empty string rather than an exception: the JSON library throws when at() is
// used on a non-object or a string is read from another type, so both are checked first. The row
// is still counted by numberOfRowsInSection and appears blank. Negative rows are not checked for.
std::string YQClassroomCourseReportViewController::sentenceAt(int row) const {
  if (!report_ || row >= static_cast<int>(report_->sentences.size())) return "";
  const auto& element = report_->sentences[row];
  if (!element.is_object() || !element.contains("sentence")) return "";
  const auto& sentence = element.at("sentence");
  return sentence.is_string() ? sentence.get<std::string>() : "";
}

int YQClassroomCourseReportViewController::numberOfRowsInSection(platform::TableView&, int) {
  return report_ ? static_cast<int>(report_->sentences.size()) : 0;
}

// The cast relies on tableView() having registered this cell class under the same identifier.
platform::TableViewCellPtr YQClassroomCourseReportViewController::cellForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto cell = std::dynamic_pointer_cast<YQClassroomCourseReportCell>(
      table.dequeueReusableCell(YQClassroomCourseReportCell::reuseIdentifier(), indexPath));
  cell->setLearnString(sentenceAt(indexPath.row()));
  return cell;
}

// Measures the sentence in the shared row at the table's current width, so the table needs its
// frame before the heights mean anything. Each request also checks whether the list has outgrown
// its frame.
std::optional<double> YQClassroomCourseReportViewController::heightForRowAtIndexPath(
    platform::TableView& table, const platform::IndexPath& indexPath) {
  auto& cell = measuringCell();
  cell.setLearnString(sentenceAt(indexPath.row()));
  const double height =
      cell.contentView()->systemLayoutSizeFitting(table.frame().size.width).height + 0.5;
  remakeConstraintsWithTableView();
  return height;
}

// A list longer than its frame lengthens the page once, and the page scrolls instead.
void YQClassroomCourseReportViewController::remakeConstraintsWithTableView() {
  if (tableViewLayoutFlag_) return;
  const double content = tableView()->contentSize().height;
  const double frame = tableView()->frame().size.height;
  if (content <= frame) return;
  // With a page height of 667, a content height of 320 and a frame of 200, this gives 592 + 120 =
  // 712. The page started at 542, so it grows by 170 and the table's frame becomes 370, enough for
  // all 320 points of rows.
  const double height = std::trunc((pageHeight_ - kBottomBarHeight) + (content - frame));
  auto scroll = scrollView();
  // The old fixed height must go, so the constraints are rebuilt as a whole and the edges are
  // stated again along with the new height.
  contentView()->remakeConstraints([scroll, height](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
    make.centerX().equalTo(scroll);
    make.height().equalTo(height);
  });
  auto bar = bottomView();
  // The scroll view now reaches down to the bar, without the 30-point gap it had at first.
  scrollView()->updateConstraints(
      [bar](platform::ConstraintMaker& make) { make.bottom().equalTo(bar->topAnchor()); });
  // The formula holds only for the original frame. In the example above, a later content height of
  // 380 against the frame of 370 would give 592 + 10 = 602 and shrink the page.
  tableViewLayoutFlag_ = true;
}

void YQClassroomCourseReportViewController::shareAction() {
  if (!relateCourse) return;
  auto share = shareView();
  // The share view is kept between uses, so its fields are filled in afresh from the course each
  // time. An empty introduction is replaced by the default text.
  share->shareUrl = shareLink(*relateCourse);
  share->shareImageUrl = relateCourse->course_img_thumb;
  share->shareTitle = relateCourse->course_name;
  share->shareText = YQTool::isEmptyString(relateCourse->introduce)
                         ? std::optional<std::string>(kDefaultShareText)
                         : relateCourse->introduce;
  share->show();
}

void YQClassroomCourseReportViewController::backAction() {
  // Inside a navigation controller the whole controller is dismissed, not just this page;
  // otherwise the page dismisses itself.
  if (auto nav = navigationController()) {
    nav->dismiss(true);
  } else {
    dismiss(true);
  }
}

// ---- Views

const std::shared_ptr<platform::Button>& YQClassroomCourseReportViewController::closeButton() {
  if (!closeButton_) {
    closeButton_ = platform::Button::make();
    closeButton_->setImage(platform::Image::named("navigation-bar-close"));
    // The page owns the button and the button owns this handler, so a strong reference would form
    // a cycle and keep the page alive. The share button does the same.
    std::weak_ptr<YQClassroomCourseReportViewController> weak =
        std::static_pointer_cast<YQClassroomCourseReportViewController>(shared_from_this());
    closeButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->backAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return closeButton_;
}

const std::shared_ptr<platform::ScrollView>& YQClassroomCourseReportViewController::scrollView() {
  if (!scrollView_) scrollView_ = std::make_shared<platform::ScrollView>();
  return scrollView_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseReportViewController::contentView() {
  if (!contentView_) contentView_ = std::make_shared<platform::View>();
  return contentView_;
}

const std::shared_ptr<platform::Label>& YQClassroomCourseReportViewController::scoreLabel() {
  if (!scoreLabel_) {
    scoreLabel_ = std::make_shared<platform::Label>("0分");
    scoreLabel_->setFont(platform::Font::system(34));
    scoreLabel_->setTextColor(Color::rgb(255, 206, 0));
    scoreLabel_->setTextAlignment(platform::TextAlignment::Center);
  }
  return scoreLabel_;
}

const std::shared_ptr<YQClassroomCourseReportDurationView>&
YQClassroomCourseReportViewController::audioDurationView() {
  if (!audioDurationView_) {
    audioDurationView_ = std::make_shared<YQClassroomCourseReportDurationView>();
    audioDurationView_->setImage(platform::Image::named("classroom-course-report-audio"));
  }
  return audioDurationView_;
}

const std::shared_ptr<YQClassroomCourseReportDurationView>&
YQClassroomCourseReportViewController::videoDurationView() {
  if (!videoDurationView_) {
    videoDurationView_ = std::make_shared<YQClassroomCourseReportDurationView>();
    videoDurationView_->setImage(platform::Image::named("classroom-course-report-video"));
  }
  return videoDurationView_;
}

const std::shared_ptr<platform::TableView>& YQClassroomCourseReportViewController::tableView() {
  if (!tableView_) {
    tableView_ = std::make_shared<platform::TableView>(platform::TableViewStyle::Plain);
    tableView_->setBackgroundColor(Color::clear());
    tableView_->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    tableView_->setTableFooterView(std::make_shared<platform::View>());
    tableView_->registerCellClass<YQClassroomCourseReportCell>(
        YQClassroomCourseReportCell::reuseIdentifier());
    // Needs shared ownership of the page, so this accessor can't be used from the constructor.
    auto self = std::static_pointer_cast<YQClassroomCourseReportViewController>(shared_from_this());
    tableView_->setDataSource(self);
    tableView_->setDelegate(self);
  }
  return tableView_;
}

const std::shared_ptr<platform::View>& YQClassroomCourseReportViewController::bottomView() {
  if (!bottomView_) {
    bottomView_ = std::make_shared<platform::View>();
    bottomView_->setBackgroundColor(Color::rgb(73, 136, 73));
  }
  return bottomView_;
}

const std::shared_ptr<platform::Button>& YQClassroomCourseReportViewController::shareButton() {
  if (!shareButton_) {
    shareButton_ = platform::Button::make();
    shareButton_->setBackgroundColor(Color::rgb(234, 189, 0));
    // A radius of 23 is just over half the button's height of 45, which rounds its ends fully.
    shareButton_->layer().setCornerRadius(23);
    shareButton_->setClipsToBounds(true);
    shareButton_->setAttributedTitle(
        YQTool::attrString("分享我的学习成果", Color::white(), platform::Font::system(17)));
    std::weak_ptr<YQClassroomCourseReportViewController> weak =
        std::static_pointer_cast<YQClassroomCourseReportViewController>(shared_from_this());
    shareButton_->addTarget(
        [weak](platform::Control&) {
          if (auto self = weak.lock()) self->shareAction();
        },
        platform::ControlEventTouchUpInside);
  }
  return shareButton_;
}

const std::shared_ptr<YQShareAppView>& YQClassroomCourseReportViewController::shareView() {
  if (!shareView_) shareView_ = std::make_shared<YQShareAppView>(shared_from_this());
  return shareView_;
}

// Meant to run once per page, since each run would append five more stars to stars_. Views are
// added to their parents before any constraint is made, because a constraint between two views
// needs a common ancestor.
void YQClassroomCourseReportViewController::setupViews() {
  auto root = view();
  root->setBackgroundColor(Color::rgb(77, 144, 79));
  const double width = platform::Display::main().size().width;
  // Recorded once as the base for both the starting height and the later lengthening.
  pageHeight_ = root->frame().size.height;
  auto top = topLayoutGuide();
  auto bottomGuide = bottomLayoutGuide();

  root->addSubview(scrollView());
  root->addSubview(bottomView());
  bottomView()->addSubview(shareButton());
  // Added to the root after the scroll view, so the button lies above the content and stays put
  // while it scrolls.
  root->addSubview(closeButton());
  scrollView()->addSubview(contentView());

  starRow_ = std::make_shared<platform::View>();
  divider_ = std::make_shared<platform::View>();
  divider_->setBackgroundColor(yq_lineColor());
  gainsCard_ = std::make_shared<platform::View>();
  gainsCard_->setBackgroundColor(Color::white(1, 0.15));
  gainsCard_->layer().setCornerRadius(15);
  gainsCard_->setClipsToBounds(true);
  tagView_ = std::make_shared<platform::ImageView>();
  tagView_->setImage(platform::Image::named("classroom-course-report-tag"));
  headingLabel_ = std::make_shared<platform::Label>("我的收获");
  headingLabel_->setFont(platform::Font::system(17));
  headingLabel_->setTextColor(Color::white());
  headingLabel_->setTextAlignment(platform::TextAlignment::Center);
  auto content = contentView();
  for (const auto& child :
       std::vector<platform::ViewPtr>{scoreLabel(), starRow_, audioDurationView(), divider_,
                                      videoDurationView(), gainsCard_, headingLabel_}) {
    content->addSubview(child);
  }
  gainsCard_->addSubview(tagView_);
  gainsCard_->addSubview(tableView());
  // Five matches the highest result of starsForScore, and the order here is the position order
  // used when the images are updated.
  for (int i = 0; i < 5; ++i) {
    auto star = std::make_shared<platform::ImageView>();
    star->setImage(platform::Image::named("classroom-course-report-empty-star"));
    starRow_->addSubview(star);
    stars_.push_back(star);
  }

  closeButton()->makeConstraints([top](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor()).offset(26);
    make.left().equalTo(15);
  });
  auto bar = bottomView();
  scrollView()->makeConstraints([top, bar](platform::ConstraintMaker& make) {
    make.top().equalTo(top->bottomAnchor());
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(bar->topAnchor()).offset(-30);
  });
  auto scroll = scrollView();
  // 75 is the bar's height, to be kept equal to kBottomBarHeight, and 30 is the gap below the
  // scroll view. A page height of 667 gives 542.
  const double contentHeight = pageHeight_ - 75 - 30 - 20;
  // The four edges define the scrollable area but not its size. Centring fixes the width to that
  // of the scroll view, and the explicit height decides how far the page scrolls.
  contentView()->makeConstraints([scroll, contentHeight](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(0);
    make.centerX().equalTo(scroll);
    make.height().equalTo(contentHeight);
  });
  scoreLabel()->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(45);
    make.left().equalTo(0);
    make.right().equalTo(0);
  });
  auto score = scoreLabel();
  starRow_->makeConstraints([score](platform::ConstraintMaker& make) {
    make.top().equalTo(score->bottomAnchor()).offset(25);
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.height().equalTo(44);
  });
  for (int i = 0; i < 5; ++i) {
    auto previous = i == 0 ? nullptr : stars_[i - 1];
    // 44 is the four gaps of 11 points, and the row is centred when the five images take up 130 in
    // all. A width of 375 starts the first star at 100.5. The stars take their widths from their
    // images, so the full, half and empty pictures should be equally wide.
    const double first = (width - 44 - 130) / 2;
    stars_[i]->makeConstraints([previous, first](platform::ConstraintMaker& make) {
      make.centerY().equalTo(0);
      if (previous) {
        make.left().equalTo(previous->rightAnchor()).offset(11);
      } else {
        make.left().equalTo(first);
      }
    });
  }
  auto stars = starRow_;
  audioDurationView()->makeConstraints([stars](platform::ConstraintMaker& make) {
    make.top().equalTo(stars->bottomAnchor()).offset(30);
    make.left().equalTo(12);
    make.height().equalTo(60);
  });
  auto audio = audioDurationView();
  divider_->makeConstraints([audio](platform::ConstraintMaker& make) {
    make.top().equalTo(audio->topAnchor());
    make.left().equalTo(audio->rightAnchor());
    make.width().equalTo(0.5);
    make.height().equalTo(60);
  });
  auto divider = divider_;
  // Equal widths split what the margins and divider leave: on a 375-point page, (375 - 24 - 0.5) /
  // 2 = 175.25 for each side.
  videoDurationView()->makeConstraints([audio, divider](platform::ConstraintMaker& make) {
    make.top().equalTo(audio->topAnchor());
    make.left().equalTo(divider->rightAnchor());
    make.right().equalTo(-12);
    make.height().equalTo(60);
    make.width().equalTo(audio->widthAnchor());
  });
  // The card ends at the content view's bottom and the table at the card's, while the heights
  // above don't depend on the page. Extra page height therefore goes entirely to the table, which
  // the lengthening counts on.
  gainsCard_->makeConstraints([audio](platform::ConstraintMaker& make) {
    make.top().equalTo(audio->bottomAnchor()).offset(34);
    make.left().equalTo(23);
    make.right().equalTo(-23);
    make.bottom().equalTo(0);
  });
  tagView_->makeConstraints([](platform::ConstraintMaker& make) {
    make.top().equalTo(0);
    make.left().equalTo(17);
  });
  auto card = gainsCard_;
  // The heading is a sibling of the card, placed over it by following its top edge.
  headingLabel_->makeConstraints([card](platform::ConstraintMaker& make) {
    make.top().equalTo(card->topAnchor()).offset(24);
    make.left().equalTo(0);
    make.right().equalTo(0);
  });
  auto heading = headingLabel_;
  tableView()->makeConstraints([heading](platform::ConstraintMaker& make) {
    make.top().equalTo(heading->bottomAnchor()).offset(28);
    make.left().equalTo(17);
    make.right().equalTo(-17);
    make.bottom().equalTo(0);
  });
  bottomView()->makeConstraints([bottomGuide](platform::ConstraintMaker& make) {
    make.left().equalTo(0);
    make.right().equalTo(0);
    make.bottom().equalTo(bottomGuide->topAnchor());
    make.height().equalTo(kBottomBarHeight);
  });
  // With 45 points of height and 15 below, the button leaves another 15 above it in the 75-point
  // bar.
  shareButton()->makeConstraints([](platform::ConstraintMaker& make) {
    make.bottom().equalTo(-15);
    make.left().equalTo(37.5);
    make.right().equalTo(-37.5);
    make.height().equalTo(45);
  });
}
