#include "service/YQOutbox.h"

#include <algorithm>
#include <utility>

#include "foundation/YQDBManager.h"
#include "foundation/YQDBObject.h"
#include "foundation/YQGlobalConfig.h"
#include "foundation/YQTool.h"
#include "platform/base/Dates.h"
#include "platform/base/Log.h"
#include "platform/base/MainQueue.h"
#include "platform/base/NotificationCenter.h"
#include "service/YQOutboxKinds.h"
#include "service/YQRequest.h"
#include "service/YQUnsettledCall.h"

using nlohmann::json;
using platform::MainQueue;

namespace {
std::map<std::string, YQOutbox::Kind>& kinds() {
  static std::map<std::string, YQOutbox::Kind> registered = [] {
    std::map<std::string, YQOutbox::Kind> all;
    for (auto& kind : YQOutboxKinds::all()) all.emplace(kind.name, std::move(kind));
    return all;
  }();
  return registered;
}

std::shared_ptr<YQOutbox>& current() {
  static std::shared_ptr<YQOutbox> outbox;
  return outbox;
}

// Nothing was sent: the row could not be read or written (another program holds the database).
constexpr const char* kNotStoredMessage = "暂时无法保存，请稍后再试";
}  // namespace

struct YQOutbox::Entry {
  std::string key;
  std::string kind;
  std::string identity;
  json fields;
  json bound;
  // When the call left: on the wall clock (stored, for the next run) and the main queue's.
  double sentAtWall = 0;
  double sentAt = 0;
  // Sent again after a look found nothing; what the repeat stored, while its twins are checked.
  bool repeated = false;
  std::optional<std::string> storedId;
  // Not found after the call's life and given back to the user; a later send of it (the user
  // asked again) sends it when a look finds it still not there.
  bool givenBack = false;
  bool sendIfAbsent = false;
  // The bound is being read, or the call is on its way: its answer settles it.
  bool onItsWay = false;
  // A look is on its way: its answer settles it.
  bool looking = false;
  // A screen of this run sent it: the screen is told what the looks find.
  bool told = false;
  Reply reply;
  std::shared_ptr<YQUnsettledCall> unsettled;
  platform::TimerPtr timer;
  platform::TimerPtr messageTimer;

  json row() const {
    json stored = {
        {"key", key},           {"kind", kind},           {"identity", identity},
        {"fields", fields},     {"bound", bound},         {"sentAt", sentAtWall},
        {"repeated", repeated}, {"givenBack", givenBack}, {"sendIfAbsent", sendIfAbsent}};
    if (storedId) stored["storedId"] = *storedId;
    return stored;
  }
  void stopTimers() {
    if (timer) timer->invalidate();
    if (messageTimer) messageTimer->invalidate();
    timer.reset();
    messageTimer.reset();
  }
};

std::shared_ptr<YQOutbox> YQOutbox::ofSignedInAccount() {
  const auto userId = YQGlobalConfig::userId();
  if (!userId || userId->empty()) return nullptr;
  auto& outbox = current();
  // Another account, or another home (its own store), has an outbox of its own.
  const auto store = YQDBManager::manager().databasePath();
  if (!outbox || outbox->userId_ != *userId || outbox->store_ != store) {
    outbox = std::make_shared<YQOutbox>(*userId);
    outbox->store_ = store;
  }
  return outbox;
}

std::string YQOutbox::tableName(const std::string& userId) { return "YQOutbox" + userId; }

void YQOutbox::resetForTesting() { current().reset(); }

YQOutbox::YQOutbox(std::string userId) : userId_(std::move(userId)) {}

YQOutbox::~YQOutbox() {
  for (auto& [key, entry] : entries_) {
    entry->stopTimers();
    entry->unsettled.reset();
  }
}

YQOutbox::EntryPtr YQOutbox::entryAt(const std::string& key) const {
  const auto found = entries_.find(key);
  return found == entries_.end() ? nullptr : found->second;
}

void YQOutbox::later(const EntryPtr& entry, double seconds,
                     void (YQOutbox::*step)(const EntryPtr&)) {
  if (entry->timer) entry->timer->invalidate();
  entry->timer =
      MainQueue::shared().after(seconds, [weak = weak_from_this(), key = entry->key, step] {
        auto self = weak.lock();
        if (auto entry = self ? self->entryAt(key) : nullptr) (self.get()->*step)(entry);
      });
}

