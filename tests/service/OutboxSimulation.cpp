#include "OutboxSimulation.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "foundation/YQGlobalConfig.h"
#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/testing/ServiceAnswers.h"
#include "platform/testing/TestHome.h"
#include "service/YQOutbox.h"
#include "service/YQOutboxRow.h"
#include "service/YQRequest.h"

using nlohmann::json;
using platform::MainQueue;

namespace {

constexpr const char* kThing = "thing";  // the service deletes it: sent again, twins deleted
constexpr const char* kNote = "note";    // it does not: given back
constexpr double kLife = YQRequest::kCallLife;
constexpr double kEpoch = 1.8e9;

constexpr double kNever = 1e18;

struct Copy {
  std::string id;
  std::string identity;
  std::string account;  // whose token stored it
  bool live = true;
  // When the user deleted it from elsewhere, if they did; deleted by the outbox as a twin.
  double deletedAt = kNever;
  bool twin = false;
};

struct Press {
  std::string account;
  std::string kind;
  std::string identity;
  // The screen it was pressed on (a composer, a comment bar).
  int screen = 0;
  double since = 0;
  // Its answer (exactly one), and what it heard afterwards (at most one, after "cannotTell").
  int answers = 0;
  int heard = 0;
  // The outbox ended (a sign-out, the program's end) while it waited: nobody is there to hear.
  bool interrupted = false;
  std::string first;  // stored, notStored, cannotTell, givenBack
  std::string last;
  // The outbox session it was pressed in.
  int session = 0;
};

// What the user knows of one thing (one text): the screen it is on and the posts they meant.
struct Thing {
  std::string kind;
  // The screen showing it, while open (0: none).
  int screen = 0;
  // Posts the user meant: a press from a new screen, or after it was told stored, or after a
  // copy was deleted, is a new one.
  int meant = 0;
  bool toldStored = false;
  bool deleted = false;
  // Copies deleted from elsewhere before the user heard "stored": the outbox cannot tell such a
  // copy from one never stored, and may send it again after the call's life (one each).
  int deletedUnconfirmed = 0;
  // Copies deleted from elsewhere while another of the same thing stood.
  int deletedBesideAnother = 0;
  // When a copy was deleted after the user heard it stored, with no press since.
  double deletedConfirmedAt = -1;
};

class Schedule {
 public:
  explicit Schedule(std::uint64_t seed) : seed_(seed), random_(seed) {}

  OutboxSimulation::Result run() {
    MainQueue::shared().resetForTesting();
    platform::Log::setSink([this](platform::LogLevel, const std::string& line) {
      if (line.find("outbox") != std::string::npos) trace(line);
    });
    signIn("A");
    const int steps = 10 + pick(30);
    for (int i = 0; i < steps && broken_.empty(); ++i) {
      step();
      // A row's failed delete goes on beside the main queue: waited for in real time, the
      // clock standing, so that a schedule replays the same.
      platform::testing::ServiceAnswers::wait(30);
    }
    runToQuiet();
    platform::Log::setSink(nullptr);
    if (outbox_) outbox_->end();
    outbox_.reset();
    YQGlobalConfig::saveUserId(std::nullopt);
    MainQueue::shared().resetForTesting();
    return {broken_.empty() ? "" : "seed " + std::to_string(seed_) + ": " + broken_,
            allowedDoubles_};
  }

 private:
  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool chance(int percent) { return pick(100) < percent; }
  void trace(const std::string& what) {
    if (std::getenv("SYW_OUTBOX_SIMULATION_VERBOSE")) {
      std::printf("%8.2f %s %s\n", MainQueue::shared().now(), account_.c_str(), what.c_str());
    }
  }
  void fail(const std::string& why) {
    if (broken_.empty()) broken_ = why;
  }

  // ---- The service

