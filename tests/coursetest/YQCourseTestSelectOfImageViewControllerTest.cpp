/*
 * Drives a practice screen on which the user taps the place in a picture that matches a sentence,
 * and checks outlines, sounds, timing and reports. The first tests call the hit test directly on
 * plain option objects. The others build a fixture that shows the screen over a fake service, then
 * move a driven clock through countdown, optional hint, taps, sounds and pauses. The clock moves
 * only when a test advances it or waits for a sound or the service, so most expectations sit just
 * before and just after a deadline.
 */
#include <gtest/gtest.h>

#include "PracticeWorld.h"
#include "coursetest/YQCourseTestSelectOfImageAnnotationView.h"
#include "coursetest/YQCourseTestSelectOfImageViewController.h"
#include "platform/base/MainQueue.h"
#include "platform/base/UserDefaults.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ShapeLayer.h"

namespace yq_course_test_select_of_image_view_controller_test {

namespace {
using coursetest::PracticeWorld;
using Screen = YQCourseTestSelectOfImageViewController;
using Option = YQCourseTestSelectOfImageOptionModel;

// The shapes are chosen for how they overlap. kSquare and kTriangle share the bounding box 0 to
// 100, so only the outline can tell them apart, while kFarSquare overlaps neither, so a tap inside
// it can never count for the others.
const std::vector<records::Point> kSquare{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
const std::vector<records::Point> kTriangle{{0, 0}, {100, 0}, {50, 100}};
const std::vector<records::Point> kFarSquare{{200, 200}, {300, 200}, {300, 300}, {200, 300}};

// Sets no sound, so an option made here is silent: a hit on it moves on at once unless the test
// adds an answer sound or the model has a right sound. Passing an empty answer gives an option
// without a bubble.
std::shared_ptr<Option> option(std::vector<records::Point> points, std::string answer = "A cat",
                               std::string question = "Where is the cat?") {
  auto o = std::make_shared<Option>();
  o->coordinate_path = std::move(points);
  o->answer = std::move(answer);
  o->question = std::move(question);
  return o;
}

// The left and top edges belong to the shape and the right and bottom edges do not: (0, 50) is a
// hit and (100, 50) is a miss.
TEST(YQCourseTestSelectOfImage, HitTestFollowsTheOutlineWithStrictEdges) {
  struct Case {
    const std::vector<records::Point>* shape;
    platform::Point point;
    bool hit;
  };
  // The triangle cases need more than a box check. (10, 90) is inside the box, but at y = 90 the
  // left side of the triangle has reached x = 45, so it misses. At y = 99 the shape is only 1
  // wide, from 49.5 to 50.5, and (50, 99) still hits.
  for (const auto& c : {Case{&kSquare, {50, 50}, true}, Case{&kSquare, {0, 50}, true},
                        Case{&kSquare, {50, 0}, true}, Case{&kSquare, {0, 0}, true},
                        Case{&kSquare, {100, 50}, false}, Case{&kSquare, {50, 100}, false},
                        Case{&kSquare, {50, 100.5}, false}, Case{&kSquare, {-0.5, 50}, false},
                        Case{&kTriangle, {50, 99}, true}, Case{&kTriangle, {10, 90}, false},
                        Case{&kTriangle, {50, 1}, true}}) {
    auto o = option(*c.shape);
    EXPECT_EQ(Screen::optionContainsPoint(*o, c.point), c.hit)
        << c.point.x << "," << c.point.y << " in " << c.shape->size() << " points";
  }
}

// The hit test writes minX, maxX, minY and maxY into the option as a side effect, even when the
// point misses, so the fields are meaningful only after a first call.
TEST(YQCourseTestSelectOfImage, HitTestStoresTheBoundsAtEveryTap) {
  auto o = option(kFarSquare);
  EXPECT_FALSE(Screen::optionContainsPoint(*o, {0, 0}));
  EXPECT_EQ(o->minX, 200);
  EXPECT_EQ(o->maxX, 300);
  EXPECT_EQ(o->minY, 200);
  EXPECT_EQ(o->maxY, 300);
  // No points: the bounds keep their starting values and nothing is ever hit.
  auto none = option({});
  EXPECT_FALSE(Screen::optionContainsPoint(*none, {0, 0}));
  EXPECT_EQ(none->minX, std::numeric_limits<double>::max());
  // numeric_limits<double>::min() is the smallest positive normal value, not the most negative
  // one. A maximum that starts there can only be raised by a coordinate above zero, which the next
  // case depends on.
  EXPECT_EQ(none->maxY, std::numeric_limits<double>::min());
  // A polygon wholly at negative places keeps the smallest positive maxima; the outline
  // still decides.
  auto negative = option({{-10, -10}, {-1, -10}, {-1, -1}, {-10, -1}});
  EXPECT_TRUE(Screen::optionContainsPoint(*negative, {-5, -5}));
  // With maxX stuck just above zero, x = -0.5 passes the bounds although the shape ends at -1, so
  // it is the outline that turns this point down.
  EXPECT_FALSE(Screen::optionContainsPoint(*negative, {-0.5, -5}));
  EXPECT_EQ(negative->maxX, std::numeric_limits<double>::min());
}

// A plain struct made inside each test rather than a gtest fixture class, so a test can set up the
// model before start() and choose when the screen appears.
struct SelectInImage : PracticeWorld {
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
  std::shared_ptr<YQCourseTestSelectOfImageModel> model =
      std::make_shared<YQCourseTestSelectOfImageModel>();

  SelectInImage() { model->image_url = picture("/picture.png", 600, 400); }

  // Shows the screen with the picture loaded; `guideSeen` skips the first-run hint.
  void start(records::RecordList<Option> options, bool guideSeen = true) {
    // The flag has to be stored before the countdown ends, because that is when the screen chooses
    // between the hint and the first option.
    if (guideSeen) platform::UserDefaults::standard().setBool(Screen::kGuideShownKey, true);
    model->options = std::move(options);
    screen->setDelegate(reports);
    screen->setModel(model);
    // Lets the picture request finish before the screen is shown. Cover taps are off until the
    // picture has loaded or failed, so later taps in a test would otherwise depend on network
    // timing.
    settleService();
    show(screen);
  }
  // Past the countdown (and the hint when it shows).
  void countDown() { driver.advance(3); }
  // True means that the tap reached the cover view, not that it found the spot. A miss also
  // returns true, so tests judge a hit by the outlines, bubbles and reports.
  bool tap(platform::Point point) {
    return static_cast<bool>(driver.tap(screen->coverView(), point));
  }
  // Reads the marks from the cover view's own layer tree. Other sublayers, such as those backing
  // subviews, fail the cast and are skipped, and the result keeps the order in which the layers
  // were added.
  std::vector<std::shared_ptr<platform::ShapeLayer>> outlines() const {
    std::vector<std::shared_ptr<platform::ShapeLayer>> out;
    for (const auto& layer : screen->coverView()->layer().sublayers()) {
      if (auto shape = std::dynamic_pointer_cast<platform::ShapeLayer>(layer)) out.push_back(shape);
    }
    return out;
  }
  std::vector<std::shared_ptr<YQCourseTestSelectOfImageAnnotationView>> bubbles() const {
    std::vector<std::shared_ptr<YQCourseTestSelectOfImageAnnotationView>> out;
    for (const auto& view : screen->coverView()->subviews()) {
      if (auto b = std::dynamic_pointer_cast<YQCourseTestSelectOfImageAnnotationView>(view))
        out.push_back(b);
    }
    return out;
  }
};

TEST(YQCourseTestSelectOfImage, CountdownThenTheFirstOption) {
  SelectInImage f;
  f.start({option(kSquare), option(kFarSquare)});
  auto hud = f.screen->hud();
  ASSERT_TRUE(hud);
  EXPECT_TRUE(hud->isShowing());
  EXPECT_EQ(hud->mode(), platform::ProgressHUDMode::Text);
  EXPECT_EQ(hud->label()->text(), "3");
  EXPECT_EQ(hud->label()->font().size(), 55);
  EXPECT_EQ(hud->detailsLabel()->text(), "请根据声音提示，\n选择图片中正确的对象");
  f.driver.advance(1);
  EXPECT_EQ(hud->label()->text(), "2");
  f.driver.advance(1);
  EXPECT_EQ(hud->label()->text(), "1");
  // After 2 s the countdown is still running, so nothing may be reported and no option may be
  // current. Both change together at the third second.
  EXPECT_TRUE(f.reports->progress.empty());
  EXPECT_FALSE(f.screen->currentOption());
  f.driver.advance(1);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(f.screen->currentOption(), f.model->options[0]);
  EXPECT_EQ(f.screen->sentenceLabel()->text(), "Where is the cat?");
  EXPECT_TRUE(f.screen->speakerView()->isHidden()) << "no spoken question";
}

TEST(YQCourseTestSelectOfImage, TheHintShowsOncePerDevice) {
  {
    SelectInImage f;
    // Passing false leaves the stored flag alone, so the screen behaves as on a first run.
    f.start({option(kSquare)}, false);
    f.countDown();
    EXPECT_FALSE(f.screen->coverMaskView()->isHidden());
    // Progress 0 is reported when the countdown ends, while the hint still covers the screen. The
    // option itself starts 2 s later, checked here as 1.9 s and then 0.1 s.
    EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
    EXPECT_FALSE(f.screen->currentOption()) << "the first option waits for the hint";
    f.driver.advance(1.9);
    EXPECT_FALSE(f.screen->currentOption());
    f.driver.advance(0.1);
    EXPECT_TRUE(f.screen->coverMaskView()->isHidden());
    EXPECT_TRUE(f.screen->currentOption());
    // Kept in the settings file.
    f.home.restart();
    EXPECT_TRUE(platform::UserDefaults::standard().boolForKey(Screen::kGuideShownKey));

    // A new screen with the same model shares only the stored setting with the first one, so a
    // missing hint must come from that setting and not from state kept in the screen.
    auto second = std::make_shared<Screen>();
    second->setModel(f.model);
    f.settleService();
    f.show(second);
    f.countDown();
    EXPECT_TRUE(second->coverMaskView()->isHidden());
    EXPECT_TRUE(second->currentOption()) << "no hint the second time";
  }
}

TEST(YQCourseTestSelectOfImage, AHitMarksTheSpotOnceAndMissesDoNothing) {
  SelectInImage f;
  f.start({option(kFarSquare), option(kSquare, "")});
  f.countDown();
  // (50, 50) lies inside the second option's square, but only the current option is tested, so the
  // tap counts as a miss.
  EXPECT_TRUE(f.tap({50, 50})) << "a miss lands but does nothing";
  EXPECT_TRUE(f.outlines().empty());
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));

