#include "OutboxSearch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <sstream>

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/TestHome.h"
#include "service/YQOutbox.h"
#include "service/YQOutboxRow.h"
#include "service/YQRequest.h"

using nlohmann::json;
using platform::MainQueue;

// Named: the folder's files are compiled together.
namespace outbox_search {

constexpr double kEpoch = 1.8e9;
constexpr long long kNever = 1LL << 62;
constexpr double kAnswerTime = 0.1;
// A call held past its life lands this long after it left.
constexpr double kHeldFor = YQRequest::kCallLife + 40;

enum Letter {
  Tick,
  Press,
  PressNew,
  Quiet,
  Confirm,
  Drop,
  Leave,
  DeleteNewest,
  DeleteOldest,
  Down,
  Restart,
  SignOut,
  // A call's answer.
  Stored,
  Lost,
  Cut,
  Refused,
  Held,
  NeverSent,
  kLetters
};
constexpr Letter kFirstAnswer = Stored;

const char* const kNames[kLetters] = {
    "tick", "press",   "pressNew", "quiet",  "confirm", "drop", "leave",   "delete", "deleteOldest",
    "down", "restart", "signOut",  "stored", "lost",    "cut",  "refused", "held",   "neverSent"};

struct Copy {
  std::string id;
  // Where its store falls among the user's letters and the other stores.
  long long storedAt = 0;
  bool live = true;
  // Deleted by the outbox as a twin, not by the user.
  bool twin = false;
  long long deletedAt = kNever;
  // Made by a call the service held past its life, landing after every row settled.
  bool late = false;
  // Deleted by the user while another copy stood: the user kept one of two.
  bool deletedBesideAnother = false;
};

struct PressRecord {
  double since = 0;
  // Its place among the user's letters and the stores.
  long long began = 0;
  bool quiet = false;
  int answers = 0;
  int heard = 0;
  std::string first;
  std::string last;
  std::string storedAs;
  // The outbox ended, or the user gave it up, before it was answered.
  bool interrupted = false;
  // A later press of the same thing took its place.
  bool replaced = false;
};

// A delete of a copy the user was told was stored: what stood beside it then.
struct ToldDelete {
  long long at = 0;
  std::set<std::string> standing;
};

class World {
 public:
  // In the home a search shares among its orders: each begins with no rows.
  World(OutboxSearch::Kind kind, int chosenCalls)
      : kind_(kind == OutboxSearch::Kind::Thing ? "thing" : "note"), chosenCalls_(chosenCalls) {
    MainQueue::shared().resetForTesting();
    YQDBManager::manager().deleteAllAtTable(YQOutbox::tableName("A"));
    platform::Log::setSink([](platform::LogLevel, const std::string& line) {
      if (std::getenv("SYW_OUTBOX_SEARCH_VERBOSE")) {
        std::printf("%8.2f %s\n", MainQueue::shared().now(), line.c_str());
      }
    });
    platform::Dates::setNow(kEpoch);
    YQGlobalConfig::saveUserId("A");
    start();
  }
  ~World() {
    if (outbox_) outbox_->end();
    outbox_.reset();
    platform::Log::setSink(nullptr);
    YQGlobalConfig::saveUserId(std::nullopt);
    MainQueue::shared().resetForTesting();
  }

  // The letters that may come next.
  std::vector<Letter> enabled(int userLettersLeft) const {
    std::vector<Letter> letters;
    if (!waiting_.empty()) {
      if (calls_ < chosenCalls_) {
        for (int answer = kFirstAnswer; answer < kLetters; ++answer) {
          // The service holds a call past its life once at most: a second is past what any look
          // can wait for.
          if (answer == Held && heldPastLife_) continue;
          letters.push_back(static_cast<Letter>(answer));
        }
      }
      return letters;
    }
    if (MainQueue::shared().nextDue()) letters.push_back(Tick);
    if (userLettersLeft <= 0) return letters;
    letters.push_back(Press);
    if (screen_) {
      letters.push_back(PressNew);
      letters.push_back(Leave);
      // Only a record's composer offers 放弃: a note the service cannot delete has none.
      if (kind_ == "thing") letters.push_back(Drop);
    }
    if (kind_ == "thing") {
      letters.push_back(Quiet);
      // The queue confirms a publish it was told it cannot tell of.
      const bool queueWaits = std::any_of(
          presses_.begin(), presses_.end(),
          [](const PressRecord& p) { return p.quiet && !p.interrupted && p.last == "cannotTell"; });
      if (queueWaits) letters.push_back(Confirm);
    }
    const auto live = liveCopies();
    if (!live.empty()) letters.push_back(DeleteNewest);
    if (live.size() > 1) letters.push_back(DeleteOldest);
    letters.push_back(Down);
    letters.push_back(Restart);
    letters.push_back(SignOut);
    return letters;
  }
  static bool isUserLetter(Letter letter) { return letter != Tick && letter < kFirstAnswer; }

