#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/YQLookup.h"
#include "platform/base/Timer.h"
#include "service/YQOutboxRow.h"
#include "service/YQRequest.h"

// Every call that creates something the user would not want twice (a comment or a reply, a
// child, a text, photo or audio record) goes through its account's outbox: a stored row
// ("YQOutbox" + user id, one row a call, keyed by the call, YQOutboxRow) written before the call
// leaves, with what identifies it, everything the user typed and chose, what bounds a later look
// for it, when it left and the step it has reached. The row, not the screen that sent it, owns
// the call until it is settled: found stored, refused by the service, or given up by the user.
// It outlives the screen and the program: the account's next session looks again for every row
// left (`resume`). Only the account's own session sends, looks for, gives back or deletes its
// rows: a sign-out ends the outbox in memory (`end`), and nothing is called once another account
// is signed in.
//
// Each row is a step machine (YQOutboxRow::Step): reading its bound → sending → (answer lost)
// confirming → settled, given back, or sent again → (a repeat stored) checking twins → settled;
// (a repeat refused while the earlier call may still arrive) repeat refused → settled; given up
// by the user while a call of it may still arrive → dropped → settled. Every event (an answer, a
// look's three results, the life's end, a join by a later send, the user's drop, a failed write
// or delete, the outbox's end) is answered by the step the row is in, and every press is
// answered exactly once, within `kPressBound`: stored, not stored, given back, or cannot tell
// yet (the screen free to leave). A press told it cannot tell, quiet ones too, hears the outcome
// when the row settles, unless a later press of the same thing took its place.
//
// Looks: every look for a row's copies, whatever it is for, leaves through one place and takes
// its place in one order with the presses; only the latest look of a row counts, and its answer
// tells only a press that began before it left (a later press has the row look again). So
// "stored" is said only of what stood after the press began, or by the press's own call's
// answer or that of a call it joined. Nothing found is remembered beside the rows: once a row
// settles, a send of the same thing is a new one.
//
// A look that decides a repeat begins only after the call's life, counted from the latest the
// service may have had the call (its lost answer) plus a margin for the travel. A later send of
// the same thing (everything the user chose equal) joins the row; a send of another thing never
// touches it. Once a repeat may have stored the thing twice, or the user gave it up, the copies
// are counted when no call of the row can arrive any more (YQOutboxCount): the copy the user
// heard "stored" of stays while it stands and every other goes; when the user deleted that copy
// and no press wants the thing again, a late copy goes too, unless a look (every
// `kTwinLookPause` until the count) saw it standing beside the told copy: then the user may have
// kept it of the two by hand, and it stays. A thing given up keeps no copy.
//
// Each kind gives only what it is (a Kind, handed to the outbox by its maker): its call, what
// bounds its look (read before the first send), its look and, where the service has one, its
// delete.
//
// The video queue publishes through it too, as a record: a quiet send (the queue tells the user
// itself), and `confirm` for a task whose call may have left in an earlier run or session.
class YQOutbox : public std::enable_shared_from_this<YQOutbox> {
 public:
  // Why a call stored nothing: the service refused it (with its message when it gave one), it
  // needs a sign-in (the token was refused), or it was not sent at all.
  struct NotStored {
    enum class Why { Refused, SignInNeeded, NotSent };
    Why why = Why::NotSent;
    // The outbox's own word on why nothing was sent, for the screen; nothing otherwise.
    std::optional<std::string> message;
    // The service's message with its refusal.
    std::optional<std::string> refusal;
  };
  // A call's answer: stored (with what the service answered, its "id" among it), not stored
  // (and why), or cannot tell.
  struct Sent {
    enum class State { Stored, NotStored, CannotTell };
    State state = State::CannotTell;
    nlohmann::json stored;
    NotStored::Why why = NotStored::Why::Refused;
    std::optional<std::string> refusal;
    static Sent storedAs(nlohmann::json answer) {
      return {State::Stored, std::move(answer), NotStored::Why::Refused, {}};
    }
    static Sent notStored(std::optional<std::string> refusal = std::nullopt) {
      return notStored(NotStored::Why::Refused, std::move(refusal));
    }
    static Sent notStored(NotStored::Why why, std::optional<std::string> refusal = std::nullopt) {
      return {State::NotStored, nullptr, why, std::move(refusal)};
    }
    static Sent cannotTell() { return {}; }
  };
  // The ids of what the row's call may have made, newest first: those made after the bound.
  using Copies = YQLookup<std::vector<std::string>>;
  struct Kind {
    std::string name;
    // What the screen says while the answer is being confirmed, and when a look cannot tell.
    std::string checkingMessage;
    std::string cannotTellMessage;
    // Two sends are of the same thing when their identities are equal.
    std::function<std::string(const nlohmann::json& fields)> identity;
    // Reads what a look for the call will be bounded by (what existed before it); nothing when
    // it cannot be read (nothing is sent then).
    std::function<void(const nlohmann::json& fields,
                       std::function<void(std::optional<nlohmann::json>)>)>
        readBound;
    std::function<void(const nlohmann::json& fields, std::function<void(Sent)>)> send;
    std::function<void(const nlohmann::json& fields, const nlohmann::json& bound,
                       std::function<void(Copies)>)>
        find;
    // Deletes a twin: true when it went. None where the service cannot delete (comments).
    std::function<void(const std::string& id, std::function<void(bool)>)> remove;
    // Not found after the call's life: sent again (the user pressed once; a late twin is
    // deleted), or, where a late copy could not be deleted (comments), given back to the user
    // with `givenBackMessage`. A given-back row stands until the user deals with it: a send of
    // it looks first and settles it whatever the look finds (sent anew when not found).
    bool sendAgainAfterLife = true;
    std::string givenBackMessage;
    // Posted when a row of the kind is found or stored, so that the lists that show the kind
    // read it again: the screen that sent it may be gone, or the program started since.
    std::string storedNotification;
  };

