#pragma once

#include <string>
#include <vector>

// Every order of a small alphabet of events, up to a depth, for one thing sent through an
// account's outbox (YQOutbox) against a service in this process whose every answer the order
// chooses. The letters: the clock to the next moment a call or a look leaves, a copy is stored
// or deleted, or a press is answered; a press from the screen showing the thing or from a new one, a quiet press and a
// confirm (the video queue's ways); 放弃 (the screen closes whatever `drop` answers, but when it
// cannot be recorded); leaving the screen; a delete from another phone of the newest or the
// oldest copy; the time line down or back; the program's end and start; a sign-out and in. Each
// call's answer is a letter too: stored, stored with its answer lost, cut before the service
// acted, refused, held past its life, or never sent. After the order the network heals and the
// account runs until quiet.
//
// What must hold, from what the user did and saw: every press is answered exactly once within
// its bound, and hears at most one outcome after "cannot tell"; "stored" names a copy that
// stood at some moment after the press began, or the answer of a call; nothing is stored after
// the user gave it up unless pressed again; a copy the user heard "stored" of and deleted never
// comes back (no copy that did not stand beside it then stands at the end, unless pressed
// again); no more copies than posts meant (a press that joins an unsettled row is no new post;
// a note sent again after it was given back while its first call was held past its life may
// make one more, the double the outbox cannot prevent); nothing lost: the latest press, not
// given up, ends with a copy standing or told "not stored" or "given back" (its screen keeps
// the text), unless the user deleted a copy since; no row left at quiet.
class OutboxSearch {
 public:
  enum class Kind { Thing, Note };
  struct Limits {
    Kind kind = Kind::Thing;
    // Letters in all, user letters among them (the first press counts), and calls whose answer
    // is chosen (later calls are stored and answered).
    int depth = 8;
    int userLetters = 3;
    int chosenCalls = 2;
    // The letters the orders are made of, by name (the clock's always among them); all when
    // empty.
    std::vector<std::string> letters;
    // Runs only the orders whose third letter's place, counted across the search, is `shard`
    // modulo `shards`.
    int shard = 0;
    int shards = 1;
  };
  struct Result {
    long long orders = 0;
    // The first order that broke what must hold, its letters and why; empty when none did.
    std::string broken;
  };
  static Result run(const Limits& limits);
  // Runs one order, named by its letters ("press cut tick ..."): what broke, or nothing.
  static std::string replay(Kind kind, const std::vector<std::string>& letters);
};