  // No answer sound and no right sound: the next option at the moment of the hit.
  f.tap({250, 250});
  ASSERT_EQ(f.outlines().size(), 1u);
  const auto outline = f.outlines()[0];
  EXPECT_EQ(outline->strokeColor(), platform::Color::white());
  EXPECT_EQ(outline->lineWidth(), 2);
  EXPECT_FALSE(outline->fillColor());
  EXPECT_TRUE(outline->path().contains({250, 250}));
  EXPECT_FALSE(outline->path().contains({150, 250}));
  ASSERT_TRUE(f.screen->pathForOption(*f.model->options[0]));
  ASSERT_EQ(f.bubbles().size(), 1u);
  auto bubble = f.bubbles()[0];
  EXPECT_EQ(bubble->label()->text(), "A cat");
  EXPECT_EQ(bubble->label()->textColor(), platform::Color::rgb(36, 199, 79));
  // The shape's top edge is at y = 200, so a bottom edge at 197 leaves a gap of 3 above it. The x
  // of 250 is the middle of the shape, (200 + 300) / 2.
  EXPECT_NEAR(bubble->frame().origin.y + bubble->frame().size.height, 197, 1e-9);
  EXPECT_NEAR(bubble->frame().origin.x, 250, 1e-9) << "its left edge, not its centre";
  EXPECT_GT(bubble->frame().size.width, 20);
  // The answer sits 10 inside the white box, the pointer under the box.
  EXPECT_EQ(bubble->label()->frame().origin, (platform::Point{10, 10}));
  EXPECT_NEAR(bubble->arrowView()->frame().origin.y,
              bubble->contentView()->frame().size.height + 0.5, 1e-9);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));

  // An empty answer: an outline and no bubble.
  f.tap({50, 50});
  EXPECT_EQ(f.outlines().size(), 2u);
  EXPECT_EQ(f.bubbles().size(), 1u);
  // That was the last option, so there is no further progress report. The end report follows 1.5 s
  // after the hit, as no sound has to finish first.
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));
  f.driver.advance(1.4);
  EXPECT_TRUE(f.reports->ends.empty());
  f.driver.advance(0.1);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  EXPECT_EQ(f.reports->ends[0].first, 100);
  // Tapping the found spot after the end must not schedule a second end report, and 5 s is well
  // past the 1.5 s one would need.
  f.tap({50, 50});
  f.driver.advance(5);
  EXPECT_EQ(f.reports->ends.size(), 1u);
}

