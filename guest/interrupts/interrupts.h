// Guest data of the exception handler and the interrupt routines: the
// interrupt-handler table, the interrupt frame's layout and the counters that
// the vertical-blank routine raises.
#pragma once
#include "core/types.h"
#include "guest/program_addresses.h"

namespace interrupts {

// Nine code addresses: entry 0 for "no enabled source", entries 1-8 for the
// Cause bits IP0-IP7.
using prog::kHandlerTable;
constexpr u32 kHandlerCount = 9;

// The boot ROM's exception vector: everything the game does not serve.
constexpr u32 kBootVector = 0xBFC00380u;

// The frame the handler takes off the interrupted stack, and its slots.
constexpr u32 kFrameSize = 176;
enum : u32 {
  F_AT = 16,
  F_V0 = 20,
  F_V1 = 24,
  F_A0 = 28,
  F_A1 = 32,
  F_A2 = 36,
  F_A3 = 40,
  F_T0 = 44,  // t0-t7 at 44 + 4k
  F_T8 = 108,
  F_T9 = 112,
  F_GP = 124,
  F_SP = 128,
  F_FP = 132,
  F_RA = 136,
  F_STATUS = 140,
  F_LO = 144,
  F_HI = 148,
  F_CAUSE = 156,
  F_ERROREPC = 160,
  F_EPC = 164,
};

// +1 at every vertical blank; main clears the first at the top of each pass.
constexpr u32 kVblankCounter = 0x802CED14u;
using prog::kVblankCount;
constexpr u32 kVblankTotal2 = 0x802CED1Cu;

}  // namespace interrupts