  // Calls beyond the chosen ones are stored and answered.
  void answerUnchosen() {
    while (!waiting_.empty() && calls_ >= chosenCalls_) answer(Stored);
  }

  void play(Letter letter) {
    syncWallClock();
    ++serial_;
    switch (letter) {
      case Tick:
        tick();
        break;
      case Press:
      case PressNew:
        if (letter == PressNew || !screen_) screen_ = ++screens_;
        press(false);
        break;
      case Quiet:
        press(true);
        break;
      case Confirm:
        confirm();
        break;
      case Drop:
        drop();
        break;
      case Leave:
        screen_ = 0;
        break;
      case DeleteNewest:
      case DeleteOldest: {
        const auto live = liveCopies();
        userDeletes(letter == DeleteNewest ? live.back() : live.front());
        break;
      }
      case Down:
        down_ = !down_;
        break;
      case Restart:
        endSession();
        start();
        break;
      case SignOut:
        endSession();
        YQGlobalConfig::saveUserId(std::nullopt);
        MainQueue::shared().advance(1);
        YQGlobalConfig::saveUserId("A");
        start();
        break;
      default:
        answer(letter);
        break;
    }
    answerUnchosen();
  }

  // The network heals, and the account runs until nothing is left to do; then what must hold
  // at the end.
  std::string runToQuiet() {
    down_ = false;
    calls_ = chosenCalls_;
    for (int i = 0; i < 40 && (MainQueue::shared().nextDue() || !waiting_.empty()); ++i) {
      answerUnchosen();
      MainQueue::shared().advance(YQRequest::kCallLife / 2);
      syncWallClock();
      answerUnchosen();
    }
    // A note given back stands until the user deals with it: the bar offers it, and is emptied.
    offered_ = !outbox_->givenBack(kind_).empty();
    outbox_->dealtWith(kind_, [](const json&) { return true; });
    if (broken_.empty()) checkEnd();
    return broken_;
  }
  const std::string& broken() const { return broken_; }

 private:
  void fail(const std::string& why) {
    if (broken_.empty()) broken_ = why;
  }
  void syncWallClock() { platform::Dates::setNow(kEpoch + MainQueue::shared().now()); }
  double now() const { return MainQueue::shared().now(); }

  // ---- The service

  std::vector<YQOutbox::Kind> kinds() {
    YQOutbox::Kind kind;
    kind.name = kind_;
    kind.checkingMessage = "checking";
    kind.cannotTellMessage = "cannot tell";
    kind.givenBackMessage = "given back";
    kind.sendAgainAfterLife = kind_ == "thing";
    kind.identity = [](const json& fields) { return fields.dump(); };
    kind.readBound = [this](const json&, std::function<void(std::optional<json>)> done) {
      json ids = json::array();
      for (const auto& copy : copies_) ids.push_back(copy.id);
      later([done, ids, down = down_] { done(down ? std::nullopt : std::optional<json>(ids)); });
    };
    kind.send = [this](const json&, std::function<void(YQOutbox::Sent)> done) {
      ++moves_;
      sentSincePress_ = true;
      waiting_.push_back(std::move(done));
    };
    kind.find = [this](const json&, const json& bound, std::function<void(YQOutbox::Copies)> done) {
      ++moves_;
      std::vector<std::string> ids;
      for (auto copy = copies_.rbegin(); copy != copies_.rend(); ++copy) {
        if (copy->live && std::find(bound.begin(), bound.end(), json(copy->id)) == bound.end()) {
          ids.push_back(copy->id);
        }
      }
      const bool down = down_;
      later([done, ids, down] {
        if (down) {
          done(YQOutbox::Copies::unknown("busy"));
        } else {
          done(ids.empty() ? YQOutbox::Copies::absent() : YQOutbox::Copies::found(ids));
        }
      });
    };
    if (kind.sendAgainAfterLife) {
      kind.remove = [this](const std::string& id, std::function<void(bool)> done) {
        later([this, id, done] {
          trace("the outbox deletes " + id);
          ++moves_;
          for (auto& copy : copies_) {
            if (copy.id == id && copy.live) {
              copy.live = false;
              copy.twin = true;
              copy.deletedAt = ++serial_;
            }
          }
          done(true);
        });
      };
    }
    return {kind};
  }