  std::vector<YQOutbox::Kind> kinds() {
    std::vector<YQOutbox::Kind> all;
    for (const char* name : {kThing, kNote}) {
      YQOutbox::Kind kind;
      kind.name = name;
      kind.checkingMessage = "checking";
      kind.cannotTellMessage = "cannot tell";
      kind.givenBackMessage = "given back";
      kind.sendAgainAfterLife = std::string(name) == kThing;
      kind.identity = [](const json& fields) {
        return fields.dump(-1, ' ', false, json::error_handler_t::replace);
      };
      kind.readBound = [this](const json&, std::function<void(std::optional<json>)> done) {
        const bool fails = timeLineDown() || (faulty_ && chance(10));
        json ids = json::array();
        for (const auto& copy : copies_) ids.push_back(copy.id);
        later([done, fails, ids] { done(fails ? std::nullopt : std::optional<json>(ids)); });
      };
      kind.send = [this](const json& fields, std::function<void(YQOutbox::Sent)> done) {
        send(fields, std::move(done));
      };
      kind.find = [this](const json& fields, const json& bound,
                         std::function<void(YQOutbox::Copies)> done) {
        if (timeLineDown() || (faulty_ && chance(15))) {
          later([done] { done(YQOutbox::Copies::unknown("busy")); });
          return;
        }
        const std::string identity = fields.value("id", "");
        std::vector<std::string> ids;
        for (auto copy = copies_.rbegin(); copy != copies_.rend(); ++copy) {
          if (!copy->live || copy->identity != identity) continue;
          if (bound.is_array() &&
              std::find(bound.begin(), bound.end(), json(copy->id)) != bound.end()) {
            continue;
          }
          ids.push_back(copy->id);
        }
        later([done, ids] {
          done(ids.empty() ? YQOutbox::Copies::absent() : YQOutbox::Copies::found(ids));
        });
      };
      if (kind.sendAgainAfterLife) {
        kind.remove = [this](const std::string& id, std::function<void(bool)> done) {
          const bool fails = faulty_ && chance(20);
          later([this, id, done, fails] {
            if (!fails) {
              trace("twin delete " + id);
              for (auto& copy : copies_) {
                if (copy.id == id && copy.live) {
                  copy.live = false;
                  copy.twin = true;
                }
              }
            }
            done(!fails);
          });
        };
      }
      all.push_back(std::move(kind));
    }
    return all;
  }

  // The service's answers come later; the wall clock moves with the main queue's.
  void later(std::function<void()> job, double seconds = 0.2) {
    MainQueue::shared().after(seconds, [job = std::move(job)] {
      platform::Dates::setNow(kEpoch + MainQueue::shared().now());
      job();
    });
  }

  bool timeLineDown() const { return faulty_ && MainQueue::shared().now() < timeLineDownUntil_; }

  void store(const std::string& identity, const std::string& account) {
    copies_.push_back({std::to_string(++nextId_), identity, account});
    trace("service stores " + identity + " as " + copies_.back().id);
  }

  void send(const json& fields, std::function<void(YQOutbox::Sent)> done) {
    const std::string identity = fields.value("id", "");
    const std::string account = YQGlobalConfig::userId().value_or("");
    if (account != fields.value("account", "")) {
      fail(identity + " was sent with account " + account + "'s token");
    }
    // A repeat while the first call is held: the service may refuse it.
    const bool repeat = std::any_of(sends_.begin(), sends_.end(),
                                    [&](const auto& sent) { return sent.first == identity; });
    sends_.push_back({identity, MainQueue::shared().now()});
    int how = faulty_ ? pick(7) : 0;
    if (faulty_ && repeat && heldPastLife_.count(identity) && chance(40)) how = 1;
    trace("send " + identity + " answered as " + std::to_string(how));
    switch (how) {
      case 0:  // stored, answered
        store(identity, account);
        later([this, done, id = copies_.back().id] {
          answeredAt_[id] = MainQueue::shared().now();
          done(YQOutbox::Sent::storedAs({{"id", id}}));
        });
        return;
      case 1:  // refused
        later([done] { done(YQOutbox::Sent::notStored("no")); });
        return;
      case 2:  // stored, the answer lost
        store(identity, account);
        later([done] { done(YQOutbox::Sent::cannotTell()); });
        return;
      case 3:  // cut before the service acted
        later([done] { done(YQOutbox::Sent::cannotTell()); });
        return;
      default: {  // held on its way, then acted on; the client gave up at once
        static constexpr double kHolds[] = {20, kLife - 1, kLife, kLife + 1, 90, 100};
        // A call outlives its life rarely: once for a thing at most (the twin delete's case).
        const double held = kHolds[pick(heldPastLife_.count(identity) ? 3 : 6)];
        if (held > kLife) heldPastLife_.insert(identity);
        later([done] { done(YQOutbox::Sent::cannotTell()); });
        later([this, identity, account] { store(identity, account); }, held);
        return;
      }
    }
  }

