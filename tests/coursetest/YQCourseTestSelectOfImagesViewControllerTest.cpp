/*
 * Drives a practice screen that asks a question over a grid of pictures and colours each tapped
 * picture as right or wrong. A helper builds questions through the model's JSON reader, and the
 * fixture hands them to the screen, shows it and taps cells by index. The tests follow one cycle:
 * the question sound, if there is one, holds back taps; a tap may play a sound that also holds
 * them back; enough taps end the question; and the last question leads to a single score report.
 * Time moves only when a test advances it or waits for a sound.
 */
#include <gtest/gtest.h>

#include "PracticeWorld.h"
#include "coursetest/YQCourseTestSelectOfImagesOptionCell.h"
#include "coursetest/YQCourseTestSelectOfImagesViewController.h"
#include "platform/base/MainQueue.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Display.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"

namespace yq_course_test_select_of_images_view_controller_test {

namespace {
using coursetest::PracticeWorld;
using Screen = YQCourseTestSelectOfImagesViewController;
using Cell = YQCourseTestSelectOfImagesOptionCell;
using Questions = records::RecordList<YQCourseTestSelectOfImagesModel>;

// Expected cell backgrounds for the three states. A tap changes a cell from the first to one of
// the other two, and a new question brings the first back.
const platform::Color kUntapped = platform::Color::rgb(0xF0, 0xF0, 0xF0);
const platform::Color kRight = platform::Color::rgb(0x4A, 0xC5, 0x55);
const platform::Color kWrong = platform::Color::rgb(0xE7, 0x4E, 0x55);

// A question whose pictures are right or wrong as `rights` says ('r' right, 'w' wrong).
std::shared_ptr<YQCourseTestSelectOfImagesModel> question(const std::string& rights,
                                                          int rightOptions = 1,
                                                          nlohmann::json extra = {}) {
  // Starts as an explicit array so that an empty `rights` gives a question with an empty list of
  // pictures instead of a null value.
  nlohmann::json options = nlohmann::json::array();
  for (std::size_t i = 0; i < rights.size(); ++i) {
    options.push_back({{"image", "http://127.0.0.1:1/p" + std::to_string(i) + ".png"},
                       {"sentence", "Picture " + std::to_string(i)},
                       {"is_right", rights[i] == 'r'}});
  }
  nlohmann::json q = {{"question", "Which one?"}, {"right_options", rightOptions}};
  q["options"] = options;
  // The default `extra` is a JSON null, and update() throws when it is given anything but an
  // object, so the check skips it. Keys in `extra` replace those already set.
  if (extra.is_object()) q.update(extra);
  return YQCourseTestSelectOfImagesModel::fromJSON(q);
}

// Built as a local object, so the tests that loop over cases get a fresh screen, service and set
// of reports in every round.
struct SelectOfImages : PracticeWorld {
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();

