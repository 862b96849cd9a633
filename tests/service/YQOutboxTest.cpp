// The outbox's answers to a press, against a service in this process whose every answer the
// test chooses: "stored" is said only of a copy that stands now, a press joining a row in any
// step is answered within its bound, and a refused repeat leaves no late double.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Dates.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"
#include "service/YQOutbox.h"
#include "service/YQRequest.h"

using nlohmann::json;
using platform::MainQueue;

// Named: the folder's files are compiled together.
namespace outbox_answers {

constexpr const char* kThing = "thing";  // the service deletes it: sent again, twins deleted
constexpr const char* kNote = "note";    // it does not: given back
constexpr double kLife = YQRequest::kCallLife;
constexpr double kEpoch = 1.8e9;

// How the service meets the next call.
enum class Answer {
  Stored,        // stored and answered
  Lost,          // stored, its answer lost
  Cut,           // cut before the service acted
  Refused,       // refused
  HeldPastLife,  // the client gives up; the service stores it 100 s later
};

struct Copy {
  std::string id;
  bool live = true;
};

class Service {
 public:
  std::deque<Answer> answers;
  std::vector<Copy> copies;
  int sends = 0;
  bool timeLineDown = false;
  // How long a look takes.
  double lookTime = 0.2;

  std::vector<YQOutbox::Kind> kinds() {
    std::vector<YQOutbox::Kind> all;
    for (const char* name : {kThing, kNote}) {
      YQOutbox::Kind kind;
      kind.name = name;
      kind.checkingMessage = "checking";
      kind.cannotTellMessage = "cannot tell";
      kind.givenBackMessage = "given back";
      kind.sendAgainAfterLife = std::string(name) == kThing;
      kind.identity = [](const json& fields) { return fields.dump(); };
      kind.readBound = [this](const json&, std::function<void(std::optional<json>)> done) {
        json ids = json::array();
        for (const auto& copy : copies) ids.push_back(copy.id);
        later(0.1, [this, done, ids] { done(timeLineDown ? std::nullopt : std::optional(ids)); });
      };
      kind.send = [this](const json&, std::function<void(YQOutbox::Sent)> done) {
        send(std::move(done));
      };
      kind.find = [this](const json&, const json& bound,
                         std::function<void(YQOutbox::Copies)> done) {
        std::vector<std::string> ids;
        for (auto copy = copies.rbegin(); copy != copies.rend(); ++copy) {
          if (copy->live && std::find(bound.begin(), bound.end(), json(copy->id)) == bound.end()) {
            ids.push_back(copy->id);
          }
        }
        const bool down = timeLineDown;
        later(lookTime, [done, ids, down] {
          if (down) {
            done(YQOutbox::Copies::unknown("busy"));
          } else {
            done(ids.empty() ? YQOutbox::Copies::absent() : YQOutbox::Copies::found(ids));
          }
        });
      };
      if (kind.sendAgainAfterLife) {
        kind.remove = [this](const std::string& id, std::function<void(bool)> done) {
          later(0.1, [this, id, done] {
            deleteCopy(id);
            done(true);
          });
        };
      }
      all.push_back(std::move(kind));
    }
    return all;
  }

  std::string store() {
    copies.push_back({std::to_string(100 + copies.size() + 1), true});
    return copies.back().id;
  }
  void deleteCopy(const std::string& id) {
    for (auto& copy : copies) {
      if (copy.id == id) copy.live = false;
    }
  }
  std::size_t live() const {
    return static_cast<std::size_t>(
        std::count_if(copies.begin(), copies.end(), [](const Copy& copy) { return copy.live; }));
  }

 private:
  void later(double seconds, std::function<void()> job) {
    MainQueue::shared().after(seconds, std::move(job));
  }
  void send(std::function<void(YQOutbox::Sent)> done) {
    ++sends;
    const Answer answer = answers.empty() ? Answer::Stored : answers.front();
    if (!answers.empty()) answers.pop_front();
    switch (answer) {
      case Answer::Stored:
        later(0.1, [done, id = store()] { done(YQOutbox::Sent::storedAs({{"id", id}})); });
        return;
      case Answer::Lost:
        store();
        later(0.1, [done] { done(YQOutbox::Sent::cannotTell()); });
        return;
      case Answer::Cut:
        later(0.1, [done] { done(YQOutbox::Sent::cannotTell()); });
        return;
      case Answer::Refused:
        later(0.1, [done] { done(YQOutbox::Sent::notStored("no")); });
        return;
      case Answer::HeldPastLife:
        later(0.1, [done] { done(YQOutbox::Sent::cannotTell()); });
        later(100, [this] { store(); });
        return;
    }
  }
};

// What one press heard, in order, and when.
struct Heard {
  std::vector<std::string> what;
  std::vector<double> at;
  std::optional<std::string> storedAs;
  YQOutbox::PressId id = 0;
};

class OutboxTest : public ::testing::Test {
 protected:
  OutboxTest() {
    MainQueue::shared().resetForTesting();
    platform::Dates::setNow(kEpoch);
    YQGlobalConfig::saveUserId("A");
    start();
  }
  ~OutboxTest() override {
    if (outbox) outbox->end();
    YQGlobalConfig::saveUserId(std::nullopt);
    MainQueue::shared().resetForTesting();
  }

