/*
 * Drives the dialog practice against a served video, a scripted speech engine and a clock the
 * tests move by hand. A run goes from countdown to playing, a pause at a line's trigger,
 * evaluation and judgement, then to another attempt or the next line; after the last line come the
 * rest of the video and the score. An answer must be scripted before the recording starts, because
 * the screen starts it by itself at the trigger. Results are read from the views, the engine's
 * list of starts and the recorded reports.
 */
#include <gtest/gtest.h>

#include "PracticeWorld.h"
#include "coursetest/YQCourseTestDialogViewController.h"
#include "platform/base/MainQueue.h"
#include "platform/services/RecordingSpeechEvaluator.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Slider.h"

namespace yq_course_test_dialog_view_controller_test {

namespace {
using coursetest::PracticeWorld;
using Screen = YQCourseTestDialogViewController;
using Step = platform::RecordingSpeechEvaluator::Step;

std::string resultDocument(double score) {
  return "<?xml version=\"1.0\"?><xml_result><read_sentence lan=\"en\"><rec_paper>"
         "<read_sentence total_score=\"" +
         std::to_string(score) + "\"/></rec_paper></read_sentence></xml_result>";
}

std::string imageName(const platform::ImagePtr& image) {
  return image && image->name() ? *image->name() : "none";
}

// One dialog practice with its own engine, model and screen. The constructor only prepares them,
// so a test may still change the model, for example its video address, before start() hands it
// over.
struct Dialog : PracticeWorld {
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
  std::shared_ptr<platform::RecordingSpeechEvaluator> engine =
      std::make_shared<platform::RecordingSpeechEvaluator>();
  std::shared_ptr<YQCourseTestDialogModel> model = std::make_shared<YQCourseTestDialogModel>();

  // A video of `seconds` with a line due at each of `triggers`.
  explicit Dialog(std::vector<double> triggers = {1.0, 2.0, 3.0}, double seconds = 5) {
    // The installed engine is not tied to this screen, so the destructor takes it out again and no
    // later test meets this one's script.
    platform::SpeechEvaluator::install(engine);
    model->video_url_f30 = video("/dialog.mp4", seconds);
    for (std::size_t i = 0; i < triggers.size(); ++i) {
      auto line = std::make_shared<YQCourseTestDialogOptionModel>();
      line->sentence = "Line " + std::to_string(i) + ".";
      line->trigger_second = triggers[i];
      model->options.push_back(line);
    }
  }
  ~Dialog() { platform::SpeechEvaluator::install(nullptr); }

  // The delegate and the model are set before the screen is shown, as the countdown is already on
  // screen when this returns.
  void start() {
    screen->setDelegate(reports);
    screen->setModel(model);
    show(screen);
    untilSoundReady(screen->player());
  }
  // Through the countdown; the video plays from here.
  void countDown() { driver.advance(3); }
  // Needs a living player: once the screen is gone avPlayer() is null, and neither this nor
  // paused() may be called.
  double position() { return screen->player()->avPlayer()->currentTime(); }
  bool paused() { return screen->player()->avPlayer()->rate() == 0; }
  // Plays on until the video pauses at the current line's trigger (and, for the first line,
  // the record button has faded in).
  void untilTrigger() {
    // The video must be running on entry, since a paused one ends the loop at once. The 100 steps
    // of 0.05 s cap the wait at 5 s, so a video that does not pause cannot hang the test.
    for (int i = 0; i < 100 && !paused(); ++i) driver.advance(0.05);
    // The first line starts recording only at the end of this half second. Later lines start at
    // the pause itself, so an answer scripted for 0.3 s has already arrived when this returns.
    driver.advance(0.5);
  }
  // The engine answers the next evaluation with this score.
  void answer(double score) {
    engine->scriptNextStart({Step::resultsAt(0.3, resultDocument(score), true)});
  }
  // At a trigger: the attempt is scored and judged.
  void attempt(double score) {
    answer(score);
    untilTrigger();
    driver.advance(0.35);
  }
};

TEST(YQCourseTestDialog, CountdownThenTheVideoPausesAtTheFirstTrigger) {
  Dialog f;
  f.start();
  EXPECT_EQ(f.screen->durationLabel()->text(), "/00:05");
  EXPECT_EQ(f.screen->dateLabel()->text(), "00:00");
  auto hud = f.screen->hud();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->label()->text(), "3");
  EXPECT_EQ(hud->detailsLabel()->text(), "准备好哦，对话\n即将开始");
  EXPECT_TRUE(f.paused()) << "the video waits for the countdown";
  EXPECT_FALSE(f.screen->playButton()->isHidden());
  f.driver.advance(2);
  EXPECT_EQ(hud->label()->text(), "1");
  EXPECT_TRUE(f.reports->progress.empty());
  f.driver.advance(1);
  EXPECT_FALSE(hud->isShowing());
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(f.screen->answerLabel()->text(), "Line 0.");
  EXPECT_TRUE(f.screen->answerLabel()->isHidden());
  EXPECT_TRUE(f.screen->playButton()->isHidden());
  EXPECT_FALSE(f.paused());

