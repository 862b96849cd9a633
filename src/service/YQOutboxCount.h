#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/YQOutboxRow.h"

// What a row does with the copies a look found once a repeat may have stored its thing twice,
// or once the user gave it up (the steps CheckingTwins, Dropped and RepeatRefused). The copy
// that stays is the one the user heard "stored" of while it stands; else, for a press that
// still wants the thing (it joined the row, or a repeat's refusal is not yet told), the oldest;
// else, when the told copy is gone, one that a look saw standing beside it (the user may have
// kept it of the two by hand); else none: a thing given up, or a late copy that came only after
// the user deleted the one they were told of, stays not. Every other copy is a twin and goes,
// but only once the row's calls can no longer arrive (`final`).
class YQOutboxCount {
 public:
  struct Seen {
    YQOutboxRow::Step step = YQOutboxRow::Step::CheckingTwins;
    // The copy the user heard "stored" of, if any.
    std::optional<std::string> storedId;
    // A press waits for, or listens for, the outcome.
    bool pressWants = false;
    // The copies found, newest first.
    std::vector<std::string> ids;
    // Copies a look saw standing beside `storedId`.
    std::vector<std::string> seenBeside;
    // The look left once the row's calls could no longer arrive.
    bool final = false;
    // The repeat never left (RepeatRefused): with nobody to tell, it is tried again.
    bool repeatNeverLeft = false;
  };
  struct Decision {
    // The copy that stays, if any: the press that wants it hears "stored" of it.
    std::optional<std::string> kept;
    // A twin to delete now; the copies are counted again after it went.
    std::optional<std::string> remove;
    // The count is over.
    bool settled = false;
    // Over, nothing stands and a press wants the thing: it is sent anew (or, after a refused
    // repeat, the press hears the refusal).
    bool sendAnew = false;
    bool tellRefusal = false;
    // Over, nothing stands, nobody to tell, and the repeat never left: the row sends it again.
    bool sendAgain = false;
  };

  static Decision decide(const Seen& seen);
};