TEST(YQCourseTestSelectOfImage, OneHitLeadsToExactlyOneMove) {
  SelectInImage f;
  auto first = option(kSquare);
  first->answer_audio_url = f.sound("/answer.mp3", 1);
  // Three options leave room for an unwanted extra move: if a repeated hit also advanced the
  // practice, progress would read 0, 1, 2 instead of stopping at 1.
  f.start({first, option(kFarSquare), option(kSquare)});
  f.countDown();
  f.tap({50, 50});
  EXPECT_TRUE(f.screen->isReminderAudio());
  f.untilSoundReady(f.screen->audioPlayer());
  f.tap({40, 40});
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_EQ(f.outlines().size(), 1u) << "the spot is marked once";
  EXPECT_EQ(f.bubbles().size(), 1u);
  // The sound lasts 1 s, so 1.1 s ends it and lands inside the 1.0 s pause before the next option.
  // The next advance of 1.1 s completes that pause.
  f.driver.advance(1.1);
  f.tap({60, 60});  // during the pause after the sound
  f.untilSoundReady(f.screen->audioPlayer());
  f.driver.advance(1.1);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));
  f.driver.advance(5);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}))
      << "later hits on the found spot schedule nothing";
}

TEST(YQCourseTestSelectOfImage, EndReportFollowsTheLastAnswerSound) {
  SelectInImage f;
  // The options have no answer sound of their own, so each hit plays this shared sound of the
  // model.
  f.model->right_audio_url = f.sound("/right.mp3", 1);
  f.start({option(kSquare), option(kFarSquare), option(kTriangle)});
  f.countDown();
  double soundLength = 0;
  for (platform::Point p : {platform::Point{50, 50}, {250, 250}, {50, 10}}) {
    f.tap(p);
    f.untilSoundReady(f.screen->audioPlayer());
    EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), f.service.url("/right.mp3"));
    soundLength = f.screen->audioPlayer()->duration();
    // Guards the timing below: a length of zero would make the next advance do nothing, and the
    // pause would then be measured from the wrong moment.
    ASSERT_GT(soundLength, 0.9);
    f.driver.advance(soundLength);  // the sound ends
    f.driver.advance(1.0);          // the pause after it
  }
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1, 2}));
  // The report comes 2.5 s after the last sound ended: the 1.0 s pause, then 1.5 s.
  f.driver.advance(1.4);
  EXPECT_TRUE(f.reports->ends.empty());
  f.driver.advance(0.1);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  EXPECT_EQ(f.reports->ends[0].first, 100);
}