  // The pause comes at the first report at least 0.05 s past the trigger.
  while (!f.paused()) f.driver.advance(0.01);
  EXPECT_GE(f.position(), 1.05);
  EXPECT_LE(f.position(), 1.25 + 1e-9);
  EXPECT_FALSE(f.screen->playButton()->isHidden());
  // The first line: the record button fades in, then recording begins.
  EXPECT_FALSE(f.screen->recordButton()->isHidden());
  // The alpha already holds its final value while the fade runs, so the empty list of starts is
  // what shows that recording waits for it.
  EXPECT_EQ(f.screen->recordButton()->alpha(), 1);
  EXPECT_TRUE(f.engine->starts().empty());
  f.driver.advance(0.5);
  ASSERT_EQ(f.engine->starts().size(), 1u);
  EXPECT_EQ(f.engine->starts()[0].text, "Line 0.");
  EXPECT_FALSE(f.screen->recordingLabel()->isHidden());
  EXPECT_TRUE(f.screen->recordingLabel()->layer().animationForKey("recodingLabel"));
  EXPECT_FALSE(f.screen->recordButton()->isUserInteractionEnabled()) << "while listening";

  // A late report from the player starts nothing more at this arrival.
  f.screen->jarvisAudioPlayerCurrentTime(*f.screen->player(), f.position());
  f.driver.advance(0.5);
  EXPECT_EQ(f.engine->starts().size(), 1u);
  // The position, between 1.05 and 1.25 s, shows as 2: a begun second counts whole.
  EXPECT_EQ(f.screen->dateLabel()->text(), "00:02");
}

TEST(YQCourseTestDialog, PicturesForTheScores) {
  struct Case {
    double score;
    bool missedBefore;
    const char* picture;
  };
  // Each limit belongs to the lower picture: 4.5 is not yet perfect, 4.0 not yet excellent and 3.5
  // not yet a pass. An earlier miss matters only to a failing score, so 3.8 is good even after
  // one.
  for (const auto& c : {Case{4.6, false, "course-test-dialog-perfect"},
                        Case{4.3, false, "course-test-dialog-excellent"},
                        Case{3.8, true, "course-test-dialog-good"},
                        Case{4.5, false, "course-test-dialog-excellent"},
                        Case{4.0, false, "course-test-dialog-good"},
                        Case{3.5, false, "course-test-dialog-try-again"},
                        Case{3.5, true, "course-test-dialog-fail-again"},
                        Case{0, true, "course-test-dialog-fail-again"}}) {
    EXPECT_EQ(Screen::resultImageName(c.score, c.missedBefore), c.picture) << c.score;
  }
}

TEST(YQCourseTestDialog, APassMovesOnAndASecondMissCountsWrong) {
  Dialog f;
  f.start();
  f.countDown();
  f.attempt(4.6);
  EXPECT_EQ(imageName(f.screen->resultView()->image()), "course-test-dialog-perfect");
  EXPECT_FALSE(f.screen->resultView()->isHidden());
  EXPECT_NEAR(*f.model->options[0]->evaluate_score, 4.6, 1e-6);
  const auto button = f.screen->recordButton()->frame();
  f.driver.advance(0.3);
  const auto picture = f.screen->resultView()->frame();
  EXPECT_NEAR(picture.origin.y + picture.size.height, button.origin.y - 15, 1e-9);
  EXPECT_NEAR(picture.origin.x + picture.size.width / 2, button.origin.x + button.size.width / 2,
              1e-9);
  EXPECT_TRUE(f.screen->answerLabel()->isHidden());
  f.driver.advance(0.2);
  EXPECT_FALSE(f.screen->answerLabel()->isHidden()) << "the line's text after each attempt";
  EXPECT_FALSE(f.screen->reminderLabel()->isHidden());
  f.driver.advance(0.2);  // 0.7 s after the pass: the next line
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));
  EXPECT_TRUE(f.screen->answerLabel()->isHidden());
  EXPECT_FALSE(f.paused());

  // The second line: a miss, then another; recording now starts as soon as the video pauses.
  f.answer(2.0);
  // This plain loop replaces untilTrigger(), whose extra half second would hide whether recording
  // starts at the pause itself.
  for (int i = 0; i < 100 && !f.paused(); ++i) f.driver.advance(0.05);
  EXPECT_EQ(f.engine->starts().size(), 2u);
  f.driver.advance(0.35);
  EXPECT_EQ(imageName(f.screen->resultView()->image()), "course-test-dialog-try-again");
  EXPECT_EQ(f.screen->optionWrongTimes().get(), 1);
  EXPECT_TRUE(f.screen->recordButton()->isUserInteractionEnabled());
  f.driver.advance(1.0);
  EXPECT_EQ(f.reports->progress.size(), 2u) << "a first miss waits for another attempt";
  f.answer(3.5);
  ASSERT_TRUE(f.driver.tap(f.screen->recordButton()));
  f.driver.advance(0.35);
  EXPECT_EQ(imageName(f.screen->resultView()->image()), "course-test-dialog-fail-again");
  EXPECT_EQ(f.screen->finalWrongOptions(), 1);
  EXPECT_FALSE(f.screen->recordButton()->isUserInteractionEnabled());
  // This is 0.05 + 0.5 = 0.55 s past the second miss, just short of the wait.
  f.driver.advance(0.5);
  EXPECT_EQ(f.reports->progress.size(), 2u);
  f.driver.advance(0.1);  // 0.6 s after the second miss
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_FALSE(f.screen->recordButton()->isUserInteractionEnabled())
      << "until the next line's first evaluation";

  // The last line passes on its second attempt: not wrong. Its picture stays while the rest
  // of the video plays, and the score comes 1.5 s after the video's end.
  f.attempt(1.0);
  EXPECT_TRUE(f.screen->recordButton()->isUserInteractionEnabled());
  f.answer(4.3);
  f.driver.tap(f.screen->recordButton());
  f.driver.advance(0.35 + 0.7);
  EXPECT_FALSE(f.screen->currentOption());
  EXPECT_FALSE(f.paused());
  EXPECT_FALSE(f.screen->resultView()->isHidden());
  // The end shows as a pause or a return to the start, and either stops the loop; 200 steps allow
  // 10 s, twice the video's length.
  for (int i = 0; i < 200 && f.position() > 0.01 && !f.paused(); ++i) f.driver.advance(0.05);
  EXPECT_EQ(f.screen->dateSlider()->value(), 0);
  EXPECT_TRUE(f.reports->ends.empty());
  f.driver.advance(1.5);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  // One wrong line of three leaves 2 / 3, or 66.67 %, which is cut to 66 and not rounded.
  EXPECT_EQ(f.reports->ends[0].first, 66);
  EXPECT_EQ(f.screen->finalWrongOptions(), 1);
}

