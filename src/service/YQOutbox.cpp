#include "service/YQOutbox.h"

#include <algorithm>
#include <utility>

#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/BackgroundPool.h"
#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "service/YQOutboxCount.h"
#include "service/YQRequest.h"
#include "service/YQUnsettledCall.h"

using nlohmann::json;
using platform::MainQueue;

struct YQOutbox::Press {
  Reply reply;
  // When it began, on the main queue's clock, and its place among presses and looks.
  double since = 0;
  long long order = 0;
  // Told "cannot tell" already: it hears only the outcome.
  bool listening = false;

  bool waits() const {
    return reply.stored || reply.notStored || reply.cannotTell || reply.givenBack;
  }
};

struct YQOutbox::Entry : YQOutboxRow {
  // When the call left and when its answer was lost, on the main queue's clock.
  double sentAt = 0;
  double heardAt = 0;
  // The place of the look on its way, if any: only the latest look's answer counts.
  long long lookOrder = 0;
  // A screen of this run sent it: the screen is told what the looks find.
  bool told = false;
  // Its settled row is being deleted off the main queue.
  bool deleting = false;
  // The press waiting for its answer, or listening for the outcome, if any.
  Press press;
  // Every press this run held: a drop names one of them.
  std::set<PressId> presses;
  platform::TimerPtr timer;
  platform::TimerPtr messageTimer;
  // Frees a press still waiting at its bound.
  platform::TimerPtr pressTimer;

  bool looking() const { return lookOrder != 0; }
  // The press, taken so that it is answered once.
  Press takePress() {
    if (pressTimer) pressTimer->invalidate();
    pressTimer.reset();
    return std::exchange(press, Press{});
  }
  // A press waits for its answer (not yet told it cannot tell).
  bool pressUntold() const { return press.waits() && !press.listening; }
  void stopTimers() {
    if (timer) timer->invalidate();
    if (messageTimer) messageTimer->invalidate();
    timer.reset();
    messageTimer.reset();
    lookOrder = 0;
  }
};

namespace {
// Nothing was sent, for `message`'s reason.
void notSent(const YQOutbox::Reply& reply, const char* message) {
  if (reply.notStored) {
    reply.notStored({YQOutbox::NotStored::Why::NotSent, std::string(message), std::nullopt});
  }
}

// Presses and looks leaving, in one order for the process: a look that left before a press
// answers nothing for it, and a press's id names it whichever session of the outbox it went to.
long long nextOrder() {
  static long long order = 0;
  return ++order;
}

// The keys of rows settled in this run whose row could not be deleted or marked: kept past the
// outbox's end (a sign-out and a sign-in again), so that no later session sends them again.
std::set<std::string>& settledInThisRun(const std::filesystem::path& store,
                                        const std::string& userId) {
  static std::map<std::pair<std::string, std::string>, std::set<std::string>> keys;
  return keys[{store.string(), userId}];
}

const char* nameOf(YQOutbox::NotStored::Why why) {
  switch (why) {
    case YQOutbox::NotStored::Why::Refused:
      return "refused";
    case YQOutbox::NotStored::Why::SignInNeeded:
      return "signInNeeded";
    case YQOutbox::NotStored::Why::NotSent:
      return "notSent";
  }
  return "refused";
}

YQOutbox::NotStored::Why whyNamed(const std::string& name) {
  if (name == "signInNeeded") return YQOutbox::NotStored::Why::SignInNeeded;
  if (name == "notSent") return YQOutbox::NotStored::Why::NotSent;
  return YQOutbox::NotStored::Why::Refused;
}
}  // namespace

std::string YQOutbox::tableName(const std::string& userId) { return "YQOutbox" + userId; }

YQOutbox::YQOutbox(std::string userId, std::filesystem::path store, const std::vector<Kind>& kinds)
    : userId_(std::move(userId)), store_(std::move(store)) {
  for (const auto& kind : kinds) kinds_.emplace(kind.name, kind);
}

YQOutbox::~YQOutbox() { end(); }

