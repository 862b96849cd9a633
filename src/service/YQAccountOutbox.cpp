/*
 * Holds at most one current outbox in a function-local static and checks it against the signed-in
 * user and the database path whenever it is asked for. Signing in resumes the outbox; signing out
 * ends and forgets it.
 */
#include "service/YQAccountOutbox.h"

#include "foundation/YQDBManager.h"
#include "foundation/YQGlobalConfig.h"
#include "service/YQOutbox.h"
#include "service/YQOutboxKinds.h"

namespace {
std::shared_ptr<YQOutbox>& current() {
  static std::shared_ptr<YQOutbox> outbox;
  return outbox;
}
}  // namespace

std::shared_ptr<YQOutbox> YQAccountOutbox::ofSignedInAccount() {
  auto& outbox = current();
  const auto userId = YQGlobalConfig::userId();
  if (!userId || userId->empty()) {
    signedOut();
    return nullptr;
  }
  // Another account, or another home (its own store), has an outbox of its own.
  const auto store = YQDBManager::manager().databasePath();
  // An outbox that has ended is replaced even for the same user and store, so signing in again
  // gets a fresh one.
  if (!outbox || outbox->hasEnded() || outbox->userId() != *userId || outbox->store() != store) {
    if (outbox) outbox->end();
    outbox = std::make_shared<YQOutbox>(*userId, store, YQOutboxKinds::all());
  }
  return outbox;
}

void YQAccountOutbox::signedIn() {
  if (auto outbox = ofSignedInAccount()) outbox->resume();
}

void YQAccountOutbox::signedOut() {
  // Ended before it is released, because other holders of the shared pointer may keep the object
  // alive.
  if (current()) current()->end();
  current().reset();
}

void YQAccountOutbox::resetForTesting() { current().reset(); }
