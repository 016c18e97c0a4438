// Guest data of the light objects: pool objects that carry a light (colour,
// direction, two intensities) and hand it every frame to the player
// records' light blocks. The pool record's fields, the player records'
// light block, the float literals of the program's data, the routines of
// other parts of the program they call, and host helpers the routines of
// this topic share.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace light_objects {

using namespace object_record;  // the object record's shared layout

// ---- object pool ------------------------------------------------------------------------------
// Records are reached by object_pool::record. The light object's fields are
// the LIGHT_* fields of the object record's layout; a carrier is an ordinary
// pool object (OBJ_WORLD_POS, OBJ_WORLD_MATRIX) or a part record (PART_POS,
// PART_MATRIX). Of the flag word the handlers read OBJF_REMOVE and write
// OBJF_LINK_WORD, OBJF_ONE_FRAME and OBJF_HANDLER_MARK; a record that ends gets
// RECF_RELEASE.

// ---- player records --------------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::local_record;
using player_record::PR_FLAGS;
using prog::kPause;  // s16

using player_record::PR_LIGHT1;     // s16: first intensity
using player_record::PR_LIGHT2;     // s16: second intensity
using player_record::PR_LIGHT_X;    // u16: direction, angle about x
using player_record::PR_LIGHT_Y;    // u16: direction, angle about y
using player_record::PR_LIGHT_RGB;  // three bytes
using player_record::kPlayer1Bit;   // light group bit 2 of the object
using player_record::kPlayer2Bit;   // light group bit 3
using player_record::kPlayerBit;    // only records in play take the light

using prog::kMoverPosition;  // s32 T, read only

// ---- routines ----------------------------------------------------------------------------------
constexpr u32 kLightBody = 0x800A88A0u;     // (pool record)
constexpr u32 kLightHandler = 0x800A97A8u;  // (pool record)
constexpr u32 kMarkLight = 0x800A97F4u;     // (light block, pool record)
constexpr u32 kMarkLightHandler = 0x800A9C28u;
// Of other parts of the program.
using prog::kObjectUpdate;
using prog::kObjectSound;
using prog::kAngleMatrix;
using prog::kMatrixProduct;  // (B, A, D): D = A x B, Q14
using prog::kArctan;

// ---- float literals of the mark light ---------------------------------------------------------------
constexpr u32 kPastLastDivisor = 0x802C1478u;
constexpr u32 kBeforeFirstDivisor = 0x802C147Cu;
constexpr u32 kDirX = 0x802C1480u, kDirZ = 0x802C1484u;
constexpr u32 kHeadingK1 = 0x802C1488u, kHeadingK2 = 0x802C148Cu, kHeadingBound = 0x802C1490u;
constexpr u32 kElevationK1 = 0x802C1494u, kElevationK2 = 0x802C1498u, kElevationBound = 0x802C149Cu;
constexpr u32 kBrightDivisor = 0x802C14A0u;
constexpr u32 kBrightCutOff = 0x802C14A4u;
constexpr u32 kSeriesFactor = 0x802C14A8u;
constexpr u32 kSumFactor = 0x802C14ACu;
constexpr u32 kOvershootLimit = 0x802C14B0u;

// ---- shared steps ----------------------------------------------------------------------------------
// The conversion of a single to an unsigned word with a bound, low 16 bits:
// trunc(v - bound) with bit 31 set when bound <= v, else trunc(v).
inline u32 to_unsigned(g::fs v, g::fs bound, bool* bound_path) {
  *bound_path = g::le(bound, v);
  if (*bound_path) return u32(g::fs::trunc(v - bound)) | 0x80000000u;
  return u32(g::fs::trunc(v));
}

// The update and end test that both light handlers begin with: the flag
// word marked, then, unpaused, the object update (unless left out once or
// not wanted), bit 0x10000 and the skip halfword cleared, and the end test,
// which marks the pool record for release. Instructions of the steps, as
// each routine has them.
struct update_costs {
  int entry;      // up to and with the pause test
  int skip_test;  // the test of +0x29C
  int want_test;  // the test of +0x20
  int goes_on;    // clear and end test, object goes on
  int ended;      // clear, end test, release mark and the way to the return
  u32 site;       // the call of the object update
};
enum update_result { UPDATE_GOES_ON, UPDATE_PAUSED, UPDATE_ENDED, UPDATE_UNWOUND };
update_result update_and_end_test(u32 rec, const update_costs& c);

// The colour of the light object into a light block's three bytes: the
// low byte of halfword LIGHT_COLOUR, then bits 8-15 and 0-7 of its word.
inline void copy_colour(u32 rec, u32 rgb) {
  g::wr8(rgb, u8(g::rd16(rec + LIGHT_COLOUR)));
  g::wr8(rgb + 1, u8(g::rd32(rec + LIGHT_COLOUR) >> 8));
  g::wr8(rgb + 2, u8(g::rd32(rec + LIGHT_COLOUR)));
}

// The placement of a light object riding on a carrier (the pool record of
// +0xA0) or on a part record (+0xA2): world position, matrix and angles.
// A carrier found gone declares the rest of its variant left out.
enum placement { PLACED, CARRIER_GONE, PLACEMENT_UNWOUND };
placement attached_transform(u32 rec, bool part);
// The words of the two variants, by their ranges: the parent variant's 326,
// the part variant's 29 and 330. Two conversion tails of the part variant,
// 11 words each, also serve the parent variant: its words with them run 348,
// and a path through it leaves out the part variant's words less those 22.
constexpr int kParentVariantWords = 326, kPartVariantWords = 29 + 330, kSharedTailWords = 2 * 11;

}  // namespace light_objects