const YQOutbox::Kind* YQOutbox::kindOf(const std::string& name) const {
  const auto found = kinds_.find(name);
  return found == kinds_.end() ? nullptr : &found->second;
}

YQOutbox::EntryPtr YQOutbox::entryOf(const std::string& kind, const std::string& identity) const {
  for (const auto& [key, entry] : entries_) {
    if (entry->step != Step::Settled && entry->kind == kind && entry->identity == identity) {
      return entry;
    }
  }
  return nullptr;
}

YQOutbox::EntryPtr YQOutbox::entryAt(const std::string& key, Step step) const {
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second->step != step) return nullptr;
  return found->second;
}

std::size_t YQOutbox::unsettledCount() const {
  return static_cast<std::size_t>(std::count_if(
      entries_.begin(), entries_.end(), [](auto& e) { return e.second->step != Step::Settled; }));
}

bool YQOutbox::mayCall() {
  if (ended_) return false;
  if (YQGlobalConfig::userId() == userId_) return true;
  // Signed out, or another account signed in: that session's token is not this account's.
  platform::Log::info("outbox: the account " + userId_ + " is no longer signed in");
  end();
  return false;
}

void YQOutbox::later(const EntryPtr& entry, double seconds,
                     void (YQOutbox::*event)(const EntryPtr&)) {
  if (entry->timer) entry->timer->invalidate();
  entry->timer = MainQueue::shared().after(
      seconds, [weak = weak_from_this(), key = entry->key, step = entry->step, event] {
        auto self = weak.lock();
        if (auto entry = self ? self->entryAt(key, step) : nullptr) (self.get()->*event)(entry);
      });
}

double YQOutbox::lifeEnds(const Entry& entry) {
  return std::max(entry.sentAt, entry.heardAt) + YQRequest::kCallLife + kTravelMargin;
}

void YQOutbox::end() {
  ended_ = true;
  for (auto& [key, entry] : entries_) {
    entry->stopTimers();
    entry->takePress();
  }
  entries_.clear();
}

YQOutbox::Press YQOutbox::pressNow(Reply reply) {
  return {std::move(reply), MainQueue::shared().now(), nextOrder(), false};
}

void YQOutbox::hold(const EntryPtr& entry, Press press) {
  entry->takePress();
  entry->presses.insert(press.order);
  entry->press = std::move(press);
  if (!entry->pressUntold()) return;
  const double left = entry->press.since + kPressBound - MainQueue::shared().now();
  entry->pressTimer =
      MainQueue::shared().after(std::max(0.0, left), [weak = weak_from_this(), key = entry->key] {
        auto self = weak.lock();
        if (!self) return;
        const auto found = self->entries_.find(key);
        if (found == self->entries_.end()) return;
        const auto entry = found->second;
        if (entry->step == Step::Settled) return;
        platform::Log::info("outbox: " + key + " is still unknown at its press's bound");
        if (!entry->press.reply.quiet) {
          YQTool::showMessage(self->kindOf(entry->kind)->cannotTellMessage);
        }
        self->tellCannotTell(entry);
      });
}

void YQOutbox::tellCannotTell(const EntryPtr& entry) {
  if (!entry->pressUntold()) return;
  if (entry->pressTimer) entry->pressTimer->invalidate();
  entry->pressTimer.reset();
  entry->press.listening = true;
  if (auto cannotTell = entry->press.reply.cannotTell) cannotTell();
}

// ---- A press

YQOutbox::PressId YQOutbox::send(const std::string& kindName, json fields, Reply reply) {
  Press press = pressNow(std::move(reply));
  const PressId id = press.order;
  if (!answeredFirst(kindName, fields, press)) {
    start(*kindOf(kindName), std::move(fields), std::move(press));
  }
  return id;
}