  // ---- The user and the program

  void signIn(const std::string& account) {
    YQGlobalConfig::saveUserId(account);
    account_ = account;
    trace("signs in");
    start();
  }
  void start() {
    ++session_;
    outbox_ = std::make_shared<YQOutbox>(account_, YQDBManager::manager().databasePath(), kinds());
    outbox_->resume();
  }
  // The outbox ends: a press still waiting has nobody to hear it, and every screen is gone.
  void end() {
    for (auto& press : presses_) {
      if (press.account == account_ && press.answers == 0) press.interrupted = true;
    }
    if (outbox_) outbox_->end();
    outbox_.reset();
    for (auto& [identity, thing] : things_) thing.screen = 0;
  }

  json fieldsOf(const std::string& identity) const {
    return {{"id", identity}, {"account", account_}};
  }

  void press(const std::string kind, const std::string identity) {
    for (const auto& earlier : presses_) {
      if (earlier.identity == identity && earlier.last == "givenBack") resent_.insert(identity);
    }
    auto& thing = things_[identity];
    thing.kind = kind;
    if (!thing.screen || thing.toldStored || thing.deleted) {
      ++thing.meant;
      thing.toldStored = false;
      thing.deleted = false;
    }
    if (!thing.screen) thing.screen = ++nextScreen_;
    thing.deletedConfirmedAt = -1;
    const std::size_t index = presses_.size();
    Press pressed;
    pressed.account = account_;
    pressed.kind = kind;
    pressed.identity = identity;
    pressed.screen = thing.screen;
    pressed.since = MainQueue::shared().now();
    pressed.session = session_;
    presses_.push_back(pressed);
    trace("press " + kind + " " + identity + " on screen " + std::to_string(thing.screen));
    lastPress_[identity] = MainQueue::shared().now();
    YQOutbox::Reply reply;
    auto answered = [this, index](const char* what, std::optional<std::string> storedId) {
      auto& press = presses_[index];
      const double now = MainQueue::shared().now();
      if (press.answers == 0) {
        press.answers = 1;
        press.first = what;
        if (now > press.since + YQOutbox::kPressBound + 1e-6) {
          fail("press of " + press.identity + " answered " + what + " after " +
               std::to_string(now - press.since) + " s");
        }
      } else if (press.first != "cannotTell" || ++press.heard > 1 ||
                 std::string(what) == "cannotTell") {
        fail("press of " + press.identity + " answered again (" + what + ")");
      }
      press.last = what;
      trace("press of " + press.identity + " answered " + what);
      auto& thing = things_[press.identity];
      const bool onItsScreen = thing.screen == press.screen;
      if (storedId) {
        checkStands(press, *storedId);
        // The composer closes as published; the bar is empty again.
        if (onItsScreen) {
          thing.toldStored = true;
          thing.screen = 0;
        }
      }
    };
    reply.stored = [answered](const json& answer) {
      answered("stored", answer.value("id", std::string()));
    };
    reply.notStored = [answered](const YQOutbox::NotStored&) { answered("notStored", {}); };
    reply.cannotTell = [answered] { answered("cannotTell", {}); };
    reply.givenBack = [answered] { answered("givenBack", {}); };
    screenPress_[identity] = outbox_->send(kind, fieldsOf(identity), std::move(reply));
  }

  // "Stored" names a copy of the press's own thing and account that stood after the press
  // began, or the answer of its own call or of one it joined (answered after it began).
  void checkStands(const Press& press, const std::string& id) {
    for (const auto& copy : copies_) {
      if (copy.id != id) continue;
      if (copy.identity != press.identity || copy.account != press.account) {
        fail("press of " + press.identity + " told stored as " + id + ", which is " +
             copy.identity + " of " + copy.account);
      } else if (copy.deletedAt < press.since &&
                 !(answeredAt_.count(id) && answeredAt_.at(id) >= press.since)) {
        fail("press of " + press.identity + " told stored as " + id +
             ", deleted before it was pressed");
      }
      return;
    }
    fail("press of " + press.identity + " told stored as " + id + ", which was never stored");
  }