  void later(std::function<void()> job, double seconds = kAnswerTime) {
    MainQueue::shared().after(seconds, [this, job = std::move(job)] {
      syncWallClock();
      job();
    });
  }

  void trace(const std::string& what) const {
    if (std::getenv("SYW_OUTBOX_SEARCH_VERBOSE")) std::printf("%8.2f %s\n", now(), what.c_str());
  }

  std::string store() {
    trace("the service stores " + std::to_string(101 + copies_.size()));
    ++moves_;
    copies_.push_back({std::to_string(101 + copies_.size()), ++serial_});
    return copies_.back().id;
  }

  void answer(Letter how) {
    // Named in a replay before its call left: the clock runs until it does.
    for (int i = 0; i < 50 && waiting_.empty() && MainQueue::shared().nextDue(); ++i) tick();
    if (waiting_.empty()) {
      fail(std::string("no call waits for its answer (") + kNames[how] + ")");
      return;
    }
    auto done = std::move(waiting_.front());
    waiting_.pop_front();
    trace(std::string("a call is answered: ") + kNames[how]);
    ++calls_;
    switch (how) {
      case Stored: {
        const std::string id = store();
        later([this, done, id] {
          answered_[id] = ++serial_;
          done(YQOutbox::Sent::storedAs({{"id", id}}));
        });
        return;
      }
      case Lost:
        store();
        later([done] { done(YQOutbox::Sent::cannotTell()); });
        return;
      case Cut:
        later([done] { done(YQOutbox::Sent::cannotTell()); });
        return;
      case Refused:
        refused_ = true;
        later([done] { done(YQOutbox::Sent::notStored("no")); });
        return;
      case Held:
        heldPastLife_ = true;
        later([done] { done(YQOutbox::Sent::cannotTell()); });
        later(
            [this] {
              // Landed once no row counts copies any more: past what any look can wait for.
              const bool counted = outbox_->unsettledCount() == 0;
              copies_[std::stoul(store()) - 101].late = counted;
            },
            kHeldFor);
        return;
      default:
        later([done] { done(YQOutbox::Sent::notStored(YQOutbox::NotStored::Why::NotSent)); });
        return;
    }
  }

  std::vector<std::string> liveCopies() const {
    std::vector<std::string> ids;
    for (const auto& copy : copies_) {
      if (copy.live) ids.push_back(copy.id);
    }
    return ids;
  }

  // ---- The user and the program

  void start() {
    outbox_ = std::make_shared<YQOutbox>("A", YQDBManager::manager().databasePath(), kinds());
    outbox_->resume();
    // The queue's task still waiting to be told is confirmed at every start.
    const bool queueWaits = std::any_of(presses_.begin(), presses_.end(), [](const PressRecord& p) {
      return p.quiet && (p.answers == 0 || p.last == "cannotTell");
    });
    if (queueWaits) confirm();
  }
  void endSession() {
    // The screens go with the program: a press still waiting or listening has nobody to hear it
    // (the queue's is confirmed again at the start).
    for (auto& press : presses_) {
      if (press.answers == 0 || (!press.quiet && press.last == "cannotTell")) {
        press.interrupted = true;
      }
    }
    outbox_->end();
    screen_ = 0;
  }

  // The clock to the next moment something moves (a call, a look or a delete leaves, a copy is
  // stored or deleted, a press is answered), or as far as anything is due.
  void tick() {
    const long long moved = moves_;
    while (moves_ == moved && waiting_.empty()) {
      const auto due = MainQueue::shared().nextDue();
      if (!due) return;
      MainQueue::shared().advance(std::max(0.0, *due - now()));
      syncWallClock();
    }
  }

  json fields() const { return {{"text", "hello"}}; }

