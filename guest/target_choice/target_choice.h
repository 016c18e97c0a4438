// The target a multi-part object's root names for its aiming parts: an object
// by its id (OBJ_TARGET_ID 0 and up), or else the one player the root admits.
// The steps every aiming routine shares are here; each routine passes its own
// call site, charges, target field and answers.
#pragma once
#include "guest/gx.h"
#include "guest/required_field.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/player_selection.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace target_choice {

using player_record::kPlayerBit;  // in PR_FLAGS: the player can be aimed at

// The player the root admits: a player qualifies when its PR_FLAGS has one of
// the root's side bits and kPlayerBit, and its PR_POOL_INDEX equals the
// root's OBJ_BOUND_INDEX (any player when that is -1). Exactly one must
// qualify: 0 or 1, else -1. Reads only; no charge (the form of the routines
// that charge the players' way as one step).
s32 admitted_player(u32 root);

// The same choice taken in the order of the players' way, each step charged
// with the routine's words: the side mask, the two status words, the key
// test (with the keys of any player, or each player's own), each player's
// three tests (its status bit of the mask, kPlayerBit, its key; a failed test
// leaves out the player's later ones) and its match word (left out where
// the player does not match), then the test for exactly one and its clear
// (left out when exactly one matched), and the test of the answer.
struct player_test {
  gx::required<int> side, in_play, key, match;
};
struct player_way {
  gx::required<int> mask, status, key_test, any_keys, own_keys;
  player_test first, second;
  gx::required<int> sole_test, sole_clear, answer_test;
};
constexpr int player_way_words(const player_way& w) {
  const auto player = [](const player_test& p) { return p.side + p.in_play + p.key + p.match; };
  return w.mask + w.status + w.key_test + w.any_keys + w.own_keys + player(w.first) + player(w.second) + w.sole_test +
         w.sole_clear + w.answer_test;
}
s32 admitted_player(u32 root, const player_way& w);

// The record of a looked-up index when it names a record (inside the pool)
// that may be aimed at (OBJF_TARGETABLE); 0 otherwise. No charge.
u32 targetable_object(s32 index);

// One routine's choice: the lookup's call site and the charges between its
// steps, where the target point goes and how the answers read.
struct choice {
  u32 find_site;             // the object lookup by id
  int entry;                 // after the id is read
  int call_args;             // the lookup's argument
  int lookup;                // after the lookup's answer
  int object;                // after the record's address
  int object_done;           // after an object target's point and code
  int players;               // after the players' tests
  int player_done;           // after a player target's point and code
  u32 point;                 // the target point's three words in the part record
  s32 player_drop;           // a player is aimed at this far below its position
  s32 no_target;             // the code of an object that may not be aimed at, and of no admitted player
  bool keeps_lookup_answer;  // a negative lookup answer is the code as it is (else -1)
};

// The words of the object's way (the lookup's jal pair in), of the players'
// way, and of the whole choice: each way of `choose` declares the words of
// the steps it leaves out.
constexpr int object_words(const choice& c) { return c.call_args + 2 + c.lookup + c.object + c.object_done; }
constexpr int player_words(const choice& c) { return c.players + c.player_done; }
constexpr int choice_words(const choice& c) { return c.entry + object_words(c) + player_words(c); }

// The code of the target and its point: -1 or the routine's own "none",
// 0/1 a player, the id + 2 an object (whose record goes to *object when
// `object` is not null). An index outside the pool is the lookup's -1.
// False while an unwind passes.
[[nodiscard]] bool choose(const choice& c, u32 part, u32 root, s32* code, u32* object = nullptr);

}  // namespace target_choice
