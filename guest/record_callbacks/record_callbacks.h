// Guest data of the per-frame callback slot of this cabinet's player record
// and of the view-shake routines that run in it: the record's fields, the
// amplitude and pattern tables and scale literals in the program's data, the
// routines of other parts of the program they call, and the offset
// application that all six shakes end with.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"

namespace record_callbacks {

// ---- player records ----------------------------------------------------------------------
using player_record::kRecords;
using player_record::kRecordSize;
using player_record::kLocalIndex;
using player_record::local_record;
using player_record::PR_ANGLES;
using player_record::PR_CALLBACK;
using player_record::PR_CALLBACK_COUNT;
using player_record::PR_CALLBACK_LIMIT;
using player_record::PR_POS;
using player_record::PR_STATE;
using prog::kPause;  // s16: non-zero while paused

// This cabinet's record, formed as the program forms it (32-bit wrap).

using player_record::PR_CB_OFFSET;
using player_record::PR_CB_RATE;
using player_record::kStateCallbackBit;

// ---- routines --------------------------------------------------------------------------------
using prog::kRegisterCallback;
constexpr u32 kNoCallback = 0x800A78A8u;  // empty
constexpr u32 kRandomSpringShake = 0x800A78B0u;
using prog::kWaveShake;
using prog::kFadingSpringShake;
using prog::kFiveStepShake;
constexpr u32 kNineStepShake = 0x800A83F0u;
using prog::kSixStepShake;
// Of other parts of the program.
using prog::kAngleMatrix;
using prog::kRandomByte;

// ---- guest data ----------------------------------------------------------------------------------
constexpr u32 kSpringOpening = 0x8023F460u;  // 9 unsigned bytes, frames 0..8
constexpr u32 kSpringCycle = 0x8023F46Cu;    // 16 unsigned bytes, from frame 40 on
constexpr u32 kWaveTable = 0x8023F47Cu;      // 12 signed bytes
constexpr u32 kFadingTable = 0x8023F488u;    // 16 unsigned bytes
constexpr u32 kFiveY = 0x8023F498u;          // 5 signed bytes each
constexpr u32 kFiveX = 0x8023F4A0u;
constexpr u32 kNineX = 0x8023F4A8u;  // 9 signed bytes
constexpr u32 kSixY = 0x8023F4B4u;   // 6 signed bytes each
constexpr u32 kSixX = 0x8023F4BCu;
// Scale singles of the offset application, one per shake.
constexpr u32 kScaleRandomSpring = 0x802C13F0u;
constexpr u32 kScaleWave = 0x802C13F4u;
constexpr u32 kScaleFadingSpring = 0x802C13F8u;
constexpr u32 kScaleFiveStep = 0x802C13FCu;
constexpr u32 kScaleNineStep = 0x802C1400u;
constexpr u32 kScaleSixStep = 0x802C1404u;

// Instructions of the offset application after its matrix call, up to the
// return of the routine: with ra and s0 kept, and with ra and s0-s3 kept
// (the return itself is charged by the caller's call).
constexpr int kApplyTailShort = 97;
constexpr int kApplyTailLong = 100;

// The closing step of every shake: the matrix of the record's angles built
// at `matrix` (a3) by the call at `site`, then each position word moved by
// the offset +0xC4..+0xCC along the matrix rows scaled by the single at
// `scale_at`, through single precision. False while an unwind passes.
bool apply_offset(u32 rec, u32 matrix, u32 scale_at, u32 site, int tail);

// Signed division by 100 as the program does it: the high word of the
// product with 0x51EB851F shifted right by 5, less the dividend's sign.
inline s32 div100(s32 x) {
  g::mult(u32(x), 0x51EB851Fu);
  return (s32(g::hi()) >> 5) - (x >> 31);
}

// The quotient n / length of a shake, with the checks the program makes
// after the divide (at `at`, the break 6 at at + 0x20): a branch over break 7
// for a divisor of 0, then the test of the divisor for -1 and, on -1, of the
// dividend for 0x80000000 over break 6. The 40 charged with the divide (its
// cycles and 5 words: the divide, the branch, the -1's load and test, the
// high word's load) hold the path of a divisor other than 0 and -1; the
// layout of the checks is an estimate. A divisor of 0 runs the divide and
// the branch before break 7 (at at + 8), the -1's test after it.
inline s32 length_quotient(u32 n, s32 length, u32 at) {
  if (length == 0) {
    g::pc(at);
    g::div(n, 0);
    g::charge(36 + 1);  // the divide and the branch
    g::pc(at + 8);
    gx::brk(7);
    g::charge(1 + 3);  // break 7, the -1's load and test, the high word's load
    gx::skips(3);      // the dividend's test and break 6
    return s32(g::lo());
  }
  const s32 q = gx::div_checked(n, u32(length), at, 40, at + 0x20);
  if (length == -1) {
    const bool breaks = n == 0x80000000u;
    g::charge(breaks ? 3 : 2);  // the dividend's test (and break 6)
    gx::skips(breaks ? 1 : 2);  // break 7 (and break 6)
  } else {
    gx::skips(4);  // break 7, the dividend's test and break 6
  }
  return q;
}

// The frame of a shake: ra and the callee-saved registers it keeps, at
// their slots (slot of ra first, then s0, s1, ... at the slots given).
struct shake_frame {
  gx::frame fr;
  const u32* slots;
  int n;
  shake_frame(u32 size, int ra_slot, const u32* s_slots, int count) : fr(size, ra_slot), slots(s_slots), n(count) {
    for (int i = 0; i < n; ++i) fr.keep(g::S0 + i, slots[i]);
  }
  u32 sp() const { return fr.sp(); }
  void leave() const {
    for (int i = 0; i < n; ++i) fr.restore(g::S0 + i, slots[i]);
    fr.pop();
    g::ret();
  }
};

}  // namespace record_callbacks