TEST(YQCourseTestSelectOfImage, TheSpeakerReplaysTheQuestion) {
  SelectInImage f;
  auto o = option(kSquare);
  o->question_audio_url = f.sound("/question.mp3", 1);
  f.start({o});
  f.countDown();
  EXPECT_FALSE(f.screen->speakerView()->isHidden());
  EXPECT_TRUE(f.screen->isPlayQuestion());
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_TRUE(f.screen->speakerView()->isAnimating());
  f.driver.advance(1.1);
  EXPECT_FALSE(f.screen->speakerView()->isAnimating());
  // The first tap restarts the sound and blocks the speaker at once, before the sound is ready.
  // That is why the second tap is refused, and why the tap after the replay has ended is accepted
  // again.
  EXPECT_TRUE(f.driver.tap(f.screen->speakerView()));
  EXPECT_FALSE(f.driver.tap(f.screen->speakerView())) << "one replay at a time";
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_TRUE(f.screen->speakerView()->isAnimating());
  f.driver.advance(1.1);
  EXPECT_TRUE(f.driver.tap(f.screen->speakerView()));
}

TEST(YQCourseTestSelectOfImage, TapsWaitForThePictureAndScrollingStopsAtTheTop) {
  SelectInImage f;
  f.model->image_url = f.service.url("/slow.png");
  f.service.on("GET", "/slow\\.png", platform::testing::FakeAnswer::empty(404).after(0.5));
  // Sets the screen up by hand because start() waits for the service before showing. Here the
  // screen must be seen while the picture request, which fails after 0.5 s, is still open.
  f.model->options = {option(kSquare)};
  f.screen->setDelegate(f.reports);
  f.screen->setModel(f.model);
  f.show(f.screen);
  EXPECT_FALSE(f.screen->coverView()->isUserInteractionEnabled());
  f.settleService();
  EXPECT_TRUE(f.screen->coverView()->isUserInteractionEnabled())
      << "a failed picture still takes taps";
  // Asks for a position 40 above the top, as a downward pull would, and expects it to be held at
  // 0.
  f.screen->scrollView()->setContentOffset({0, -40});
  EXPECT_EQ(f.screen->scrollView()->contentOffset().y, 0);
}

