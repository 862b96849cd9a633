#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foundation/YQLookup.h"
#include "platform/base/Timer.h"

class YQUnsettledCall;

// Every call that creates something the user would not want twice (a comment or a reply, a
// child, a text, photo or audio record) goes through the signed-in account's outbox: a stored
// row ("YQOutbox" + user id, one row a call, keyed by the call) written before the call leaves,
// with what identifies it, everything the user typed and chose, what bounds a later look for it
// and when it left. The row, not the screen that sent it, owns the call until it is settled:
// found stored, refused by the service, or dropped by the user. It outlives the screen and the
// program: the next start looks again for every row left (`resume`).
//
// An answer that leaves it unknown whether the call was stored is settled by looks (see
// YQUnsettledCall): the screen that sent it is told it is being confirmed; a look that finds it
// settles the row; one after the call's life that finds nothing sends the row's call again
// (the user pressed once); one that cannot tell keeps the row and looks again later. A later
// send of the same thing (from any screen, in any run) joins the row and looks first; a send of
// another thing never touches it. After a repeat that stored the thing, a copy made by the
// earlier call arriving after its life is a twin: where the service can delete it, it goes, and
// the copy the repeat made stays.
//
// Each kind gives only what it is (YQOutboxKinds): its call, what bounds its look (read before
// the first send), its look and, where the service has one, its delete.
class YQOutbox : public std::enable_shared_from_this<YQOutbox> {
 public:
  // A call's answer: stored (with what the service answered, its "id" among it), not stored
  // (refused, with the service's message when it gave one, or never left), or cannot tell.
  struct Sent {
    enum class State { Stored, NotStored, CannotTell };
    State state = State::CannotTell;
    nlohmann::json stored;
    std::optional<std::string> refusal;
    static Sent storedAs(nlohmann::json answer) { return {State::Stored, std::move(answer), {}}; }
    static Sent notStored(std::optional<std::string> refusal = std::nullopt) {
      return {State::NotStored, nullptr, std::move(refusal)};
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
    // with `givenBackMessage`. A given-back row stands: a later send of the same thing joins it
    // and looks first, and only then sends.
    bool sendAgainAfterLife = true;
    std::string givenBackMessage;
    // Posted when a row of the kind is found or stored, so that the lists that show the kind
    // read it again: the screen that sent it may be gone, or the program started since.
    std::string storedNotification;
  };

  // What the screen that sent hears, while it is there (each is optional).
  struct Reply {
    // Stored: the service's answer, or {"id": ...} when a look found it.
    std::function<void(const nlohmann::json& stored)> stored;
    // Not stored, and the row is gone: the text is the screen's again (the service's refusal,
    // or why nothing was sent).
    std::function<void(const std::optional<std::string>& message)> notStored;
    // A look could not tell: the row keeps the call, and a later send of it looks first.
    std::function<void()> cannotTell;
    // Not found after the call's life, and given back (see Kind::sendAgainAfterLife).
    std::function<void()> givenBack;
  };

  static constexpr const char* kNotSentMessage = "网络异常，请稍后再试";

  // The outbox of the account signed in now (made anew when another signed in), or nothing.
  static std::shared_ptr<YQOutbox> ofSignedInAccount();
  static std::string tableName(const std::string& userId);
  // Tests: forgets every outbox in memory (the rows stay), as a program's end does.
  static void resetForTesting();

  explicit YQOutbox(std::string userId);
  ~YQOutbox();
  YQOutbox(const YQOutbox&) = delete;
  YQOutbox& operator=(const YQOutbox&) = delete;

  // Sends `fields` of the kind named `kind`, or joins the unsettled row of the same thing.
  void send(const std::string& kind, nlohmann::json fields, Reply reply);
  // Looks again for every stored row this run does not hold yet (a start, a sign-in); false
  // when the rows cannot be read now.
  bool resume();
  // The rows this run holds, unsettled.
  std::size_t unsettledCount() const { return entries_.size(); }
  // The fields of the rows of `kind` given back to the user (a screen that opens offers them).
  std::vector<nlohmann::json> givenBack(const std::string& kind);

  // The pause before a look that could not tell is tried again, with nobody waiting.
  static constexpr double kRetryPause = 60;

 private:
  struct Entry;
  using EntryPtr = std::shared_ptr<Entry>;

  EntryPtr entryOf(const std::string& kind, const std::string& identity) const;
  // The entry of a row still unsettled, or nothing.
  EntryPtr entryAt(const std::string& key) const;
  // Runs `step` on the entry after `seconds` (in place of its waiting step), while this outbox
  // holds it.
  void later(const EntryPtr& entry, double seconds, void (YQOutbox::*step)(const EntryPtr&));
  void lookNow(const EntryPtr& entry);
  // The call goes out, its row written first.
  void call(const EntryPtr& entry);
  void answered(const EntryPtr& entry, const Sent& sent);
  void answerLost(const EntryPtr& entry, double firstLook);
  // What looks for the row's call (from now on, or when a later send joins it).
  void makeUnsettled(const EntryPtr& entry);
  void giveBack(const EntryPtr& entry);
  void look(const EntryPtr& entry, double delay);
  void looked(const EntryPtr& entry, const YQLookup<std::string>& look);
  // Stored as `answer` says: settled, or after a repeat kept until its twins are checked.
  void stored(const EntryPtr& entry, const nlohmann::json& answer);
  // A repeat stored the thing as `storedId`: once its own call's life is over, the twins of the
  // earlier call go.
  void checkTwinsLater(const EntryPtr& entry);
  void checkTwins(const EntryPtr& entry);
  void settled(const EntryPtr& entry);
  bool writeRow(const Entry& entry);
  void deleteRow(const Entry& entry);
  const Kind* kindOf(const Entry& entry) const;

  std::string userId_;
  std::filesystem::path store_;
  std::map<std::string, EntryPtr> entries_;
  int nextKey_ = 0;
};