  // The program starts (again): the account's rows are taken up.
  void start() {
    outbox =
        std::make_shared<YQOutbox>("A", YQDBManager::manager().databasePath(), service.kinds());
    outbox->resume();
  }
  void restart() {
    outbox->end();
    start();
  }

  std::shared_ptr<Heard> press(const char* kind = kThing, const std::string& text = "hello") {
    auto heard = std::make_shared<Heard>();
    auto hears = [heard](const char* what) {
      heard->what.push_back(what);
      heard->at.push_back(MainQueue::shared().now());
    };
    YQOutbox::Reply reply;
    reply.stored = [heard, hears](const json& answer) {
      hears("stored");
      heard->storedAs = answer.value("id", "");
    };
    reply.notStored = [hears](const YQOutbox::NotStored&) { hears("notStored"); };
    reply.cannotTell = [hears] { hears("cannotTell"); };
    reply.givenBack = [hears] { hears("givenBack"); };
    heard->id = outbox->send(kind, {{"text", text}}, std::move(reply));
    return heard;
  }

  void advance(double seconds) {
    // The wall clock moves with the main queue's: rows are written with it.
    for (double left = seconds; left > 0; left -= 1) {
      MainQueue::shared().advance(std::min(1.0, left));
      platform::Dates::setNow(kEpoch + MainQueue::shared().now());
    }
  }