  void start(Questions questions) {
    screen->setDelegate(reports);
    screen->setSelectOfImages(std::move(questions));
    show(screen);
  }
  std::shared_ptr<Cell> cell(int item) {
    // Looks the cell up anew on each call, as a new question can bring other cells. The result is
    // null when there is no such item or its cell has another type.
    return std::dynamic_pointer_cast<Cell>(
        screen->collectionView()->cellForItemAtIndexPath({0, item}));
  }
  void tap(int item) {
    auto c = cell(item);
    // A failed ASSERT leaves only this helper, and the calling test runs on. The result of the
    // driver's tap is dropped too, so callers detect a refused tap through the screen's state.
    ASSERT_TRUE(c) << "no cell " << item;
    driver.tap(c);
  }
};

TEST(YQCourseTestSelectOfImages, ItemSizesFollowTheOptionCountAndCaptions) {
  struct Case {
    std::string rights;
    double width;
    double picture;
  };
  // Two pictures get one wide column and three or more get two columns. With a width of 375, two
  // columns give (375 - 24 - 7) / 2 = 172 per cell and a picture height of 172 * 4 / 5 = 137.6.
  const double W = platform::Display::main().size().width;
  for (const auto& c : {Case{"rw", W - 110, (W - 110) * 338 / 600},
                        Case{"rwww", (W - 24 - 7) / 2, (W - 24 - 7) / 2 * 4 / 5},
                        Case{"rww", (W - 24 - 7) / 2, (W - 24 - 7) / 2 * 4 / 5}}) {
    SelectOfImages f;
    auto q = question(c.rights);
    // Clears the caption after parsing, so one grid holds a captioned and an uncaptioned cell.
    // Their heights differ by 29, the 36 of a caption against the bare margin of 7.
    q->options[1]->sentence = std::string();
    f.start({q});
    auto first = f.cell(0);
    auto second = f.cell(1);
    ASSERT_TRUE(first && second) << c.rights;
    EXPECT_NEAR(first->frame().size.width, c.width, 1e-9) << c.rights;
    EXPECT_NEAR(first->frame().size.height, 7 + c.picture + 36, 1e-9) << c.rights;
    EXPECT_NEAR(second->frame().size.height, 7 + c.picture + 7, 1e-9) << "no caption";
    // The picture sits 7 in from the top and sides; the caption fills the rest.
    EXPECT_NEAR(first->imageView()->frame().origin.x, 7, 1e-9);
    EXPECT_NEAR(first->imageView()->frame().origin.y, 7, 1e-9);
    EXPECT_NEAR(first->imageView()->frame().size.width, c.width - 14, 1e-9);
    EXPECT_NEAR(first->label()->frame().size.height, 36, 1e-9);
    EXPECT_NEAR(second->label()->frame().size.height, 7, 1e-9);
    EXPECT_EQ(first->label()->text(), "Picture 0");
  }
}

TEST(YQCourseTestSelectOfImages, TitleGridAndSpeakerPlaces) {
  SelectOfImages f;
  f.start({question("rwww")});
  auto title = f.screen->titleLabel();
  EXPECT_EQ(title->text(), "Which one?");
  EXPECT_EQ(title->frame().origin.x, 12);
  EXPECT_EQ(title->frame().origin.y, 28);
  // The title starts 12 from the left and leaves 60 free on the right, giving 375 - 12 - 60 = 303.
  EXPECT_EQ(title->frame().size.width, 375 - 12 - 60);
  EXPECT_EQ(title->numberOfLines(), 2);
  EXPECT_TRUE(f.screen->speakerView()->isHidden()) << "no spoken question";
  auto grid = f.screen->collectionView();
  EXPECT_EQ(grid->frame().origin.x, 12);
  EXPECT_EQ(grid->frame().size.width, 375 - 24);
  EXPECT_EQ(grid->frame().origin.y, title->frame().origin.y + title->frame().size.height + 28);
  EXPECT_FALSE(grid->isScrollEnabled());
  // Two per row, 7 apart.
  EXPECT_NEAR(f.cell(1)->frame().origin.x - f.cell(0)->frame().size.width, 7, 1e-9);
  // Every cell fades in once.
  auto fade = f.cell(0)->layer().animationForKey("opacity");
  ASSERT_TRUE(fade);
  EXPECT_EQ(fade->duration, 1.0);
}

TEST(YQCourseTestSelectOfImages, TapsColourPicturesOnceAndEndTheQuestion) {
  SelectOfImages f;
  // The first question needs two taps and its first picture is wrong, so one wrong and one right
  // tap end it. Nothing has a sound, so each step takes effect immediately.
  f.start({question("wrr", 2), question("rw")});
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0}));
  EXPECT_TRUE(f.screen->userTouchEnable()) << "no spoken question: taps at once";
  EXPECT_EQ(f.cell(0)->backgroundColor(), kUntapped);

  f.tap(0);
  EXPECT_EQ(f.cell(0)->backgroundColor(), kWrong);
  EXPECT_EQ(f.cell(0)->label()->textColor(), platform::Color::white());
  EXPECT_EQ(f.screen->selectedOptions(), 1);
  // Tapped again: nothing at all.
  f.tap(0);
  // A repeated tap is not counted. If it were, selectedOptions would reach 2 and the question
  // would end without a second picture being chosen.
  EXPECT_EQ(f.screen->selectedOptions(), 1);
  EXPECT_EQ(f.screen->currentTestIndex(), 0);

  f.tap(1);
  // The second accepted tap ends the question: wrong once, and the next one at once.
  EXPECT_EQ(f.screen->finalWrongOptions(), 1);
  EXPECT_EQ(f.screen->currentTestIndex(), 1);
  EXPECT_EQ(f.reports->progress, (std::vector<std::int64_t>{0, 1}));
  EXPECT_EQ(f.screen->selectedOptions(), 0);
  EXPECT_EQ(f.cell(0)->backgroundColor(), kUntapped) << "the new question starts untapped";

  f.tap(0);
  // Still 1, because the second question was answered right. One of two questions without a wrong
  // tap gives the score of 50 checked below.
  EXPECT_EQ(f.screen->finalWrongOptions(), 1);
  // Taps are switched off once the last question has ended, so nothing can be tapped in the 1.5 s
  // before the end report.
  EXPECT_FALSE(f.screen->userTouchEnable());
  f.driver.advance(1.4);
  EXPECT_TRUE(f.reports->ends.empty());
  f.driver.advance(0.1);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  EXPECT_EQ(f.reports->ends[0].first, 50);
  f.driver.advance(5);
  EXPECT_EQ(f.reports->ends.size(), 1u);
}

