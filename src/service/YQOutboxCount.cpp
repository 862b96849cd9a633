/*
 * Chooses the copy that stays, then names at most one twin to delete, and settles only once a
 * final look leaves no twin.
 */
#include "service/YQOutboxCount.h"

#include <algorithm>

using Step = YQOutboxRow::Step;

YQOutboxCount::Decision YQOutboxCount::decide(const Seen& seen) {
  Decision decision;
  const auto& ids = seen.ids;
  if (seen.storedId && std::find(ids.begin(), ids.end(), *seen.storedId) != ids.end()) {
    decision.kept = seen.storedId;
  } else if (!ids.empty() && (seen.pressWants || seen.step == Step::RepeatRefused)) {
    // The held call's copy (or, after a delete, the one that came since): the user's post.
    decision.kept = ids.back();
  } else if (seen.step == Step::CheckingTwins) {
    // Walks from the oldest copy, as `ids` is newest first, and stops at the first one seen beside
    // the told copy.
    for (auto id = ids.rbegin(); id != ids.rend() && !decision.kept; ++id) {
      if (std::find(seen.seenBeside.begin(), seen.seenBeside.end(), *id) != seen.seenBeside.end()) {
        decision.kept = *id;
      }
    }
  }
  if (!seen.final) return decision;
  for (const auto& id : ids) {
    // Each match overwrites the last, so the oldest twin wins: ids {c, b, a} with b kept gives a.
    // With nothing kept, every id differs from the empty optional.
    if (id != decision.kept) decision.remove = id;
  }
  if (decision.remove) return decision;
  // Nothing kept here means `ids` was empty, or a twin would have returned above.
  decision.settled = true;
  if (!decision.kept && seen.pressWants) {
    decision.tellRefusal = seen.step == Step::RepeatRefused;
    decision.sendAnew = !decision.tellRefusal;
  } else if (!decision.kept && seen.step == Step::RepeatRefused && seen.repeatNeverLeft) {
    decision.settled = false;
    decision.sendAgain = true;
  }
  return decision;
}