  YQOutbox::Reply replyFor(std::size_t index, bool quiet) {
    YQOutbox::Reply reply;
    reply.quiet = quiet;
    auto heard = [this, index](const char* what, std::optional<std::string> storedId) {
      ++moves_;
      trace("press " + std::to_string(index) + " hears " + what);
      heardBy(index, what, storedId);
    };
    reply.stored = [heard](const json& answer) { heard("stored", answer.value("id", "")); };
    reply.notStored = [heard](const YQOutbox::NotStored&) { heard("notStored", std::nullopt); };
    reply.cannotTell = [heard] { heard("cannotTell", std::nullopt); };
    reply.givenBack = [heard] { heard("givenBack", std::nullopt); };
    return reply;
  }

  void press(bool quiet) {
    // A press that joins an unsettled row is no new post, unless every press before it was told
    // "stored" (or the user deleted a copy since): the user means another.
    const bool pending = std::any_of(presses_.begin(), presses_.end(), [](const PressRecord& p) {
      return !p.interrupted && !p.replaced && (p.answers == 0 || p.last == "cannotTell");
    });
    // Joining, it takes the place of the press the row held.
    if (outbox_->unsettledCount() > 0) {
      for (auto& earlier : presses_) {
        if (earlier.answers == 0 || earlier.last == "cannotTell") earlier.replaced = true;
      }
    }
    const bool afterStoredOrDelete =
        !pending && lastPress_ &&
        (presses_[*lastPress_].last == "stored" || lastDeleteAt_ > lastPressAt_);
    if (outbox_->unsettledCount() == 0 || afterStoredOrDelete) ++meant_;
    lastPress_ = presses_.size();
    lastPressAt_ = serial_;
    sentSincePress_ = false;
    presses_.push_back({now(), serial_, quiet, 0, 0, {}, {}, {}, false, false});
    const auto id = outbox_->send(kind_, fields(), replyFor(presses_.size() - 1, quiet));
    if (!quiet) screenPress_ = id;
    (void)id;
  }

  void confirm() {
    lastPress_ = presses_.size();
    lastPressAt_ = serial_;
    sentSincePress_ = false;
    presses_.push_back({now(), serial_, true, 0, 0, {}, {}, {}, false, false});
    outbox_->confirm(kind_, fields(), platform::Dates::now() - 1, std::nullopt,
                     replyFor(presses_.size() - 1, true));
  }

  void drop() {
    const auto dropped = outbox_->drop(kind_, fields(), screenPress_);
    if (dropped == YQOutbox::Dropped::CannotRecord) return;
    // The screen closes: its press, still waiting or listening, has nobody to hear it. A
    // press of the queue's that still waits wants the thing all the same.
    const bool queueWants = std::any_of(presses_.begin(), presses_.end(), [](const PressRecord& p) {
      return p.quiet && !p.interrupted && !p.replaced && (p.answers == 0 || p.last == "cannotTell");
    });
    if (!queueWants) givenUpAt_ = serial_;
    screen_ = 0;
    if (lastPress_ && !presses_[*lastPress_].quiet) givenUp_.insert(*lastPress_);
    for (std::size_t i = 0; i < presses_.size(); ++i) {
      if (!presses_[i].quiet && presses_[i].answers == 0) presses_[i].interrupted = true;
    }
  }

  void userDeletes(const std::string& id) {
    trace("the user deletes " + id);
    ToldDelete deleted{serial_, {}};
    for (auto& copy : copies_) {
      if (copy.id != id && copy.live) deleted.standing.insert(copy.id);
    }
    for (auto& copy : copies_) {
      if (copy.id == id) {
        copy.live = false;
        copy.deletedAt = serial_;
        copy.deletedBesideAnother = !deleted.standing.empty();
      }
    }
    lastDeleteAt_ = serial_;
    // A press still waiting for its outcome wants the thing all the same.
    const bool wanted = std::any_of(presses_.begin(), presses_.end(), [](const PressRecord& p) {
      return !p.interrupted && !p.replaced && (p.answers == 0 || p.last == "cannotTell");
    });
    if (told_.count(id) && !wanted) toldDeletes_.push_back(deleted);
  }