void YQOutbox::lookNow(const EntryPtr& entry) { look(entry, 0); }

const YQOutbox::Kind* YQOutbox::kindOf(const Entry& entry) const {
  const auto found = kinds().find(entry.kind);
  return found == kinds().end() ? nullptr : &found->second;
}

YQOutbox::EntryPtr YQOutbox::entryOf(const std::string& kind, const std::string& identity) const {
  for (const auto& [key, entry] : entries_) {
    if (entry->kind == kind && entry->identity == identity) return entry;
  }
  return nullptr;
}

void YQOutbox::send(const std::string& kindName, json fields, Reply reply) {
  const auto known = kinds().find(kindName);
  if (known == kinds().end()) return;
  const Kind& kind = known->second;
  // A row of an earlier run of the same thing is joined, not sent past: the rows are read first.
  if (!resume()) {
    if (reply.notStored) reply.notStored(std::string(kNotStoredMessage));
    return;
  }
  const std::string identity = kind.identity(fields);
  if (auto entry = entryOf(kindName, identity)) {
    // The same thing, unsettled: this screen hears its end, and it is looked for first.
    entry->reply = std::move(reply);
    entry->told = true;
    if (entry->givenBack) {
      // The user sends it again: looked for first, sent only when still not there.
      entry->givenBack = false;
      entry->sendIfAbsent = true;
      writeRow(*entry);
    }
    if (entry->onItsWay || entry->looking || entry->storedId) {
      YQTool::showMessage(kind.checkingMessage);
      return;
    }
    look(entry, 0);
    return;
  }
  auto entry = std::make_shared<Entry>();
  entry->kind = kindName;
  entry->identity = identity;
  entry->fields = std::move(fields);
  entry->key = kindName + "-" +
               std::to_string(static_cast<long long>(platform::Dates::now() * 1000)) + "-" +
               std::to_string(++nextKey_);
  entry->reply = std::move(reply);
  entry->told = true;
  entry->onItsWay = true;
  entries_[entry->key] = entry;
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kind.readBound(entry->fields, [weak, entry](std::optional<json> bound) {
    auto self = weak.lock();
    if (!self || !self->entries_.count(entry->key)) return;
    if (!bound) {
      // Without it a look could not tell the call's work from what was there before: nothing
      // is sent.
      self->entries_.erase(entry->key);
      if (entry->reply.notStored) entry->reply.notStored(std::string(kNotSentMessage));
      return;
    }
    entry->bound = std::move(*bound);
    self->call(entry);
  });
}

void YQOutbox::call(const EntryPtr& entry) {
  const Kind* kind = kindOf(*entry);
  if (!kind) return;
  const double before = entry->sentAtWall;
  entry->sentAt = MainQueue::shared().now();
  entry->sentAtWall = platform::Dates::now();
  entry->onItsWay = true;
  if (!writeRow(*entry)) {
    if (!entry->repeated) {
      // Unstored, nothing leaves: no call goes out that no row owns.
      entries_.erase(entry->key);
      if (entry->reply.notStored) entry->reply.notStored(std::string(kNotStoredMessage));
      return;
    }
    // The row of the first call stands, as sent then: tried again later.
    entry->sentAtWall = before;
    entry->onItsWay = false;
    later(entry, kRetryPause, &YQOutbox::call);
    return;
  }
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  kind->send(entry->fields, [weak, entry](Sent sent) {
    auto self = weak.lock();
    if (!self || !self->entries_.count(entry->key)) return;
    self->answered(entry, sent);
  });
}

void YQOutbox::answered(const EntryPtr& entry, const Sent& sent) {
  entry->onItsWay = false;
  switch (sent.state) {
    case Sent::State::Stored:
      stored(entry, sent.stored);
      return;
    case Sent::State::NotStored: {
      auto reply = entry->reply;
      settled(entry);
      if (reply.notStored) reply.notStored(sent.refusal);
      return;
    }
    case Sent::State::CannotTell:
      answerLost(entry, YQUnsettledCall::kFirstLookDelay);
      return;
  }
}