  platform::testing::TestHome home;
  Service service;
  std::shared_ptr<YQOutbox> outbox;
};

using Words = std::vector<std::string>;

// Found stored while nobody waited to hear it (after a restart, or after its press was told it
// cannot tell and the screen was left): the next send of the same thing is a new post and is
// sent, whether or not the first copy was deleted from elsewhere meanwhile.
TEST_F(OutboxTest, AThingFoundWithNobodyWaitingIsSentAgainByTheNextPress) {
  struct Case {
    const char* name;
    bool restart;
    bool deleted;
  } cases[] = {
      {"after a restart, the copy deleted", true, true},
      {"after a restart, the copy standing", true, false},
      {"after cannot tell, the copy deleted", false, true},
      {"after cannot tell, the copy standing", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service = Service();
    restart();
    const std::string text = c.name;
    service.answers = {Answer::Lost};
    auto first = press(kThing, text);
    advance(1);
    if (c.restart) {
      restart();
    } else {
      service.timeLineDown = true;
    }
    advance(10);
    if (!c.restart) {
      EXPECT_EQ(first->what, Words{"cannotTell"});
      service.timeLineDown = false;
      advance(YQOutbox::kRetryPause + 1);
    }
    ASSERT_EQ(outbox->unsettledCount(), 0u) << "found stored";
    if (c.deleted) service.deleteCopy(service.copies.front().id);
    auto again = press(kThing, text);
    advance(1);
    EXPECT_EQ(service.sends, 2) << "a new post is sent";
    EXPECT_EQ(again->what, Words{"stored"});
    EXPECT_EQ(again->storedAs, service.copies.back().id);
    EXPECT_EQ(service.live(), c.deleted ? 1u : 2u);
  }
}

// A press told it cannot tell whose screen is still there hears the outcome when the row
// settles, once; the look that found it left after the press.
TEST_F(OutboxTest, APressToldItCannotTellHearsTheOutcomeLater) {
  service.answers = {Answer::Lost};
  auto heard = press();
  advance(1);
  service.timeLineDown = true;
  advance(10);
  ASSERT_EQ(heard->what, Words{"cannotTell"});
  service.timeLineDown = false;
  advance(YQOutbox::kRetryPause + 1);
  EXPECT_EQ(heard->what, (Words{"cannotTell", "stored"}));
  EXPECT_EQ(heard->storedAs, service.copies.front().id);
  EXPECT_EQ(service.sends, 1);
}

// A repeat stored it; while the earlier call may still arrive, the same thing is pressed
// again. A copy that stands answers it at once; with the repeat's copy deleted from elsewhere,
// the count answers it: by the late copy, or by a new call when nothing else came.
TEST_F(OutboxTest, APressWhileTwinsAreCheckedIsToldStoredOnlyOfACopyThatStands) {
  struct Case {
    const char* name;
    Answer first;
    bool deleteRepeatsCopy;
    int sends;
    bool toldAtOnce;
  } cases[] = {
      {"the repeat's copy stands", Answer::Cut, false, 2, true},
      {"deleted, nothing else came", Answer::Cut, true, 3, false},
      {"deleted, the held call's copy came", Answer::HeldPastLife, true, 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service = Service();
    restart();
    const std::string text = c.name;
    service.answers = {c.first, Answer::Stored};
    auto first = press(kThing, text);
    advance(kLife + 10);
    ASSERT_EQ(service.sends, 2) << "sent again after the call's life";
    ASSERT_EQ(first->what, Words{"stored"});
    const std::string repeats = *first->storedAs;
    if (c.deleteRepeatsCopy) service.deleteCopy(repeats);
    auto again = press(kThing, text);
    advance(1);
    if (c.toldAtOnce) {
      EXPECT_EQ(again->what, Words{"stored"});
      EXPECT_EQ(again->storedAs, repeats);
    } else {
      EXPECT_TRUE(again->what.empty()) << "nothing stands to tell it of";
    }
    advance(kLife + 60);
    EXPECT_EQ(again->what, Words{"stored"});
    EXPECT_EQ(service.sends, c.sends);
    EXPECT_EQ(service.live(), 1u);
    ASSERT_TRUE(again->storedAs);
    const auto stands = std::find_if(service.copies.begin(), service.copies.end(),
                                     [](const Copy& copy) { return copy.live; });
    ASSERT_NE(stands, service.copies.end());
    EXPECT_EQ(*again->storedAs, stands->id);
    EXPECT_EQ(outbox->unsettledCount(), 0u);
  }
}

// The first call is held past its life and the repeat is refused: the row goes on looking for
// the held call's copy until the repeat's life is over, and that copy is the post.
TEST_F(OutboxTest, ARefusedRepeatLeavesNoLateDouble) {
  struct Case {
    const char* name;
    Answer first;
    bool pressedAgain;
    Words firstHears;
    std::size_t live;
  } cases[] = {
      {"the held copy came, pressed again", Answer::HeldPastLife, true, {"cannotTell"}, 1},
      {"the held copy came, nobody pressed",
       Answer::HeldPastLife,
       false,
       {"cannotTell", "stored"},
       1},
      {"nothing came", Answer::Cut, false, {"cannotTell", "notStored"}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service = Service();
    restart();
    const std::string text = c.name;
    service.answers = {c.first, Answer::Refused, Answer::Stored};
    auto first = press(kThing, text);
    advance(kLife + 5);
    ASSERT_EQ(service.sends, 2);
    EXPECT_EQ(first->what, Words{"cannotTell"}) << "the held call may still store it";
    std::shared_ptr<Heard> again;
    if (c.pressedAgain) {
      again = press(kThing, text);
      advance(1);
      EXPECT_TRUE(again->what.empty());
    }
    advance(2 * kLife);
    EXPECT_EQ(first->what, c.firstHears);
    if (again) EXPECT_EQ(again->what, Words{"stored"});
    EXPECT_EQ(service.sends, 2) << "nothing sent beside the held call";
    EXPECT_EQ(service.live(), c.live);
    EXPECT_EQ(outbox->unsettledCount(), 0u);
  }
}

// Whatever a look does (cannot tell for good, or slow), a press that joins a row is answered
// within its bound, and a second press never leaves the first unanswered.
TEST_F(OutboxTest, EveryPressThatJoinsIsAnsweredWithinItsBound) {
  // Given up after a repeat was sent; pressed again while the copies' count cannot tell.
  service.answers = {Answer::Cut, Answer::Cut};
  auto dropped = press(kThing, "dropped");
  advance(kLife + 10);
  ASSERT_EQ(service.sends, 2);
  ASSERT_EQ(outbox->drop(kThing, {{"text", "dropped"}}, dropped->id), YQOutbox::Dropped::GivenUp);
  service.timeLineDown = true;
  const double pressed = MainQueue::shared().now();
  auto again = press(kThing, "dropped");
  advance(YQOutbox::kPressBound + 1);
  ASSERT_EQ(again->what, Words{"cannotTell"});
  EXPECT_LE(again->at.front() - pressed, YQOutbox::kPressBound);
  service.timeLineDown = false;
  advance(YQOutbox::kRetryPause + 1);
  EXPECT_EQ(again->what, (Words{"cannotTell", "stored"})) << "sent anew, and heard";
  EXPECT_EQ(service.live(), 1u);

  // A note given back, sent twice while its look is out: the first press is answered at once.
  service.answers = {Answer::Cut};
  press(kNote, "given back");
  advance(kLife + 10);
  ASSERT_EQ(outbox->givenBack(kNote).size(), 1u);
  service.lookTime = 5;
  auto once = press(kNote, "given back");
  advance(1);
  auto twice = press(kNote, "given back");
  advance(0.1);
  EXPECT_EQ(once->what, Words{"cannotTell"});
  advance(10);
  EXPECT_EQ(once->what, Words{"cannotTell"}) << "the later press hears the outcome";
  EXPECT_EQ(twice->what, Words{"stored"});
}

}  // namespace outbox_answers