TEST(YQCourseTestSelectOfImages, RightTapsTurnGreenAndScale) {
  SelectOfImages f;
  f.start({question("rrw", 2)});
  // Needs two taps, so this single tap leaves the question on screen and the coloured cell can be
  // inspected before any new question replaces it.
  f.tap(1);
  auto c = f.cell(1);
  EXPECT_EQ(c->backgroundColor(), kRight);
  EXPECT_EQ(c->label()->backgroundColor(), kRight);
  EXPECT_TRUE(c->isRight());
  // The cell grows by 5 percent on the tap and is back to its normal size 0.2 s later.
  EXPECT_EQ(c->transform(), platform::Transform::scale(1.05, 1.05));
  f.driver.advance(0.2);
  EXPECT_EQ(c->transform(), platform::Transform::identity());
  EXPECT_EQ(f.screen->currentTestIndex(), 0) << "one more tap is needed";
}

TEST(YQCourseTestSelectOfImages, ScoresAreTheShareOfQuestionsWithoutAWrongTap) {
  struct Case {
    // The values are used as numbers, not characters: 0 is the right picture and 1 the wrong one
    // in "rw".
    std::vector<char> taps;  // the picture tapped in each question
    std::int64_t score;
  };
  // The share is cut to a whole number and not rounded: two clean questions of three are 66.67
  // percent and score 66, and one of three scores 33.
  for (const auto& c :
       {Case{{0, 0, 0}, 100}, Case{{0, 1, 0}, 66}, Case{{1, 1, 0}, 33}, Case{{1, 1, 1}, 0}}) {
    SelectOfImages f;
    f.start({question("rw"), question("rw"), question("rw")});
    for (char item : c.taps) f.tap(item);
    f.driver.advance(1.5);
    ASSERT_EQ(f.reports->ends.size(), 1u);
    EXPECT_EQ(f.reports->ends[0].first, c.score);
    EXPECT_EQ(f.screen->finalScore(), c.score);
  }
}

TEST(YQCourseTestSelectOfImages, EveryQuestionCanEnd) {
  // Fewer than one tap, or more taps than pictures, still end the question.
  struct Case {
    int rightOptions;
    int tapsToEnd;
  };
  // The number of taps is held between 1 and the number of pictures. For three pictures, 0 and -3
  // become 1, 2 stays 2, and 9 becomes 3.
  for (const auto& c : {Case{0, 1}, Case{-3, 1}, Case{2, 2}, Case{9, 3}}) {
    SelectOfImages f;
    f.start({question("rww", c.rightOptions), question("rw")});
    EXPECT_EQ(f.screen->tapsToEnd(), c.tapsToEnd);
    // Each tap goes to a different picture, because a second tap on the same one would not be
    // counted and the question would never end.
    for (int i = 0; i < c.tapsToEnd; ++i) f.tap(i);
    EXPECT_EQ(f.screen->currentTestIndex(), 1) << c.rightOptions;
  }
}

TEST(YQCourseTestSelectOfImages, AQuestionWithoutPicturesEndsUnanswered) {
  // First, in the middle or alone: the practice never waits for a tap that cannot come.
  struct Case {
    std::vector<std::string> questions;  // "" has no pictures
    std::int64_t score;
  };
  // A question without pictures counts in the total but earns nothing: one of two gives 50, two of
  // three give 66, and one such question alone gives 0.
  for (const auto& c : {Case{{"", "rw"}, 50}, Case{{"rw", "", "rw"}, 66}, Case{{""}, 0}}) {
    SelectOfImages f;
    Questions questions;
    for (const auto& rights : c.questions) questions.push_back(question(rights));
    f.start(questions);
    for (std::size_t i = 0; i < c.questions.size(); ++i) {
      if (c.questions[i].empty()) {
        // A question without pictures moves on by itself within this half second, so the loop
        // passes time where it would otherwise tap.
        f.driver.advance(0.5);
      } else {
        f.tap(0);
      }
    }
    f.driver.advance(1.5);
    ASSERT_EQ(f.reports->ends.size(), 1u) << c.questions.size();
    EXPECT_EQ(f.reports->ends[0].first, c.score);
  }
}

