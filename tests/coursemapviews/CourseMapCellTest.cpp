/*
 * Tests one map cell by itself: where its node lands on the background picture, which side the
 * mission bubble takes, when a course is faded, what reuse clears, and how the node and bubble
 * bounce. CellFixture sets the screen and the system version before it makes the cell, because the
 * fade depends on the screen and the kind of bounce on the system. A test hands a record to show,
 * which also runs a layout, and then reads frames in the cell's own coordinates. Bubble and
 * bounces are started separately, after the record is in place.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "coursemapviews/YQClassroomCourseMapCell.h"
#include "coursemapviews/YQCourseMapDevice.h"
#include "platform/base/Device.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Window.h"
#include "records/YQCourseAttachmentModel.h"
#include "records/YQCourseMapCourseModel.h"

namespace {
using platform::Rect;

// The defaults give an open course with 2 of 5 sections completed. Id and name are fixed, so the
// cell takes two records from here for the same one unless the caller changes either.
std::shared_ptr<YQCourseMapCourseModel> course(const std::string& background, records::Point at,
                                               double sections = 5, double completed = 2,
                                               const char* open = "1") {
  auto c = std::make_shared<YQCourseMapCourseModel>();
  c->course_id = "7";
  c->course_name = "Seven";
  c->course_number = "7";
  c->background_img = background;
  c->icon_coordinate = at;
  c->section_count = sections;
  c->completed_section_count = completed;
  c->is_open = open;
  return c;
}

// A cell in a window, as the map shows it, on a phone of a given screen and system.
struct CellFixture {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<platform::Window> window;
  std::shared_ptr<YQClassroomCourseMapCell> cell;

  explicit CellFixture(platform::Size screen = {375, 667}, const char* system = "10.3")
      : driver(screen) {
    // The order matters: screen and system are set, then YQCourseMapDevice is reset, and only then
    // is the cell made, so that it is built for this phone.
    platform::Device::current().setSystem("iOS", system);
    YQCourseMapDevice::resetForTesting();
    window = std::make_shared<platform::Window>(Rect{{0, 0}, screen});
    window->makeKeyAndVisible();
    cell = std::make_shared<YQClassroomCourseMapCell>();
    // 500 pt is the height a 750 by 1000 picture takes when it is 375 pt wide: 375 * 1000 / 750.
    cell->setFrame({0, 0, screen.width, 500});
    window->addSubview(cell);
  }
  ~CellFixture() {
    // The device is shared between tests, so both are reset here; otherwise the next test could
    // still run as a phone on 8.4.
    platform::Device::current().reset();
    YQCourseMapDevice::resetForTesting();
    window->setHidden(true);
  }
  void show(const std::shared_ptr<YQCourseMapCourseModel>& record) {
    cell->setMapCourse(record);
    driver.layout();
  }
  // Brings views from different depths into one coordinate system, so their edges can be compared
  // with each other and with the position on the picture.
  Rect inCell(const std::shared_ptr<platform::View>& view) {
    return view->convertRectTo(view->bounds(), cell.get());
  }
};

TEST(YQClassroomCourseMapCell, PointerTipSitsOnTheScaledPixelPosition) {
  CellFixture f;
  f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}));
  // The picture is 750 pixels wide on 375 pt, a scale of 0.5, so pixel (375, 600) lands on (187.5,
  // 300).
  EXPECT_EQ(f.cell->courseLocation(), (platform::Point{187.5, 300}));
  auto node = f.inCell(f.cell->courseContentView());
  EXPECT_DOUBLE_EQ(node.midX(), 187.5);
  // The position marks the bottom of the node, so the node rises from y 300 and is centred on x
  // 187.5.
  EXPECT_DOUBLE_EQ(node.maxY(), 300);
  EXPECT_DOUBLE_EQ(node.width(), 91);
  auto frame = f.inCell(f.cell->courseBgView());
  // 91 pt centred on 187.5 starts at 187.5 - 45.5 = 142.
  EXPECT_EQ(frame, (Rect{142, node.minY(), 91, 110}));
  auto face = f.inCell(f.cell->courseView());
  // The face is inset by 2.5 pt at the left, right and top: 142 + 2.5 = 144.5 and 91 - 5 = 86.
  // Below it, 110 - 2.5 - 103.5 = 4 pt of the frame remain.
  EXPECT_EQ(face, (Rect{144.5, node.minY() + 2.5, 86, 103.5}));
  auto icon = f.inCell(f.cell->iconView());
  EXPECT_EQ(icon.size, (platform::Size{57.5, 57.5}));
  EXPECT_DOUBLE_EQ(icon.minY(), face.minY() + 8.5);
  EXPECT_DOUBLE_EQ(f.inCell(f.cell->arrowView()).maxY(), 300);
  EXPECT_DOUBLE_EQ(f.inCell(f.cell->courseNameLabel()).midX(), 187.5);
  EXPECT_EQ(f.cell->courseNameLabel()->text(), "Seven");
  EXPECT_EQ(f.cell->numLabel()->text(), "7");
  // The bubble stands left of a node right of the line 50 pt left of the centre.
  EXPECT_TRUE(f.cell->missionLeft());
  f.cell->setShowMissionView(true);
  f.driver.layout();
  // With the bubble on the left, its right edge ends 3 pt before the frame, here at 139.
  EXPECT_DOUBLE_EQ(f.inCell(f.cell->missionView()).maxX(), frame.minX() - 3);
  EXPECT_EQ(f.cell->missionView()->image()->name(), "classroom-course-map-mission-left");
}

TEST(YQClassroomCourseMapCell, WithoutPixelSizeTheCoordinateIsUsedUnscaled) {
  CellFixture f;
  f.show(course("https://img.example/bg.png", {120, 340}));
  // The address has no w and h, so there is nothing to scale by and the numbers are taken as
  // points.
  EXPECT_EQ(f.cell->courseLocation(), (platform::Point{120, 340}));
  EXPECT_DOUBLE_EQ(f.inCell(f.cell->courseContentView()).maxY(), 340);
}

TEST(YQClassroomCourseMapCell, BubbleSideSwitchesStrictlyRightOfTheLine) {
  CellFixture f;
  // 375 pt wide picture of 375 pixels: scale 1; the line is at 137.5.
  f.show(course("https://img.example/bg.png?w=375&h=500", {137.5, 300}));
  // 137.5 is exactly 375 / 2 - 50. A node on the line still has its bubble at the right; 138,
  // below, is the first case past it.
  EXPECT_FALSE(f.cell->missionLeft());
  f.cell->setShowMissionView(true);
  f.driver.layout();
  EXPECT_DOUBLE_EQ(f.inCell(f.cell->missionView()).minX(),
                   f.inCell(f.cell->courseBgView()).maxX() + 3);
  EXPECT_EQ(f.cell->missionView()->image()->name(), "classroom-course-map-mission-right");
  auto other = course("https://img.example/bg.png?w=375&h=500", {138, 300});
  other->course_id = "8";
  f.show(other);
  EXPECT_TRUE(f.cell->missionLeft());
}

TEST(YQClassroomCourseMapCell, MissionBubbleTextAndTapsFollowTheCounts) {
  CellFixture f;
  int missionTaps = 0;
  f.cell->didSelectedMission = [&] { ++missionTaps; };
  // One row per state of the counts, with the text expected in the bubble and whether it takes
  // taps.
  struct Case {
    double sections, completed;
    const char* text;
    bool taps;
  };
  // 0 of 0 is listed because its counts are equal too, yet it must read as unfinished. Only 5 of 5
  // makes the bubble take taps.
  for (const auto& c : std::vector<Case>{
           {0, 0, "还未学完哦", false}, {5, 2, "还未学完哦", false}, {5, 5, "还有任务哦", true}}) {
    auto record =
        course("https://img.example/bg.png?w=750&h=1000", {100, 600}, c.sections, c.completed);
    // Each case needs its own name, or the cell would keep the record of the case before. The
    // counts make it differ: 5 and 2 give n5.0000002.000000, while 5 and 5 give n5.0000005.000000.
    record->course_name = "n" + std::to_string(c.sections) + std::to_string(c.completed);
    f.show(record);
    f.cell->setShowMissionView(true);
    f.driver.layout();
    EXPECT_EQ(f.cell->missionLabel()->text(), c.text);
    EXPECT_EQ(f.cell->missionView()->isUserInteractionEnabled(), c.taps);
    // Taps add up over the cases, so each one is judged by the change from here.
    const int before = missionTaps;
    f.driver.tap(f.cell->missionView());
    EXPECT_EQ(missionTaps, before + (c.taps ? 1 : 0)) << c.text;
  }
}

TEST(YQClassroomCourseMapCell, OnlyClosedOtherCoursesAreFaded) {
  {
    // Each block has its own fixture, so the flags set in the later blocks meet a fresh cell.
    CellFixture f;
    f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}, 5, 0, "0"));
    ASSERT_TRUE(f.cell->fadeMask());
    EXPECT_EQ(f.cell->fadeMask()->frame(), (Rect{0, 0, YQClassroomCourseMapCell::kFadeMaskWidth,
                                                 YQClassroomCourseMapCell::kFadeMaskHeight}));
    // The veil masks the node itself, which keeps its own opacity.
    EXPECT_EQ(f.cell->courseContentView()->maskView(), f.cell->fadeMask());
    EXPECT_FALSE(f.cell->courseBgView()->maskView());
    EXPECT_DOUBLE_EQ(f.cell->courseContentView()->alpha(), 1);
    // The veil alone makes the fade: 0.4 in the mask times 1 on the node shows as 0.4. A lower
    // alpha on the node would fade it twice.
    EXPECT_DOUBLE_EQ(f.cell->fadeMask()->backgroundColor()->alpha, 0.4);
    // A record equal to the one held (same id and name) does not refresh the cell.
    auto same = course("https://img.example/bg.png?w=750&h=1000", {375, 600}, 5, 5, "1");
    f.show(same);
    // The second record has 5 of 5 sections and would have changed this text if the cell had taken
    // it.
    EXPECT_EQ(f.cell->missionLabel()->text(), "还未学完哦");
    // Reuse clears everything.
    f.cell->setShowMissionView(true);
    f.cell->setShowNoCourseView(true);
    f.cell->setShowOpenDate(true);
    f.cell->setShowAttachView(true);
    f.cell->animateCourseView();
    f.cell->prepareForReuse();
    EXPECT_FALSE(f.cell->fadeMask());
    EXPECT_FALSE(f.cell->courseContentView()->maskView());
    EXPECT_DOUBLE_EQ(f.cell->arrowView()->alpha(), 1);
    EXPECT_TRUE(f.cell->missionView()->isHidden());
    EXPECT_TRUE(f.cell->noCourseView()->isHidden());
    EXPECT_TRUE(f.cell->openDateLabel()->isHidden());
    EXPECT_TRUE(f.cell->attachView()->isHidden());
    EXPECT_FALSE(f.cell->isShowMissionView() || f.cell->isShowNoCourseView() ||
                 f.cell->isShowAttachView());
    // A bounce left on the layer would carry over to the next course shown in this cell.
    EXPECT_TRUE(f.cell->courseContentView()->layer().animationKeys().empty());
    EXPECT_FALSE(f.cell->mapCourse());
    // The callbacks are expected to be empty after reuse, so whoever takes the cell again has to
    // set them again.
    EXPECT_FALSE(f.cell->didSelectedCourse || f.cell->didSelectedMission);
  }
  {
    CellFixture f;
    // The record is closed, as in the first block; being the current course is enough to keep it
    // unfaded.
    f.cell->isCurrentCourse = true;
    f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}, 0, 0, "0"));
    EXPECT_FALSE(f.cell->fadeMask());
  }
  {
    CellFixture f;
    // Also closed, but a channel: it is not faded, shows no number, and has an icon with square
    // corners in the middle of the face, not 8.5 pt below its top.
    f.cell->isChannel = true;
    auto theory = course("https://img.example/bg.png?w=750&h=1000", {375, 600}, 0, 0, "0");
    theory->course_id.reset();
    f.show(theory);
    EXPECT_FALSE(f.cell->fadeMask());
    EXPECT_TRUE(f.cell->numLabel()->isHidden());
    EXPECT_DOUBLE_EQ(f.cell->iconView()->layer().cornerRadius(), 0);
    EXPECT_DOUBLE_EQ(f.inCell(f.cell->iconView()).midY(), f.inCell(f.cell->courseView()).midY());
  }
}

TEST(YQClassroomCourseMapCell, SmallPhoneFadesTileAndPointerAndShowsShadowInFront) {
  CellFixture f({320, 568});
  f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}, 5, 0, "0"));
  EXPECT_FALSE(f.cell->courseContentView()->maskView());
  // On this screen the mask covers the tile frame and not the whole node. The pointer is therefore
  // faded by its own alpha, with the same 0.4.
  EXPECT_EQ(f.cell->courseBgView()->maskView(), f.cell->fadeMask());
  EXPECT_DOUBLE_EQ(f.cell->courseBgView()->alpha(), 1);
  EXPECT_DOUBLE_EQ(f.cell->arrowView()->alpha(), 0.4);
  EXPECT_EQ(f.cell->courseContentView()->backgroundColor(), platform::Color::rgb(121, 175, 66));
  const auto& order = f.cell->contentView()->subviews();
  // Gives a view's index among the subviews; later ones are drawn over earlier ones, so a greater
  // index means in front.
  auto at = [&](const std::shared_ptr<platform::View>& v) {
    return std::find(order.begin(), order.end(), v) - order.begin();
  };
  EXPECT_GT(at(f.cell->arrowShadowView()), at(f.cell->courseContentView()));
  f.cell->prepareForReuse();
  EXPECT_FALSE(f.cell->courseBgView()->maskView());
  // Removing the mask does not bring the pointer back, so reuse has to restore its alpha
  // separately.
  EXPECT_DOUBLE_EQ(f.cell->arrowView()->alpha(), 1);
}

TEST(YQClassroomCourseMapCell, BouncesFromNineOnWithTheSystemSpring) {
  CellFixture f;
  f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}));
  f.cell->animateCourseView();
  auto first = f.cell->courseContentView()->layer().animationForKey("course.transform");
  ASSERT_TRUE(first);
  // A second call must leave the running bounce alone: the same animation object is still there,
  // under a single key.
  f.cell->animateCourseView();
  EXPECT_EQ(f.cell->courseContentView()->layer().animationForKey("course.transform"), first);
  EXPECT_EQ(f.cell->courseContentView()->layer().animationKeys().size(), 1u);
  EXPECT_EQ(first->keyPath, "transform");
  // std::get throws when the value holds another type, so this also checks that the target is a
  // Transform.
  EXPECT_EQ(std::get<platform::Transform>(first->toValue),
            platform::Transform::translation(1, -2.8));
  EXPECT_DOUBLE_EQ(first->duration, 0.5);
  EXPECT_DOUBLE_EQ(first->initialVelocity, 10);
  EXPECT_DOUBLE_EQ(first->mass, 100);
  EXPECT_TRUE(first->autoreverses);
  // At 0.5 s each way, 1000 repeats last about 1000 s, so in practice the node bounces until it is
  // cancelled.
  EXPECT_DOUBLE_EQ(first->repeatCount, 1000);

  // The bubble is hidden first, so its visibility below can only come from animateMissionView.
  f.cell->setShowMissionView(false);
  f.cell->animateMissionView();
  auto mission = f.cell->missionView()->layer().animationForKey("mission.transform");
  ASSERT_TRUE(mission);
  EXPECT_FALSE(f.cell->missionView()->isHidden());
  EXPECT_DOUBLE_EQ(mission->initialVelocity, 9);
  EXPECT_DOUBLE_EQ(mission->mass, 80);
  EXPECT_DOUBLE_EQ(mission->repeatCount, 3);
  // Stopping the node leaves the bubble's bounce alone.
  f.cell->cancelAnimateCourseView();
  // The two bounces sit on different layers under different keys, which is why one can be stopped
  // without the other.
  EXPECT_TRUE(f.cell->courseContentView()->layer().animationKeys().empty());
  EXPECT_TRUE(f.cell->missionView()->layer().animationForKey("mission.transform"));
  // The bubble's bounce ends by itself.
  f.driver.advance(5);
  EXPECT_FALSE(f.cell->missionView()->layer().animationForKey("mission.transform"));
}

TEST(YQClassroomCourseMapCell, BouncesBeforeNineWithTheEngineSpring) {
  // 8.4 is below 9 and selects the other spring, which moves the centre's y and not the transform.
  CellFixture f({375, 667}, "8.4");
  f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}));
  // Read before the bounce starts, since the target is set from the resting position: 10 pt above
  // it.
  const double y = f.cell->courseContentView()->center().y;
  f.cell->animateCourseView();
  // Animations are looked up by the exact string, so the spelling "positon" must stay the same in
  // the cell and here.
  auto bounce = f.cell->courseContentView()->layer().animationForKey("course.positon.y");
  ASSERT_TRUE(bounce);
  EXPECT_DOUBLE_EQ(std::get<double>(bounce->toValue), y - 10);
  EXPECT_DOUBLE_EQ(bounce->parameters.at("springBounciness"), 4.5);
  EXPECT_DOUBLE_EQ(bounce->parameters.at("dynamicsMass"), 3);
  // An infinite repeat count does not run out, so this bounce has to be removed by
  // cancelAnimateCourseView.
  EXPECT_TRUE(std::isinf(bounce->repeatCount));
  f.cell->animateMissionView();
  auto mission = f.cell->missionView()->layer().animationForKey("mission.positon.y");
  ASSERT_TRUE(mission);
  EXPECT_DOUBLE_EQ(mission->repeatCount, 3);
  // This variant leaves the bubble's visibility as it was.
  EXPECT_TRUE(f.cell->missionView()->isHidden());
  f.cell->cancelAnimateCourseView();
  EXPECT_TRUE(f.cell->courseContentView()->layer().animationKeys().empty());
}

TEST(YQClassroomCourseMapCell, TileTapReachesTheScreen) {
  CellFixture f;
  int taps = 0;
  f.cell->didSelectedCourse = [&] { ++taps; };
  f.show(course("https://img.example/bg.png?w=750&h=1000", {375, 600}));
  // The tap goes through the driver to the tile face, so the whole way from touch to callback is
  // tested.
  EXPECT_TRUE(f.driver.tap(f.cell->courseView()));
  EXPECT_EQ(taps, 1);
  // The attachment label reads the first attachment's name.
  auto withAttachment = course("https://img.example/bg.png?w=750&h=1000", {375, 600});
  // Without a new id the cell would keep the record already shown and never read the attachment.
  withAttachment->course_id = "9";
  auto attachment = std::make_shared<YQCourseAttachmentModel>();
  attachment->name = "Read more";
  withAttachment->attachments = {attachment};
  f.show(withAttachment);
  EXPECT_EQ(f.cell->attachLabel()->text(), "Read more");
}

}  // namespace