  // The things of this account the user may press again: on the screen still open, or from a
  // new one.
  std::vector<std::string> repressable() const {
    std::vector<std::string> out;
    for (const auto& [identity, thing] : things_) {
      if (identity.rfind(account_, 0) != 0 || givenUp_.count(identity)) continue;
      out.push_back(identity);
    }
    return out;
  }

  // The things whose screen is open (a composer or bar still showing them).
  std::vector<std::string> open() const {
    std::vector<std::string> out;
    for (const auto& [identity, thing] : things_) {
      if (identity.rfind(account_, 0) == 0 && thing.screen) out.push_back(identity);
    }
    return out;
  }

  template <class T>
  const T& any(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(pick(static_cast<int>(items.size())))];
  }

  void failNext(const char* what) {
    const std::string table = YQOutbox::tableName(account_);
    if (YQDBManager::manager().objectsAtTable(table).isUnknown()) return;
    sqlite3* db = nullptr;
    if (sqlite3_open(YQDBManager::manager().databasePath().c_str(), &db) != SQLITE_OK) return;
    sqlite3_busy_timeout(db, 5000);
    const std::string name = std::string("failing_") + what;
    const std::string sql = "DROP TRIGGER IF EXISTS " + name + "_" + account_ +
                            "; CREATE TRIGGER " + name + "_" + account_ + " BEFORE " + what +
                            " ON \"" + table +
                            "\" BEGIN SELECT RAISE(FAIL, 'disk I/O error'); END;";
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    failing_.insert(name + "_" + account_);
    // The disk is back a moment later.
    later([this, name, account = account_] { healDisk(name + "_" + account); }, 0.5 + pick(3));
  }
  void healDisk(const std::string& trigger) {
    sqlite3* db = nullptr;
    if (sqlite3_open(YQDBManager::manager().databasePath().c_str(), &db) != SQLITE_OK) return;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_exec(db, ("DROP TRIGGER IF EXISTS " + trigger).c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
    failing_.erase(trigger);
  }

  void step() {
    platform::Dates::setNow(kEpoch + MainQueue::shared().now());
    switch (pick(12)) {
      case 0:
      case 1:
      case 2: {
        if (!outbox_) break;
        const auto opened = open();
        const auto again = repressable();
        if (!opened.empty() && chance(50)) {
          // Pressed again on the screen still showing it.
          const auto identity = any(opened);
          press(things_[identity].kind, identity);
        } else if (!again.empty() && chance(30)) {
          // The same thing again from a new screen: after "stored", after a delete, or not
          // knowing what became of it.
          const auto identity = any(again);
          things_[identity].screen = 0;
          press(things_[identity].kind, identity);
        } else {
          press(chance(50) ? kThing : kNote, account_ + std::to_string(++nextThing_));
        }
        break;
      }
      case 3:  // 放弃 on a screen still open, or the user leaves it
        if (outbox_) {
          const auto opened = open();
          if (opened.empty()) break;
          const auto identity = any(opened);
          // Only a record's composer offers 放弃; a comment bar is left.
          if (chance(50) || things_[identity].kind != kThing) {
            trace("leaves the screen of " + identity);
            things_[identity].screen = 0;
            break;
          }
          // The composer closes whatever the outbox answers, but when the give-up cannot be
          // recorded.
          if (outbox_->drop(things_[identity].kind, fieldsOf(identity), screenPress_[identity]) !=
              YQOutbox::Dropped::CannotRecord) {
            givenUp_[identity] = MainQueue::shared().now();
            // The composer closes on 放弃: a press still waiting is over with it.
            for (auto& press : presses_) {
              if (press.identity == identity && press.answers == 0) press.interrupted = true;
            }
            things_[identity].screen = 0;
            // A row given up that cannot be written as such goes at once: a late copy stays.
            if (failing_.count("failing_UPDATE_" + account_)) givenUpUnwritten_.insert(identity);
            trace("gives up " + identity);
          }
        }
        break;
      case 4: {  // the user deletes a copy from another phone, whatever the outbox is doing
        std::vector<Copy*> seen;
        for (auto& copy : copies_) {
          if (copy.live && copy.account == account_) seen.push_back(&copy);
        }
        if (seen.empty()) break;
        auto* copy = any(seen);
        copy->live = false;
        copy->deletedAt = MainQueue::shared().now();
        trace("user deletes " + copy->id);
        auto& thing = things_[copy->identity];
        // One of two standing: had it not, the outbox would have deleted it as a twin.
        for (const auto& other : copies_) {
          if (other.live && other.identity == copy->identity) {
            ++thing.deletedBesideAnother;
            break;
          }
        }
        if (thing.toldStored || thing.meant == 0 || lastHeard(copy->identity) == "stored") {
          thing.deletedConfirmedAt = MainQueue::shared().now();
        } else {
          ++thing.deletedUnconfirmed;
        }
        thing.deleted = true;
        break;
      }
      case 5:  // the program ends and starts again
        if (outbox_) {
          trace("program ends");
          end();
          start();
        }
        break;
      case 6:  // a sign-out, and the other account (or the same) signs in
        end();
        YQGlobalConfig::saveUserId(std::nullopt);
        MainQueue::shared().advance(pick(20));
        signIn(chance(50) ? "A" : "B");
        break;
      case 7:
        trace("disk fails");
        failNext(chance(50) ? "DELETE" : "UPDATE");
        break;
      case 8:
        dealWithGivenBack(chance(50));
        break;
      case 9:
        if (chance(50)) {
          // The time line cannot be read for a while.
          timeLineDownUntil_ = MainQueue::shared().now() + 10 + pick(200);
          trace("time line down");
          break;
        }
        YQDBManager::manager().insertObject(
            YQDBObject(json{{"key", "damaged"}, {"kind", kThing}, {"repeated", "no"}}),
            "damaged-" + std::to_string(++nextThing_), YQOutbox::tableName(account_));
        break;
      default:
        for (int i = pick(4); i >= 0; --i) MainQueue::shared().advance(1 + pick(40));
        break;
    }
    checkGivenBack();
  }

  // What the latest press of a thing last heard.
  std::string lastHeard(const std::string& identity) const {
    std::string last;
    for (const auto& press : presses_) {
      if (press.identity == identity) last = press.last;
    }
    return last;
  }

  // The user sends what the bar offers, or empties the bar.
  void dealWithGivenBack(bool send) {
    if (!outbox_) return;
    for (const auto& fields : outbox_->givenBack(kNote)) {
      const std::string identity = fields.value("id", "");
      if (send) {
        resent_.insert(identity);
        // The bar offering it is where it was meant: the same post.
        auto& thing = things_[identity];
        if (!thing.screen) thing.screen = ++nextScreen_;
        press(kNote, identity);
      } else {
        cleared_[identity] = MainQueue::shared().now();
        outbox_->dealtWith(kNote, [&](const json& given) { return given == fields; });
      }
      return;
    }
  }

  // Nothing the user dealt with is given back again.
  void checkGivenBack() {
    if (!outbox_) return;
    for (const auto& fields : outbox_->givenBack(kNote)) {
      const std::string identity = fields.value("id", "");
      const auto cleared = cleared_.find(identity);
      if (cleared != cleared_.end() && lastPress_[identity] < cleared->second) {
        fail(identity + " was given back after the user cleared it");
      }
    }
  }

  // ---- The end: the network heals; the account signed in runs until quiet with its screens
  // where they are, then every account's rows are taken up again until quiet

  void runToQuiet() {
    faulty_ = false;
    if (outbox_) {
      for (int i = 0; i < 12; ++i) {
        MainQueue::shared().advance(kLife / 2);
        platform::testing::ServiceAnswers::wait(30);
        platform::Dates::setNow(kEpoch + MainQueue::shared().now());
      }
      for (const auto& press : presses_) {
        if (press.session == session_ && press.answers == 0 && !press.interrupted) {
          fail("press of " + press.identity + " never answered");
        }
      }
    }
    for (int round = 0; round < 3; ++round) {
      for (const char* account : {"A", "B"}) {
        end();
        YQGlobalConfig::saveUserId(std::nullopt);
        signIn(account);
        for (int i = 0; i < 8; ++i) {
          MainQueue::shared().advance(kLife / 2);
          platform::testing::ServiceAnswers::wait(30);
          platform::Dates::setNow(kEpoch + MainQueue::shared().now());
          dealWithGivenBack(false);
        }
        MainQueue::shared().advance(3 * kLife);
        platform::testing::ServiceAnswers::wait(30);
      }
    }
    check();
  }

  void check() {
    std::map<std::string, int> stored;
    for (const auto& copy : copies_) {
      if (copy.identity.rfind(copy.account, 0) != 0) {
        fail(copy.identity + " stored under account " + copy.account);
      }
      // Twins the outbox deleted do not count; a copy the user deleted was stored all the same.
      if (!copy.twin) ++stored[copy.identity];
    }
    for (const auto& [identity, count] : stored) {
      const auto& thing = things_[identity];
      const int allowed =
          std::max(1, thing.meant) + thing.deletedUnconfirmed + thing.deletedBesideAnother;
      if (count <= allowed) continue;
      // Given up: calls already on their way may still land (nothing is sent after it, as
      // checked below); where the service can delete, the later copies go.
      if (givenUp_.count(identity) && (thing.kind != kThing || givenUpUnwritten_.count(identity))) {
        continue;
      }
      if (resent_.count(identity) && heldPastLife_.count(identity)) {
        ++allowedDoubles_;
        continue;
      }
      fail(identity + " stored " + std::to_string(count) + " times for " + std::to_string(allowed) +
           " meant");
    }
    // Nothing given up, or deleted by the user after hearing it stored, was sent after that
    // without a press.
    for (const auto& [identity, at] : givenUp_) sentAfter(identity, at, "given up");
    for (const auto& [identity, thing] : things_) {
      if (thing.deletedConfirmedAt >= 0) {
        sentAfter(identity, thing.deletedConfirmedAt, "deleted by the user");
      }
    }
    for (const char* account : {"A", "B"}) {
      const auto rows = YQDBManager::manager().objectsAtTable(YQOutbox::tableName(account));
      for (const auto& object : rows.valueOrEvenIfUnknown({})) {
        if (auto row = YQOutboxRow::read(object.value(), account)) {
          fail("row " + row->key + " left in step " + YQOutboxRow::nameOf(row->step));
        }
      }
    }
  }
  void sentAfter(const std::string& identity, double at, const char* what) {
    if (lastPress_[identity] >= at) return;
    for (const auto& [sent, when] : sends_) {
      if (sent == identity && when > at) fail(identity + " was sent after it was " + what);
    }
  }

  std::uint64_t seed_;
  std::mt19937_64 random_;
  std::string broken_;
  int allowedDoubles_ = 0;
  bool faulty_ = true;
  std::string account_;
  std::shared_ptr<YQOutbox> outbox_;
  std::vector<Copy> copies_;
  std::vector<std::pair<std::string, double>> sends_;
  std::vector<Press> presses_;
  std::map<std::string, Thing> things_;
  // Ids a call's own answer named, and when the answer came.
  std::map<std::string, double> answeredAt_;
  // The latest press of each thing from its screen, as the outbox named it.
  std::map<std::string, YQOutbox::PressId> screenPress_;
  double timeLineDownUntil_ = 0;
  int nextScreen_ = 0;
  std::map<std::string, double> lastPress_;
  std::map<std::string, double> givenUp_;
  std::set<std::string> givenUpUnwritten_;
  // The disk's failing triggers in place.
  std::set<std::string> failing_;
  std::map<std::string, double> cleared_;
  std::set<std::string> resent_;
  std::set<std::string> heldPastLife_;
  int nextId_ = 100;
  int nextThing_ = 0;
  int session_ = 0;
};

}  // namespace

OutboxSimulation::Result OutboxSimulation::run(std::uint64_t seed) {
  platform::testing::TestHome home;
  return Schedule(seed).run();
}
