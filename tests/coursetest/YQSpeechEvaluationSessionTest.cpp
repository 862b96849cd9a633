/*
 * Checks the session that has a spoken sentence scored, from the parameters it hands the engine to
 * the scores and the end flag it passes on. SessionWorld installs a recording engine whose next
 * start can be scripted with timed steps; the driver's clock plays them, the session turns the
 * callbacks into calls on its owner, and observers see isEvaluateEnd. The order is script, start,
 * advance, check. Further tests cover the recording engine itself: when it records, where it
 * writes and what it hears.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "coursetest/YQSpeechEvaluationSession.h"
#include "platform/base/Config.h"
#include "platform/base/Crypto.h"
#include "platform/base/Folders.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/Permissions.h"
#include "platform/services/RecordingSpeechEvaluator.h"
#include "platform/testing/MediaControls.h"
#include "platform/testing/MediaFixtures.h"
#include "platform/testing/ScreenDriver.h"
#include "platform/testing/TestHome.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace yq_speech_evaluation_session_test {

namespace {
using platform::RecordingSpeechEvaluator;
using Step = RecordingSpeechEvaluator::Step;

// A read-aloud screen as far as the session sees it.
struct Screen : YQSpeechEvaluationOwner {
  std::vector<double> volumes;
  int endRecordings = 0;
  std::vector<float> scores;
  void volumeDidChange(double volume) override { volumes.push_back(volume); }
  void endRecording() override { ++endRecordings; }
  void evaluationDidScore(float score) override { scores.push_back(score); }
};

const std::string kSentence = "I love reading.";
const std::string kResult = R"(<?xml version="1.0"?><xml_result><read_sentence lan="en">
    <rec_paper><read_sentence total_score="3.5"/></rec_paper></read_sentence></xml_result>)";

// The home is declared first and therefore destroyed last, after the engine and the session that
// use its folders.
struct SessionWorld {
  platform::testing::TestHome home;
  platform::testing::ScreenDriver driver;
  std::shared_ptr<RecordingSpeechEvaluator> engine = std::make_shared<RecordingSpeechEvaluator>();
  std::shared_ptr<Screen> screen = std::make_shared<Screen>();
  std::shared_ptr<YQSpeechEvaluationSession> session;
  std::vector<std::pair<bool, bool>> flagChanges;  // (new, old)
  std::vector<std::string> logLines;

  explicit SessionWorld(bool dialog = true) {
    // Recording is allowed by default; a test about permissions changes the status after building
    // the world.
    platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Authorized);
    platform::SpeechEvaluator::install(engine);
    platform::Config::shared().set("speech.appId", "d94f0c61");
    platform::Log::setSink(
        [this](platform::LogLevel, const std::string& line) { logLines.push_back(line); });
    auto window = std::make_shared<platform::Window>(platform::Rect{0, 0, 375, 667});
    window->setRootViewController(std::make_shared<platform::ViewController>());
    window->makeKeyAndVisible();
    // The first option decides whether the engine shows its log. The second selects the dialog's
    // rule for ending, at any result, instead of follow read's, at the last one only.
    session = YQSpeechEvaluationSession::make({false, dialog}, screen);
    session->isEvaluateEnd().observe(
        [this](const bool& now, const bool& old) { flagChanges.emplace_back(now, old); });
  }
  // The sink holds a pointer to this world. Left in place, the next log line would be written into
  // a destroyed vector. The engine is taken out so that it does not serve a later test.
  ~SessionWorld() {
    platform::Log::setSink(nullptr);
    platform::SpeechEvaluator::install(nullptr);
  }
};

// The session does not remember that the engine is already set up: each call sends the app id
// again and applies its own options. The engine is shared, so the latest session to be set up
// decides showLog.
TEST(YQSpeechEvaluationSession, SetUpAtEveryViewLoad) {
  SessionWorld world;
  world.session->setupSpeechEngine();
  YQSpeechEvaluationSession::make({true, false}, world.screen)->setupSpeechEngine();
  EXPECT_EQ(world.engine->utilityParams(),
            (std::vector<std::string>{"appid=d94f0c61", "appid=d94f0c61"}));
  EXPECT_EQ(world.engine->logLevel(), -1);
  EXPECT_EQ(world.engine->showLog(), true);
  EXPECT_EQ(world.engine->logFolder(), platform::Folders::caches());
  world.session->setupSpeechEngine();
  EXPECT_EQ(world.engine->showLog(), false);
}

TEST(YQSpeechEvaluationSession, ParametersInOrderAndTheSentenceAsText) {
  SessionWorld world;
  // setParameter() takes the value first and the name second, while the log below lists the name
  // first.
  world.engine->setParameter("gb2312", "result_encoding");
  world.session->startEvaluate(kSentence);
  const auto md5 = platform::Crypto::md5Hex(kSentence);
  using P = std::pair<std::string, std::string>;
  // The order matters: "params" clears what was set before it, so it has to precede the session's
  // own settings or it would wipe them out.
  const std::vector<P> expected = {
      {"result_encoding", "gb2312"},
      {"params", ""},
      {"sample_rate", "16000"},
      {"text_encoding", "utf-8"},
      {"result_type", "xml"},
      {"category", "read_sentence"},
      {"language", "en_us"},
      {"vad_bos", "5000"},
      {"vad_eos", "1000"},
      {"speech_timeout", "180000"},
      {"ise_audio_path", md5 + ".pcm"},
  };
  EXPECT_EQ(world.engine->parameterLog(), expected);
  ASSERT_EQ(world.engine->starts().size(), 1u);
  EXPECT_EQ(world.engine->starts()[0].text, kSentence);
  EXPECT_FALSE(world.engine->starts()[0].parameters.count("result_encoding"))
      << "\"params\" cleared the earlier parameters";
  EXPECT_EQ(world.session->speechEvaluator(), world.engine);
  // The bare name is the MD5 of the sentence; the path adds the caches folder and ".pcm". It must
  // match ise_audio_path, or a later playback would look for a different file.
  EXPECT_EQ(YQSpeechEvaluationSession::filenameWithSentence(kSentence), md5);
  EXPECT_EQ(YQSpeechEvaluationSession::pcmURLWithSentence(kSentence),
            (platform::Folders::caches() / (md5 + ".pcm")).string());
  // The start sets the flag to false although it already was false, and observers are told even
  // so. They cannot take a call to mean that the value changed.
  EXPECT_EQ(world.flagChanges, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

// A missing sentence and one of nothing but whitespace return before the engine is fetched: no
// parameter is set, the flag is not touched and the session still has no evaluator.
TEST(YQSpeechEvaluationSession, EmptySentencesStartNothing) {
  SessionWorld world;
  for (const std::optional<std::string>& sentence :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>(" \n\t")}) {
    world.session->startEvaluate(sentence);
  }
  EXPECT_TRUE(world.engine->parameterLog().empty());
  EXPECT_TRUE(world.engine->starts().empty());
  EXPECT_TRUE(world.flagChanges.empty());
  EXPECT_FALSE(world.session->speechEvaluator());
}

TEST(YQSpeechEvaluationSession, TheDialogEndsAtEveryResultFollowReadAtTheLast) {
  for (bool dialog : {true, false}) {
    SessionWorld world(dialog);
    world.engine->scriptNextStart({Step::volumeAt(0.1, 12), Step::beginAt(0.2), Step::endAt(0.5),
                                   Step::resultsAt(0.6, kResult, false),
                                   Step::resultsAt(0.7, kResult, true)});
    world.session->startEvaluate(kSentence);
    // At 0.65 s the first result, which is not the last, has arrived and the second has not. The
    // dialog has already ended here while follow read is still waiting.
    world.driver.advance(0.65);
    EXPECT_EQ(world.session->recodingVolume(), 12);
    EXPECT_EQ(world.screen->volumes, std::vector<double>{12});
    EXPECT_EQ(world.screen->endRecordings, 1);
    EXPECT_EQ(world.screen->scores, std::vector<float>{3.5f});
    EXPECT_EQ(world.session->isEvaluateEnd().get(), dialog) << dialog;
    // At 0.75 s the last result is in, and both modes have ended. The dialog has received a second
    // score even though its flag was already set.
    world.driver.advance(0.1);
    EXPECT_TRUE(world.session->isEvaluateEnd().get());
    EXPECT_EQ(world.screen->scores.size(), 2u) << "each callback is parsed on its own";
  }
}

// A last result without data gives no score but a message to the user, and it ends the evaluation
// in both modes.
TEST(YQSpeechEvaluationSession, NothingHeard) {
  for (bool dialog : {true, false}) {
    SessionWorld world(dialog);
    world.engine->scriptNextStart({Step::resultsAt(0.5, std::nullopt, true)});
    world.session->startEvaluate(kSentence);
    world.driver.advance(0.6);
    EXPECT_TRUE(world.driver.findText("没听到任何声音哦"));
    EXPECT_TRUE(world.session->isEvaluateEnd().get());
    EXPECT_TRUE(world.screen->scores.empty());
    EXPECT_EQ(world.flagChanges.back(), (std::pair<bool, bool>{true, false}));
  }
  // When more results may follow, an empty one does not yet mean silence, so no message appears.
  SessionWorld notLast;
  notLast.engine->scriptNextStart({Step::resultsAt(0.5, std::nullopt, false)});
  notLast.session->startEvaluate(kSentence);
  notLast.driver.advance(0.6);
  EXPECT_FALSE(notLast.driver.findText("没听到任何声音哦"));
}

// Scores are held between 0 and 5. "1e39" is larger than a float can hold and still becomes 5. A
// nan needs its own treatment, since every ordered comparison with it is false and a plain clamp
// would hand it on; it becomes 0.
TEST(YQSpeechEvaluationSession, ScoresOutsideTheEnginesRangeAreHeldToIt) {
  struct Case {
    const char* written;
    float score;
  };
  for (const auto& c :
       {Case{"3.5", 3.5f}, Case{"6", 5}, Case{"50", 5}, Case{"1e39", 5}, Case{"inf", 5},
        Case{"-2", 0}, Case{"-inf", 0}, Case{"nan", 0}, Case{"0", 0}, Case{"5", 5}}) {
    SessionWorld world(false);
    const std::string document =
        std::string(
            "<xml_result><read_sentence lan=\"en\"><rec_paper><read_sentence "
            "total_score=\"") +
        c.written + "\"/></rec_paper></read_sentence></xml_result>";
    world.engine->scriptNextStart({Step::resultsAt(0.1, document, true)});
    world.session->startEvaluate(kSentence);
    world.driver.advance(0.2);
    EXPECT_EQ(world.screen->scores, std::vector<float>{c.score}) << c.written;
  }
}

TEST(YQSpeechEvaluationSession, AnErrorEndsTheEvaluationWithoutScore) {
  SessionWorld world(false);
  world.engine->scriptNextStart({Step::errorAt(0.3, {10114, "timeout"})});
  world.session->startEvaluate(kSentence);
  world.driver.advance(0.5);
  // No result follows an error, so the flag must be set here, or whoever waits for the end would
  // wait forever.
  EXPECT_TRUE(world.session->isEvaluateEnd().get());
  EXPECT_TRUE(world.screen->scores.empty());
}

// The parser stops itself after delivering a result; only a document's own fault is logged.
TEST(YQSpeechEvaluationSession, OnlyRealParseErrorsAreLogged) {
  // Log lines start with their level. Searching backwards from position 0 can only match at the
  // very start, so the word "error" further inside a line does not count.
  const auto errorLines = [](const std::vector<std::string>& lines) {
    std::vector<std::string> errors;
    for (const auto& line : lines)
      if (line.rfind("error ", 0) == 0) errors.push_back(line);
    return errors;
  };
  {
    SessionWorld world(false);
    world.engine->scriptNextStart({Step::resultsAt(0.1, kResult, true)});
    world.session->startEvaluate(kSentence);
    world.driver.advance(0.2);
    EXPECT_EQ(world.screen->scores, std::vector<float>{3.5f});
    EXPECT_EQ(errorLines(world.logLines), std::vector<std::string>{});
  }
  {
    SessionWorld world(false);
    // The document breaks off inside a tag: no score can be read and exactly one error is logged.
    world.engine->scriptNextStart({Step::resultsAt(0.1, "<xml_result><read_sentence", true)});
    world.session->startEvaluate(kSentence);
    world.driver.advance(0.2);
    EXPECT_TRUE(world.screen->scores.empty());
    EXPECT_EQ(errorLines(world.logLines).size(), 1u);
  }
}

TEST(YQSpeechEvaluationSession, ResultBytesAreGB18030UnlessTheEngineSaysUTF8) {
  // "你好" in GB 18030 and in UTF-8, inside the same document.
  const auto document = [](const std::string& content) {
    return "<xml_result><read_sentence lan=\"cn\"><rec_paper><read_sentence content=\"" + content +
           "\" total_score=\"4.5\"/></rec_paper></read_sentence></xml_result>";
  };
  {
    SessionWorld world;
    world.engine->scriptNextStart({Step::resultsAt(0.1, document("\xc4\xe3\xba\xc3"), true)});
    world.session->startEvaluate(kSentence);
    world.driver.advance(0.2);
    EXPECT_EQ(world.screen->scores, std::vector<float>{4.5f});
  }
  {
    SessionWorld world;
    world.engine->scriptNextStart({Step::resultsAt(0.1, document("你好"), true)});
    world.session->startEvaluate(kSentence);
    // This must come after the start, whose "params" entry would clear it. It still takes effect
    // because the session looks at the encoding when the result arrives, 0.1 s later.
    world.engine->setParameter("utf-8", "result_encoding");
    world.driver.advance(0.2);
    EXPECT_EQ(world.screen->scores, std::vector<float>{4.5f});
  }
  {
    // Invalid bytes: nothing decodes, the parser reports an error that is only logged.
    SessionWorld world;
    world.engine->scriptNextStart({Step::resultsAt(0.1, document("\xff\xff"), true)});
    world.session->startEvaluate(kSentence);
    world.driver.advance(0.2);
    EXPECT_TRUE(world.screen->scores.empty());
    // The flag does not depend on parsing: an unreadable last result still ends the evaluation.
    EXPECT_TRUE(world.session->isEvaluateEnd().get());
    ASSERT_FALSE(world.logLines.empty());
    EXPECT_EQ(world.logLines.back().rfind("error ", 0), 0u);
  }
}

TEST(YQSpeechEvaluationSession, CancelOnlyAfterAStart) {
  SessionWorld world;
  // Before the first start the session holds no evaluator, so this cancel does not reach the
  // engine.
  world.session->cancel();
  EXPECT_EQ(world.engine->cancelCount(), 0);
  world.engine->scriptNextStart({Step::resultsAt(5, kResult, true)});
  world.session->startEvaluate(kSentence);
  world.session->cancel();
  EXPECT_EQ(world.engine->cancelCount(), 1);
  // Six seconds pass the moment at which the scripted result was due, which shows that the cancel
  // dropped it and did not merely come before it.
  world.driver.advance(6);
  EXPECT_EQ(world.screen->endRecordings, 1) << "the cancel callback ends the recording";
  EXPECT_TRUE(world.screen->scores.empty());
  EXPECT_FALSE(world.session->isEvaluateEnd().get()) << "a cancel leaves the flag";
}

TEST(YQSpeechEvaluationSession, TheRecordingIsNamedByTheSentenceInTheCaches) {
  SessionWorld world;
  std::vector<std::int16_t> samples = {1000, -1000, 32767, -32768};
  // The source reads the vector by reference, so a later assignment to samples changes what the
  // next recording contains.
  world.engine->setSampleSource([&] { return samples; });
  // The setup points the engine at the caches folder, and the recording is written there; it has
  // to run before the start.
  world.session->setupSpeechEngine();
  world.session->startEvaluate(kSentence);
  const auto file = platform::Folders::caches() / (platform::Crypto::md5Hex(kSentence) + ".pcm");
  // The engine has written the whole recording by the time the start returns, so the file can be
  // read without advancing the clock.
  std::ifstream in(file, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), {}};
  // Samples are 16-bit with the low byte first: 1000 is 0x03E8 and is stored as e8 03, and -1000
  // is 0xFC18, stored as 18 fc. The length is given because the data contains a zero byte that
  // would otherwise end the string early.
  EXPECT_EQ(bytes, std::string("\xe8\x03\x18\xfc\xff\x7f\x00\x80", 8));

  // The same sentence again replaces the file.
  samples = {7};
  world.session->startEvaluate(kSentence);
  // One sample takes two bytes. Had the recording been appended, the file would hold 8 + 2 = 10.
  EXPECT_EQ(std::filesystem::file_size(file), 2u);
}

TEST(YQSpeechEvaluationSession, TheStandInAnswersByItselfWithoutAScript) {
  SessionWorld world;
  world.session->setupSpeechEngine();
  // 16000 samples are one second at the session's rate of 16 kHz.
  std::vector<std::int16_t> voice(16000);
  for (std::size_t i = 0; i < voice.size(); ++i) voice[i] = (i % 2) ? 6000 : -6000;
  world.engine->setSampleSource([&] { return voice; });
  world.session->startEvaluate(kSentence);
  world.driver.advance(2);
  EXPECT_EQ(world.screen->volumes, std::vector<double>{7});
  ASSERT_EQ(world.screen->scores.size(), 1u);
  EXPECT_FLOAT_EQ(world.screen->scores[0], 4.2f) << "the default result";

  // A result file in the home folder wins, read at each answer.
  std::filesystem::create_directories(platform::Folders::home() / "speech");
  std::ofstream(platform::Folders::home() / "speech" / "result.xml") << kResult;
  world.session->startEvaluate(kSentence);
  world.driver.advance(2);
  EXPECT_FLOAT_EQ(world.screen->scores.back(), 3.5f);

  // Silence: no bytes.
  voice.assign(16000, 3);
  world.session->startEvaluate(kSentence);
  world.driver.advance(2);
  EXPECT_EQ(world.screen->scores.size(), 2u);
  EXPECT_TRUE(world.driver.findText("没听到任何声音哦"));
}

TEST(RecordingSpeechEvaluator, RecordsOnlyWithTheMicrophoneAllowed) {
  using platform::AuthorizationStatus;
  using platform::Permissions;
  struct Case {
    AuthorizationStatus status;
    bool userAllows;
    bool records;
  };
  // The user's answer matters only while the status is undecided. After a denial or a restriction,
  // userAllows is true here and still nothing is recorded, and the user is not asked again.
  for (const auto& c : {Case{AuthorizationStatus::Authorized, true, true},
                        Case{AuthorizationStatus::NotDetermined, true, true},
                        Case{AuthorizationStatus::NotDetermined, false, false},
                        Case{AuthorizationStatus::Denied, true, false},
                        Case{AuthorizationStatus::Restricted, true, false}}) {
    SessionWorld world(false);
    Permissions::shared().setMicrophone(c.status);
    Permissions::shared().setUserAllows(c.userAllows);
    world.engine->scriptNextStart({Step::resultsAt(0.1, kResult, true)});
    world.session->startEvaluate(kSentence);
    // With an undecided status the answer to the permission request comes through the main queue,
    // so the start may not be logged when startEvaluate() returns. A refused start is logged as
    // well, which lets all five cases wait in the same way.
    ASSERT_TRUE(
        platform::MainQueue::shared().runUntil([&] { return !world.engine->starts().empty(); }));
    world.driver.advance(0.2);
    // Only a recording goes on to its result.
    EXPECT_EQ(world.screen->scores.size(), c.records ? 1u : 0u)
        << static_cast<int>(c.status) << c.userAllows;
    EXPECT_TRUE(world.session->isEvaluateEnd().get()) << "a refusal ends the evaluation too";
    EXPECT_EQ(Permissions::shared().timesAsked(),
              c.status == AuthorizationStatus::NotDetermined ? 1 : 0);
  }
}

TEST(RecordingSpeechEvaluator, WritesOnlyPlainFileNamesInsideItsLogFolder) {
  platform::testing::TestHome home;
  platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Authorized);
  RecordingSpeechEvaluator engine;
  const auto folder = platform::Folders::caches();
  engine.setLogFolder(folder);
  engine.setSampleSource([] { return std::vector<std::int16_t>{1, 2}; });
  // Names that climb out of the folder, are absolute, name a subfolder or name no file at all
  // leave the start without a recording path. The sentence becomes a hash before it is used as a
  // name, but the engine does not rely on its caller for that.
  for (const std::string name : {"../escape.pcm", "/tmp/abs.pcm", "a/b.pcm", "..", ""}) {
    engine.setParameter(name, "ise_audio_path");
    engine.startListening("x", std::nullopt);
    EXPECT_FALSE(engine.starts().back().recording) << name;
    engine.cancel();
  }
  EXPECT_FALSE(std::filesystem::exists(folder.parent_path() / "escape.pcm"));
  engine.setParameter("fine.pcm", "ise_audio_path");
  engine.startListening("x", std::nullopt);
  // A plain name is joined to the log folder, which also shows that the refused names before it
  // left the engine usable.
  EXPECT_EQ(engine.starts().back().recording, folder / "fine.pcm");
  // No samples give level 0, and samples at the highest amplitude give 30.
  EXPECT_EQ(RecordingSpeechEvaluator::levelOf({}), 0);
  EXPECT_EQ(RecordingSpeechEvaluator::levelOf(std::vector<std::int16_t>(10, 32767)), 30);
}

}  // namespace

TEST(RecordingSpeechEvaluator, TheSharedStandInHearsTheMicrophonesChosenFile) {
  platform::testing::TestHome home;
  platform::Permissions::shared().setMicrophone(platform::AuthorizationStatus::Authorized);
  const auto wav = platform::Folders::temporary() / "voice.wav";
  platform::testing::MediaFixtures::writeWav(wav, 0.5);
  ASSERT_TRUE(platform::testing::MediaControls::setMicrophoneInput(wav));
  // Removing the installed engine makes sharedEvaluator() fall back to the platform's own, which
  // the cast then expects to be a recording one.
  platform::SpeechEvaluator::install(nullptr);
  auto engine = std::dynamic_pointer_cast<RecordingSpeechEvaluator>(
      platform::SpeechEvaluator::sharedEvaluator());
  ASSERT_TRUE(engine);
  engine->setLogFolder(platform::Folders::caches());
  engine->setParameter("heard.pcm", "ise_audio_path");
  engine->startListening("x", std::nullopt);
  engine->cancel();
  // 0.5 s * 16000 samples * 2 bytes = 16000 bytes.
  EXPECT_EQ(std::filesystem::file_size(platform::Folders::caches() / "heard.pcm"), 16000u)
      << "half a second of 16 kHz 16-bit samples";
  // Drops the engine so that its folder and parameters do not carry over into a later test.
  platform::SpeechEvaluator::install(nullptr);
}

}  // namespace yq_speech_evaluation_session_test