TEST(YQCourseTestSelectOfImages, TapsWaitForTheSpokenQuestion) {
  SelectOfImages f;
  const auto spoken = f.sound("/q.mp3", 1);
  f.start({question("rw", 1, {{"question_audio", spoken}})});
  EXPECT_FALSE(f.screen->speakerView()->isHidden());
  // Taps are off from the moment the question appears, not only once its sound starts, so the 0.5
  // s delay is covered as well.
  EXPECT_FALSE(f.screen->userTouchEnable());
  f.driver.advance(0.4);
  EXPECT_FALSE(f.screen->audioPlayer()->playerItemURL()) << "the question plays after 0.5 s";
  f.driver.advance(0.1);
  EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), spoken);
  EXPECT_TRUE(f.screen->isPlayQuestion());
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_TRUE(f.screen->speakerView()->isAnimating());
  f.tap(0);
  EXPECT_EQ(f.screen->selectedOptions(), 0) << "taps wait while the question plays";
  EXPECT_FALSE(static_cast<bool>(f.driver.tap(f.screen->speakerView()))) << "so does the speaker";

  f.driver.advance(1.1);
  EXPECT_FALSE(f.screen->speakerView()->isAnimating());
  EXPECT_TRUE(f.screen->userTouchEnable());
  // After the question the speaker plays it again.
  f.driver.tap(f.screen->speakerView());
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_TRUE(f.screen->speakerView()->isAnimating());
  // A replay holds back taps just as the first playing did, so a tap cannot cut the question off.
  EXPECT_FALSE(f.screen->userTouchEnable());
}

TEST(YQCourseTestSelectOfImages, EachTapPlaysItsOwnSoundElseTheRightOrWrongSound) {
  struct Case {
    const char* name;
    bool ownSound;
    bool answerSounds;
    int item;              // 0 right, 1 wrong
    const char* expected;  // path of the sound heard, or "" for none
  };
  // The first two cases set both kinds of sound, which shows that a picture's own sound wins. The
  // next two leave it out and fall back to the right or wrong sound, and the last has none.
  for (const auto& c :
       {Case{"own sound of a right picture", true, true, 0, "/own0.mp3"},
        Case{"own sound of a wrong picture", true, true, 1, "/own1.mp3"},
        Case{"right sound", false, true, 0, "/right.mp3"},
        Case{"wrong sound", false, true, 1, "/wrong.mp3"}, Case{"no sound", false, false, 1, ""}}) {
    SelectOfImages f;
    // Two taps are needed, so the question is still open after the first one and a second tap can
    // show when input is accepted again.
    auto q = question("rw", 2);
    if (c.answerSounds) {
      q->right_audio_url = f.sound("/right.mp3", 1);
      q->wrong_audio_url = f.sound("/wrong.mp3", 1);
    }
    if (c.ownSound) {
      q->options[0]->audio_url = f.sound("/own0.mp3", 1);
      q->options[1]->audio_url = f.sound("/own1.mp3", 1);
    }
    f.start({q, question("rw")});
    f.tap(c.item);
    if (std::string(c.expected).empty()) {
      EXPECT_TRUE(f.screen->userTouchEnable()) << c.name << ": the next tap at once";
      EXPECT_FALSE(f.screen->isPlaySelectedOption() || f.screen->isPlaySysAudio()) << c.name;
      continue;
    }
    EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), f.service.url(c.expected)) << c.name;
    EXPECT_EQ(f.screen->isPlaySelectedOption(), c.ownSound) << c.name;
    EXPECT_EQ(f.screen->isPlaySysAudio(), !c.ownSound) << c.name;
    EXPECT_FALSE(f.screen->isPlayQuestion()) << c.name;
    f.untilSoundReady(f.screen->audioPlayer());
    f.tap(1 - c.item);
    EXPECT_EQ(f.screen->selectedOptions(), 1) << c.name << ": taps wait for the sound";
    f.driver.advance(1.1);
    EXPECT_TRUE(f.screen->userTouchEnable()) << c.name;
    f.tap(1 - c.item);
    // The count can be read as 2 because the second tap's sound is still pending. The question
    // ends, and the count returns to 0, only after that sound.
    EXPECT_EQ(f.screen->selectedOptions(), 2) << c.name;
  }
}