bool YQOutbox::answeredFirst(const std::string& kindName, const json& fields, Press& press) {
  const Kind* kind = kindOf(kindName);
  if (!kind || !mayCall()) {
    notSent(press.reply, kNotSentMessage);
    return true;
  }
  // A row of an earlier run of the same thing is joined, not sent past: the rows are read first.
  if (!resume()) {
    notSent(press.reply, kNotStoredMessage);
    return true;
  }
  const std::string identity = kind->identity(fields);
  if (auto entry = entryOf(kindName, identity)) {
    join(entry, std::move(press));
    return true;
  }
  return false;
}

YQOutbox::EntryPtr YQOutbox::makeEntry(const Kind& kind, json fields) {
  auto entry = std::make_shared<Entry>();
  entry->kind = kind.name;
  entry->userId = userId_;
  entry->identity = kind.identity(fields);
  entry->fields = std::move(fields);
  entry->key = kind.name + "-" +
               std::to_string(static_cast<long long>(platform::Dates::now() * 1000)) + "-" +
               std::to_string(++nextKey_);
  return entry;
}

void YQOutbox::start(const Kind& kind, json fields, Press press) {
  auto entry = makeEntry(kind, std::move(fields));
  entry->told = !press.reply.quiet;
  entry->step = Step::ReadingBound;
  entries_[entry->key] = entry;
  hold(entry, std::move(press));
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kind.readBound(entry->fields, [weak, key = entry->key](std::optional<json> bound) {
    auto self = weak.lock();
    auto entry = self ? self->entryAt(key, Step::ReadingBound) : nullptr;
    if (!entry) return;
    if (!bound) {
      // Without it a look could not tell the call's work from what was there before: nothing
      // is sent.
      self->entries_.erase(key);
      notSent(entry->takePress().reply, kNotSentMessage);
      return;
    }
    entry->bound = std::move(*bound);
    self->call(entry);
  });
}

void YQOutbox::join(const EntryPtr& entry, Press press) {
  const Kind* kind = kindOf(entry->kind);
  const bool quiet = press.reply.quiet;
  if (!quiet) entry->told = true;
  // One press waits at a time, the latest: an earlier one still waiting is free to leave.
  Press earlier = entry->takePress();
  hold(entry, std::move(press));
  if (!earlier.listening && earlier.reply.cannotTell) earlier.reply.cannotTell();
  switch (entry->step) {
    case Step::ReadingBound:
    case Step::Sending:
      // The call's answer answers it.
      if (!quiet) YQTool::showMessage(kind->checkingMessage);
      return;
    case Step::Confirming:
    case Step::CheckingTwins:
    case Step::Dropped:
    case Step::RepeatRefused:
      if (!quiet) YQTool::showMessage(kind->checkingMessage);
      [[fallthrough]];
    case Step::GivenBack:
      // A look already on its way left before this press: what it finds is looked at again.
      if (!entry->looking()) lookLater(entry, 0);
      return;
    case Step::Settled:
      return;
  }
}

YQOutbox::Dropped YQOutbox::drop(const std::string& kindName, const json& fields, PressId press) {
  const Kind* kind = kindOf(kindName);
  if (!kind || ended_) return Dropped::NothingUnsettled;
  if (!resume()) return Dropped::CannotRecord;
  auto entry = entryOf(kindName, kind->identity(fields));
  if (!entry || !entry->presses.count(press)) return Dropped::NothingUnsettled;
  if (entry->press.waits() && entry->press.order != press) {
    // A later press of the same thing took the row: it goes on for that press only.
    return Dropped::GivenUp;
  }
  const bool deletes = static_cast<bool>(kind->remove);
  switch (entry->step) {
    case Step::ReadingBound:
      // Nothing has left, and no row was written.
      entries_.erase(entry->key);
      entry->takePress();
      entry->stopTimers();
      return Dropped::GivenUp;
    case Step::CheckingTwins:
    case Step::Dropped:
      // The copy the user heard of stays (or, given up already, none does): only the press goes.
      entry->takePress();
      return Dropped::GivenUp;
    case Step::Sending:
    case Step::Confirming:
    case Step::RepeatRefused:
      if (deletes) break;
      [[fallthrough]];
    case Step::GivenBack:
      // Nothing of it is sent again; a late copy the service cannot delete stays.
      platform::Log::info("outbox: " + entry->key + " was given up by the user");
      settle(entry);
      return Dropped::GivenUp;
    case Step::Settled:
      return Dropped::NothingUnsettled;
  }
  // A call of it may still arrive: its copies are deleted once none can.
  const YQOutboxRow before = *entry;
  const double heardAt = entry->heardAt;
  if (entry->step == Step::Sending) {
    // Its answer may be lost as late as its time-out.
    entry->heardAt = entry->sentAt + YQRequest::kTimeout;
    entry->heardAtWall = entry->sentAtWall + YQRequest::kTimeout;
  }
  entry->step = Step::Dropped;
  entry->refusedAs.clear();
  entry->refusal.reset();
  if (!writeRow(*entry)) {
    static_cast<YQOutboxRow&>(*entry) = before;
    entry->heardAt = heardAt;
    return Dropped::CannotRecord;
  }
  platform::Log::info("outbox: " + entry->key + " was given up; what its calls stored goes");
  entry->takePress();
  entry->stopTimers();
  countLater(entry);
  return Dropped::GivenUp;
}