TEST(YQCourseTestDialog, ScoresOfAllPassedAndAllMissed) {
  for (bool pass : {true, false}) {
    Dialog f({1.0, 2.0});
    f.start();
    f.countDown();
    for (int line = 0; line < 2; ++line) {
      f.attempt(pass ? 4.8 : 1.0);
      if (!pass) {
        f.answer(1.0);
        f.driver.tap(f.screen->recordButton());
        f.driver.advance(0.35);
      }
      // 0.8 s outlasts both waits, 0.7 s after a pass and 0.6 s after a second miss, yet after the
      // first line it stops short of the next trigger.
      f.driver.advance(0.8);
    }
    f.driver.advance(5);
    ASSERT_EQ(f.reports->ends.size(), 1u);
    EXPECT_EQ(f.reports->ends[0].first, pass ? 100 : 0);
  }
}

TEST(YQCourseTestDialog, TheResultPictureFollowsTheButtonWithoutAWaitingLayout) {
  Dialog f;
  f.start();
  f.countDown();
  f.answer(4.8);
  f.untilTrigger();
  // The runner gives the screen more room; nothing has laid it out again when the result
  // arrives.
  f.screen->view()->setFrame({0, 64, 375, 560});
  // The main queue is moved directly, not through the driver, so that no layout runs before the
  // result. This passes the result at 0.3 s and leaves 0.35 s for the picture to reach its place.
  platform::MainQueue::shared().advance(0.65);
  const auto picture = f.screen->resultView()->frame();
  // The picture's frame was read before this layout, so it matches the button's new place only if
  // the screen laid itself out when placing the picture.
  f.screen->view()->layoutIfNeeded();
  const auto button = f.screen->recordButton()->frame();
  EXPECT_NEAR(picture.origin.y + picture.size.height, button.origin.y - 15, 1e-9);
  EXPECT_NEAR(picture.origin.x + picture.size.width / 2, button.origin.x + button.size.width / 2,
              1e-9);
}

