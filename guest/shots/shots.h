// Guest data of the game's shots and their effects: the fields of the pool
// records that the spawners fill and the shot handlers run, the globals and
// routines they use, and the steps that several spawners and handlers share
// (record set-up, the player match, the offset point, the random turn of an
// effect's matrix, the positioned sound).
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/pose_maths/pose_maths.h"

namespace shots {

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- records ----------------------------------------------------------------------------------
using object_pool::kPool;
inline u32 pool_record(s32 index) { return object_pool::record(index); }

constexpr u32 kFlagMark = object_pool::RECF_DEFERRED;  // 0x4000 on every record spawned here
constexpr u32 kFlagRelease = object_pool::RECF_RELEASE;

// The records: the spawning part's order and point table (PART_*), the
// moving shot (FLIGHT_*), the kind-5 effect beside it (SEQ_*), all in the
// object record's shared layout.

// Player record fields.
using player_record::PR_TARGET_POS;     // three words: the eye position of a shot at the player
using player_record::PR_TARGET_ANGLES;  // three halfwords
using player_record::PR_OFFSET_STEP;    // three words: the drift of a shot at the player
using player_record::kRecords;
using player_record::kRecord1;

// ---- globals and data ------------------------------------------------------------------------
using prog::kPause;
using prog::kSoundSet;
using player_record::kLocalIndex;
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;
using player_record::PR_STATE;
using player_record::kStateSegmentBit;
using prog::kCameraOrigin;  // three s32
using prog::kViewMatrix;
using prog::kSineTable;   // Q14 sine table, uncached alias
using prog::kStillDrift;  // three words

// ---- routines ---------------------------------------------------------------------------------
using object_pool::kAlloc;
using prog::kPointTransform;  // (matrix, vector, translation, result)
using prog::kMatrixProduct;   // (B, A, P): P = A x B
using prog::kRotXYZ;
using prog::kAngleMatrix;    // (x, y, z, nine halfwords), Rz.Rx.Ry
using prog::kSoundCodePick;  // (code): v0 = the code to request
using prog::kSoundRequest;   // (code, position, delay, owner)
using prog::kRandomByte;
using prog::kParentFrame;
using prog::kModelPacket;  // (model, position, matrix)
using prog::kArctan;       // f0 = atan2(f12, f14)
using prog::kEyeProject;
using prog::kCameraProject;
using prog::kRegisterCallback;
using prog::kFadingSpringShake;
using prog::kTimedFlash;      // (colour, frames)
using prog::kFadeDown;        // (colour, frames)
using prog::kPlayerHitEvent;  // (player record, event code)
using prog::kShotAtLocal;

// Handlers stored in new records.
using prog::kCarriedLaunch;
using prog::kAttach2;
using prog::kSequenceDraw;
using prog::kPicker;
constexpr u32 kImpact = 0x80076720u;        // impact effect spawner (drawn shots)
constexpr u32 kImpactThrown = 0x80078DACu;  // impact effect spawner (thrown projectiles)
constexpr u32 kAimedShot = 0x80077588u;     // kind-10 handler
constexpr u32 kBallistic = 0x80079154u;     // kind-12 handler
constexpr u32 kLauncher = 0x80079668u;      // (parent, model)

// ---- shared steps ------------------------------------------------------------------------------
inline s16 sine(s32 angle) { return g::rds16(kSineTable + 2u * (u32(angle) & 0xFFFFu)); }
inline s16 cosine(s32 angle) { return sine(angle + 0x4000); }
inline s32 mul(s32 a, s32 b) { return s32(u32(a) * u32(b)); }
inline s32 sra14(s32 v) { return v >> 14; }
inline bool sound_on() { return g::rds16(g::rd32(kSoundSet) + 4) != 0; }

// A new pool record's header: own index, flags 0x4000, the kind, the four
// work halfwords cleared.
void record_header(u32 rec, s32 index, u16 kind);
// Allocates a record at the call `site`: *index = the pool index (negative
// when the pool is empty). False while an unwind passes.
[[nodiscard]] bool allocate(u32 site, s32* index);
// Whether the shooting part hangs on a record: its owner index tested
// against the pool. A part whose owner lies outside it names no record to
// aim from, tag, follow or take events from, and the shot and effect
// routines then do nothing (no record allocated, no sound or event, the
// part as it stands).
inline bool shooter_owned(u32 par) {
  if (object_pool::in_pool(g::rds16(par + PART_OWNER))) return true;
  g::charge(4);
  return false;
}
// Picks a code for `sound` and requests it at `pos` with no delay for
// `owner`: calls at `pick_site` and `request_site`. Between the two calls
// stand the code's sign extension (2 words) and the request's argument moves
// that fit before its jal (the owner's sits in its delay slot where the sites
// leave room for three). False while an unwind passes.
[[nodiscard]] bool positioned_sound(u32 sound, u32 pos, u32 owner, u32 pick_site, u32 request_site);
// The players that a linked record selects: -1 none, 0, 1, 2 both. Its
// words, charged by it.
constexpr int kPlayerMatchWords = 34;
s32 player_match(u32 linked);
// True when the target code names this cabinet's player (2 either cabinet,
// 3 player 0, 4 player 1).
bool target_is_local(s32 code);
// Next offset point of the parent: the counter wraps at `entries`, the entry
// is written as three words at `dest` and the counter stored one higher. Its
// words, charged by it.
constexpr int kNextOffsetWords = 22;
void next_offset(u32 parent, s32 entries, u32 dest);
// The random turn of an effect: byte r gives the angle (r - 128) x 64; the
// effect's matrix is the rows (c, 0, s), (-s, 0, c), (0, -1, 0) times the
// parent's matrix.
void turned_matrix(u32 parent_matrix, u32 dest, u32 random_byte);
// The three-way switch on a parent's target code 3..8 that chooses a shot's
// drift vector: table words naming `to_p0`, `to_p1` or `join`; any other
// word goes to the core's jump (false: the routine ends there).
struct drift_switch {
  u32 table, to_p0, to_p1, join;
};
[[nodiscard]] bool choose_drift(const drift_switch& sw, u32 parent, u32 shot);
// The moving shot that a parent spawns with its linked record's pose: a pool
// record of `kind` with the first-step handler, the drift chosen by the
// target code, the parent's point and test routine, the players the linked
// record selects, placed at an offset point of the parent (the next of
// `entries` by the parent's counter, or with `entries` 0 the first entry
// without a counter), a positioned sound, and the pose copy.
//
// The shot's steps charge by the places the sites give: between two calls
// (and between the allocation and the switch's first continuation) each
// step charges its estimate, its words what the stretch leaves. Where
// several steps share a stretch (from the join to the transform's call, and
// from there to the code pick's), the stretch is laid out by their
// estimates (shot_to_transform, shot_to_pick), each plan its own layouts
// (laid_shot); `end_site` is the caller's next call, after the shot's
// handler store.
struct shot_plan {
  u16 kind, model;
  drift_switch sw;
  bool parent_index;  // +172 := the parent's index
  s32 entries;
  u32 sound;
  bool linked_owner;  // the sound's owner: the linked record's id, else 0x10000
  u32 alloc_site, transform_site, pick_site, request_site, place_site, end_site;
  gx::layout to_transform = {}, to_pick = {};  // laid_shot
};
// From the join to the transform's call: the copies of the parent's point,
// test routine and (where the plan has it) index, estimated at 16; the
// players' match; the offset point, by the counter's walk or, without a
// counter, the first entry's copy (estimated at 8); and the transform's four
// moves. The copies and the first entry's share the words the others leave.
consteval gx::layout shot_to_transform(u32 join, u32 transform_site, bool counted) {
  const gx::step steps[] = {
      {.name = "copies", .words = 16},
      {.name = "players", .fixed = kPlayerMatchWords},
      {.name = "walk", .fixed = counted ? kNextOffsetWords : 0},
      {.name = "first_entry", .words = counted ? 0 : 8},
      {.name = "transform_moves", .fixed = 4},
  };
  return gx::lay_out({.first = join, .last = transform_site - 4}, steps);
}
// From the transform's pair to the code pick's call: the linked record's id
// (estimated at 5, where it is the sound's owner), the sound set's test
// (estimated at 3: the kind-7 and kind-8 shots hold it and the pick's move
// in four words) and the pick's move.
consteval gx::layout shot_to_pick(u32 transform_site, u32 pick_site, bool linked_owner) {
  const gx::step steps[] = {
      {.name = "owner", .words = linked_owner ? 5 : 0},
      {.name = "sound_test", .words = 3},
      {.name = "pick_move", .fixed = 1},
  };
  return gx::lay_out({.first = transform_site + 8, .last = pick_site - 4}, steps);
}
// The plan with its stretches laid out, worked out when the program is
// compiled.
consteval shot_plan laid_shot(shot_plan p) {
  p.to_transform = shot_to_transform(p.sw.join, p.transform_site, p.entries > 0);
  p.to_pick = shot_to_pick(p.transform_site, p.pick_site, p.linked_owner);
  return p;
}
enum shot_result { SHOT_UNWIND, SHOT_NONE, SHOT_MADE };
// `vec` is where the offset vector is kept (0: the shot's +132); *shot gets
// the record's address.
shot_result spawn_shot(const shot_plan& sp, u32 parent, u32 vec, u32* shot);
// A path that makes no shot declares the shot's steps left out.

void follow_effect(u32 e, s32 index, u16 follow, u32 seq);
void effect_at_shot(u32 e, u32 shot);

// A single converted to an unsigned word by the compiler's rule (threshold
// subtracted and bit 31 set at or above it).
inline u32 to_unsigned(fs v, fs threshold) {
  return pose_maths::unsigned_word(v, threshold, {.split_charge = 0, .plain_charge = 0});
}
// A word's low 24 bits as a signed number, converted to a single.
inline fr low24(u32 w) { return fs::cvt(s32(w << 8) >> 8); }
FS_SEQUENCED(square_sum);
// Squared length by the guest's grouping (x·x + y·y) + z·z.
inline fr square_sum(fs x, fs y, fs z) {
  const fs xx = x * x;
  const fs yy = y * y;
  const fs s = xx + yy;
  const fs zz = z * z;
  return s + zz;
}
// Square root of a sum that may be negative: 0.0 then.
inline fr root_or_zero(fs s) { return fr(g::lt(s, fs::of_bits(0)) ? fs::of_bits(0) : fs::sqrt(s)); }

}  // namespace shots
