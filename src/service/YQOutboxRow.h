#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

// One stored row of an account's outbox: a call the user made, what identifies it, what bounds
// a look for it, when it left and the step it has reached. A row is read back from a file that
// any program may have written: `read` takes only a whole row, of the right types and of the
// account it is read for, and gives nothing for any other.
struct YQOutboxRow {
  // Where a row stands. Stored by name; a row of an older run without one is read from its
  // flags.
  enum class Step {
    // The bound of its look is being read: nothing has left.
    ReadingBound,
    // The call (or its repeat) is on its way.
    Sending,
    // The answer was lost: looks tell whether it was stored.
    Confirming,
    // Not found after its life and given back to the user, who may send it again.
    GivenBack,
    // Stored as `storedId` (a repeat stored it, or the user was told of that copy): a late copy
    // of an earlier call is deleted once the calls' lives are over, and goes too after the user
    // deleted `storedId`, unless it was seen standing beside it (`seenBeside`).
    CheckingTwins,
    // Given up by the user (放弃) while a call of it may still arrive. Once no call can, the
    // copies are counted: none stays (but for a later press of the same thing, which one answers).
    Dropped,
    // The repeat was refused (or never left) while the call before it may still arrive, held
    // past its life. Once the repeat's life is over the copies are counted: one found is the
    // user's post (the oldest stays), none means nothing was stored.
    RepeatRefused,
    // Its outcome is known; only its row is left to delete.
    Settled,
  };

  std::string key;
  std::string kind;
  // The account whose outbox holds it.
  std::string userId;
  std::string identity;
  nlohmann::json fields = nlohmann::json::object();
  nlohmann::json bound;
  Step step = Step::ReadingBound;
  // When the call left, and when the service may have had it last (its answer lost then), on
  // the wall clock.
  double sentAtWall = 0;
  double heardAtWall = 0;
  // Sent again after a look found nothing.
  bool repeated = false;
  // The copy the user heard "stored" of (or the lists were told of).
  std::optional<std::string> storedId;
  // Why a repeat stored nothing ("refused", "signInNeeded" or "notSent"), with the service's
  // message: the press that waits hears it should no copy come.
  std::string refusedAs;
  std::optional<std::string> refusal;
  // Copies a look saw standing beside `storedId`: the user may have kept one of them by hand.
  std::vector<std::string> seenBeside;

  static std::optional<YQOutboxRow> read(const nlohmann::json& row, const std::string& userId);
  nlohmann::json toJSON() const;
  static const char* nameOf(Step step);
};
