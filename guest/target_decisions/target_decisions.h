// Guest data of the targeting decisions: the routines that choose which of
// the two players an object aims at, arm the aim receiver of the current
// record's chain and hand the same aim to the other cabinet in a link
// message. Record fields by role, the program's tables, the routines called,
// and the steps that several decisions share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/random/random.h"

namespace target_decisions {

using namespace object_record;  // the object record's shared layout
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;

// ---- object block (pool record + 24): the state block of guest/object_pool/record_layout.h,
// reached at block + in_block(FIELD). A keyed object keeps its target code in
// script register R0 (OBJ_SCRIPT_REGS): 0 none, -1 the local player, -2 the
// other player, else an aim index. An object fed by the link (OBJF_LINK_FED)
// takes no decision of its own; the timed commands mark their wait with
// OBJF_WAITING; a keyed object is used only with OBJF_TARGETABLE; the
// target-player bits DRAWF_TARGET_1/2 of OBJ_DRAW_FLAGS select the players.

// ---- pool record fields of the chain search and the aim receiver: a kind-2 record takes an aim
// while its PART_ROUTINE is non-zero; the aim is its order (PART_REQUESTS := 1, PART_ORDER_*).

// ---- player records ------------------------------------------------------------------------------
using player_record::PR_OFFSET_POINT;   // 3 x s32: the position block
using player_record::PR_OFFSET_ANGLES;  // 3 x s16 of the position block
using player_record::kOpenToShotsBit;
using player_record::kPlayerBit;
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;
using player_record::kLinkDrivenBit;

// ---- program data -------------------------------------------------------------------------------
using prog::kRequestRoutines;
using prog::kChanceScales;
using prog::kLinkSetting;                      // u8: setting byte 5 of the settings copy
constexpr u32 kNoTargetText = 0x802C3D58u;     // handed to the empty message routine
constexpr u32 kScaleFromScript = 0x802C1588u;  // float: aim offsets of script commands
constexpr u32 kScaleFromTable = 0x802C158Cu;   // float: aim offsets of aim tables

// ---- routines called ------------------------------------------------------------------------------
using prog::kLinkQueue;  // (encoder, block, completion, flags): queues a link message
using prog::kEncodeAction;
constexpr u32 kEncodeOrder = 0x800AD114u;   // aim order, 18 bytes
constexpr u32 kEncodeShort = 0x800AD874u;   // short aim order, 4 bytes
constexpr u32 kEncodeShortB = 0x800ADCA4u;  // short aim order from the second opcode table
constexpr u32 kEncode2F = 0x800ADA9Cu;      // link message 0x2F
constexpr u32 kAimFlags = 0x00020004u;      // priority 2, 4 frames, not acknowledged
constexpr u32 kOrderFlags = 0x00030003u;    // priority 3, 3 frames, not acknowledged

using prog::kActionHelper;
using prog::kEmptyDecision;
using prog::kFindByKey;  // (key): v0 = pool index of the keyed object, or -1
using prog::kActionRequest;
using prog::kAimNear;
using prog::kAimClose;
constexpr u32 kSpotDecision = 0x800BEE8Cu;  // (selector, object, chance word): v0 = target number or 0
constexpr u32 kTargetDecision = 0x800BFEF4u;
using random_gen::kRandomByteB;
using random_gen::kRandomByte;

// ---- shared steps -----------------------------------------------------------------------------------
// A player aim's point, held by the host while the routine builds its block.
struct point {
  u32 v[3];
};
inline point read_point(u32 a) { return {{g::rd32(a), g::rd32(a + 4), g::rd32(a + 8)}}; }
inline u32 obj_pool(u32 obj) { return obj - object_pool::REC_BLOCK; }
inline u32 local_index() { return g::rd32(player_record::kLocalIndex); }

// Chain search from the current record: the pool index of the first kind-2
// record with its PART_ROUTINE set in the current record's chain, -1 when the
// current record opens no chain, -2 at the next chain start or the end of the
// list, -3 at a record of any other kind than 1 and 2.
s32 chain_search();
// The player selection of the target-player bits.
u32 selection_of(u32 obj);
// Players (bit 0 player 0, bit 1 player 1) whose state word shares a bit of
// `selection` and has bit 15, and, with `check_key`, whose focus index
// equals the object's player key (a key of -1 admits either).
u32 admitted(u32 obj, u32 selection, bool check_key);
// Word of the aim word table for an aim index.
u32 aim_word(s32 index);
// The aim tag: the link id sign-extended, shifted left by 8, OR the aim sequence.
u32 aim_tag(u32 link_id, u32 seq);
// The aim receiver's point fields.
void write_point(u32 rcv, const point& p);
// Fills the 20-byte aim message block.
void fill_aim_block(u32 block, u32 code, const point& p, u32 index, u32 link_id);
// An aim order: what the receiver takes and the other cabinet is sent.
struct order {
  point p;
  u32 param, code_a, code_b;
};
// Arms the receiver with an aim order (aim code, tag, point, parameter, codes).
void arm_order(u32 rcv, u32 code, u32 tag, const order& o);
// Fills the aim order block: code, point, parameter, codes A and B, link id, sequence.
void fill_order_block(u32 block, u32 code, const order& o, u32 link_id, u32 seq);
// Queues a message; false while an unwind passes.
[[nodiscard]] bool queue(u32 site, u32 encoder, u32 block, u32 flags);
// The object's aim sequence moves on by one.
void next_sequence(u32 obj);
// A short aim order as a routine lays it out: its first address and the
// words each step holds beyond its estimate (the chain search 18, the
// arming 6, the block 3, the message 6, the sequence 2), its share of the
// routine's words no step names; the message's call follows from them.
struct short_copy {
  u32 at;
  int search, arming, block, message, sequence;
};
constexpr int short_words(const short_copy& c) {
  return 18 + 6 + 3 + 6 + 2 + c.search + c.arming + c.block + c.message + c.sequence;
}
// A short aim order with the sequence already read: the chain's receiver,
// when the search finds one, armed with `keep` and the aim tag; then `send`,
// the link id and the sequence in the message block at `block`, queued by
// `encoder` with the order flags, and the object's aim sequence set to
// seq + 1. False while an unwind passes.
[[nodiscard]] bool short_order(u32 obj, u32 keep, u32 send, u32 link_id, u32 seq, u32 block, u32 encoder,
                               const short_copy& c);

// The chance index moves one chance word on, held back by an end mark.
void chance_step(u32 obj);
inline constexpr int kChanceStepWords = 4 + 2 + 4 + 2;

// Timing of the wait-or-action script commands: what a call does.
enum gate { GATE_REST, GATE_FIRE, GATE_UNWIND };
// One call of the timing gate for a command of `size` bytes; the action
// helper is called at `helper_site`.
gate wait_or_action(u32 obj, u32 size, u32 helper_site);
// Its words, an estimate: the next command's pointer 5; a wait command's
// steps 18 (the flag's test 3, the load 4, the count 5, the end 6); an
// action command's 22 (the state's test 2, the start's call and test 9, a
// running action's test 4, its end 4, the trigger's test 3). Each path
// declares the steps it leaves out; the caller, the trigger's when it rests.
inline constexpr int kGateWait = 3 + 4 + 5 + 6;
inline constexpr int kGateAction = 2 + 6 + 3 + 4 + 4 + 3;
inline constexpr int kGateWords = 5 + kGateWait + kGateAction;

// After the gate: whether the command fires. The gate's answer is tested
// (`fire_test` words); an answer to fire then tests the object's link-fed
// flag (`flag_test` words), and an object the link feeds does not fire.
// A way that does not fire declares `decision`, the words of what firing
// runs, left out.
struct fire_step {
  int fire_test, flag_test, decision;
};
bool fires(u32 obj, gate gt, const fire_step& s);

// Target among two admitted players: the preferred one, else a coin toss
// (bit 0 set chooses player 0). -1 while an unwind passes.
s32 preferred_or_toss(u32 site);
// The choice among the admitted players before it: the tests for player 0
// alone 2 and player 1 alone 2; the preference 6 and the coin 4.
inline constexpr int kPreferredChoiceWords = 2 + 2 + 6 + 4;
// The target among the admitted players e (bit 0 player 0, bit 1 player 1,
// not 0): the one admitted, else the preferred one or a coin toss. -1 while
// an unwind passes.
s32 preferred_choice(u32 e, u32 site);
// A coin toss between two admitted players; -1 while an unwind passes.
s32 toss(u32 site);
// Variant 0, 1 or 2 of a chance word, drawn with one byte of the counter
// generator; -1 while an unwind passes.
s32 draw_variant(u32 chance_word, u32 site);
// Its words, an estimate: the byte's call 2, the threshold 6, the scaled
// chance 8, the first test 4, the second 3.
inline constexpr int kDrawVariantWords = 2 + 6 + 8 + 4 + 3;

// The variant aim's words, an estimate: the segment's test 3, the flag's
// test 2, the point from the position block 11 (its other player's branch 4),
// the point from the aim-point routine 10, the chain search 18, the arming
// 14, the block 9, the message 6.
inline constexpr int kVariantAimWords = 3 + 2 + 11 + 10 + 18 + 14 + 9 + 6;
// One copy of the variant aim as a routine lays it out (each routine that
// aims by a variant holds a copy for each variant): its first address and
// the words each step holds beyond the estimate above, its share of the
// routine's words that no step names. A path through the copy charges the
// share of each step it runs and declares the share of each step it leaves
// out; the call sites follow from the steps' words.
struct variant_copy {
  u32 at;
  int segment, flag, block_point, routine_point, search, arming, block, message;
};
// The words of a copy.
constexpr int copy_words(const variant_copy& c) {
  return kVariantAimWords + c.segment + c.flag + c.block_point + c.routine_point + c.search + c.arming + c.block +
         c.message;
}
enum variant_result { VARIANT_DONE, VARIANT_STOPPED, VARIANT_UNWIND };
// Aims the chain at target player t by variant v and queues the aim message;
// VARIANT_STOPPED when bit 31 of the flag word was found set before it acted.
variant_result variant_aim(u32 obj, u32 t, s32 v, u32 frame_sp, const variant_copy& c);

// The player aim's words, an estimate: the flag's test 3, the codes 5, the
// other player's branch 4, the point 3, the chain search 18, the arming 14,
// the block 9, the message 6.
inline constexpr int kPlayerAimWords = 3 + 5 + 4 + 3 + 18 + 14 + 9 + 6;
// A player aim as a routine lays it out: its first address and the words
// each step holds beyond the estimate above, its share of the routine's
// words that no step names (charged where the step runs, declared where a
// path leaves the step out). The message's call closes it.
struct player_aim_copy {
  u32 at;
  int flag, codes, branch, point, search, arming, block, message;
};
constexpr int aim_words(const player_aim_copy& c) {
  return kPlayerAimWords + c.flag + c.codes + c.branch + c.point + c.search + c.arming + c.block + c.message;
}
// Aims the chain at player t's position block and queues the aim message
// (the mirrored codes and indexes of a player aim); nothing with bit 31 of
// the flag word set. False while an unwind passes.
[[nodiscard]] bool player_aim(u32 obj, u32 t, u32 block, const player_aim_copy& c);

// A keyed aim's words, an estimate: the search's call 3, the index's test 3,
// the flags' test 5, the code's test 3, the aims (the code's test 4, the
// player aim, the point's call 6).
inline constexpr int kKeyedWords = 3 + 3 + 5 + 3 + 4 + kPlayerAimWords + 6;
// A keyed aim as a routine lays it out: its first address and each step's
// share (as a player aim's above); the player aim's own `at` is where the
// steps before it place it. The search's call closes its step, the point's
// call the aim's.
struct keyed_copy {
  u32 at;
  int search, index, flags, code, kind, point;
  player_aim_copy aim;
};
constexpr int keyed_words(const keyed_copy& c) {
  return kKeyedWords - kPlayerAimWords + c.search + c.index + c.flags + c.code + c.kind + c.point + aim_words(c.aim);
}
enum keyed_result { KEYED_NONE, KEYED_AIMED, KEYED_UNWIND };
// One repetition through the keyed object of `key`: by its target code, a
// player aim at the local (-1) or the other (-2) player, or an aim at the
// keyed object's point with `point_code`; KEYED_NONE when the key finds no
// object, the object may not be used or its code is 0.
keyed_result keyed_aim(u32 obj, u32 key, u32 point_code, u32 block, const keyed_copy& c);

// Frame layout of the routines that build an aim message: the block at
// +16, a three-word point buffer at +40.
enum : u32 { FRAME_BLOCK = 16, FRAME_POINT = 40 };

}  // namespace target_decisions
