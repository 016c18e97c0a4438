// Guest data of the module of commanded swings and player aimers: objects
// whose y angle swings out from a rest angle and back on command (the eight
// swing groups), carried objects that swing or turn toward a player, and
// attached parts that aim up and down at a player. Record fields, globals,
// constants, the routines called and the steps the handlers share.
#pragma once
#include "guest/carried_objects/carried_objects.h"
#include "guest/carrier_placed_objects/carrier_placed_objects.h"
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace swings_and_aims {

using namespace object_record;  // the object record's shared layout
using g::fr;
using g::fs;

// ---- swinging objects -------------------------------------------------------------------------
// The swing state SWINGING_STATE with its SWINGING_* bits, SWINGING_RATE and
// SWINGING_REST: views of the layout. The angle that swings and turns is
// OBJ_LOCAL_ANGLE_Y.
constexpr u32 kSwingLimit = 0x3F00;  // largest offset of a swing out
constexpr u32 kSwingOutRate = 0x0580, kSwingBackRate = 0x0480;
constexpr u32 kSwingSoundSwitch = 4;  // offset of the switch in the current sound set
constexpr u32 kSwingSound = 0x4A;

// The swing command table: eight entries {command, hold count}, one per group.
constexpr u32 kSwingCommands = 0x802D28C0u;
constexpr s32 CMD_BACK = 0, CMD_OUT = 1, CMD_TAKEN = -1;
inline u32 swing_entry(u32 group) { return kSwingCommands + 8u * group; }
// The swing request bits: bit 27 - k of the game-state word for group k.
using prog::kPartCommandWord;
inline u32 swing_request_bit(u32 group) { return 0x08000000u >> group; }

// ---- aiming ---------------------------------------------------------------------------------------
// The object's type OBJ_ANNOUNCE: kSideKind keeps the turn at or below 0,
// all others at or above 0.
// OBJ_DRAW_FLAGS is the aim-control halfword: DRAWF_AIMING, the player selectors
// DRAWF_TARGET_1/2 and the draw-builder bit DRAWF_ALT_BUILDER. The aiming
// object keeps its blink timer in the four halfwords at REC_WORK.
constexpr u32 kSideKind = 459;
using player_record::kPlayerBit;   // player flags: bit that must be set as well
using player_record::kPlayer1Bit;  // player flags: picked by DRAWF_TARGET_1
using player_record::kPlayer2Bit;  // player flags: picked by DRAWF_TARGET_2
constexpr u32 kThirdBuilderA3 = 15, kThirdBuilderArg5 = 0x060E;

// The one player the aim-control halfword picks: 0 or 1, or -1 when no
// player or both qualify.
int aimed_player(u32 aim_control);

// Float-to-unsigned conversion of the arctangent's result f0 with the
// multiplier at k, the divisor at k + 4 and the threshold at k + 8: the low
// 16 bits of the converted word.
u16 angle_of(fs f0, u32 k);

// ---- attached parts ---------------------------------------------------------------------------------
// AIMED_PART_FIRST_RUN (a view of the layout): 0 until the first call.
// PART_OWNER is the part's root record, PART_PARENT the record it hangs on
// (the root itself, or another part).
constexpr u32 kFirstOffsetY = 0x1AC0;

// ---- constants in the small-data area -----------------------------------------------------------
constexpr u32 kSwingingConsts = 0x802C2320u;  // 26 floats of the swinging carried object
constexpr u32 kAimingConsts = 0x802C23A0u;    // 26 floats of the aiming carried object
constexpr u32 kYAimConsts = 0x802C2390u;      // scale, multiplier, divisor, threshold
constexpr u32 kXAimConsts = 0x802C2408u;      // the same for the attached part's aim
constexpr u32 kPartScale = 0x802C2418u;       // scale of a matrix element in the part's placement

// ---- routines ---------------------------------------------------------------------------------------
constexpr u32 kSwingCommandStep = 0x80108210u;  // (record, standing request, group)
constexpr u32 kSwingMotionStep = 0x8010837Cu;   // (record)
constexpr u32 kSwingingObject = 0x80108510u;    // (record): update, swing, place, draw
constexpr u32 kYAimStep = 0x80109A00u;          // (record)
constexpr u32 kXAimStep = 0x8010AB10u;          // (part, root + 24)
using carried_objects::kBlinkTimer;             // (record, &timer): counts down, draws the marker model
using prog::kArctan;
using prog::kAngleMatrix;
using prog::kMatrixProduct;
using prog::kModelPacket;
using prog::kModelPacketAlt;
using prog::kModelPacketThird;
using prog::kObjectUpdate;
using prog::kPause;
using prog::kRotYXZ;
using prog::kSoundCodePick;
using prog::kSoundRequest;
using prog::kSoundSet;

// A pool index the program reads from a record: outside the pool it names
// no record and counts as none (-1).
inline s32 pool_index_at(u32 addr) { return object_pool::pool_index(g::rds16(addr)); }

// ---- the carried objects' placement --------------------------------------------------------------
// The two carried objects of this module run the same stages: the update and
// removal test, the local matrix, the world transform from the parent or a
// kind-2 link record (or their own values), the world angles, and a detach
// when the carrier goes. A layout gives each one's addresses.
struct carried_layout {
  u32 consts;                   // the 26 floats
  u32 pause_read, update_call;  // guest pcs
  u32 swing_call;               // the swing motion step after the update, 0 none
  u32 matrix_call, parent_place, parent_product, link_place, link_product;
  u32 parent_atan[4], link_atan[4];  // the arctangent calls of the two angle steps
  bool parent_flags;                 // takes the parent's aim-control halfword
  carrier_placed_objects::stage_words words;
};
enum carried_flow { CARRIED_UNWIND, CARRIED_REMOVED, CARRIED_PLACED };
// Runs the stages on the record from the pause test up to the member's own
// last stage. `parent_flags` receives the parent's aim-control halfword on
// the carried paths (0 on the others) when the layout asks for it.
carried_flow place_carried(const carried_layout& L, u32 rec, u32& parent_flags);

// The callee-saved registers a frame keeps: s0 .. s(n-1) from `s0_slot` up
// in steps of 4, f20 and f22 at their slots.
struct saves {
  u32 s0_slot;
  int count;
  u32 f20_slot, f22_slot;
};
void keep(const gx::frame& fr, const saves& s);
void restore(const gx::frame& fr, const saves& s);

}  // namespace swings_and_aims
