// Guest data of the flight records: pool records of kinds 6 to 11 that a
// creator builds from a caller record, that wait (carried on a parent record
// or not) for their launch countdown, are aimed at a destination point and
// then fly there under one of four flight handlers. The field names of the
// flight record, the parent frames, the caller and linked records and the
// kind-5 record beside each flight, and the steps several routines share.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace flights {

using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

using namespace object_record;  // the object record's shared layout

using g::fr;
using g::fs;

// ---- flight record (kinds 6-11): FLIGHT_* of the object record's layout -----------------------
constexpr u16 kReleaseBit = 0x8000;

// ---- parent frames (by the parent's kind) --------------------------------------------------
constexpr u32 kCarryStop = 0x08000000u;

// ---- caller record of the creators: a part record (PART_POINT_TABLE, PART_OWNER the
// linked record, PART_POS, PART_MATRIX, PART_POINT_ENTRY, the order's code,
// point and word); the kind-5 record beside each new flight record: SEQ_*.
// Player records: PR_OFFSET_STEP serves as a drift vector.
using player_record::PR_OFFSET_STEP;
using player_record::kPlayerBit;
using player_record::kPlayer1Bit;
using player_record::kPlayer2Bit;

// ---- globals and data of the program ---------------------------------------------------------
using prog::kCameraOrigin;                    // three s32: the view origin
using prog::kSineTable;                       // 65,537 Q14 halfwords (uncached view)
using prog::kStillDrift;                      // drift vector of the program's data
constexpr u32 kCountdownTable = 0x8011B528u;  // six code addresses, kinds 6..11 (uncarried)
constexpr u32 kCarriedTable = 0x8011B540u;    // six code addresses, kinds 6..11 (carried)
using prog::kDescriptorPlain;
constexpr u32 kDescriptorScaled = 0x8014DF8Cu;
constexpr u32 kDescriptorScaledB = 0x8014E008u;
constexpr u16 kModelPlain = 0x0E1E, kModelScaled = 0x11E0;

// Floats of the program's data.
constexpr u32 kFreeLimits = 0x802C0BB0u;  // twelve: U, L of +96, +100, +104, +108, +112, +116
constexpr u32 kFreeDrag = 0x802C0BE0u;
constexpr u32 kTimedDrag = 0x802C0BE4u;
constexpr u32 kTimedElevation = 0x802C0BE8u;  // multiplier, divisor, threshold
constexpr u32 kTimedHeading = 0x802C0BF4u;    // multiplier, divisor, threshold
constexpr u32 kCarryScale1 = 0x802C0C00u, kCarryScale2 = 0x802C0C04u;
constexpr u32 kLocalScale = 0x802C0C94u;

// ---- routines ----------------------------------------------------------------------------------
constexpr u32 kFreeFlight = 0x80070820u;
constexpr u32 kTimedFlight = 0x80070CBCu;
constexpr u32 kCountdown = 0x80071298u;
using prog::kCarriedLaunch;
using prog::kParentFrame;
constexpr u32 kSpinFlight = 0x80076CACu;   // flight handler of the kind handlers' topic
constexpr u32 kPlainFlight = 0x80078240u;  // flight handler of the kind handlers' topic
using prog::kAttach2;
using prog::kModelPacket;  // (model, &position words, &Q14 matrix)
using prog::kArctan;
using prog::kMatrixProduct;
using prog::kPointTransform;
using prog::kSoundCodePick;  // (cue): v0 = sound code

