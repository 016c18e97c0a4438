// The target a multi-part object's root names for its aiming parts: an object
// by its id (OBJ_TARGET_ID 0 and up), or else the one player the root admits.
// The steps every aiming routine shares are here; each routine passes its own
// call site, charges, target field and answers.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/player_selection.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace target_choice {

using player_record::kPlayerBit;  // in PR_FLAGS: the player can be aimed at

// The player the root admits: a player qualifies when its PR_FLAGS has one of
// the root's side bits and kPlayerBit, and its PR_POOL_INDEX equals the
// root's OBJ_BOUND_INDEX (any player when that is -1). Exactly one must
// qualify: 0 or 1, else -1. Reads only; no charge.
s32 admitted_player(u32 root);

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