TEST(YQCourseTestSelectOfImages, TheSpeakerWaitsForATapsSoundSoTheQuestionStillEnds) {
  SelectOfImages f;
  auto q = question(
      "rw", 1,
      {{"question_audio", f.sound("/q.mp3", 1)}, {"right_audio", f.sound("/right.mp3", 1)}});
  f.start({q});
  f.driver.advance(0.5);
  f.untilSoundReady(f.screen->audioPlayer());
  f.driver.advance(1.1);
  f.tap(0);
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_FALSE(static_cast<bool>(f.driver.tap(f.screen->speakerView())));
  // Had the speaker tap been accepted, the player would now hold the question sound, and the end
  // of the tap's sound, which the practice waits for, would be lost.
  EXPECT_EQ(f.screen->audioPlayer()->playerItemURL(), f.service.url("/right.mp3"));
  f.driver.advance(1.1);
  // The last question's end report comes 1.5 s after its last tap sound.
  const double soundEnded = platform::MainQueue::shared().now();
  f.driver.advance(1.5);
  ASSERT_EQ(f.reports->ends.size(), 1u);
  EXPECT_EQ(f.reports->ends[0].first, 100);
  EXPECT_LE(f.reports->ends[0].second - soundEnded, 1.5);
  EXPECT_GT(f.reports->ends[0].second - soundEnded, 0.3);
}

TEST(YQCourseTestSelectOfImages, AFailedSoundCountsAsEnded) {
  SelectOfImages f;
  // One missing sound serves as both the question sound and the wrong sound, so both waits, the
  // one before taps and the one after a tap, are tested against a failure.
  f.service.on("GET", "/gone.mp3", platform::testing::FakeAnswer::empty(404));
  f.start({question("rw", 1,
                    {{"question_audio", f.service.url("/gone.mp3")},
                     {"wrong_audio", f.service.url("/gone.mp3")}}),
           question("rw")});
  f.driver.advance(0.5);
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_TRUE(f.screen->userTouchEnable()) << "a failed question accepts taps";
  f.tap(1);
  f.untilSoundReady(f.screen->audioPlayer());
  EXPECT_EQ(f.screen->currentTestIndex(), 1) << "a failed tap sound ends the question";
  EXPECT_EQ(f.screen->finalWrongOptions(), 1);
}

TEST(YQCourseTestSelectOfImages, ThePlayerIsCancelledOnceTheScreenHasGone) {
  SelectOfImages f;
  // The sound is 3 s long, so it is still in progress when the screen is removed and cannot have
  // released the player by ending.
  f.start({question("rw", 1, {{"question_audio", f.sound("/q.mp3", 3)}})});
  f.driver.advance(0.5);
  f.untilSoundReady(f.screen->audioPlayer());
  ASSERT_TRUE(f.screen->audioPlayer()->avPlayer());
  f.screen->view()->removeFromSuperview();
  f.screen->removeFromParent();
  EXPECT_FALSE(f.screen->audioPlayer()->avPlayer());
}

TEST(YQCourseTestSelectOfImages, NoQuestionsShowAndReportNothing) {
  SelectOfImages f;
  // An empty list must not be taken for a finished practice: no progress and no score may be
  // reported, even after 5 s.
  f.start({});
  f.driver.advance(5);
  EXPECT_TRUE(f.reports->progress.empty());
  EXPECT_TRUE(f.reports->ends.empty());
  EXPECT_EQ(f.screen->collectionView()->numberOfItemsInSection(0), 0);
}

TEST(YQCourseTestSelectOfImages, PageViewWhileShown) {
  SelectOfImages f;
  f.start({question("rw")});
  // Checked while the screen is still up, so the begin event is known to come from showing it and
  // the end event from removing it.
  EXPECT_EQ(f.statistics->events(), (std::vector<std::string>{"begin course.selectImages"}));
  f.screen->view()->removeFromSuperview();
  f.screen->removeFromParent();
  EXPECT_EQ(f.statistics->events(),
            (std::vector<std::string>{"begin course.selectImages", "end course.selectImages"}));
}

// Every control of the practice can be seen as a person looks, asked and once answered.
TEST(YQCourseTestSelectOfImages, EveryControlCanBeSeen) {
  SelectOfImages f;
  f.start({question("rww"), question("rw")});
  // Lets the 1 s fade-in of the cells finish before the first look.
  f.driver.advance(3);
  f.expectEveryControlSeen();
  // One wrong tap is enough to end the first question, and without sounds the second appears at
  // once, so the next check looks at the new question 0.3 s after it came up.
  f.tap(1);
  f.driver.advance(0.3);
  f.expectEveryControlSeen();
}

}  // namespace

}  // namespace yq_course_test_select_of_images_view_controller_test