TEST(YQCourseTestDialog, ReplaySeeksToTheLinesStart) {
  Dialog f;
  f.start();
  f.countDown();
  f.answer(1.0);
  f.untilTrigger();
  f.driver.advance(0.35);
  ASSERT_TRUE(f.driver.tap(f.screen->playButton()));
  f.driver.settle();
  EXPECT_LT(f.position(), 0.05) << "the first line replays from the start";
  EXPECT_TRUE(f.screen->playButton()->isHidden());
  EXPECT_FALSE(f.paused());
  // It records again at its trigger.
  f.answer(4.9);
  f.untilTrigger();
  EXPECT_EQ(f.engine->starts().size(), 2u);
  f.driver.advance(0.35 + 0.7);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));

  // The second line replays from the first line's trigger less 0.05 s.
  f.answer(1.0);
  f.untilTrigger();
  f.driver.advance(0.35);
  ASSERT_TRUE(f.driver.tap(f.screen->playButton()));
  f.driver.settle();
  EXPECT_NEAR(f.position(), 0.95, 0.03);
}

TEST(YQCourseTestDialog, AVideoThatFailsShowsNoLengthAndWaits) {
  Dialog f;
  f.service.on("GET", "/broken\\.mp4", platform::testing::FakeAnswer::empty(404));
  f.model->video_url_f30 = f.service.url("/broken.mp4");
  f.start();
  f.countDown();
  // The countdown and the first report do not depend on the video, but without it no trigger is
  // reached, so nothing is recorded and no score comes.
  f.driver.advance(10);
  EXPECT_EQ(f.screen->durationLabel()->text(), "/00:00");
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
  EXPECT_TRUE(f.engine->starts().empty());
  EXPECT_TRUE(f.reports->ends.empty());
}

TEST(YQCourseTestDialog, ADialogWithoutLinesPlaysThroughAndScoresZero) {
  Dialog f({}, 2);
  f.start();
  f.countDown();
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
  f.driver.advance(2.1);
  EXPECT_TRUE(f.engine->starts().empty());
  // The score still comes 1.5 s after the video's end; with no lines to count it is 0, not the 100
  // of a dialog without wrong ones.
  f.driver.advance(1.5);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  EXPECT_EQ(f.reports->ends[0].first, 0);
}

TEST(YQCourseTestDialog, PageViewAndEverythingEndsWithTheScreen) {
  Dialog f;
  f.start();
  f.countDown();
  // The answer is due only after 10 s, so the evaluation is still running when the screen is taken
  // away.
  f.engine->scriptNextStart({Step::resultsAt(10, resultDocument(4), true)});
  f.untilTrigger();
  ASSERT_TRUE(f.engine->isListening());
  f.screen->view()->removeFromSuperview();
  f.screen->removeFromParent();
  EXPECT_FALSE(f.engine->isListening());
  EXPECT_FALSE(f.screen->player()->avPlayer());
  EXPECT_EQ(f.statistics->events(),
            (std::vector<std::string>{"begin course.dialogs", "end course.dialogs"}));
  // 20 s is well past the scripted answer and the rest of the video, so an end still pending would
  // have been reported by now.
  f.driver.advance(20);
  EXPECT_TRUE(f.reports->ends.empty());
}

// Every control of the practice can be seen as a person looks, at its first line (its countdown
// gone) and once that line is scored.
TEST(YQCourseTestDialog, EveryControlCanBeSeen) {
  Dialog f;
  f.start();
  f.countDown();
  f.untilTrigger();
  f.driver.advance(1);
  f.expectEveryControlSeen();
  f.attempt(90);
  f.expectEveryControlSeen();
}

}  // namespace

}  // namespace yq_course_test_dialog_view_controller_test