// ---- The call

void YQOutbox::call(const EntryPtr& entry) {
  const Kind* kind = kindOf(entry->kind);
  if (!kind || !mayCall()) return;
  const YQOutboxRow before = *entry;
  entry->sentAt = MainQueue::shared().now();
  entry->sentAtWall = platform::Dates::now();
  entry->heardAt = 0;
  entry->heardAtWall = 0;
  entry->step = Step::Sending;
  entry->stopTimers();
  if (!writeRow(*entry)) {
    if (!entry->repeated) {
      // Unstored, nothing leaves: no call goes out that no row owns.
      entries_.erase(entry->key);
      notSent(entry->takePress().reply, kNotStoredMessage);
      return;
    }
    // The row of the first call stands, as sent then: tried again later.
    static_cast<YQOutboxRow&>(*entry) = before;
    entry->step = Step::Confirming;
    later(entry, kRetryPause, &YQOutbox::call);
    return;
  }
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kind->send(entry->fields, [weak, key = entry->key](Sent sent) {
    auto self = weak.lock();
    if (auto entry = self ? self->entryAt(key, Step::Sending) : nullptr) {
      self->answered(entry, sent);
    }
  });
}

void YQOutbox::answered(const EntryPtr& entry, const Sent& sent) {
  switch (sent.state) {
    case Sent::State::Stored:
      stored(entry, sent.stored);
      return;
    case Sent::State::NotStored: {
      if (entry->repeated && kindOf(entry->kind)->remove) {
        repeatRefused(entry, sent);
        return;
      }
      auto reply = entry->takePress().reply;
      settle(entry);
      if (reply.notStored) reply.notStored({sent.why, std::nullopt, sent.refusal});
      return;
    }
    case Sent::State::CannotTell: {
      // The service may have had the call as late as now: its life counts from here.
      entry->heardAt = MainQueue::shared().now();
      entry->heardAtWall = platform::Dates::now();
      entry->step = Step::Confirming;
      writeRow(*entry);
      answerLost(entry, YQUnsettledCall::kFirstLookDelay);
      // A quiet sender goes on at once; the row confirms by itself.
      if (entry->press.reply.quiet) tellCannotTell(entry);
      return;
    }
  }
}

// ---- Looks

void YQOutbox::answerLost(const EntryPtr& entry, double firstLook) {
  if (entry->told) {
    // The service layer's word on the connection goes first.
    const std::string checking = kindOf(entry->kind)->checkingMessage;
    entry->messageTimer = MainQueue::shared().after(YQUnsettledCall::kMessageGap,
                                                    [checking] { YQTool::showMessage(checking); });
  }
  lookLater(entry, firstLook);
}

void YQOutbox::lookLater(const EntryPtr& entry, double delay) {
  entry->lookOrder = 0;
  later(entry, delay, &YQOutbox::lookNow);
}

