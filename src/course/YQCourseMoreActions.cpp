/*
 * Runs the actions behind a course page's more panel. show() refreshes the panel, points its four
 * callbacks at this object and displays it; a tap then leads to an action method or to the report
 * function the owner supplies. The course and section come from getters called afresh for each
 * action, so a change of section between showing and tapping is followed. The share and compose
 * views need the page, which is held weakly, so they are made while it is alive and then reused.
 */
#include "course/YQCourseMoreActions.h"

#include <optional>
#include <string>
#include <utility>

#include "course/YQClassroomCourseMoreHandlerView.h"
#include "course/YQCourseProgress.h"
#include "foundation/YQScreenMakers.h"
#include "foundation/YQTool.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "publish/YQWriteRecordNavView.h"
#include "records/YQCourseSectionModel.h"
#include "records/YQOfferCourseModel.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"

namespace {
constexpr const char* kCourseAppLink = "syw://yw/course?course_id=";
}  // namespace

YQCourseMoreActions::YQCourseMoreActions(
    std::weak_ptr<platform::ViewController> page,
    std::function<std::shared_ptr<YQOfferCourseModel>()> course,
    std::function<std::shared_ptr<YQCourseSectionModel>()> currentSection)
    : page_(std::move(page)),
      course_(std::move(course)),
      currentSection_(std::move(currentSection)) {}

YQCourseMoreActions::~YQCourseMoreActions() = default;

void YQCourseMoreActions::show() {
  auto panel = moreView();
  auto course = course_();
  // The panel is cached, so the flag is worked out again at each showing: 5 of 5 sections complete
  // sets it, 4 of 5 or no course clears it.
  panel->setHadReport(course && course->completed_section_count == course->section_count);
  // This object owns the panel, so strong captures in its callbacks would form a cycle that frees
  // neither. shared_from_this() throws unless a shared_ptr already owns the object.
  std::weak_ptr<YQCourseMoreActions> weak = shared_from_this();
  panel->offflineAction = [weak] {
    if (auto actions = weak.lock()) actions->offlineCurrentSection();
  };
  panel->shareAction = [weak] {
    if (auto actions = weak.lock()) actions->shareCourse();
  };
  panel->writeRecordAction = [weak] {
    if (auto actions = weak.lock()) actions->writeRecord();
  };
  panel->reportAction = [weak] {
    auto actions = weak.lock();
    // showReport is looked up at the tap, so the owner may set it after the panel appears; an
    // empty function is skipped because calling it would throw.
    if (actions && actions->showReport) actions->showReport();
  };
  panel->show();
}

void YQCourseMoreActions::offlineCurrentSection() {
  auto section = currentSection_();
  if (!section) return;
  // A section that must be bought plays only its first minute: it is never downloaded whole.
  if (section->is_visible && *section->is_visible == 0) {
    showPurchasePrompt();
    return;
  }
  // An absent is_visible gets here too: only a stored 0 leads to the prompt.
  auto record =
      YQOfflineModel::initWithCourseSection(*section, YQCourseProgress::videoAddress(*section));
  if (!record || !record->offline_key) return;
  if (YQOfflineManager::manager().addObject(record, *record->offline_key)) {
    YQTool::showCompleteMessage("已加入离线列表！", nullptr);
  }
}

void YQCourseMoreActions::shareCourse() {
  auto course = course_();
  if (!course) return;
  const auto appLink = kCourseAppLink + course->course_id.value_or("");
  auto share = shareView();
  if (!share) return;
  // The app link has its own ? and =, so it is encoded before it becomes the value of appurl.
  share->setShareUrl(course->share_url.value_or("") +
                     "&appurl=" + YQRequest::encodeUrlString(appLink).value_or(""));
  share->setShareTitle(course->course_name);
  share->setShareText(course->introduce);
  share->setShareImageUrl(course->course_img_thumb);
  share->show();
}

void YQCourseMoreActions::writeRecord() {
  auto menu = writeRecordView();
  if (!menu) return;
  auto course = course_();
  // A record made from here never completes the mission.
  menu->setDelegate({});
  // The menu is reused, so both book fields are written each time; without a course they are
  // cleared rather than left from an earlier book.
  menu->setIsbn_id(course ? course->isbn_id : std::nullopt);
  menu->setBookname(course ? course->bookname : std::nullopt);
  menu->show();
}

void YQCourseMoreActions::showPurchasePrompt() {
  auto page = page_.lock();
  if (!page) return;
  auto course = course_();
  const auto book = course ? course->bookname.value_or("") : std::string();
  auto alert = platform::AlertController::make(
      "提示", "很抱歉，该小节需要你购买绘本《" + book + "》才可使用");
  alert->addAction(platform::AlertAction::make("取消", platform::AlertActionStyle::Cancel));
  std::weak_ptr<platform::ViewController> weakPage = page;
  // The handler copies the getter instead of capturing this object, so it still works if the
  // actions are gone by the time of the tap.
  auto courseOf = course_;
  alert->addAction(platform::AlertAction::make("去daz购买", platform::AlertActionStyle::Default,
                                               [weakPage, courseOf](platform::AlertAction&) {
                                                 auto shown = weakPage.lock();
                                                 auto course = shown ? courseOf() : nullptr;
                                                 if (!course || !course->shop_url) return;
                                                 auto& maker = YQScreenMakers::webPage();
                                                 if (!maker) return;
                                                 if (auto nav = shown->navigationController()) {
                                                   nav->pushViewController(
                                                       maker(course->shop_url, std::nullopt), true);
                                                 }
                                               }));
  page->present(alert, true);
}

const std::shared_ptr<YQClassroomCourseMoreHandlerView>& YQCourseMoreActions::moreView() {
  if (!moreView_) moreView_ = std::make_shared<YQClassroomCourseMoreHandlerView>();
  return moreView_;
}

const std::shared_ptr<YQShareAppView>& YQCourseMoreActions::shareView() {
  if (!shareView_) {
    // With the page gone the member stays null and callers must check for that; a view already
    // made is still returned.
    if (auto page = page_.lock()) shareView_ = std::make_shared<YQShareAppView>(page);
  }
  return shareView_;
}

const std::shared_ptr<YQWriteRecordNavView>& YQCourseMoreActions::writeRecordView() {
  if (!writeRecordView_) {
    if (auto page = page_.lock()) writeRecordView_ = std::make_shared<YQWriteRecordNavView>(page);
  }
  return writeRecordView_;
}
