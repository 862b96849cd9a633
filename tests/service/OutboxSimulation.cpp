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

struct Copy {
  std::string id;
  std::string identity;
  std::string account;  // whose token stored it
  bool live = true;
};

struct Press {
  std::string account;
  std::string kind;
  std::string identity;
  int answers = 0;
  // The outbox ended (a sign-out, the program's end) while it waited: nobody is there to hear.
  bool interrupted = false;
  std::string last;  // stored, notStored, cannotTell, givenBack
  // The outbox session it was pressed in.
  int session = 0;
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
    heal();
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
        const bool fails = faulty_ && chance(10);
        json ids = json::array();
        for (const auto& copy : copies_) ids.push_back(copy.id);
        later([done, fails, ids] { done(fails ? std::nullopt : std::optional<json>(ids)); });
      };
      kind.send = [this](const json& fields, std::function<void(YQOutbox::Sent)> done) {
        send(fields, std::move(done));
      };
      kind.find = [this](const json& fields, const json& bound,
                         std::function<void(YQOutbox::Copies)> done) {
        if (faulty_ && chance(15)) {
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
                if (copy.id == id) copy.live = false;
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

  void store(const std::string& identity, const std::string& account) {
    copies_.push_back({std::to_string(++nextId_), identity, account, true});
    trace("service stores " + identity + " as " + copies_.back().id);
  }

  void send(const json& fields, std::function<void(YQOutbox::Sent)> done) {
    const std::string identity = fields.value("id", "");
    const std::string account = YQGlobalConfig::userId().value_or("");
    if (account != fields.value("account", "")) {
      fail(identity + " was sent with account " + account + "'s token");
    }
    sends_.push_back({identity, MainQueue::shared().now()});
    const int how = faulty_ ? pick(7) : 0;
    trace("send " + identity + " answered as " + std::to_string(how));
    switch (how) {
      case 0:  // stored, answered
        store(identity, account);
        later([done, id = copies_.back().id] { done(YQOutbox::Sent::storedAs({{"id", id}})); });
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
  // The outbox ends: a press still waiting has nobody to hear it.
  void end() {
    for (auto& press : presses_) {
      if (press.account == account_ && press.answers == 0) press.interrupted = true;
    }
    if (outbox_) outbox_->end();
    outbox_.reset();
  }

  json fieldsOf(const std::string& identity) const {
    return {{"id", identity}, {"account", account_}};
  }

  void press(const std::string kind, const std::string identity) {
    for (const auto& earlier : presses_) {
      if (earlier.identity == identity && earlier.last == "givenBack") resent_.insert(identity);
    }
    const std::size_t index = presses_.size();
    presses_.push_back({account_, kind, identity, 0, false, "", session_});
    trace("press " + kind + " " + identity);
    lastPress_[identity] = MainQueue::shared().now();
    YQOutbox::Reply reply;
    auto answered = [this, index](const char* what) {
      auto& press = presses_[index];
      if (++press.answers > 1) fail("press of " + press.identity + " answered twice");
      press.last = what;
      trace("press of " + press.identity + " answered " + what);
    };
    reply.stored = [answered](const json&) { answered("stored"); };
    reply.notStored = [answered](const YQOutbox::NotStored&) { answered("notStored"); };
    reply.cannotTell = [answered] { answered("cannotTell"); };
    reply.givenBack = [answered] { answered("givenBack"); };
    outbox_->send(kind, fieldsOf(identity), std::move(reply));
  }

  // The identities of this account whose last press may be pressed again (the same thing).
  std::vector<const Press*> repressable() const {
    std::map<std::string, const Press*> last;
    for (const auto& press : presses_) {
      if (press.account == account_) last[press.identity] = &press;
    }
    std::vector<const Press*> out;
    for (const auto& [identity, press] : last) {
      // Given up, a press of the same is a new post (the one given up may still be stored).
      if (givenUp_.count(identity)) continue;
      // The same thing while the outbox holds it (a settled one pressed again is a new post).
      const bool waiting = press->answers == 0 && !press->interrupted;
      // Told it is still open (cannot tell yet, given back), and the row still there. A press
      // the program's end cut off is not pressed again: the user sees the list first.
      const bool open = press->last == "cannotTell" || press->last == "givenBack";
      // Told it cannot tell, the user presses again in the same session whatever became of
      // it meanwhile (the screen is still there).
      const bool unsure = press->last == "cannotTell" && press->session == session_;
      if (waiting || (open && heldInARow(identity)) || unsure) out.push_back(press);
    }
    return out;
  }

  bool heldInARow(const std::string& identity) const {
    const auto rows = YQDBManager::manager().objectsAtTable(YQOutbox::tableName(account_));
    for (const auto& object : rows.valueOrEvenIfUnknown({})) {
      auto row = YQOutboxRow::read(object.value(), account_);
      if (row && row->step != YQOutboxRow::Step::Settled &&
          row->fields.value("id", "") == identity) {
        return true;
      }
    }
    return false;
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
        const auto again = repressable();
        if (!again.empty() && chance(40)) {
          const auto* earlier =
              again[static_cast<std::size_t>(pick(static_cast<int>(again.size())))];
          press(earlier->kind, earlier->identity);
        } else {
          press(chance(50) ? kThing : kNote, account_ + std::to_string(++nextThing_));
        }
        break;
      }
      case 3:  // 放弃 on something unsettled
        if (outbox_) {
          const auto again = repressable();
          if (again.empty()) break;
          const auto* given = again[static_cast<std::size_t>(pick(static_cast<int>(again.size())))];
          if (outbox_->drop(given->kind, fieldsOf(given->identity))) {
            givenUp_[given->identity] = MainQueue::shared().now();
            // A row given up that cannot be written as such goes at once: a late copy stays.
            if (failing_.count("failing_UPDATE_" + account_))
              givenUpUnwritten_.insert(given->identity);
            trace("gives up " + given->identity);
          }
        }
        break;
      case 4: {  // the user deletes a stored copy from elsewhere
        std::vector<Copy*> seen;
        for (auto& copy : copies_) {
          if (copy.live && answeredStored(copy.identity)) seen.push_back(&copy);
        }
        if (seen.empty()) break;
        auto* copy = seen[static_cast<std::size_t>(pick(static_cast<int>(seen.size())))];
        copy->live = false;
        trace("user deletes " + copy->id);
        userDeleted_[copy->identity] = MainQueue::shared().now();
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

  bool answeredStored(const std::string& identity) const {
    for (const auto& press : presses_) {
      if (press.identity == identity && press.last == "stored") return true;
    }
    return false;
  }

  // The user sends what the bar offers, or empties the bar.
  void dealWithGivenBack(bool send) {
    if (!outbox_) return;
    for (const auto& fields : outbox_->givenBack(kNote)) {
      const std::string identity = fields.value("id", "");
      if (send) {
        resent_.insert(identity);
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

  // ---- The end: the network heals, every account runs until quiet

  void heal() {
    faulty_ = false;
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
    for (const auto& press : presses_) {
      if (press.answers == 0 && !press.interrupted) {
        fail("press of " + press.identity + " never answered");
      }
    }
    std::map<std::string, int> live;
    for (const auto& copy : copies_) {
      if (copy.identity.rfind(copy.account, 0) != 0) {
        fail(copy.identity + " stored under account " + copy.account);
      }
      if (copy.live) ++live[copy.identity];
    }
    std::map<std::string, std::string> kinds;
    for (const auto& press : presses_) kinds[press.identity] = press.kind;
    for (const auto& [identity, count] : live) {
      if (count <= 1) continue;
      // Given up: calls already on their way may still land (nothing is sent after it, as
      // checked below); where the service can delete, the later copies go.
      if (givenUp_.count(identity) &&
          (kinds[identity] != kThing || givenUpUnwritten_.count(identity))) {
        continue;
      }
      if (resent_.count(identity) && heldPastLife_.count(identity)) {
        ++allowedDoubles_;
        continue;
      }
      fail(identity + " stored " + std::to_string(count) + " times");
    }
    // Nothing given up or deleted by the user was sent after that without a press.
    for (const auto& [identity, at] : givenUp_) sentAfter(identity, at, "given up");
    for (const auto& [identity, at] : userDeleted_) sentAfter(identity, at, "deleted by the user");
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
  std::map<std::string, double> lastPress_;
  std::map<std::string, double> givenUp_;
  std::set<std::string> givenUpUnwritten_;
  // The disk's failing triggers in place.
  std::set<std::string> failing_;
  std::map<std::string, double> userDeleted_;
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