  // What the screen that sent hears, while it is there (each is optional). Exactly one of them
  // answers a press; after `cannotTell`, one more tells the outcome when the row settles
  // (`stored`, `notStored` or `givenBack`), unless a later press of the same thing took its
  // place or the press was given up.
  struct Reply {
    // Stored: the service's answer, or {"id": ...} when a look found it.
    std::function<void(const nlohmann::json& stored)> stored;
    // Not stored, and the row is gone: the text is the screen's again.
    std::function<void(const NotStored&)> notStored;
    // Cannot tell yet: the row keeps the call, and a later send of it joins it.
    std::function<void()> cannotTell;
    // Not found after the call's life, and given back (see Kind::sendAgainAfterLife).
    std::function<void()> givenBack;
    // The sender tells the user itself (the video queue): the outbox shows no message for this
    // press, and a lost answer is answered at once with `cannotTell` while the row goes on
    // confirming by itself (the press still hears the outcome).
    bool quiet = false;
  };
  // A press, as `send` names it for a later `drop`.
  using PressId = long long;
  // What 放弃 did: the press is given up (nothing of it is sent or stored later); there was
  // nothing of it unsettled; or the give-up could not be recorded (the rows cannot be read or
  // written now), and nothing changed.
  enum class Dropped { GivenUp, NothingUnsettled, CannotRecord };

  static constexpr const char* kNotSentMessage = "网络异常，请稍后再试";
  // Nothing was sent: the row could not be read or written (another program holds the file).
  static constexpr const char* kNotStoredMessage = "暂时无法保存，请稍后再试";

  // The pause before a look that could not tell is tried again, with nobody waiting, and
  // before a row's failed write or delete is tried again.
  static constexpr double kRetryPause = 60;
  // The pause between looks at what stands beside a stored copy before its twins are counted.
  static constexpr double kTwinLookPause = 10;
  // Past the call's life, the time the look that decides a repeat leaves later: the request and
  // the look travel too.
  static constexpr double kTravelMargin = 2;
  // The longest a press waits for its answer: its call's answer may be lost a whole time-out
  // after it left, the look that decides comes the call's life after that, and it travels.
  // Unknown by then, whatever the looks do, the press hears "cannot tell" and the screen is free.
  static constexpr double kPressBound =
      YQRequest::kTimeout + YQRequest::kCallLife + 2 * kTravelMargin;

  static std::string tableName(const std::string& userId);

  YQOutbox(std::string userId, std::filesystem::path store, const std::vector<Kind>& kinds);
  ~YQOutbox();
  YQOutbox(const YQOutbox&) = delete;
  YQOutbox& operator=(const YQOutbox&) = delete;

  const std::string& userId() const { return userId_; }
  const std::filesystem::path& store() const { return store_; }
  bool hasEnded() const { return ended_; }