// ---- small steps -------------------------------------------------------------------------------
inline bool paused() { return g::rds16(prog::kPause) != 0; }
inline fs zero() { return fs::of_bits(0); }
inline fr cvt(s32 v) { return fs::cvt(v); }
// Square root, 0 for a sum below 0 (ordered compare first).
inline fr sqrt0(fs v) { return fr(g::lt(v, zero()) ? zero() : fs::sqrt(v)); }
// Sine and cosine of a 16-bit angle from the table.
inline s32 sine(u32 a) { return g::rds16(kSineTable + 2 * (a & 0xFFFFu)); }
inline s32 cosine(u32 a) { return sine(a + 0x4000u); }
// 32-bit product and the arithmetic shift by 14 of a 32-bit sum.
// Each is a MULT: counted for the charge check, its 3 cycles beyond the instruction charged here.
inline u32 mul(s32 a, s32 b) {
  gx::host_multiplies(1);
  g::charge(3);
  return u32(a) * u32(b);
}
inline s32 q14(u32 v) { return s32(v) >> 14; }
// The low 24 bits of a word, sign-extended.
inline s32 low24(u32 v) { return s32(v << 8) >> 8; }
inline void add16(u32 a, u32 d) { g::wr16(a, u16(g::rd16(a) + d)); }
inline void set_bits16(u32 a, u16 bits) { g::wr16(a, u16(g::rd16(a) | bits)); }

// Float to an angle word: at or above the threshold the excess truncated with
// bit 31 set, below it the value truncated; the low 16 bits.
u16 angle_word(fs v, u32 threshold);
FS_SEQUENCED(arctan_angle);
// The angle of (x, y) through the arctangent (call at `site`), scaled by the
// multiplier and divisor at `k` and converted with the threshold at k + 8.
// False while an unwind passes.
bool arctan_angle(fs y, fs x, u32 k, u32 site, u16* out);
// The drift vector added to the destination point, read afresh per axis.
void drift_destination(u32 rec);
// The draw matrix of the three angles (elevation, heading, spin) at `at`.
void draw_matrix(u32 rec, u32 at);
// The model drawn at the integer position with the matrix at `mat`.
bool draw_model(u32 rec, u32 mat, u32 site);

// The launch that aims a carried record and installs its flight handler.
// Blocks 1a and 1b end in a shared tail after the distance's test.
enum launch_tail { TAIL_OWN, TAIL_FIRST, TAIL_SECOND };
struct launch_block {
  u32 distance;            // per-frame distance
  u32 elevation, heading;  // multiplier, divisor, threshold each
  s32 cap;                 // frame cap
  u32 handler;
  bool speed;  // stores the speed +80
  u32 elevation_site, heading_site, handler_site;
  launch_tail tail;
};
bool launch(u32 rec, const launch_block& b);

// An object creator: a flight record and a kind-5 record from a caller.
enum creator_point { POINT_STACK, POINT_RECORD, POINT_CYCLE };
// The kind-5 matrix: rows (c row 0 + s row 2, c row 2 - s row 0, -row 1)
// built in place, or a local turning matrix times the caller's (the
// product routine), turned the other way and mirrored, or plainly turned.
enum creator_turn { TURN_ROWS, TURN_PRODUCT_MIRRORED, TURN_PRODUCT };
enum creator_result { RESULT_LEFT, RESULT_SELECTOR, RESULT_ONE };
struct creator {
  u32 start;
  u32 frame, ra_slot, s_slots[4];  // s0..s3 slots (0: not kept)
  u16 kind;
  u32 table, first_player, second_player, join;
  u16 cue;
  bool owner_linked;  // the sound's owner is the linked record's id (else 0x10000)
  creator_point point;
  bool launcher;  // +172 := the caller's index
  creator_turn turn;
  u32 turn_at;       // stack offset of the local turning matrix
  bool link_first;   // kind-5 +24 := the linked index at once (else the caller's)
  bool link_at_end;  // kind-5 +24 := the linked index after a scaling block
  bool sqrt_guard;   // the distance square root tested against 0 first
  u32 consts[3];     // K0..K3 of the selectors 2, 3, 4
  u32 scaled_descriptor;
  creator_result result;
  u32 last;           // the routine's last word, the delay slot of its return
  u32 tail_at;        // where the choice of the scaling block starts
  bool three_blocks;  // a scaling block per selector 2, 3 and 4 (else one)
  u32 exit_at;
  u32 alloc_site, transform_site, voice_site, request_site, parent_site, alloc2_site, random_site, product_site;
};
void create(const creator& c);

}  // namespace flights