TEST(YQCourseTestSelectOfImage, PageViewAndPlayerEndWithTheScreen) {
  SelectInImage f;
  auto o = option(kSquare);
  // A 3 s sound is still playing when the screen is taken away, so the missing player afterwards
  // comes from the removal and not from the sound ending.
  o->question_audio_url = f.sound("/question.mp3", 3);
  f.start({o});
  f.countDown();
  f.untilSoundReady(f.screen->audioPlayer());
  ASSERT_TRUE(f.screen->audioPlayer()->avPlayer());
  f.screen->view()->removeFromSuperview();
  f.screen->removeFromParent();
  EXPECT_FALSE(f.screen->audioPlayer()->avPlayer());
  EXPECT_EQ(f.statistics->events(),
            (std::vector<std::string>{"begin course.selectImage", "end course.selectImage"}));
}

TEST(YQCourseTestSelectOfImage, ASpokenSpotThenASilentOne) {
  SelectInImage f;
  f.model->image_url = f.picture("/cover.png", 320, 180);
  f.model->right_audio_url = f.sound("/right.mp3", 1);
  auto bear = option({{20, 20}, {140, 20}, {140, 160}, {20, 160}}, "bear");
  bear->question_audio_url = f.sound("/q.mp3", 1);
  bear->answer_audio_url = f.sound("/a.mp3", 1);
  auto bird = option({{180, 20}, {300, 20}, {240, 160}}, "bird");
  f.start({bear, bird}, false);
  f.countDown();
  // Passes the 2 s first-run hint. The question sound starts only after it, so waiting for the
  // sound any earlier would be too soon.
  f.driver.advance(2);
  f.untilSoundReady(f.screen->audioPlayer());
  f.driver.advance(1.1);
  auto t = f.driver.tap(f.screen->coverView(), {50, 50});
  EXPECT_TRUE(t.delivered) << t.reason;
  f.untilSoundReady(f.screen->audioPlayer());
  // Two separate steps: the first ends the 1 s answer sound, and the second passes the 1.0 s pause
  // that starts when the sound ends.
  f.driver.advance(1.1);
  f.driver.advance(1.1);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));
  t = f.driver.tap(f.screen->coverView(), {240, 60});
  EXPECT_TRUE(t.delivered) << t.reason;
  EXPECT_EQ(f.outlines().size(), 2u);
  // The picture's right sound follows the silent spot's hit, then the end.
  EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), f.service.url("/right.mp3"));
}

// Every control of the practice can be seen as a person looks, asked and once answered.
TEST(YQCourseTestSelectOfImage, EveryControlCanBeSeen) {
  SelectInImage f;
  f.start({option(kSquare), option(kFarSquare)});
  f.countDown();
  f.expectEveryControlSeen();
  f.tap({50, 30});
  // With no sounds the hit moves on at once, so the second look covers the next question together
  // with the outline and bubble left by the first.
  f.driver.advance(0.3);
  f.expectEveryControlSeen();
}

}  // namespace

}  // namespace yq_course_test_select_of_image_view_controller_test