  // Sends `fields` of the kind named `kind`, or joins the unsettled row of the same thing.
  PressId send(const std::string& kind, nlohmann::json fields, Reply reply);
  // A call of `fields` that may have left at `sentAtWall` (seconds since 1970) in an earlier run
  // or session, whose row may be settled and gone since: joins the unsettled row of the same
  // thing, or else makes one that looks before anything is sent (found: stored; not there after
  // the call's life: sent again). `storedAs`: a repeat stored it so, and a late twin is deleted
  // while that copy stands. Nothing is read before it: the kind's look must tell the thing by
  // its fields alone.
  void confirm(const std::string& kind, nlohmann::json fields, double sentAtWall,
               std::optional<std::string> storedAs, Reply reply);
  // Looks again for every stored row this run does not hold yet (a start, a sign-in); false
  // when the rows cannot be read now, or the outbox has ended.
  bool resume();
  // The account's session is over (a sign-out, another account): nothing more is sent, looked
  // for or deleted by this outbox, and nobody is answered; the rows stay for its next session.
  void end();
  // The user gives up the press `press` of `fields` (放弃): nothing of it is sent again, and
  // where the service can delete, a copy its calls made is deleted once they can no longer
  // arrive. A row that a later press of the same thing took goes on for that press.
  Dropped drop(const std::string& kind, const nlohmann::json& fields, PressId press);
  // The rows this run holds, unsettled.
  std::size_t unsettledCount() const;
  // The fields of the rows of `kind` given back to the user (a screen that opens offers them).
  std::vector<nlohmann::json> givenBack(const std::string& kind);
  // The user dealt with the given-back rows of `kind` that `offered` says (cleared the text, or
  // sent something else in its place): they go, and are not offered again.
  void dealtWith(const std::string& kind,
                 const std::function<bool(const nlohmann::json& fields)>& offered);

 private:
  struct Entry;
  struct Press;
  using EntryPtr = std::shared_ptr<Entry>;
  using Step = YQOutboxRow::Step;

  const Kind* kindOf(const std::string& name) const;
  // What a send or a confirm meets first: no call may be made, the rows cannot be read, or an
  // unsettled row of the same thing (joined). True when the press was answered so.
  bool answeredFirst(const std::string& kindName, const nlohmann::json& fields, Press& press);
  EntryPtr entryOf(const std::string& kind, const std::string& identity) const;
  // The entry at `key` while it is in `step`, or nothing.
  EntryPtr entryAt(const std::string& key, Step step) const;
  // Whether a call of this account may be made now: the outbox has not ended and its account
  // is the one signed in (else it ends).
  bool mayCall();
  // Runs `event` on the entry after `seconds`, while it is still in its step (in place of its
  // waiting event).
  void later(const EntryPtr& entry, double seconds, void (YQOutbox::*event)(const EntryPtr&));
  // When no call of the row can arrive any more: the life of its latest call, and the travel.
  static double lifeEnds(const Entry& entry);

  // An entry read from its row (or made for a call that may have left earlier), its times placed
  // on the main queue's clock from the wall clock's, taken up from the step it stands in.
  void takeUp(const EntryPtr& entry);
  // A new entry of `fields`, in no step yet.
  EntryPtr makeEntry(const Kind& kind, nlohmann::json fields);

  // A press now, of the process's order.
  Press pressNow(Reply reply);
  // The entry holds `press` (waiting for its answer until `kPressBound` after it began, or
  // listening for the outcome).
  void hold(const EntryPtr& entry, Press press);
  // A press still waiting hears "cannot tell" and goes on listening.
  void tellCannotTell(const EntryPtr& entry);

  // The events, each answered by the entry's step.
  void start(const Kind& kind, nlohmann::json fields, Press press);
  void join(const EntryPtr& entry, Press press);
  void call(const EntryPtr& entry);
  void answered(const EntryPtr& entry, const Sent& sent);
  void answerLost(const EntryPtr& entry, double firstLook);
  // The one way a row looks for its copies: after `delay`, in place of a look waiting for its
  // time (a look already out is superseded).
  void lookLater(const EntryPtr& entry, double delay);
  void lookNow(const EntryPtr& entry);
  void seen(const std::string& key, long long order, double leftAt, const Copies& copies);
  // What a look after a lost answer found (Confirming, GivenBack).
  void confirmSeen(const EntryPtr& entry, const Copies& copies, double leftAt);
  // What a look found while the copies are counted (CheckingTwins, Dropped, RepeatRefused).
  void countSeen(const EntryPtr& entry, const Copies& copies, double leftAt);
  void countLater(const EntryPtr& entry);
  void giveBack(const EntryPtr& entry);
  // Stored as `answer` says: settled, or after a repeat kept until its twins are counted.
  void stored(const EntryPtr& entry, const nlohmann::json& answer);
  // The repeat stored nothing (refused, or never left) while the earlier call may still arrive.
  void repeatRefused(const EntryPtr& entry, const Sent& sent);
  // Its outcome is known: never sent again, its row deleted (or marked settled until it can
  // be).
  void settle(const EntryPtr& entry);
  void deleteSettledRow(const EntryPtr& entry);
  void deleteOffMainQueue(const EntryPtr& entry);
  bool writeRow(const Entry& entry);
  bool deleteRow(const Entry& entry);

  std::string userId_;
  std::filesystem::path store_;
  std::map<std::string, Kind> kinds_;
  std::map<std::string, EntryPtr> entries_;
  // Damaged rows already logged, so that each is told once.
  std::set<std::string> skipped_;
  int nextKey_ = 0;
  bool ended_ = false;
};
