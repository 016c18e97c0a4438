// Guest data of the amount popups: the pool record of a popup that shows an
// amount of +-1000 to +-10,000 in front of the camera for 40 frames, the
// words that block or end popups, and the constants of their motion and
// height scale.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/object_pool/record_layout.h"
#include "guest/program_addresses.h"

namespace amount_popups {

using g::fs;
using namespace object_record;
using object_pool::kPool;
using object_pool::kRecordSize;
using object_pool::kRecords;

// ---- the popup's record: the POP_* view of the object record (record_layout.h) ---------------
constexpr s32 kPopupKind = 13;
constexpr s32 kFrames = 40;
constexpr s32 kDepth = -773;  // the screen's depth; also its divisor
constexpr s32 kScreenHalfWidth = 160;
constexpr s32 kUpperRows = 121;         // y below this gets the y target
constexpr u32 kPositiveModels = 0x9F9;  // + amount / 1000
constexpr u32 kNegativeModels = 0x9EF;  // - amount / 1000

// ---- globals ---------------------------------------------------------------------------------
using prog::kLinkMode;    // s32: 0 unlinked
using prog::kStateLatch;  // word: with an unlinked cabinet, non-zero blocks popups
using prog::kGameFlags;   // byte: bit 3 blocks popups
constexpr u32 kBlockBit = 0x08;
using prog::kPause;                         // s16: popups stand still while set
constexpr u32 kNegativeFlag = 0x802CED0Cu;  // s16: cleared by a negative creation, set by its first run
using prog::kViewAngles;                    // three s16
using prog::kCameraOrigin;

// ---- constants in guest data (singles) ------------------------------------------------------------
constexpr u32 kSpringDistance = 0x802C21C8u;
constexpr u32 kSpringDamping = 0x802C21CCu;
// Scale, steady height, growth divisor, dip divisor and dip base, per sign.
struct draw_constants {
  u32 scale, steady, grow, dip, base;
};
constexpr draw_constants kPositiveDraw{0x802C21D0u, 0x802C21D4u, 0x802C21D8u, 0x802C21DCu, 0x802C21E0u};
constexpr draw_constants kNegativeDraw{0x802C21E4u, 0x802C21E8u, 0x802C21ECu, 0x802C21F0u, 0x802C21F4u};
constexpr u32 kTargetLeft = 0x802C21F8u;   // x target of a negative popup at x -160..-1
constexpr u32 kTargetRight = 0x802C21FCu;  // at x 0..160
constexpr u32 kTargetUp = 0x802C2200u;     // y target while y < 121

// ---- routines --------------------------------------------------------------------------------
using prog::kPointDisplay;
constexpr u32 kPositive = 0x801052BCu;  // (record)
constexpr u32 kNegative = 0x8010565Cu;  // (record)
using object_pool::kAlloc;              // v0 = index or -1
using prog::kAngleMatrix;               // (x, y, z, nine halfwords)
using prog::kModelPacket;               // (model, &position words, &Q14 matrix)

// The popup's frame: the world position and the matrix handed to the draw.
constexpr u32 kFrameSize = 72, kRaSlot = 64, kS0Slot = 56;
constexpr u32 kPosSlot = 16;     // three s32
constexpr u32 kMatrixSlot = 32;  // nine s16

// Signed division by 1000 and by 773 as the program does them: the high word
// of the product with the magic number, shifted, the sign word subtracted.
inline s32 div1000(s32 m) {
  gx::host_multiplies(1);  // the multiply-high: its 3 cycles beyond the instruction charged here
  g::charge(3);
  const s32 hi = s32((s64(m) * 0x10624DD3) >> 32);
  return (hi >> 6) - (m >> 31);
}
inline s32 div773(s32 w) {
  gx::host_multiplies(1);  // the multiply-high: its 3 cycles beyond the instruction charged here
  g::charge(3);
  const s32 hi = s32((s64(w) * 0x54C807F3) >> 32);
  return (hi >> 8) - (w >> 31);
}

}  // namespace amount_popups