  void heardBy(std::size_t index, const char* what, const std::optional<std::string>& storedId) {
    auto& press = presses_[index];
    const std::string heard = what;
    if (press.answers == 0) {
      press.answers = 1;
      press.first = heard;
      if (now() > press.since + YQOutbox::kPressBound + 1e-6) {
        fail("a press was answered " + heard + " " + std::to_string(now() - press.since) +
             " s after it began");
      }
    } else if (press.first != "cannotTell" || ++press.heard > 1 || heard == "cannotTell") {
      fail("a press was answered again (" + heard + " after " + press.last + ")");
    }
    press.last = heard;
    if (givenUp_.count(index)) fail("a press given up heard " + heard);
    if (!storedId) return;
    told_.insert(*storedId);
    press.storedAs = *storedId;
    const auto copy = std::find_if(copies_.begin(), copies_.end(),
                                   [&](const Copy& c) { return c.id == *storedId; });
    if (copy == copies_.end()) {
      fail("told stored as " + *storedId + ", which was never stored");
    } else if (copy->deletedAt < press.began && !answeredSince(*storedId, press.began)) {
      fail("told stored as " + *storedId + ", deleted before the press began");
    }
    if (!press.quiet && lastPress_ == index) screen_ = 0;
  }

  // Whether a call's answer named `id` after a press began: its own call's, or one it joined.
  bool answeredSince(const std::string& id, long long began) const {
    const auto found = answered_.find(id);
    return found != answered_.end() && found->second >= began;
  }

  void checkEnd() {
    for (std::size_t i = 0; i < presses_.size(); ++i) {
      const auto& press = presses_[i];
      if (press.answers == 0 && !press.interrupted && !givenUp_.count(i)) {
        fail("a press was never answered");
      }
    }
    int stood = 0;
    for (const auto& copy : copies_) {
      // A copy the user deleted before anyone was told of it cannot be told from one never
      // stored: sending the thing again after it is the one double allowed for it.
      const bool deletedUntold = !copy.twin && !copy.live && !told_.count(copy.id);
      if (!copy.twin && !deletedUntold && !copy.deletedBesideAnother) ++stood;
      if (givenUpAt_ >= 0 && copy.live && !copy.late && copy.storedAt > givenUpAt_ &&
          lastPressAt_ < givenUpAt_) {
        fail(copy.id + " was stored after the user gave the thing up");
      }
    }
    for (const auto& deleted : toldDeletes_) {
      if (lastPressAt_ > deleted.at) continue;  // pressed again since
      for (const auto& copy : copies_) {
        if (copy.live && !copy.late && !deleted.standing.count(copy.id)) {
          fail(copy.id + " stands after the user deleted the copy they were told of");
        }
      }
    }
    // A note sent again after it was given back, while its first call was held: one more.
    const int allowed = meant_ + (kind_ == "note" && heldPastLife_ ? 1 : 0);
    if (stood > allowed) {
      fail("stored " + std::to_string(stood) + " times for " + std::to_string(meant_) + " meant");
    }
    if (lastPress_ && !givenUp_.count(*lastPress_) && lastDeleteAt_ < lastPressAt_ &&
        givenUpAt_ < lastPressAt_) {
      const auto& press = presses_[*lastPress_];
      // A call's own answer may name a copy the user had deleted already: told all the same.
      const bool told = press.last == "notStored" || press.last == "givenBack" ||
                        (press.last == "stored" && answeredSince(press.storedAs, press.began));
      const bool stands = !liveCopies().empty();
      // The program ended under the screen: what the outbox never sent, or what the service
      // refused with nobody left to hear it, is the screen's alone.
      const bool endedUnheard = press.interrupted && (refused_ || !sentSincePress_);
      if (!stands && !told && !offered_ && !endedUnheard) {
        fail("lost: nothing stands and the latest press (" + std::to_string(*lastPress_) + " of " +
             std::to_string(presses_.size()) + ") last heard '" + press.last + "'");
      }
    }
    const auto rows = YQDBManager::manager().objectsAtTable(YQOutbox::tableName("A"));
    for (const auto& object : rows.valueOrEvenIfUnknown({})) {
      if (auto row = YQOutboxRow::read(object.value(), "A")) {
        fail(std::string("a row was left in step ") + YQOutboxRow::nameOf(row->step));
      }
    }
  }