void YQOutbox::lookNow(const EntryPtr& entry) {
  if (!mayCall()) return;
  const long long order = nextOrder();
  entry->lookOrder = order;
  const double leftAt = MainQueue::shared().now();
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kindOf(entry->kind)
      ->find(entry->fields, entry->bound,
             [weak, key = entry->key, order, leftAt](const Copies& copies) {
               if (auto self = weak.lock()) self->seen(key, order, leftAt, copies);
             });
}

void YQOutbox::seen(const std::string& key, long long order, double leftAt, const Copies& copies) {
  const auto found = entries_.find(key);
  if (found == entries_.end() || found->second->lookOrder != order) return;
  const auto entry = found->second;
  entry->lookOrder = 0;
  if (entry->press.waits() && entry->press.order > order) {
    // The press began after the look left: what it saw may have changed since.
    lookNow(entry);
    return;
  }
  switch (entry->step) {
    case Step::Confirming:
    case Step::GivenBack:
      confirmSeen(entry, copies, leftAt);
      return;
    case Step::CheckingTwins:
    case Step::Dropped:
    case Step::RepeatRefused:
      countSeen(entry, copies, leftAt);
      return;
    case Step::ReadingBound:
    case Step::Sending:
    case Step::Settled:
      return;
  }
}

void YQOutbox::confirmSeen(const EntryPtr& entry, const Copies& copies, double leftAt) {
  const Kind* kind = kindOf(entry->kind);
  if (copies.isFound() && !copies.value().empty()) {
    stored(entry, json{{"id", copies.value().front()}});
    return;
  }
  const bool absent = !copies.isUnknown();
  if (absent && leftAt < lifeEnds(*entry)) {
    // Not there, but the call may still be acted on: looked for again once its life is over.
    if (entry->told) YQTool::showMessage(kind->checkingMessage);
    lookLater(entry, lifeEnds(*entry) - MainQueue::shared().now());
    return;
  }
  if (entry->step == Step::GivenBack) {
    // The user sent it again: this row is done whatever the look found; when it is not there
    // (or cannot be told), the user's send is a call of its own.
    Press press = entry->takePress();
    settle(entry);
    if (press.waits()) start(*kind, entry->fields, std::move(press));
    return;
  }
  if (absent) {
    if (!kind->sendAgainAfterLife) {
      giveBack(entry);
      return;
    }
    // Not there after the call's life: the user pressed once, the outbox sends it again.
    platform::Log::info("outbox: " + entry->key + " was not stored; it is sent again");
    entry->repeated = true;
    call(entry);
    return;
  }
  if (entry->told) YQTool::showMessage(kind->cannotTellMessage);
  lookLater(entry, kRetryPause);
  tellCannotTell(entry);
}

void YQOutbox::giveBack(const EntryPtr& entry) {
  const Kind* kind = kindOf(entry->kind);
  // A late copy could not be deleted: rather than risk a second one, the user has it back.
  platform::Log::info("outbox: " + entry->key + " was not found; it is given back");
  entry->stopTimers();
  entry->step = Step::GivenBack;
  writeRow(*entry);
  auto reply = entry->takePress().reply;
  if (entry->told) YQTool::showMessage(kind->givenBackMessage);
  if (reply.givenBack) reply.givenBack();
}

std::vector<json> YQOutbox::givenBack(const std::string& kind) {
  std::vector<json> fields;
  if (!resume()) return fields;
  for (const auto& [key, entry] : entries_) {
    if (entry->kind == kind && entry->step == Step::GivenBack) fields.push_back(entry->fields);
  }
  return fields;
}

void YQOutbox::dealtWith(const std::string& kind,
                         const std::function<bool(const json& fields)>& offered) {
  if (ended_ || !resume()) return;
  std::vector<EntryPtr> done;
  for (const auto& [key, entry] : entries_) {
    if (entry->kind == kind && entry->step == Step::GivenBack && !entry->looking() &&
        offered(entry->fields)) {
      done.push_back(entry);
    }
  }
  for (const auto& entry : done) settle(entry);
}

