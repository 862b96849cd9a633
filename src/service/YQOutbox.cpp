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
  // A look is on its way: its answer settles it.
  bool looking = false;
  // The place of the latest look to leave among presses and looks.
  long long lookOrder = 0;
  // A screen of this run sent it: the screen is told what the looks find.
  bool told = false;
  // Its settled row is being deleted off the main queue.
  bool deleting = false;
  // The press waiting for its answer, or listening for the outcome, if any.
  Press press;
  // Why the repeat stored nothing, for the press that sent it, should no late copy come.
  std::optional<NotStored> refused;
  std::shared_ptr<YQUnsettledCall> unsettled;
  platform::TimerPtr timer;
  platform::TimerPtr messageTimer;
  // Frees a press still waiting at its bound.
  platform::TimerPtr pressTimer;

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
  }
};

namespace {
// Nothing was sent, for `message`'s reason.
void notSent(const YQOutbox::Reply& reply, const char* message) {
  if (reply.notStored) {
    reply.notStored({YQOutbox::NotStored::Why::NotSent, std::string(message), std::nullopt});
  }
}

// The keys of rows settled in this run whose row could not be deleted or marked: kept past the
// outbox's end (a sign-out and a sign-in again), so that no later session sends them again.
std::set<std::string>& settledInThisRun(const std::filesystem::path& store,
                                        const std::string& userId) {
  static std::map<std::pair<std::string, std::string>, std::set<std::string>> keys;
  return keys[{store.string(), userId}];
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

void YQOutbox::end() {
  ended_ = true;
  for (auto& [key, entry] : entries_) {
    entry->stopTimers();
    entry->takePress();
    entry->unsettled.reset();
  }
  entries_.clear();
}

YQOutbox::Press YQOutbox::pressNow(Reply reply) {
  return {std::move(reply), MainQueue::shared().now(), ++order_, false};
}

void YQOutbox::hold(const EntryPtr& entry, Press press) {
  entry->takePress();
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
  Press press = entry->takePress();
  auto cannotTell = press.reply.cannotTell;
  if (!press.reply.quiet) {
    press.listening = true;
    entry->press = std::move(press);
  }
  if (cannotTell) cannotTell();
}

// ---- A press

void YQOutbox::send(const std::string& kindName, json fields, Reply reply) {
  if (answeredFirst(kindName, fields, reply)) return;
  start(*kindOf(kindName), std::move(fields), pressNow(std::move(reply)));
}

bool YQOutbox::answeredFirst(const std::string& kindName, const json& fields, Reply& reply) {
  const Kind* kind = kindOf(kindName);
  if (!kind || !mayCall()) {
    notSent(reply, kNotSentMessage);
    return true;
  }
  // A row of an earlier run of the same thing is joined, not sent past: the rows are read first.
  if (!resume()) {
    notSent(reply, kNotStoredMessage);
    return true;
  }
  const std::string identity = kind->identity(fields);
  if (auto entry = entryOf(kindName, identity)) {
    join(entry, std::move(reply));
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

void YQOutbox::join(const EntryPtr& entry, Reply reply) {
  const Kind* kind = kindOf(entry->kind);
  if (entry->step == Step::Settled) {
    start(*kind, entry->fields, pressNow(std::move(reply)));
    return;
  }
  if (!reply.quiet) entry->told = true;
  // One press waits at a time, the latest: an earlier one still waiting is free to leave.
  Press earlier = entry->takePress();
  hold(entry, pressNow(std::move(reply)));
  if (!earlier.listening && earlier.reply.cannotTell) earlier.reply.cannotTell();
  // Wanted again: sent anew should nothing be stored after all.
  entry->refused.reset();
  const bool quiet = entry->press.reply.quiet;
  switch (entry->step) {
    case Step::ReadingBound:
    case Step::Sending:
      // The call's answer answers it.
      if (!quiet) YQTool::showMessage(kind->checkingMessage);
      return;
    case Step::Confirming:
      if (!quiet) YQTool::showMessage(kind->checkingMessage);
      // A look already on its way left before this press: what it finds is looked at again.
      if (!entry->looking) look(entry, 0);
      return;
    case Step::GivenBack:
      // The user sends it again: looked for first, and settled whatever the look finds.
      if (!entry->unsettled) makeUnsettled(entry);
      if (!entry->looking) look(entry, 0);
      return;
    case Step::CheckingTwins:
    case Step::Dropped:
    case Step::RepeatRefused:
      // Its copies are counted later: a copy that stands now answers it, else the count does.
      if (!quiet) YQTool::showMessage(kind->checkingMessage);
      lookForPress(entry);
      return;
    case Step::Settled:
      return;
  }
}

bool YQOutbox::drop(const std::string& kindName, const json& fields) {
  const Kind* kind = kindOf(kindName);
  if (!kind || ended_ || !resume()) return false;
  auto entry = entryOf(kindName, kind->identity(fields));
  if (!entry) return false;
  switch (entry->step) {
    case Step::Sending:
    case Step::Confirming:
    case Step::RepeatRefused:
      if (entry->repeated && kindOf(entry->kind)->remove) {
        // Whatever is stored already stays, once; nothing more of it is sent. The press that
        // sent it is over with the screen the user left.
        platform::Log::info("outbox: " + entry->key + " was given up after a repeat");
        entry->takePress();
        entry->refused.reset();
        entry->stopTimers();
        entry->unsettled.reset();
        entry->looking = false;
        entry->step = Step::Dropped;
        if (writeRow(*entry)) {
          checkTwinsLater(entry);
          return true;
        }
        // Unwritten, its row would be sent again at the next start: it goes now instead.
      }
      [[fallthrough]];
    case Step::ReadingBound:
    case Step::GivenBack:
      platform::Log::info("outbox: " + entry->key + " was given up by the user");
      entry->takePress();
      settle(entry);
      return true;
    case Step::CheckingTwins:
    case Step::Dropped:
    case Step::Settled:
      return false;
  }
  return false;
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
  const Kind* kind = kindOf(entry->kind);
  makeUnsettled(entry);
  if (entry->told) {
    // The service layer's word on the connection goes first.
    const std::string checking = kind->checkingMessage;
    entry->messageTimer = MainQueue::shared().after(YQUnsettledCall::kMessageGap,
                                                    [checking] { YQTool::showMessage(checking); });
  }
  look(entry, firstLook);
}

void YQOutbox::makeUnsettled(const EntryPtr& entry) {
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  // The call's life counts from the latest the service may have had it.
  const double from = std::max(entry->sentAt, entry->heardAt) + kTravelMargin;
  entry->unsettled =
      YQUnsettledCall::make(from, [weak, key = entry->key, step = entry->step](
                                      std::function<void(YQUnsettledCall::Look)> done) {
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key, step) : nullptr;
        if (!entry || !self->mayCall()) return;
        self->kindOf(entry->kind)
            ->find(entry->fields, entry->bound, [done = std::move(done)](Copies copies) {
              switch (copies.state()) {
                case Copies::State::Found:
                  if (!copies.value().empty()) {
                    done(YQUnsettledCall::Look::found(copies.value().front()));
                    return;
                  }
                  done(YQUnsettledCall::Look::absent());
                  return;
                case Copies::State::Absent:
                  done(YQUnsettledCall::Look::absent());
                  return;
                case Copies::State::Unknown:
                  done(YQUnsettledCall::Look::unknown(copies.why()));
                  return;
              }
            });
      });
}

void YQOutbox::lookNow(const EntryPtr& entry) { look(entry, 0); }

void YQOutbox::look(const EntryPtr& entry, double delay) {
  if (!entry->unsettled || entry->looking) return;
  if (entry->timer) entry->timer->invalidate();
  entry->timer.reset();
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  const std::string checking = kindOf(entry->kind)->checkingMessage;
  const Step step = entry->step;
  entry->unsettled->look(
      delay,
      [weak, key = entry->key, step](YQUnsettledCall::Look found) {
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key, step) : nullptr;
        if (!entry) return;
        entry->looking = false;
        self->looked(entry, found);
      },
      [weak, key = entry->key, step, checking] {
        // Not there, but the call may still be acted on: looked for again once its life is over.
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key, step) : nullptr;
        if (!entry) return;
        entry->looking = false;
        if (entry->told) YQTool::showMessage(checking);
      },
      [weak, key = entry->key, step] {
        auto self = weak.lock();
        if (auto entry = self ? self->entryAt(key, step) : nullptr) {
          entry->looking = true;
          entry->lookOrder = ++self->order_;
        }
      });
}

void YQOutbox::looked(const EntryPtr& entry, const YQLookup<std::string>& found) {
  const Kind* kind = kindOf(entry->kind);
  switch (entry->step) {
    case Step::GivenBack:
    case Step::Confirming:
      break;
    case Step::ReadingBound:
    case Step::Sending:
    case Step::CheckingTwins:
    case Step::Dropped:
    case Step::RepeatRefused:
    case Step::Settled:
      return;
  }
  if (found.isFound()) {
    if (entry->pressUntold() && entry->press.order > entry->lookOrder) {
      // The press began after the look left: the copy may have gone since. Looked for again.
      look(entry, 0);
      return;
    }
    stored(entry, json{{"id", found.value()}});
    return;
  }
  if (entry->step == Step::GivenBack) {
    // The user sent it again: this row is done whatever the look found; when it is not there
    // (or cannot be told), the user's send is a call of its own.
    Press press = entry->takePress();
    settle(entry);
    start(*kind, entry->fields, std::move(press));
    return;
  }
  if (found.isAbsent()) {
    if (!kind->sendAgainAfterLife) {
      giveBack(entry);
      return;
    }
    // Not there after the call's life: the user pressed once, the outbox sends it again.
    platform::Log::info("outbox: " + entry->key + " was not stored; it is sent again");
    entry->repeated = true;
    entry->unsettled.reset();
    call(entry);
    return;
  }
  if (entry->told) YQTool::showMessage(kind->cannotTellMessage);
  later(entry, kRetryPause, &YQOutbox::lookNow);
  tellCannotTell(entry);
}

void YQOutbox::giveBack(const EntryPtr& entry) {
  const Kind* kind = kindOf(entry->kind);
  // A late copy could not be deleted: rather than risk a second one, the user has it back.
  platform::Log::info("outbox: " + entry->key + " was not found; it is given back");
  entry->stopTimers();
  entry->step = Step::GivenBack;
  // Its look has found nothing after the life: a send of it looks again, from this step.
  makeUnsettled(entry);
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
    if (entry->kind == kind && entry->step == Step::GivenBack && !entry->looking &&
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
    entry->stopTimers();
    entry->unsettled.reset();
    writeRow(*entry);
    checkTwinsLater(entry);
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
  entry->unsettled.reset();
  entry->step = Step::RepeatRefused;
  entry->refused = NotStored{sent.why, std::nullopt, sent.refusal};
  writeRow(*entry);
  checkTwinsLater(entry);
  // Not stored by the repeat, and perhaps by the call before it: told once the count has told.
  if (entry->told && entry->pressUntold()) {
    YQTool::showMessage(kindOf(entry->kind)->cannotTellMessage);
  }
  tellCannotTell(entry);
}

void YQOutbox::checkTwinsLater(const EntryPtr& entry) {
  // The earlier call may still arrive until the repeat's own life is over.
  const double ends = entry->sentAt + YQRequest::kCallLife + kTravelMargin;
  later(entry, std::max(0.0, ends - MainQueue::shared().now()), &YQOutbox::checkTwins);
}

namespace {
// The copy that stays once the copies (newest first) are counted: the repeat's while it stands,
// else the only other; for a row given up or whose repeat stored nothing, the oldest.
std::optional<std::string> copyThatStays(YQOutboxRow::Step step,
                                         const std::optional<std::string>& storedId,
                                         const std::vector<std::string>& ids) {
  if (ids.empty()) return std::nullopt;
  if (step != YQOutboxRow::Step::CheckingTwins) return ids.back();
  if (storedId && std::find(ids.begin(), ids.end(), *storedId) != ids.end()) return storedId;
  return ids.front();
}
}  // namespace

void YQOutbox::checkTwins(const EntryPtr& entry) {
  const Kind* kind = kindOf(entry->kind);
  const bool countsOldest = entry->step == Step::Dropped || entry->step == Step::RepeatRefused;
  if (!kind->remove || (!countsOldest && !entry->storedId)) {
    // Nothing it could delete, or nothing it kept: nothing to count.
    tellCannotTell(entry);
    entry->takePress();
    settle(entry);
    return;
  }
  if (!mayCall()) return;
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kind->find(entry->fields, entry->bound,
             [weak, key = entry->key, step = entry->step](Copies copies) {
               auto self = weak.lock();
               auto entry = self ? self->entryAt(key, step) : nullptr;
               if (!entry) return;
               if (copies.isUnknown()) {
                 self->later(entry, kRetryPause, &YQOutbox::checkTwins);
                 return;
               }
               const auto ids = copies.valueOrEvenIfUnknown({});
               const auto kept = copyThatStays(step, entry->storedId, ids);
               if (!kept) {
                 self->twinsChecked(entry, std::nullopt);
                 return;
               }
               if (entry->storedId && *kept != *entry->storedId) {
                 // The repeat's copy is gone (the user deleted it): the other is the only one
                 // left, and stays.
                 platform::Log::info("outbox: " + entry->key + " is no longer stored as " +
                                     *entry->storedId + "; no copy is deleted");
                 self->twinsChecked(entry, kept);
                 return;
               }
               std::optional<std::string> twin;
               for (const auto& id : ids) {
                 if (id != *kept) twin = id;
               }
               if (!twin) {
                 self->twinsChecked(entry, kept);
                 return;
               }
               if (!self->mayCall()) return;
               platform::Log::info("outbox: " + entry->key + " was stored twice; " + *twin +
                                   " is deleted");
               self->kindOf(entry->kind)->remove(*twin, [weak, key, step](bool deleted) {
                 auto again = weak.lock();
                 auto entry = again ? again->entryAt(key, step) : nullptr;
                 if (!entry) return;
                 if (deleted) {
                   again->checkTwins(entry);
                 } else {
                   again->later(entry, kRetryPause, &YQOutbox::checkTwins);
                 }
               });
             });
}

void YQOutbox::lookForPress(const EntryPtr& entry) {
  if (!mayCall()) return;
  const long long order = ++order_;
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kindOf(entry->kind)
      ->find(entry->fields, entry->bound,
             [weak, key = entry->key, step = entry->step, order](Copies copies) {
               auto self = weak.lock();
               auto entry = self ? self->entryAt(key, step) : nullptr;
               // Only the press it was made for (or an earlier one) hears it.
               if (!entry || !entry->pressUntold() || entry->press.order > order) return;
               const auto kept =
                   copyThatStays(step, entry->storedId,
                                 copies.isFound() ? copies.value() : std::vector<std::string>{});
               if (!kept) return;
               auto reply = entry->takePress().reply;
               entry->refused.reset();
               if (reply.stored) reply.stored(json{{"id", *kept}});
             });
}

void YQOutbox::twinsChecked(const EntryPtr& entry, const std::optional<std::string>& kept) {
  const Kind* kind = kindOf(entry->kind);
  const bool repeatStored = entry->step == Step::CheckingTwins;
  Press press = entry->takePress();
  const auto refused = std::exchange(entry->refused, std::nullopt);
  settle(entry);
  if (kept) {
    if (press.reply.stored) press.reply.stored(json{{"id", *kept}});
    // A late copy is the user's post; the lists show it (the repeat's was posted when stored).
    if (!repeatStored && !kind->storedNotification.empty()) {
      platform::NotificationCenter::defaultCenter().post(kind->storedNotification);
    }
    return;
  }
  if (refused) {
    // The press that sent it hears now what the repeat heard.
    if (press.reply.notStored) press.reply.notStored(*refused);
    return;
  }
  // Nothing stands, and the user wants it (pressed again meanwhile): it is sent anew.
  if (press.waits()) start(*kind, entry->fields, std::move(press));
}

// ---- Settled

void YQOutbox::settle(const EntryPtr& entry) {
  // A press its event did not answer has nothing more to hear.
  entry->takePress();
  entry->stopTimers();
  entry->unsettled.reset();
  entry->looking = false;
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
      checkTwinsLater(entry);
      break;
    case Step::GivenBack:
      // The user has it: looked for again only when it is sent again.
      makeUnsettled(entry);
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
  if (answeredFirst(kindName, fields, reply)) return;
  const Kind* kind = kindOf(kindName);
  // Its row settled and went (or was never written): looked for before anything is sent again.
  auto entry = makeEntry(*kind, std::move(fields));
  entry->told = !reply.quiet;
  entry->sentAtWall = sentAtWall;
  entry->repeated = storedAs.has_value();
  entry->storedId = std::move(storedAs);
  entry->step = entry->storedId ? Step::CheckingTwins : Step::Confirming;
  if (!writeRow(*entry)) {
    notSent(reply, kNotStoredMessage);
    return;
  }
  // Taken up as a row read at a start: its answer may have been lost a whole time-out after it
  // left.
  if (entry->step == Step::CheckingTwins) {
    takeUp(entry);
    if (reply.stored) reply.stored(json{{"id", *entry->storedId}});
    return;
  }
  hold(entry, pressNow(std::move(reply)));
  takeUp(entry);
}