  std::string kind_;
  int chosenCalls_;
  std::shared_ptr<YQOutbox> outbox_;
  std::vector<Copy> copies_;
  std::deque<std::function<void(YQOutbox::Sent)>> waiting_;
  int calls_ = 0;
  bool down_ = false;
  bool refused_ = false;
  bool heldPastLife_ = false;
  bool offered_ = false;
  long long moves_ = 0;
  // Copies a call's own answer named, and where its answer came among the letters and stores.
  std::map<std::string, long long> answered_;
  std::set<std::string> told_;
  std::vector<PressRecord> presses_;
  std::optional<std::size_t> lastPress_;
  // The order of what happened: the user's letters and the service's stores.
  long long serial_ = 0;
  long long lastPressAt_ = -1;
  long long lastDeleteAt_ = -1;
  // When the user last gave the thing up, if they did.
  long long givenUpAt_ = -1;
  // A call left since the latest press began.
  bool sentSincePress_ = false;
  std::set<std::size_t> givenUp_;
  std::vector<ToldDelete> toldDeletes_;
  int meant_ = 0;
  int screen_ = 0;
  int screens_ = 0;
  YQOutbox::PressId screenPress_ = 0;
  std::string broken_;
};

std::string describe(const std::vector<Letter>& letters) {
  std::string text;
  for (Letter letter : letters) text += std::string(text.empty() ? "" : " ") + kNames[letter];
  return text;
}

class Search {
 public:
  explicit Search(const OutboxSearch::Limits& limits) : limits_(limits) {}

  OutboxSearch::Result run() {
    platform::testing::TestHome home(std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path());
    std::vector<Letter> order;
    for (Letter first : {Press, Quiet}) {
      if (first == Quiet && limits_.kind != OutboxSearch::Kind::Thing) continue;
      if (!limits_.letters.empty() && std::find(limits_.letters.begin(), limits_.letters.end(),
                                                kNames[first]) == limits_.letters.end()) {
        continue;
      }
      order = {first};
      extend(order, 0);
      if (!result_.broken.empty()) break;
    }
    return result_;
  }

 private:
  // Plays `order` from the start; then, unless it broke or is as long as allowed, every letter
  // that may follow it.
  void extend(std::vector<Letter>& order, int depth) {
    std::vector<Letter> next;
    {
      World world(limits_.kind, limits_.chosenCalls);
      for (Letter letter : order) world.play(letter);
      if (!world.broken().empty()) {
        fail(order, world.broken());
        return;
      }
      int users = 0;
      for (Letter letter : order) users += World::isUserLetter(letter) ? 1 : 0;
      if (static_cast<int>(order.size()) < limits_.depth) {
        next = world.enabled(limits_.userLetters - users);
        if (!limits_.letters.empty()) {
          std::erase_if(next, [this](Letter letter) {
            return letter != Tick && std::find(limits_.letters.begin(), limits_.letters.end(),
                                               kNames[letter]) == limits_.letters.end();
          });
        }
      }
      const bool answerNeeded = !next.empty() && next.front() >= kFirstAnswer;
      if (!answerNeeded) {
        ++result_.orders;
        const std::string broken = world.runToQuiet();
        if (!broken.empty()) {
          fail(order, broken);
          return;
        }
      }
    }
    for (std::size_t i = 0; i < next.size() && result_.broken.empty(); ++i) {
      // Shards share out the orders by their third letter's place, the tree above it in each.
      if (depth == 1 && ++split_ % limits_.shards != limits_.shard) continue;
      order.push_back(next[i]);
      extend(order, depth + 1);
      order.pop_back();
    }
  }
  void fail(const std::vector<Letter>& order, const std::string& why) {
    if (result_.broken.empty()) result_.broken = describe(order) + ": " + why;
  }

  OutboxSearch::Limits limits_;
  OutboxSearch::Result result_;
  int split_ = 0;
};

}  // namespace outbox_search

OutboxSearch::Result OutboxSearch::run(const Limits& limits) {
  return outbox_search::Search(limits).run();
}

std::string OutboxSearch::replay(Kind kind, const std::vector<std::string>& letters) {
  using namespace outbox_search;
  platform::testing::TestHome home;
  const auto answers = std::count_if(letters.begin(), letters.end(), [](const std::string& name) {
    const auto found = std::find(std::begin(kNames), std::end(kNames), name);
    return found - std::begin(kNames) >= kFirstAnswer;
  });
  World world(kind, static_cast<int>(answers));
  for (const auto& name : letters) {
    const auto found = std::find(std::begin(kNames), std::end(kNames), name);
    if (found == std::end(kNames)) return "no letter " + name;
    world.play(static_cast<Letter>(found - std::begin(kNames)));
    if (!world.broken().empty()) return world.broken();
  }
  return world.runToQuiet();
}