// ---- Stored

void YQOutbox::stored(const EntryPtr& entry, const json& answer) {
  const Kind* kind = kindOf(entry->kind);
  const std::string id =
      answer.contains("id") && answer["id"].is_string() ? answer["id"].get<std::string>() : "";
  auto reply = entry->takePress().reply;
  if (entry->repeated && kind->remove && !id.empty()) {
    entry->storedId = id;
    entry->step = Step::CheckingTwins;
    // The service had the repeat by now: its life counts from here, after a restart too.
    entry->heardAt = MainQueue::shared().now();
    entry->heardAtWall = platform::Dates::now();
    entry->stopTimers();
    writeRow(*entry);
    countLater(entry);
  } else {
    settle(entry);
  }
  if (reply.stored) reply.stored(answer);
  if (!kind->storedNotification.empty()) {
    platform::NotificationCenter::defaultCenter().post(kind->storedNotification);
  }
}

void YQOutbox::repeatRefused(const EntryPtr& entry, const Sent& sent) {
  platform::Log::info("outbox: the repeat of " + entry->key +
                      " stored nothing; the earlier call may still arrive");
  entry->stopTimers();
  entry->step = Step::RepeatRefused;
  entry->refusedAs = nameOf(sent.why);
  entry->refusal = sent.refusal;
  writeRow(*entry);
  countLater(entry);
  // Not stored by the repeat, and perhaps by the call before it: told once the count has told.
  if (entry->told && entry->pressUntold()) {
    YQTool::showMessage(kindOf(entry->kind)->cannotTellMessage);
  }
  tellCannotTell(entry);
}

void YQOutbox::countLater(const EntryPtr& entry) {
  double delay = std::max(0.0, lifeEnds(*entry) - MainQueue::shared().now());
  // While a stored copy stands, what stands beside it is looked at now and then before the
  // count.
  if (entry->step == Step::CheckingTwins) delay = std::min(delay, kTwinLookPause);
  lookLater(entry, delay);
}

void YQOutbox::countSeen(const EntryPtr& entry, const Copies& copies, double leftAt) {
  const Kind* kind = kindOf(entry->kind);
  if (copies.isUnknown()) {
    // A press waiting is freed at its bound meanwhile.
    platform::Log::info("outbox: the copies of " + entry->key + " cannot be counted now (" +
                        copies.why() + ")");
    lookLater(entry, kRetryPause);
    return;
  }
  YQOutboxCount::Seen seen;
  seen.step = entry->step;
  seen.storedId = entry->storedId;
  seen.pressWants = entry->press.waits();
  seen.ids = copies.isFound() ? copies.value() : std::vector<std::string>{};
  seen.final = leftAt >= lifeEnds(*entry);
  seen.repeatNeverLeft = entry->refusedAs == nameOf(NotStored::Why::NotSent);
  seen.seenBeside = entry->seenBeside;
  if (entry->storedId &&
      std::find(seen.ids.begin(), seen.ids.end(), *entry->storedId) != seen.ids.end()) {
    // Two standing at once: should the user delete the one they heard of, the other may be the
    // one they chose to keep.
    bool more = false;
    for (const auto& id : seen.ids) {
      if (id != *entry->storedId && std::find(entry->seenBeside.begin(), entry->seenBeside.end(),
                                              id) == entry->seenBeside.end()) {
        entry->seenBeside.push_back(id);
        more = true;
      }
    }
    if (more) writeRow(*entry);
  }
  const auto decision = YQOutboxCount::decide(seen);
  if (decision.kept && decision.kept != entry->storedId) {
    // The copy the user is told of (or, with nobody there, that the lists show): it stays while
    // it stands, and its twins go.
    platform::Log::info("outbox: " + entry->key + " is stored as " + *decision.kept);
    entry->storedId = decision.kept;
    entry->step = Step::CheckingTwins;
    entry->refusedAs.clear();
    entry->refusal.reset();
    writeRow(*entry);
    if (!kind->storedNotification.empty()) {
      platform::NotificationCenter::defaultCenter().post(kind->storedNotification);
    }
  }
  if (decision.kept && entry->press.waits()) {
    auto reply = entry->takePress().reply;
    if (reply.stored) reply.stored(json{{"id", *decision.kept}});
  }
  if (decision.remove && kind->remove) {
    if (!mayCall()) return;
    platform::Log::info("outbox: " + *decision.remove + " is a twin of " + entry->key +
                        "; it is deleted");
    std::weak_ptr<YQOutbox> weak = weak_from_this();
    kind->remove(*decision.remove, [weak, key = entry->key, step = entry->step](bool deleted) {
      auto self = weak.lock();
      auto entry = self ? self->entryAt(key, step) : nullptr;
      if (!entry) return;
      if (deleted) {
        self->lookLater(entry, 0);
      } else {
        self->lookLater(entry, kRetryPause);
      }
    });
    return;
  }
  if (decision.sendAgain) {
    platform::Log::info("outbox: the repeat of " + entry->key + " never left; it is sent again");
    entry->refusedAs.clear();
    entry->refusal.reset();
    call(entry);
    return;
  }
  if (!decision.settled && !decision.remove) {
    countLater(entry);
    return;
  }
  Press press = entry->takePress();
  const NotStored refusal{whyNamed(entry->refusedAs), std::nullopt, entry->refusal};
  settle(entry);
  if (decision.tellRefusal) {
    if (press.reply.notStored) press.reply.notStored(refusal);
  } else if (decision.sendAnew) {
    // Nothing stands, and the user wants it (pressed again meanwhile): it is sent anew, as a
    // repeat within the same bound, so that a late copy of the calls before is a twin still.
    auto again = makeEntry(*kind, entry->fields);
    again->told = !press.reply.quiet;
    again->bound = entry->bound;
    again->repeated = true;
    entries_[again->key] = again;
    hold(again, std::move(press));
    call(again);
  }
}

