#pragma once

#include <memory>

class YQOutbox;

// The outbox of the account signed in now, made with the kinds the application sends
// (YQOutboxKinds). A sign-out ends it; a sign-in (any way) and a start resume the rows of the
// account signed in, and only those.
class YQAccountOutbox {
 public:
  // The outbox of the account signed in now (made anew for another account or another home),
  // or nothing when nobody is.
  static std::shared_ptr<YQOutbox> ofSignedInAccount();
  // An account signed in, or the program started signed in: its rows are looked for again.
  static void signedIn();
  // The account signed out: its outbox ends in memory, its rows stay for its next sign-in.
  static void signedOut();
  // Tests: forgets the outbox in memory (the rows stay), as a program's end does.
  static void resetForTesting();
};
