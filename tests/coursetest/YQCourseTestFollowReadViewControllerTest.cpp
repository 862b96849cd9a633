/*
 * Drives the follow-reading practice with a scripted speech engine, served sounds and pictures,
 * and a clock the tests move. For a sentence the card appears, its sound plays to the end and
 * recording starts by itself; the result brings stars and the buttons to record again, hear the
 * recording or go on, and the last sentence leads to the score. The engine's steps must be
 * scripted before the sound ends or the button to record again is tapped, as evaluation then
 * starts without further prompting. Several checks stop the clock just short of a due time and
 * then step onto it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>

#include "PracticeWorld.h"
#include "coursetest/ISEPcmConvert.h"
#include "coursetest/YQCourseTestFollowReadViewController.h"
#include "platform/base/MainQueue.h"
#include "platform/services/RecordingSpeechEvaluator.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/ShapeLayer.h"

namespace yq_course_test_follow_read_view_controller_test {

namespace {
using coursetest::PracticeWorld;
using Screen = YQCourseTestFollowReadViewController;
using Step = platform::RecordingSpeechEvaluator::Step;

// std::to_string writes six decimals, so 4.6 becomes 4.600000. The limits under test survive this
// exactly, and a parsed level is compared with a tolerance of 1e-6.
std::string resultDocument(double level) {
  return "<?xml version=\"1.0\"?><xml_result><read_sentence lan=\"en\"><rec_paper>"
         "<read_sentence total_score=\"" +
         std::to_string(level) + "\"/></rec_paper></read_sentence></xml_result>";
}

std::string imageName(const platform::ImagePtr& image) {
  return image && image->name() ? *image->name() : "none";
}

// One practice with its own engine, model and screen, left unshown by the constructor so that a
// test may still change an option's sound or the display's size before start().
struct FollowRead : PracticeWorld {
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
  std::shared_ptr<platform::RecordingSpeechEvaluator> engine =
      std::make_shared<platform::RecordingSpeechEvaluator>();
  std::shared_ptr<YQCourseTestFollowReadModel> model =
      std::make_shared<YQCourseTestFollowReadModel>();
  std::vector<std::int16_t> voice;

  explicit FollowRead(int sentences = 2) {
    platform::SpeechEvaluator::install(engine);
    // What the microphone hears: a second of a steady tone.
    for (int i = 0; i < 16000; ++i) voice.push_back(static_cast<std::int16_t>(i % 64 * 200));
    // The source reads voice through this fixture, so the engine must not ask for samples once the
    // fixture is gone; the destructor uninstalls it.
    engine->setSampleSource([this] { return voice; });
    // The sentences share one sound and one picture address, so moving on has to work even though
    // neither address changes.
    const auto reading = sound("/reading.mp3", 1);
    const auto cover = picture("/cover.png", 60, 40);
    for (int i = 0; i < sentences; ++i) {
      auto option = std::make_shared<YQCourseTestFollowReadOptionModel>();
      option->sentence = "I can read " + std::to_string(i) + ".";
      option->sentence_url = reading;
      option->image_url = cover;
      model->options.push_back(option);
    }
  }
  ~FollowRead() { platform::SpeechEvaluator::install(nullptr); }

  void start() {
    screen->setDelegate(reports);
    screen->setModel(model);
    show(screen);
  }
  // From the appearance to the sentence playing (0.5 s, the card, 0.3 s, a 0.2 s fade).
  void untilSentencePlays() {
    driver.advance(1.0);
    // The player is given its address only when the fade ends, so any earlier there is no sound to
    // wait for.
    untilSoundReady(screen->audioPlayer());
  }
  // The sentence plays to its end, then 0.3 s later the evaluation starts with `steps`.
  void readAloud(std::vector<Step> steps) {
    // The sound must be loaded and at its start on entry, because the clock is moved by its whole
    // length.
    engine->scriptNextStart(std::move(steps));
    // The player's own duration is used because an MP3 need not last exactly the length it was
    // asked for.
    driver.advance(screen->audioPlayer()->duration());
    driver.advance(0.3);
  }
  static std::vector<Step> scored(double level) {
    // Times count from the start of the evaluation: a volume at 0.1 s, the end of speech at 0.5 s
    // and the last result at 0.6 s, which is why callers advance 0.7 s.
    return {Step::volumeAt(0.1, 30), Step::endAt(0.5),
            Step::resultsAt(0.6, resultDocument(level), true)};
  }
  // Reads the current sentence to a result with `level`.
  void readTo(double level) {
    readAloud(scored(level));
    driver.advance(0.7);
    settleService();
  }
  std::shared_ptr<YQCourseTestFollowReadOptionModel> option(int i) { return model->options[i]; }
};

TEST(YQCourseTestFollowRead, TheFirstSentenceComesInSteps) {
  FollowRead f;
  f.start();
  f.driver.advance(0.49);
  EXPECT_TRUE(f.reports->progress.empty());
  EXPECT_FALSE(f.screen->optionView()->superview());
  f.driver.advance(0.01);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
  ASSERT_EQ(f.screen->optionView()->superview(), f.screen->cardView());
  EXPECT_EQ(f.screen->optionView()->frame(), f.screen->cardView()->bounds());
  EXPECT_EQ(f.screen->optionView()->sentenceLabel()->text(), "I can read 0.");
  EXPECT_TRUE(f.screen->recordButton()->isHidden());
  f.driver.advance(0.3);
  EXPECT_FALSE(f.screen->recordButton()->isHidden());
  EXPECT_FALSE(f.screen->audioPlayer()->playerItemURL()) << "not before the fade has ended";
  f.driver.advance(0.2);
  EXPECT_EQ(f.screen->recordButton()->alpha(), 1);
  EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), f.option(0)->sentence_url);
  EXPECT_TRUE(f.screen->isPlayOptionSentence());
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_TRUE(f.screen->optionView()->speakerView()->isAnimating());
}

TEST(YQCourseTestFollowRead, TheCardFillsTheCardAreaWithoutAWaitingLayout) {
  FollowRead f;
  f.start();
  // Nothing lays the screen out between its new size and the card's arrival.
  platform::Display::main().setSize({414, 736});
  f.screen->view()->setFrame({0, 64, 414, 600});
  f.screen->view()->setNeedsLayout();
  // The main queue is moved directly so that the driver lays nothing out first; the pending layout
  // has to be done by the time the card takes its frame. With 28 points at each side the card area
  // is 414 - 56 = 358 wide.
  platform::MainQueue::shared().advance(0.5);
  ASSERT_EQ(f.screen->optionView()->superview(), f.screen->cardView());
  EXPECT_EQ(f.screen->cardView()->frame().size.width, 414 - 56);
  EXPECT_EQ(f.screen->optionView()->frame(), f.screen->cardView()->bounds());
}

TEST(YQCourseTestFollowRead, RecordingFollowsTheSentencesEndOnly) {
  {
    // Each case has its own block, so that its fixture is gone before the next is built; a later
    // destructor would otherwise remove the newer fixture's engine.
    FollowRead f;
    f.start();
    f.untilSentencePlays();
    f.driver.advance(f.screen->audioPlayer()->duration());
    EXPECT_FALSE(f.screen->optionView()->speakerView()->isAnimating());
    EXPECT_TRUE(f.engine->starts().empty());
    f.driver.advance(0.29);
    EXPECT_TRUE(f.engine->starts().empty());
    f.driver.advance(0.01);
    ASSERT_EQ(f.engine->starts().size(), 1u);
    EXPECT_EQ(f.engine->starts()[0].text, "I can read 0.");
    EXPECT_FALSE(f.screen->recordingLabel()->isHidden());
    EXPECT_EQ(f.screen->recordingLabel()->text(), "正在录音");
    auto blink = f.screen->recordingLabel()->layer().animationForKey("recodingLabel");
    ASSERT_TRUE(blink);
    EXPECT_EQ(blink->repeatDuration, 3);
    EXPECT_TRUE(blink->autoreverses);
  }
  {
    // A paused sentence starts no recording (paused after the player's own start check).
    FollowRead f;
    f.option(0)->sentence_url = f.sound("/long.mp3", 3);
    f.start();
    f.untilSentencePlays();
    f.driver.advance(1.2);
    f.screen->audioPlayer()->pause();
    // 5 s would cover the 1.8 s left of the sound and the 0.3 s wait, so a recording that ignored
    // the pause would show.
    f.driver.advance(5);
    EXPECT_FALSE(f.screen->optionView()->speakerView()->isAnimating());
    EXPECT_TRUE(f.engine->starts().empty());
  }
  {
    // Nor does one that fails.
    FollowRead f;
    f.service.on("GET", "/broken\\.mp3", platform::testing::FakeAnswer::empty(404));
    f.option(0)->sentence_url = f.service.url("/broken.mp3");
    f.start();
    f.untilSentencePlays();
    f.driver.advance(5);
    EXPECT_TRUE(f.engine->starts().empty());
  }
}

TEST(YQCourseTestFollowRead, StarsForTheLevel) {
  struct Case {
    double level;
    double rating;
    std::vector<std::string> stars;
  };
  const std::string full = "course-test-full-star", half = "course-test-half-star",
                    empty = "course-test-empty-star";
  // Here each limit belongs to the higher tier: 3.5 gives two stars and 3.49 only one. One star is
  // the least, even for level 0.
  const std::vector<Case> cases{{4.5, 3.0, {full, full, full}},
                                {4.0, 2.5, {full, full, half}},
                                {3.5, 2.0, {full, full, empty}},
                                {3.49, 1.0, {full, empty, empty}},
                                {0, 1.0, {full, empty, empty}}};
  FollowRead f;
  f.start();
  f.untilSentencePlays();
  // A first result is needed before the loop, as the button tapped there is hidden until the
  // sentence has one.
  f.readTo(5);
  for (const auto& c : cases) {
    // "重录" starts a new evaluation at once.
    f.engine->scriptNextStart(FollowRead::scored(c.level));
    ASSERT_TRUE(f.driver.tap(f.screen->cancelButton())) << c.level;
    // Recording again clears the old level at once, so nothing of the last attempt shows while the
    // new one runs.
    EXPECT_EQ(f.option(0)->evaluate_level, 0.0);
    EXPECT_FALSE(f.option(0)->is_user_recording);
    EXPECT_TRUE(f.screen->ratingView()->isHidden());
    EXPECT_TRUE(f.screen->cancelButton()->isHidden());
    f.driver.advance(0.7);
    EXPECT_NEAR(*f.option(0)->evaluate_level, c.level, 1e-6);
    EXPECT_EQ(f.screen->ratingView()->rating(), c.rating) << c.level;
    std::vector<std::string> drawn;
    for (const auto& star : f.screen->ratingView()->imageViews())
      drawn.push_back(imageName(star->image()));
    EXPECT_EQ(drawn, c.stars) << c.level;
    EXPECT_FALSE(f.screen->ratingView()->isHidden());
  }
  // The first reading and one for each of the five cases make 6 starts; a tap that started two
  // would show here.
  EXPECT_EQ(f.engine->starts().size(), cases.size() + 1);
}

TEST(YQCourseTestFollowRead, ThreeSentencesScoreTheirWholeLevels) {
  FollowRead f(3);
  f.start();
  f.untilSentencePlays();
  // Each level counts its whole part only: 4 + 3 + 4 = 11 of 15 is 73.33 %, cut to 73.
  const double levels[] = {4.6, 3.8, 4.2};
  for (int i = 0; i < 3; ++i) {
    f.readTo(levels[i]);
    EXPECT_EQ(f.screen->testState(), Screen::kRecorded);
    EXPECT_EQ(f.screen->nextButton()->title(), i < 2 ? "下一题 >" : "完成 >");
    EXPECT_FALSE(f.screen->nextButton()->isHidden());
    ASSERT_TRUE(f.driver.tap(f.screen->nextButton()));
    if (i < 2) {
      EXPECT_TRUE(f.screen->cancelButton()->isHidden());
      EXPECT_TRUE(f.screen->ratingView()->isHidden());
      EXPECT_TRUE(f.screen->recordingLabel()->isHidden());
      f.settleService();  // the next picture, then its sentence
      f.untilSoundReady(f.screen->audioPlayer());
    }
  }
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1, 2}));
  EXPECT_FALSE(f.screen->cancelButton()->isHidden()) << "\"重录\" stays during the wait";
  EXPECT_FALSE(f.screen->nextButton()->isEnabled());
  // 1.4 s and then 0.1 s place the report 1.5 s after the last tap. The button is disabled
  // meanwhile, so a second tap cannot ask for a second end.
  f.driver.advance(1.4);
  EXPECT_TRUE(f.reports->ends.empty());
  f.driver.advance(0.1);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  EXPECT_EQ(f.reports->ends[0].first, 73);
}

TEST(YQCourseTestFollowRead, FinalScoreCutsEachLevel) {
  struct Case {
    std::vector<double> levels;
    std::int64_t score;
  };
  // Cutting comes before adding: 4.9 and 4.9 count 4 + 4 = 8 of 10, so 80 and not 98. Levels out
  // of range are held first: -3 counts 0 and infinity 5. NaN counts 0, so with a 5 it gives 5 of
  // 10, or 50.
  for (const auto& c : {Case{{4.6, 3.8}, 70}, Case{{4.9, 4.9}, 80}, Case{{4.6, 3.8, 4.2}, 73},
                        Case{{5, 5}, 100}, Case{{0, 1.2}, 10},
                        // Levels beyond the engine's range: held to 0-5, the score to 0-100.
                        Case{{6, 5}, 100}, Case{{50}, 100}, Case{{-3, 5}, 50},
                        Case{{std::numeric_limits<double>::infinity()}, 100},
                        Case{{std::numeric_limits<double>::quiet_NaN(), 5}, 50}}) {
    auto screen = std::make_shared<Screen>();
    auto model = std::make_shared<YQCourseTestFollowReadModel>();
    for (double level : c.levels) {
      auto option = std::make_shared<YQCourseTestFollowReadOptionModel>();
      option->evaluate_level = level;
      model->options.push_back(option);
    }
    screen->setModel(model);
    EXPECT_EQ(screen->finalScore(), c.score);
  }
}

TEST(YQCourseTestFollowRead, TheRecordingPlaysAsAWavFile) {
  FollowRead f;
  f.start();
  f.untilSentencePlays();
  EXPECT_FALSE(static_cast<bool>(f.driver.tap(f.screen->recordButton())) &&
               f.screen->isPlayUserRecording())
      << "state 0: a tap does nothing";
  f.readTo(4.2);
  // The recording's address may come later than the result, so it is waited for and not expected
  // at once.
  ASSERT_TRUE(platform::MainQueue::shared().runUntil(
      [&] { return f.option(0)->user_recording_url.has_value(); }));
  const auto wav = ISEPcmConvert::pathOfURL(*f.option(0)->user_recording_url);
  EXPECT_EQ(wav.extension(), ".wav");
  const auto bytes = platform::testing::MediaFixtures::read(wav);
  // 44 header bytes and two for each 16-bit sample: 44 + 16000 × 2 = 32044.
  ASSERT_EQ(bytes.size(), 44 + f.voice.size() * 2);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(bytes.substr(0, 44),
            ISEPcmConvert::waveHeader(static_cast<std::uint32_t>(f.voice.size() * 2), 16000));
  // Mind the picture names: course-test-read-pause is shown while nothing plays,
  // course-test-read-play during playback.
  EXPECT_EQ(imageName(f.screen->recordButton()->image()), "course-test-read-pause");

  ASSERT_TRUE(f.driver.tap(f.screen->recordButton()));
  EXPECT_TRUE(f.screen->isPlayUserRecording());
  EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), f.option(0)->user_recording_url);
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_EQ(f.screen->testState(), Screen::kPlayingRecording);
  EXPECT_EQ(imageName(f.screen->recordButton()->image()), "course-test-read-play");
  EXPECT_EQ(f.screen->recordingLabel()->text(), "播放录音");
  ASSERT_TRUE(f.driver.tap(f.screen->recordButton()));
  EXPECT_EQ(f.screen->testState(), Screen::kRecorded);
  EXPECT_EQ(imageName(f.screen->recordButton()->image()), "course-test-read-pause");
  ASSERT_TRUE(f.driver.tap(f.screen->recordButton()));
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_EQ(f.screen->testState(), Screen::kPlayingRecording) << "again from the start";
  // The recording lasts one second, so 1.1 s passes its end, which brings back the same state as a
  // tap to stop.
  f.driver.advance(1.1);
  EXPECT_EQ(f.screen->testState(), Screen::kRecorded);
}

TEST(YQCourseTestFollowRead, TheButtonWaitsForTheLastResultsAndSilenceIsSaid) {
  FollowRead f;
  f.start();
  f.untilSentencePlays();
  // The first result is not marked as the last: it already sets the stars, 2.5 for level 4.0, but
  // the record button and the speaker stay locked until the second one at 1.5 s.
  f.readAloud({Step::resultsAt(0.5, resultDocument(4.0), false),
               Step::resultsAt(1.5, resultDocument(4.5), true)});
  EXPECT_FALSE(f.screen->recordButton()->isUserInteractionEnabled());
  EXPECT_FALSE(f.screen->optionView()->speakerView()->isUserInteractionEnabled())
      << "no second evaluation while one runs";
  f.driver.advance(0.6);
  EXPECT_EQ(f.screen->ratingView()->rating(), 2.5);
  EXPECT_FALSE(f.screen->recordButton()->isUserInteractionEnabled());
  f.driver.advance(1.0);
  EXPECT_TRUE(f.screen->recordButton()->isUserInteractionEnabled());
  EXPECT_TRUE(f.screen->optionView()->speakerView()->isUserInteractionEnabled());
  EXPECT_EQ(f.screen->ratingView()->rating(), 3.0);

  // Nothing heard: said, and the sentence stays as it was.
  f.engine->scriptNextStart({Step::resultsAt(0.5, std::nullopt, true)});
  f.driver.tap(f.screen->cancelButton());
  f.driver.advance(0.6);
  EXPECT_TRUE(f.driver.findText("没听到任何声音哦"));
  EXPECT_TRUE(f.screen->cancelButton()->isHidden());
  EXPECT_FALSE(f.option(0)->is_user_recording);
  EXPECT_TRUE(f.screen->recordButton()->isUserInteractionEnabled());
}

TEST(YQCourseTestFollowRead, StarsAndButtonsArePlacedByTheScreenWidth) {
  for (double width : {320.0, 375.0}) {
    FollowRead f;
    // Set after the fixture, whose driver sets up the screen, and before start(), so that the
    // practice is shown at this width.
    platform::Display::main().setSize({width, 667});
    f.start();
    f.driver.layout();
    // One gap separates the record button from the stars, the label and both side buttons: 25
    // points on screens narrower than 375, otherwise 38.
    const double d = width < 375 ? 25 : 38;
    auto stars = f.screen->ratingView();
    EXPECT_EQ(stars->frame().size, (platform::Size{90, 21}));
    std::vector<double> xs;
    for (const auto& star : stars->imageViews()) {
      EXPECT_EQ(star->frame().size, (platform::Size{22, 21}));
      xs.push_back(star->frame().origin.x);
    }
    // Stars 22 wide start 34 points apart, leaving 12 between them; the last ends at 68 + 22 = 90,
    // the width of the view.
    EXPECT_EQ(xs, (std::vector<double>{0, 34, 68}));
    const auto button = f.screen->recordButton()->frame();
    EXPECT_NEAR(stars->frame().origin.y - (button.origin.y + button.size.height), d, 1e-9);
    EXPECT_NEAR(button.origin.x - (f.screen->cancelButton()->frame().origin.x +
                                   f.screen->cancelButton()->frame().size.width),
                d, 1e-9);
    EXPECT_NEAR(f.screen->nextButton()->frame().origin.x - (button.origin.x + button.size.width), d,
                1e-9);
    EXPECT_NEAR(button.origin.y - (f.screen->recordingLabel()->frame().origin.y +
                                   f.screen->recordingLabel()->frame().size.height),
                d, 1e-9);
    // At width 320 this is 240 × 9 / 16 + 68 = 203 points, at 375 about 233.94.
    EXPECT_NEAR(f.screen->cardView()->frame().size.height, (width - 80) * 9 / 16 + 68, 1e-9);
    EXPECT_EQ(f.screen->cardView()->frame().origin.x, 28);
    // The volume ring inside the record button.
    const auto ring = f.screen->volumeLayer()->path().bounds();
    EXPECT_NEAR(ring.origin.x, 5, 1e-9);
    EXPECT_NEAR(ring.size.width, button.size.width - 10, 1e-9);
  }
}

TEST(YQCourseTestFollowRead, PageViewAndEverythingEndsWithTheScreen) {
  FollowRead f;
  f.start();
  f.untilSentencePlays();
  f.readAloud({Step::resultsAt(5, resultDocument(4.0), true)});
  ASSERT_TRUE(f.engine->isListening());
  f.screen->view()->removeFromSuperview();
  f.screen->removeFromParent();
  EXPECT_FALSE(f.engine->isListening());
  // The result was due only at 5 s, so an evaluation was running. Leaving takes two steps, the
  // view and then the parent, yet the engine is cancelled just once.
  EXPECT_EQ(f.engine->cancelCount(), 1);
  EXPECT_FALSE(f.screen->audioPlayer()->avPlayer());
  EXPECT_EQ(f.statistics->events(),
            (std::vector<std::string>{"begin course.followReading", "end course.followReading"}));
}

}  // namespace

}  // namespace yq_course_test_follow_read_view_controller_test
