/*
 * Covers the course page as a whole: loading, its appearance in each form, entry, leaving, the
 * more panel, the purchase prompt and the mission dialog. Most tests change the fixture's answers
 * first, then call open(), which pushes the page and lets it load, so a change to the course or
 * its sections has to come before that call. Time moves only by advance() and settle(), and delays
 * are pinned by looking just before and just after they are due. Views are reached either by real
 * taps through the driver or by calling the page's actions and delegate methods directly. What the
 * page did is then read from its views, the navigation controller and the requests the service
 * received.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "CoursePageFixture.h"
#include "course/YQClassroomCourseMissionDialogView.h"
#include "course/YQClassroomCourseMoreHandlerView.h"
#include "course/YQClassroomCourseReportViewController.h"
#include "coursemapviews/YQClassroomCourseMapGuideView.h"
#include "platform/base/UserDefaults.h"
#include "platform/services/RecordingStatisticsClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"
#include "publish/YQRecordAudioViewController.h"
#include "publish/YQWriteRecordViewController.h"
#include "service/YQRequest.h"
#include "share/YQShareAppView.h"
#include "store/YQOfflineManager.h"
#include "store/YQOfflineModel.h"
#include "widgets/YQNavTitleScrollView.h"

using nlohmann::json;
using Page = YQClassroomCoursePageViewController;
using platform::testing::FakeAnswer;

namespace {
// Which of the compose menu's branches is on screen: the menu itself ("show"), the audio
// recorder, the video sheet or the photo sheet; "" for none.
std::string openedBranch(platform::testing::ScreenDriver& driver, platform::ViewController& page,
                         YQWriteRecordNavView& menu) {
  // The menu's own window is asked first, so "show" wins over whatever else may be presented.
  if (menu.window()) return "show";
  // The recorder comes wrapped in a navigation controller, so it is recognised by the first
  // controller of that stack.
  if (auto nav = std::dynamic_pointer_cast<platform::NavigationController>(
          page.presentedViewController())) {
    if (!nav->viewControllers().empty() &&
        std::dynamic_pointer_cast<YQRecordAudioViewController>(nav->viewControllers().front())) {
      return "showForAudio";
    }
  }
  auto sheet = driver.visibleAlert();
  if (!sheet || sheet->actions().empty()) return "";
  const std::string first = sheet->actions().front()->title();
  // The two sheets differ by their first action. Any other title is returned as it stands, so a
  // failed comparison prints what was really on screen.
  return first == "拍摄" ? "showForVideo" : first == "相机" ? "showForPicture" : first;
}
}  // namespace

// ---- Loading and forms

TEST(CoursePage, LoadsTheCourseAndOnePagePerSectionWhicheverAnswerComesFirst) {
  // One answer is held back by 0.3 seconds and the other comes at once, then the roles change. The
  // page must end up the same both ways, so neither answer may rely on the other being there.
  for (bool courseLast : {true, false}) {
    CoursePageFixture f;
    f.answer();
    const double late = 0.3;
    f.service.on("GET", "/syw/v2/course/c9",
                 FakeAnswer::json(f.course).after(courseLast ? late : 0));
    f.service.on("GET", "/syw/v2/courses/c9/sections",
                 FakeAnswer::json({{"items", f.sections}}).after(courseLast ? 0 : late));
    f.page = std::make_shared<Page>("c9", 0);
    EXPECT_TRUE(f.service.requests().empty()) << "nothing before the view loads";
    f.nav->pushViewController(f.page, false);
    f.settle();
    ASSERT_EQ(f.page->pages().size(), 2u);
    // Compares the model objects themselves: the second page must show the second section whatever
    // the order of arrival.
    EXPECT_EQ(f.page->pages()[1]->sectionModel(), f.page->sections()[1]);
    EXPECT_EQ(f.page->pageControl()->numberOfPages(), 2);
    EXPECT_FALSE(f.page->pageControl()->isHidden());
    EXPECT_EQ(f.page->viewControllers().front(), f.sectionPage(0));
    EXPECT_EQ(f.page->titleView()->title(), "Brown Bear");
    EXPECT_EQ(f.page->offerCourse()->course_id, "c9");
    EXPECT_EQ(f.service.requests("GET", "/syw/v2/course/c9").size(), 1u);
  }
}

TEST(CoursePage, BackgroundByForm) {
  // Form 0 shows a plain colour and hides the image view. The other three show the image, and the
  // negative z position keeps it behind the pages in each form.
  for (int form : {0, 1, 2, 3}) {
    CoursePageFixture f;
    f.open(form);
    EXPECT_EQ(f.page->backgroundView()->isHidden(), form == 0) << "form " << form;
    if (form == 0) {
      EXPECT_EQ(f.page->view()->backgroundColor(), platform::Color::rgb(200, 170, 52));
    }
    EXPECT_LT(f.page->backgroundView()->layer().zPosition(), 0);
  }
}

TEST(CoursePage, AnOfferedCourseIsNotFetchedAgain) {
  CoursePageFixture f;
  f.answer();
  // Built from a model, the page already has its course, so only the sections are requested. The
  // two pages at the end show that this second request still happens.
  f.page = std::make_shared<Page>(YQOfferCourseModel::fromJSON(f.course));
  // Set before the push, so the image is there when the view loads and the background can take it.
  f.page->setBackgroudImage(platform::Image::named("classroom-course-default-course"));
  f.nav->pushViewController(f.page, false);
  f.settle();
  EXPECT_EQ(f.page->courseId(), "c9");
  EXPECT_EQ(f.page->from(), 0);
  EXPECT_TRUE(f.service.requests("GET", "/syw/v2/course/c9").empty());
  EXPECT_EQ(f.page->pages().size(), 2u);
  EXPECT_EQ(f.page->backgroundView()->image(), f.page->backgroudImage());
}

TEST(CoursePage, NoSectionsNoPagesAndNoSwiping) {
  CoursePageFixture f;
  // open() serves whatever sections holds at that moment, so the list is emptied first.
  f.sections = json::array();
  f.open();
  EXPECT_TRUE(f.page->pages().empty());
  // Without a data source the page controller has no neighbour to ask for, which is what turns
  // swiping off.
  EXPECT_FALSE(f.page->dataSource());
  f.advance(1);
  EXPECT_EQ(f.nav->topViewController(), f.page);
}

TEST(CoursePage, DotsHideForOnePageAndSitByScreenWidth) {
  // The margin is measured from the bottom edge of the dots to the bottom of the 667-point screen:
  // at width 320 they end at 647, at width 375 at 637.
  for (auto [width, margin] : std::vector<std::pair<double, double>>{{320, 20}, {375, 30}}) {
    CoursePageFixture f({width, 667});
    f.open();
    f.page->view()->layoutIfNeeded();
    const auto frame = f.page->pageControl()->frame();
    EXPECT_EQ(frame.origin.y + frame.size.height, 667 - margin) << "width " << width;
    EXPECT_NEAR(frame.origin.x + frame.size.width / 2, width / 2, 0.5);
  }
  CoursePageFixture f;
  // A single section leaves nothing to choose between, so the dots are hidden, while two sections
  // show them in the loading test.
  f.sections = json::array({sectionAnswer("s1", json::array(), 0)});
  f.open();
  EXPECT_TRUE(f.page->pageControl()->isHidden());
}

TEST(CoursePage, FurnitureStaysTappableOverThePagesAndSwipingMovesTheDots) {
  CoursePageFixture f;
  f.open();
  ASSERT_TRUE(f.driver.swipe(f.page->view(), platform::PageNavigationDirection::Forward));
  f.advance(1);
  EXPECT_EQ(f.page->pageControl()->currentPage(), 1);
  EXPECT_EQ(f.page->currentCourseSection(), f.page->sections()[1]);
  // The second section is the last of two, so there is no next one.
  EXPECT_FALSE(f.page->nextCourseSection());
  // A real tap, because a page view lying over the button would swallow it while a direct call to
  // the action would still pass.
  ASSERT_TRUE(f.driver.tap(f.page->moreButton()));
  f.advance(1);
  EXPECT_TRUE(f.page->moreView()->window());
}

TEST(CoursePage, FullScreenHidesTheFurnitureAndStopsSwiping) {
  CoursePageFixture f;
  f.open();
  // Calls the page's delegate method as the section's page would, so no player is needed to go
  // full screen.
  f.page->courseViewControllerFullScreenChange(*f.sectionPage(0), true);
  for (const auto& view :
       std::vector<platform::ViewPtr>{f.page->backButton(), f.page->titleView(),
                                      f.page->moreButton(), f.page->pageControl()}) {
    EXPECT_TRUE(view->isHidden());
  }
  // The same swipe succeeds once full screen has ended, so the false here comes from the page and
  // not from the gesture.
  EXPECT_FALSE(f.driver.swipe(f.page->view(), platform::PageNavigationDirection::Forward));
  f.page->courseViewControllerFullScreenChange(*f.sectionPage(0), false);
  for (const auto& view :
       std::vector<platform::ViewPtr>{f.page->backButton(), f.page->titleView(),
                                      f.page->moreButton(), f.page->pageControl()}) {
    EXPECT_FALSE(view->isHidden());
  }
  EXPECT_TRUE(f.driver.swipe(f.page->view(), platform::PageNavigationDirection::Forward));
}

TEST(CoursePage, ReportsItsPageViewAndStartsTheMarqueeLater) {
  auto statistics = std::make_shared<platform::RecordingStatisticsClient>();
  // The client is installed for the whole process, so it is put in place before the page can
  // report and removed at the end of the test.
  platform::StatisticsClient::install(statistics);
  {
    // The inner block ends the fixture, and its page with it, before the recording client is
    // removed.
    CoursePageFixture f;
    f.course["course_name"] = "Brown Bear, Brown Bear, What Do You See? A Colourful Walk";
    f.open();
    EXPECT_EQ(platform::Application::shared().statusBarStyle(),
              platform::StatusBarStyle::LightContent);
    EXPECT_TRUE(f.nav->isNavigationBarHidden());
    EXPECT_TRUE(f.page->hidesBottomBarWhenPushed());
    // 4.9 seconds and then 0.2 more put the start of the marquee between 4.9 and 5.1 seconds.
    f.driver.advance(4.9);
    EXPECT_FALSE(f.page->titleView()->isAnimating());
    f.driver.advance(0.2);
    EXPECT_TRUE(f.page->titleView()->isAnimating());
    f.page->backAction();
    f.advance(1);
    EXPECT_FALSE(f.page->titleView()->isAnimating());
    EXPECT_EQ(platform::Application::shared().statusBarStyle(), platform::StatusBarStyle::Default);
    // Exact equality also rules out a repeated begin or end, as well as the wrong order.
    EXPECT_EQ(statistics->events(),
              (std::vector<std::string>{"begin course.content", "end course.content"}));
  }
  platform::StatisticsClient::install(nullptr);
}

// ---- Entry

TEST(CoursePageEntry, TheFirstVideoStartsHalfASecondAfterThePages) {
  CoursePageFixture f;
  f.open();
  // Checked at 0.4 and again at 0.6 seconds, which encloses the half second. Only the first
  // section gets a player, as the other page is not on show.
  f.driver.advance(0.4);
  EXPECT_FALSE(f.sectionPage(0)->videoPlayer());
  f.advance(0.2);
  EXPECT_TRUE(f.sectionPage(0)->videoPlayer());
  EXPECT_FALSE(f.sectionPage(1)->videoPlayer());
  EXPECT_FALSE(f.page->missionView()->window());
}

TEST(CoursePageEntry, AnOpenEnforcedMissionShowsItsDialogInsteadOfTheVideo) {
  struct Case {
    bool enforce, completed, dialog;
  };
  // The dialog appears only for a mission that is both enforced and not completed. The video takes
  // the opposite value in each case, so exactly one of the two opens.
  for (auto c :
       std::vector<Case>{{true, false, true}, {true, true, false}, {false, false, false}}) {
    CoursePageFixture f;
    f.open(0, missionOf("1", c.enforce, c.completed));
    f.advance(1);
    EXPECT_EQ(static_cast<bool>(f.page->missionView()->window()), c.dialog);
    EXPECT_EQ(static_cast<bool>(f.sectionPage(0)->videoPlayer()), !c.dialog);
  }
}

TEST(CoursePageEntry, TheSectionGuideComesFirstOnceAndItsCloseStartsTheVideo) {
  CoursePageFixture f;
  // The flag says that the guide has been seen, so it must be cleared before open() for the guide
  // to be due.
  platform::UserDefaults::standard().setBool(YQClassroomCourseMapGuideView::kCourseSectionFlag,
                                             false);
  // The guide's close starts the video even over an open mission's dialog.
  f.open(0, missionOf("2"));
  f.advance(1);
  auto guide = f.driver.findClass<YQClassroomCourseMapGuideView>();
  ASSERT_TRUE(guide);
  // The dialog is already up beneath the guide, and still no video runs while the guide is open.
  EXPECT_TRUE(f.page->missionView()->window());
  EXPECT_FALSE(f.sectionPage(0)->videoPlayer());
  guide->dismiss();
  // The half second counts from the guide's close: nothing at 0.4 seconds, a player at 0.6.
  f.driver.advance(0.4);
  EXPECT_FALSE(f.sectionPage(0)->videoPlayer());
  f.advance(0.2);
  EXPECT_TRUE(f.sectionPage(0)->videoPlayer());
  EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(
      YQClassroomCourseMapGuideView::kCourseSectionFlag));
  // A later appearance does not show it again.
  f.page->viewDidAppear(false);
  f.advance(1);
  EXPECT_FALSE(f.driver.findClass<YQClassroomCourseMapGuideView>());
}

// ---- Back

TEST(CoursePageBack, PopsOrDismissesAndCancelsEverySectionVideo) {
  {
    CoursePageFixture f;
    f.open();
    f.advance(1);
    ASSERT_TRUE(f.sectionPage(0)->videoPlayer());
    // Held here because leaving empties pages(), and the test still needs the section's page to
    // see that its player is gone.
    auto first = f.sectionPage(0);
    ASSERT_TRUE(f.driver.tap(f.page->backButton()));
    f.advance(1);
    EXPECT_NE(f.nav->topViewController(), f.page);
    EXPECT_FALSE(first->videoPlayer());
    EXPECT_TRUE(f.page->pages().empty());
  }
  {
    CoursePageFixture f;
    f.answer();
    f.page = std::make_shared<Page>("c9", 3);
    // With this set, backAction dismisses the navigation controller around the page, whereas the
    // pushed page above is popped.
    f.page->isPresented = true;
    f.nav->topViewController()->present(platform::NavigationController::make(f.page), false);
    f.settle();
    ASSERT_TRUE(f.nav->presentedViewController());
    f.page->backAction();
    f.advance(1);
    EXPECT_FALSE(f.nav->presentedViewController());
    EXPECT_TRUE(f.page->hasLeft());
  }
}

TEST(CoursePageBack, APresentedPageDismissedByOthersStopsItsJobs) {
  CoursePageFixture f;
  f.answer();
  f.page = std::make_shared<Page>("c9", 3);
  f.page->isPresented = true;
  f.nav->topViewController()->present(platform::NavigationController::make(f.page), false);
  f.settle();
  ASSERT_TRUE(f.nav->presentedViewController());
  // The dismissal comes from the presenting side and backAction never runs, so the page has to
  // notice by itself that it has left. Otherwise the delayed first video could still start during
  // the next second.
  f.nav->dismiss(false);
  f.advance(1);
  EXPECT_TRUE(f.page->hasLeft());
  EXPECT_FALSE(f.sectionPage(0)->videoPlayer());
}

// ---- More panel

TEST(CourseMorePanel, IconsByReportAndTheirPlaces) {
  auto panel = std::make_shared<YQClassroomCourseMoreHandlerView>();
  // Reads the labels of the icon views, so the test also sees whether the views were rebuilt after
  // setHadReport.
  auto titles = [&] {
    std::vector<std::string> out;
    for (const auto& icon : panel->iconViews()) out.push_back(icon->iconLabel()->text());
    return out;
  };
  EXPECT_EQ(titles(), (std::vector<std::string>{"记录", "离线", "分享"}));
  panel->setHadReport(true);
  EXPECT_EQ(titles(), (std::vector<std::string>{"查看报告", "记录", "离线", "分享"}));
  EXPECT_EQ(panel->icons().front().image, "classroom-course-more-report");
  // The first and last icons keep their places at 22.5 and 292.5, and the 270 points between them
  // are shared evenly: steps of 90 for four icons, 135 for three.
  EXPECT_EQ(YQClassroomCourseMoreHandlerView::iconLefts(4, 375),
            (std::vector<double>{22.5, 112.5, 202.5, 292.5}));
  EXPECT_EQ(YQClassroomCourseMoreHandlerView::iconLefts(3, 375),
            (std::vector<double>{22.5, 157.5, 292.5}));
}

TEST(CourseMorePanel, RisesFromTheBottomRunsTheTappedActionThenSinks) {
  CoursePageFixture f;
  f.open();
  auto panel = f.page->moreView();
  f.page->moreAction();
  f.advance(0.4);
  // The panel is 129 high and rests on the bottom edge, so its top is at 538.
  EXPECT_EQ(panel->frame(), (platform::Rect{0, 667 - 129, 375, 129}));
  ASSERT_EQ(panel->iconViews().size(), 3u) << "the report entry needs every section complete";
  EXPECT_EQ(panel->iconViews()[2]->frame().origin.x, 292.5);
  // The action runs at once with the tap, while the panel needs up to 0.4 seconds more to sink.
  ASSERT_TRUE(f.driver.tap(panel->iconViews()[2]->iconButton()));  // 分享
  EXPECT_TRUE(f.page->shareView()->window());
  f.advance(0.4);
  EXPECT_FALSE(panel->window());
  // The share sheet has to be gone before the second half, whose last check reads its window to
  // prove that the veil started no action.
  ASSERT_TRUE(f.driver.tap(f.page->shareView()->cancelButton()));
  f.advance(0.4);
  ASSERT_FALSE(f.page->shareView()->window());
  // The veil closes it without an action.
  f.page->moreAction();
  f.advance(0.4);
  // The point lies near the top left corner, well clear of the panel at the bottom.
  ASSERT_TRUE(f.driver.tap(panel->backgroundView(), {10, 10}));
  f.advance(0.4);
  EXPECT_FALSE(panel->window());
  EXPECT_FALSE(f.page->shareView()->window()) << "no share without the entry";
}

TEST(CourseMorePanel, ShareSendsTheCourseLinkWithItsEscapedApplicationLink) {
  CoursePageFixture f;
  f.open();
  // Clearing the block first shows that moreAction sets it each time the panel opens. If it did
  // not, the call below would throw on an empty function.
  f.page->moreView()->shareAction = nullptr;
  f.page->moreAction();
  f.page->moreView()->shareAction();
  auto share = f.page->shareView();
  // The application link travels as one query value, so its own separators are escaped: "://"
  // becomes %3A%2F%2F, "?" becomes %3F and "=" becomes %3D. Unescaped, they could be taken for
  // parts of the outer address.
  EXPECT_EQ(
      share->shareUrl,
      "https://web.example/course/c9?from=app&appurl=syw%3A%2F%2Fyw%2Fcourse%3Fcourse_id%3Dc9");
  EXPECT_EQ(share->shareTitle, "Brown Bear");
  EXPECT_EQ(share->shareText, "Colours and animals");
  EXPECT_EQ(share->shareImageUrl, "https://img.example/c9-thumb.png");
  EXPECT_EQ(share->presentedController(), f.page);
}

TEST(CourseMorePanel, ReportEntryWhenEverySectionIsCompleteAlsoWhenThereAreNone) {
  // The two counts passed on are equal both times, so 0 of 0 passes for complete just as 2 of 2
  // does.
  for (int count : {0, 2}) {
    CoursePageFixture f;
    f.course = courseAnswer(count, count);
    f.open();
    f.page->moreAction();
    ASSERT_TRUE(f.page->moreView()->hadReport()) << count;
    // The entry shows the report every time, due or not.
    for (int i = 0; i < 2; ++i) {
      f.page->moreView()->reportAction();
      f.advance(1);
      EXPECT_TRUE(f.presentedAs<YQClassroomCourseReportViewController>());
      // Taken down so that the second round has to present a report anew instead of finding the
      // first one still there.
      f.nav->presentedViewController()->dismiss(false);
      f.settle();
    }
    EXPECT_TRUE(f.page->hadShowCourseReport());
  }
}

TEST(CourseMorePanel, OfflineAddsTheBestAddressOfTheCurrentSection) {
  CoursePageFixture f;
  // Two qualities are offered so that the choice shows: the record must be made for f20, not f10.
  f.sections[0]["mvs_video_info"]["video_play_url"] = {{"f10", "http://127.0.0.1:9/s1.f10.mp4"},
                                                       {"f20", "http://127.0.0.1:9/s1.f20.mp4"}};
  f.open();
  f.page->moreAction();
  f.page->moreView()->offflineAction();
  f.settle();
  // Building the record again from the same section and address gives the same key, which is how
  // the test finds the entry in the manager.
  auto record = YQOfflineModel::initWithCourseSection(*f.page->sections()[0],
                                                      std::string("http://127.0.0.1:9/s1.f20.mp4"));
  ASSERT_TRUE(record && record->offline_key);
  EXPECT_TRUE(YQOfflineManager::manager().isExistObject(*record->offline_key));
  // Counts the copies of the message instead of looking for one, so that a repeated action can be
  // told from the first.
  auto added = [&] {
    auto texts = f.driver.messages().texts();
    return std::count(texts.begin(), texts.end(), "已加入离线列表！");
  };
  EXPECT_EQ(added(), 1);
  // Already listed: the manager answers yes and the message shows again.
  f.page->moreView()->offflineAction();
  f.settle();
  EXPECT_EQ(added(), 2);
}

TEST(CourseMorePanel, ASectionToBuyIsNotTakenOfflineButOffered) {
  CoursePageFixture f;
  // A section with is_visible 0 has to be bought. The offline action then ends in an alert and
  // leaves the manager's list empty.
  f.sections[0]["is_visible"] = 0;
  f.open();
  f.page->moreAction();
  f.page->moreView()->offflineAction();
  f.settle();
  EXPECT_TRUE(f.driver.visibleAlert());
  EXPECT_TRUE(YQOfflineManager::manager().allObjects().empty());
}

TEST(CourseMorePanel, RecordOpensTheComposeMenuWithoutTheMissionForGood) {
  CoursePageFixture f;
  f.open(0, missionOf("3"));
  f.advance(1);
  auto menu = f.page->writeRecordView();
  // While the mission is open the page is the menu's delegate, which is how it hears of a
  // published record.
  EXPECT_EQ(menu->delegate().get(), static_cast<YQWriteRecordNavViewDelegeate*>(f.page.get()));
  f.page->moreAction();
  f.page->moreView()->writeRecordAction();
  // Opening the menu from the panel drops the delegate and does not put it back, so a record made
  // this way no longer reaches the mission.
  EXPECT_FALSE(menu->delegate());
  EXPECT_EQ(menu->isbn_id, "77");
  EXPECT_EQ(menu->bookname, "Brown Bear, Brown Bear");
  EXPECT_TRUE(menu->window()) << "the menu rises";
  // A shown menu and its window hold each other until the menu is dismissed.
  menu->dismiss();
  f.advance(1);
  // Plays the composer's report of a successful publish. With the delegate gone nobody passes it
  // on, and no write follows.
  menu->writeRecordViewController(*std::make_shared<YQWriteRecordViewController>(0), true);
  f.settle();
  EXPECT_TRUE(f.writes().empty()) << "a record from the more panel completes no mission";
}

// ---- Purchase prompt

TEST(CoursePagePurchase, TheAlertOpensTheShopOnlyWithAShopAddress) {
  for (bool shop : {true, false}) {
    CoursePageFixture f;
    if (!shop) f.course.erase("shop_url");
    f.open();
    // Sends the event a section's page raises for a section that must be bought, so the first
    // section can stay visible in the answers.
    f.page->courseViewControllerTriggerInvisibleEvent(*f.sectionPage(0), f.page->sections()[0]);
    f.settle();
    auto alert = f.driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "很抱歉，该小节需要你购买绘本《Brown Bear, Brown Bear》才可使用");
    // The same button is offered in both cases. Without a shop address it just closes the alert,
    // and the course page stays on top.
    ASSERT_TRUE(f.driver.answerAlert("去daz购买"));
    f.advance(1);
    if (shop) {
      EXPECT_EQ(f.openedPages, std::vector<std::string>{"https://shop.example/book/77"});
      EXPECT_NE(f.nav->topViewController(), f.page);
    } else {
      EXPECT_TRUE(f.openedPages.empty());
      EXPECT_EQ(f.nav->topViewController(), f.page);
    }
  }
}

// ---- Mission dialog

TEST(CourseMissionDialog, TitleAndIconByType) {
  struct Case {
    std::string type, title, icon;
  };
  for (const auto& c : std::vector<Case>{{"1", "记录音频任务", "classroom-course-mission-audio"},
                                         {"2", "记录视频任务", "classroom-course-mission-video"},
                                         {"3", "记录图文任务", "classroom-course-mission-image"},
                                         {"-1", "写记录任务", "classroom-course-mission-all"},
                                         {"7", "", ""}}) {
    // The dialog is never shown here, since setMission alone fills the labels and the icon. An
    // unknown type such as "7" leaves title and icon empty but still shows the mission's text.
    YQClassroomCourseMissionDialogView dialog;
    dialog.setMission(missionOf(c.type));
    EXPECT_EQ(dialog.titleLabel()->text(), c.title) << c.type;
    // There may be no image at all, and an image's name is optional, so both absences are read as
    // an empty string.
    auto image = dialog.iconView()->image();
    EXPECT_EQ(image ? image->name().value_or("") : "", c.icon) << c.type;
    EXPECT_EQ(dialog.descLabel()->text(), "Record your child reading the book aloud");
  }
}

TEST(CourseMissionDialog, SlidesToTheCentreSizedByItsText) {
  CoursePageFixture f({320, 568});
  auto dialog = std::make_shared<YQClassroomCourseMissionDialogView>();
  auto mission = missionOf("1");
  mission->name = std::string(400, 'x') + " long";
  dialog->setMission(mission);
  // Measures the text at 182 points, the width the label gets in the card, since any other width
  // would wrap it differently and change the height.
  const double text =
      platform::TextMetrics::boundingSize(*mission->name, dialog->descLabel()->font(), 182).height;
  EXPECT_EQ(dialog->selfHeight(), text + 310);
  dialog->show();
  f.driver.advance(0.3);
  // The card is 226 wide, so (320 - 226) / 2 puts it at 47. Its top follows the same rule: a text
  // 100 high would make a card of 410 and a top of 79.
  EXPECT_EQ(dialog->frame(), (platform::Rect{47, (568 - (text + 310)) / 2, 226, text + 310}));
  dialog->layoutIfNeeded();
  EXPECT_EQ(dialog->descLabel()->frame().size.width, 182);
  // Close: no block, and the card slides out below.
  bool ran = false;
  dialog->didDoMission = [&] { ran = true; };
  ASSERT_TRUE(f.driver.tap(dialog->closeButton()));
  f.driver.advance(0.3);
  // Closing must not run the block, which belongs to the button that accepts the mission.
  EXPECT_FALSE(ran);
  EXPECT_FALSE(dialog->window());
  // 568 is the height of the screen, so the card ends exactly below its edge.
  EXPECT_EQ(dialog->frame().origin.y, 568);
}

TEST(CourseMissionDialog, DoItOpensTheComposeMenuByTypeAndAPublishedRecordCompletesTheMission) {
  struct Case {
    std::string type, shown;
  };
  for (const auto& c : std::vector<Case>{{"1", "showForAudio"},
                                         {"2", "showForVideo"},
                                         {"3", "showForPicture"},
                                         {"-1", "show"},
                                         {"9", ""}}) {
    CoursePageFixture f;
    f.open(0, missionOf(c.type));
    f.advance(1);
    // Taps the dialog's button for real, so the dialog, its block and the menu's choice by type
    // are tested as one chain.
    ASSERT_TRUE(f.driver.tap("去完成"));
    auto menu = f.page->writeRecordView();
    // Type "-1" leaves the choice to the user and shows the menu itself, while the unknown "9"
    // opens nothing.
    EXPECT_EQ(openedBranch(f.driver, *f.page, *menu), c.shown) << c.type;
    menu->dismiss();
    f.advance(0.4);
    EXPECT_FALSE(f.page->missionView()->window());
    // Accepting the mission replaces the video start on entry, so the player stays absent even
    // after the dialog has gone.
    EXPECT_FALSE(f.sectionPage(0)->videoPlayer()) << "no video starts by itself";
    // The publishing part below is the same whatever the type, so it runs for the audio case only.
    if (c.type != "1") continue;
    EXPECT_EQ(menu->isbn_id, "77");
    auto composer = std::make_shared<YQWriteRecordViewController>(0);
    // A composer that ends with false has published nothing, so the mission stays open and nothing
    // is written.
    menu->writeRecordViewController(*composer, false);
    f.settle();
    EXPECT_TRUE(f.writes().empty());
    menu->writeRecordViewController(*composer, true);
    f.settle();
    auto writes = f.writes();
    // Exactly one write is expected, which also stops the test before it reads the first element
    // of an empty list.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].path, "/syw/v2/babies/b1/courses/c9/missions/m4");
    EXPECT_EQ(f.driver.messages().texts().back(), "课程任务已完成");
    EXPECT_EQ(f.listener->updates, 1);
    // The mission record is unchanged: a second record writes again.
    menu->writeRecordViewController(*composer, true);
    f.settle();
    EXPECT_EQ(f.writes().size(), 2u);
  }
}