void YQOutbox::answerLost(const EntryPtr& entry, double firstLook) {
  const Kind* kind = kindOf(*entry);
  if (!kind) return;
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
  entry->unsettled = YQUnsettledCall::make(
      entry->sentAt, [weak, key = entry->key](std::function<void(YQUnsettledCall::Look)> done) {
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key) : nullptr;
        const Kind* kind = entry ? self->kindOf(*entry) : nullptr;
        if (!kind) return;
        kind->find(entry->fields, entry->bound, [done = std::move(done)](Copies copies) {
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

void YQOutbox::look(const EntryPtr& entry, double delay) {
  const Kind* kind = kindOf(*entry);
  if (!kind || !entry->unsettled || entry->looking) return;
  if (entry->timer) entry->timer->invalidate();
  entry->timer.reset();
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  const std::string checking = kind->checkingMessage;
  entry->unsettled->look(
      delay,
      [weak, key = entry->key](YQUnsettledCall::Look found) {
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key) : nullptr;
        if (!entry) return;
        entry->looking = false;
        self->looked(entry, found);
      },
      [weak, key = entry->key, checking] {
        // Not there, but the call may still be acted on: looked for again once its life is over.
        auto self = weak.lock();
        auto entry = self ? self->entryAt(key) : nullptr;
        if (!entry) return;
        entry->looking = false;
        if (entry->told) YQTool::showMessage(checking);
      },
      [weak, key = entry->key] {
        auto self = weak.lock();
        if (auto entry = self ? self->entryAt(key) : nullptr) entry->looking = true;
      });
}

void YQOutbox::looked(const EntryPtr& entry, const YQLookup<std::string>& found) {
  const Kind* kind = kindOf(*entry);
  if (!kind) return;
  switch (found.state()) {
    case YQUnsettledCall::Look::State::Found:
      stored(entry, json{{"id", found.value()}});
      return;
    case YQUnsettledCall::Look::State::Absent:
      if (!kind->sendAgainAfterLife && !entry->sendIfAbsent) {
        giveBack(entry);
        return;
      }
      // Not there after the call's life: the user pressed once, the outbox sends it again.
      platform::Log::info("outbox: " + entry->key + " was not stored; it is sent again");
      entry->repeated = true;
      entry->unsettled.reset();
      call(entry);
      return;
    case YQUnsettledCall::Look::State::Unknown: {
      if (entry->told) YQTool::showMessage(kind->cannotTellMessage);
      auto reply = entry->reply;
      later(entry, kRetryPause, &YQOutbox::lookNow);
      if (reply.cannotTell) reply.cannotTell();
      return;
    }
  }
}

void YQOutbox::giveBack(const EntryPtr& entry) {
  const Kind* kind = kindOf(*entry);
  if (!kind) return;
  // A late copy could not be deleted: rather than risk a second one, the user has it back.
  platform::Log::info("outbox: " + entry->key + " was not found; it is given back");
  entry->stopTimers();
  entry->givenBack = true;
  writeRow(*entry);
  auto reply = entry->reply;
  if (entry->told) YQTool::showMessage(kind->givenBackMessage);
  if (reply.givenBack) reply.givenBack();
}

std::vector<json> YQOutbox::givenBack(const std::string& kind) {
  std::vector<json> fields;
  if (!resume()) return fields;
  for (const auto& [key, entry] : entries_) {
    if (entry->kind == kind && entry->givenBack) fields.push_back(entry->fields);
  }
  return fields;
}

void YQOutbox::stored(const EntryPtr& entry, const json& answer) {
  const Kind* kind = kindOf(*entry);
  const std::string id = answer.value("id", "");
  auto reply = entry->reply;
  if (entry->repeated && kind && kind->remove && !id.empty()) {
    entry->storedId = id;
    writeRow(*entry);
    checkTwinsLater(entry);
  } else {
    settled(entry);
  }
  if (reply.stored) reply.stored(answer);
  if (kind && !kind->storedNotification.empty()) {
    platform::NotificationCenter::defaultCenter().post(kind->storedNotification);
  }
}

void YQOutbox::checkTwinsLater(const EntryPtr& entry) {
  const double left =
      std::max(0.0, entry->sentAt + YQRequest::kCallLife - MainQueue::shared().now());
  later(entry, left, &YQOutbox::checkTwins);
}

void YQOutbox::checkTwins(const EntryPtr& entry) {
  const Kind* kind = kindOf(*entry);
  if (!kind || !kind->remove || !entry->storedId) {
    settled(entry);
    return;
  }
  std::weak_ptr<YQOutbox> weak = weak_from_this();
  auto retry = [weak, key = entry->key] {
    auto self = weak.lock();
    if (auto entry = self ? self->entryAt(key) : nullptr) {
      self->later(entry, kRetryPause, &YQOutbox::checkTwins);
    }
  };
  kind->find(entry->fields, entry->bound, [weak, entry, retry](Copies copies) {
    auto self = weak.lock();
    if (!self || !self->entries_.count(entry->key)) return;
    if (copies.isUnknown()) {
      retry();
      return;
    }
    // The copy the repeat stored stays; another is the earlier call's, arrived after its life.
    std::optional<std::string> twin;
    for (const auto& id : copies.valueOrEvenIfUnknown({})) {
      if (id != *entry->storedId) twin = id;
    }
    if (!twin) {
      self->settled(entry);
      return;
    }
    platform::Log::info("outbox: " + entry->key + " was stored twice; " + *twin + " is deleted");
    const Kind* kind = self->kindOf(*entry);
    kind->remove(*twin, [weak, entry, retry](bool deleted) {
      auto again = weak.lock();
      if (!again || !again->entries_.count(entry->key)) return;
      if (deleted) {
        again->checkTwins(entry);
      } else {
        retry();
      }
    });
  });
}

void YQOutbox::settled(const EntryPtr& entry) {
  entry->stopTimers();
  entries_.erase(entry->key);
  deleteRow(*entry);
}

bool YQOutbox::writeRow(const Entry& entry) {
  auto& store = YQDBManager::manager();
  const std::string table = tableName(userId_);
  const YQDBObject object(entry.row());
  if (store.updateObject(object, entry.key, table) &&
      store.objectForKey(entry.key, table).isFound()) {
    return true;
  }
  return store.objectForKey(entry.key, table).isAbsent() &&
         store.insertObject(object, entry.key, table);
}

void YQOutbox::deleteRow(const Entry& entry) {
  // A row that cannot be deleted now is looked for again at the next start, and found then.
  if (!YQDBManager::manager().deleteObjectForKey(entry.key, tableName(userId_))) {
    platform::Log::error("outbox: the row of " + entry.key + " could not be deleted");
  }
}

bool YQOutbox::resume() {
  const auto rows = YQDBManager::manager().objectsAtTable(tableName(userId_));
  if (rows.isUnknown()) {
    platform::Log::info("outbox: the rows cannot be read now");
    return false;
  }
  const double now = platform::Dates::now();
  for (const auto& object : rows.valueOrEvenIfUnknown({})) {
    const json& row = object.value();
    if (!row.is_object() || !row.contains("key")) continue;
    const std::string key = row.value("key", "");
    if (entries_.count(key) || !kinds().count(row.value("kind", ""))) continue;
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->kind = row.value("kind", "");
    entry->identity = row.value("identity", "");
    entry->fields = row.value("fields", json::object());
    entry->bound = row.value("bound", json());
    entry->sentAtWall = row.value("sentAt", 0.0);
    entry->repeated = row.value("repeated", false);
    if (row.contains("storedId")) entry->storedId = row.value("storedId", "");
    entry->givenBack = row.value("givenBack", false);
    entry->sendIfAbsent = row.value("sendIfAbsent", false);
    // The call left that long ago on the wall clock: its life ends as much earlier here.
    entry->sentAt = MainQueue::shared().now() - std::max(0.0, now - entry->sentAtWall);
    entries_[key] = entry;
    if (entry->storedId) {
      checkTwinsLater(entry);
    } else if (entry->givenBack) {
      // The user has it: looked for again only when it is sent again.
      makeUnsettled(entry);
    } else {
      answerLost(entry, 0);
    }
  }
  return true;
}