// ---- Settled

void YQOutbox::settle(const EntryPtr& entry) {
  // A press its event did not answer has nothing more to hear.
  entry->takePress();
  entry->stopTimers();
  entry->step = Step::Settled;
  deleteSettledRow(entry);
}

void YQOutbox::deleteSettledRow(const EntryPtr& entry) {
  if (deleteRow(*entry)) {
    settledInThisRun(store_, userId_).erase(entry->key);
    entries_.erase(entry->key);
    return;
  }
  // Its outcome stays known: kept here as settled, so that no later session of this run sends
  // it again, and deleted (or written as settled) beside the main queue, where a busy file may
  // be waited for.
  platform::Log::error("outbox: the row of " + entry->key + " could not be deleted now");
  settledInThisRun(store_, userId_).insert(entry->key);
  entries_[entry->key] = entry;
  deleteOffMainQueue(entry);
}

void YQOutbox::deleteOffMainQueue(const EntryPtr& entry) {
  if (entry->deleting) return;
  entry->deleting = true;
  auto deleted = std::make_shared<bool>(false);
  const YQOutboxRow row = *entry;
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  platform::BackgroundPool::shared().run(
      [row, table = tableName(userId_), deleted] {
        auto& store = YQDBManager::offMainQueue();
        *deleted = store.deleteObjectForKey(row.key, table);
        if (!*deleted) store.updateObject(YQDBObject(row.toJSON()), row.key, table);
      },
      [weak, key = entry->key, deleted, store = store_, userId = userId_] {
        if (*deleted) settledInThisRun(store, userId).erase(key);
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key, Step::Settled) : nullptr;
        if (!entry) return;
        entry->deleting = false;
        if (*deleted) {
          self->entries_.erase(key);
          return;
        }
        self->later(entry, kRetryPause, &YQOutbox::deleteOffMainQueue);
      });
}

