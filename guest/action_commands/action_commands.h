// Object script commands that set actions, values, colours, sounds and flag
// bits of the game's objects, and the helper through which object logic asks
// an object to play a new action. Shared addresses and the steps that
// several commands have in common.
#pragma once
#include "core/guest.h"
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/required_field.h"

namespace action_commands {

// The object action helper: (code, repeat count, options, block), v0 = -1.
using prog::kActionHelper;
constexpr u32 kActionNote = 0x802C3D7Cu;  // zero-terminated text printed for a flag word without bit 6

// Object script blocks: the block of pool record k.
using prog::kFirstBlock;
using object_pool::kRecordSize;
inline u32 block_of(s32 k) { return kFirstBlock + kRecordSize * u32(k); }

// Fields of an object script block: the state block of the object record
// (guest/object_pool/record_layout.h), at block + in_block(FIELD).
using namespace object_record;

// Player record fields.
using player_record::PR_POS;         // three words: point A
using player_record::PR_TARGET_POS;  // three words: point B, used while kStateSegmentBit is set
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using player_record::PR_POOL_INDEX;
using player_record::kFlags0;
using player_record::kFlags1;
using player_record::PR_FLAGS;

// Per-side flag bytes of the game-state block.
using prog::kSideFlags1;
using prog::kSideFlags2;

// Starts a change of the status display's gauge: (signed frames).
using prog::kGaugeChange;

// Coded messages of the object logic, also sent to the other cabinet for
// objects so flagged: (block, code) and (block, code, value); v0 < 0 when
// the link queue refused the message.
using prog::kRunBoth;
using prog::kRunBothArg;

// The link message queue: (encoder, argument, completion, flags), v0 < 0
// when refused. Mirrored commands send acknowledged messages of priority 0
// with a send limit of 32 frames.
using prog::kLinkQueue;
constexpr u32 kAcknowledged = 0x01000020u;

// A point carried into the frame of a pool object: (&point, index, &out).
using prog::kPointInFrame;

// Text window routines (attribute, print).
using prog::kWindowAttr;
using prog::kWindowPrint;

// The waiting run shared by the action commands that play an action a
// number of times: true when the command ends (the count has run out), false
// when it waits for the track's last frame or starts another pass (v0 := 0
// then). `at` is the address of the first step of the waiting run.
bool action_pass_done(u32 blk, u32 at);

// The selection mask of a command word (bit 8: kPlayer1Bit, bit 9: kPlayer2Bit).
inline u32 selection_mask(u32 w) {
  return ((w & 0x100u) ? player_record::kPlayer1Bit : 0u) | ((w & 0x200u) ? player_record::kPlayer2Bit : 0u);
}
// The side of a player flag word: 1, or 2 when its kSecondSetBit is set.
inline u32 side_of(u32 flags) { return (flags & player_record::kSecondSetBit) ? 2u : 1u; }
// The side set of the players that a command word selects: the OR of the
// sides of the two records whose flag words match the mask (0 for none).
// The split between the steps is an estimate: the mask and the two loads 8
// words; each selected record's side 5, its other side's value 1 of them
// left out; a record not selected leaves out all 5.
inline u32 side_set(u32 w) {
  const u32 mask = selection_mask(w);
  u32 s = 0;
  g::charge(8);
  auto side = [&](u32 x) {
    if (x & mask) {
      s |= side_of(x);
      g::charge(4);
      gx::skips(1);  // the other side's value
    } else {
      gx::skips(5);  // the record's side
    }
  };
  side(g::rd32(kFlags0));
  side(g::rd32(kFlags1));
  return s;
}
// Moves the script of `blk` past `size` bytes; v0 = the new pointer.
inline void step_script(u32 blk, u32 size) {
  const u32 p = g::rd32(blk + in_block(OBJ_SCRIPT_PC)) + size;
  g::wr32(blk + in_block(OBJ_SCRIPT_PC), p);
  g::r(g::V0, p);
}
// The same step in a routine charged by count: its load, add, store and move
// cost 4.
inline void advance_script(u32 blk, u32 size) {
  step_script(blk, size);
  g::charge(4);
}
// The end of a command that runs straight through its words, from `first` to
// its return's delay slot `last`: the script steps over `size` bytes and the
// routine's words are charged by their addresses.
struct straight_command {
  gx::required<u32> first, last, size;
};
inline void end_straight(u32 blk, const straight_command& c) {
  step_script(blk, c.size);
  gx::exit_stretch(c.first, c.last);
  g::ret();
}

// The link-send test: an object sends its mirrored commands unless its flag
// word has bit 4 set and bits 5 and 23 clear.
inline bool link_send_ok(u32 blk) {
  g::charge(5);
  return (g::rd32(blk + in_block(OBJ_STATE_FLAGS)) & 0x00800030u) != 0x10u;
}
// Word +0x370 of this cabinet's player record and of the other cabinet's:
// the index's load, the record's address by shifts and adds, the word's load
// (an estimate; the other's index takes one word more).
inline u32 local_flags() {
  g::charge(14);
  return g::rd32(player_record::record(g::rd32(player_record::kLocalIndex)) + PR_FLAGS);
}
inline u32 other_flags() {
  g::charge(15);
  return g::rd32(player_record::record(1u - g::rd32(player_record::kLocalIndex)) + PR_FLAGS);
}
// Queues an acknowledged link message whose encoder reads the argument
// block at `arg`; false while an unwind passes. v0 < 0: refused.
[[nodiscard]] inline bool queue_message(u32 encoder, u32 arg, u32 site) {
  return gx::call4(kLinkQueue, site, encoder, arg, 0, kAcknowledged);
}

// A command mirrored on both cabinets: when the object passes the link-send
// test and the other cabinet's player is selected, `fill(arg)` writes the
// argument block and the message is queued; a refused message ends the run
// with its answer in v0 and nothing done. Then, when this cabinet's player is
// selected, `local(site)` acts here with its call at `site`; the script moves
// on by `size`. False while an unwind passes. The steps are the routine's
// layout's (`lay`, a gx::laid_member), in their order from the link test on:
// "send_test", "other_test", "message" (the block `fill` writes and the
// queue's moves), "message_call", "answer_test", "local_test", "local" (what
// `local` charges before its call), "local_call" and "step"; each is charged
// with its share where it runs, and a path that passes one declares it left
// out.
template <class Lay, class Fill, class Local>
[[nodiscard]] bool mirrored_command(const Lay& lay, u32 blk, u32 mask, u32 encoder, u32 arg, u32 size, Fill fill,
                                    Local local) {
  lay.lead("send_test");  // its share; the test charges its own words
  if (!link_send_ok(blk)) {
    lay.skip("other_test", "answer_test");  // the other record's test and the message
  } else {
    lay.lead("other_test");  // its share; the record's word charges its own words
    if (!(other_flags() & mask)) {
      lay.skip("message", "answer_test");
    } else {
      lay.lead("message");  // its share; `fill` and the queue's moves charge its words
      fill(arg);
      if (!queue_message(encoder, arg, lay.at("message_call"))) return false;
      g::pc(lay.at("answer_test"));
      lay.run("answer_test");
      if (s32(g::r(g::V0)) < 0) {
        lay.skip("local_test", "step");  // the local step and the pointer's step
        return true;
      }
    }
  }
  g::pc(lay.at("local_test"));
  lay.lead("local_test");  // its share; the record's word charges its own words
  if (local_flags() & mask) {
    lay.lead("local");  // its share; the local step charges its own words
    if (!local(lay.at("local_call"))) return false;
  } else {
    lay.skip("local", "local_call");
  }
  g::pc(lay.at("step"));
  lay.lead("step");  // its share; the step charges its own words
  advance_script(blk, size);
  return true;
}

}  // namespace action_commands