bool YQOutbox::writeRow(const Entry& entry) {
  auto& store = YQDBManager::manager();
  const std::string table = tableName(userId_);
  const YQDBObject object(entry.toJSON());
  if (store.updateObject(object, entry.key, table) &&
      store.objectForKey(entry.key, table).isFound()) {
    return true;
  }
  return store.objectForKey(entry.key, table).isAbsent() &&
         store.insertObject(object, entry.key, table);
}

bool YQOutbox::deleteRow(const Entry& entry) {
  return YQDBManager::manager().deleteObjectForKey(entry.key, tableName(userId_));
}

// ---- A start or a sign-in

bool YQOutbox::resume() {
  if (!mayCall()) return false;
  const auto rows = YQDBManager::manager().objectsAtTable(tableName(userId_));
  if (rows.isUnknown()) {
    platform::Log::info("outbox: the rows cannot be read now");
    return false;
  }
  for (const auto& object : rows.valueOrEvenIfUnknown({})) {
    auto row = YQOutboxRow::read(object.value(), userId_);
    const Kind* kind = row ? kindOf(row->kind) : nullptr;
    if (!kind) {
      const auto text =
          object.value().dump(-1, ' ', false, json::error_handler_t::replace).substr(0, 200);
      if (skipped_.insert(text).second) {
        platform::Log::error("outbox: a row that is not a whole row is skipped: " + text);
      }
      continue;
    }
    if (entries_.count(row->key)) continue;
    if (settledInThisRun(store_, userId_).count(row->key)) row->step = Step::Settled;
    auto entry = std::make_shared<Entry>();
    static_cast<YQOutboxRow&>(*entry) = std::move(*row);
    // The identity as this version tells it: a later send of the same thing joins the row.
    entry->identity = kind->identity(entry->fields);
    takeUp(entry);
  }
  return true;
}

void YQOutbox::takeUp(const EntryPtr& entry) {
  // The call left that long ago on the wall clock: its life ends as much earlier here. A row
  // that does not say when its answer was lost may have been in flight for a whole time-out.
  const double now = platform::Dates::now();
  const double mainNow = MainQueue::shared().now();
  entry->sentAt = mainNow - std::max(0.0, now - entry->sentAtWall);
  entry->heardAt = entry->heardAtWall > 0 ? mainNow - std::max(0.0, now - entry->heardAtWall)
                                          : entry->sentAt + YQRequest::kTimeout;
  entries_[entry->key] = entry;
  switch (entry->step) {
    case Step::Settled:
      deleteSettledRow(entry);
      break;
    case Step::CheckingTwins:
    case Step::Dropped:
    case Step::RepeatRefused:
      countLater(entry);
      break;
    case Step::GivenBack:
      // The user has it: looked for again only when it is sent again.
      break;
    case Step::ReadingBound:
    case Step::Sending:
    case Step::Confirming:
      entry->step = Step::Confirming;
      answerLost(entry, 0);
      break;
  }
}

// ---- A call that may have left in an earlier run or session

void YQOutbox::confirm(const std::string& kindName, json fields, double sentAtWall,
                       std::optional<std::string> storedAs, Reply reply) {
  // A copy an earlier version kept still has its twins counted.
  Press press = pressNow(std::move(reply));
  if (answeredFirst(kindName, fields, press)) return;
  const Kind* kind = kindOf(kindName);
  // Its row settled and went (or was never written): looked for before anything is sent again.
  auto entry = makeEntry(*kind, std::move(fields));
  entry->told = !press.reply.quiet;
  entry->sentAtWall = sentAtWall;
  entry->repeated = storedAs.has_value();
  entry->storedId = std::move(storedAs);
  entry->step = entry->storedId ? Step::CheckingTwins : Step::Confirming;
  if (!writeRow(*entry)) {
    notSent(press.reply, kNotStoredMessage);
    return;
  }
  // Taken up as a row read at a start: its answer may have been lost a whole time-out after it
  // left.
  if (entry->step == Step::CheckingTwins) {
    takeUp(entry);
    if (press.reply.stored) press.reply.stored(json{{"id", *entry->storedId}});
    return;
  }
  hold(entry, std::move(press));
  takeUp(entry);
}
