// Guest data of the sound sub-CPU's bring-up: its run register, the
// handshake words and start parameters in the RAM shared with it, the
// check screen's strings; the helpers come from the self tests' header.
#pragma once
#include "guest/memory_tests/memory_tests.h"
#include "guest/program_addresses.h"

namespace sound_start {

constexpr u32 kRunRegister = 0xA4C3FF0Au;  // 0 stops the sub-CPU, non-zero restarts it
using prog::kSoundShared;
constexpr u32 kSharedHalfwords = 0x8000;
inline u32 shared(u32 offset) { return kSoundShared + offset; }

// Handshake words, by offset into the shared RAM.
enum : u32 {
  SH_STATUS = 0x3000,    // shown after the handshake
  SH_REQUEST = 0x3002,   // request 0x3163, answer 0x7601
  SH_CLEAR_A = 0x300A,   // 0 before the second request
  SH_RESULT_1 = 0x3018,  // 0xFFFF counts as pass
  SH_RESULT_2 = 0x301A,
  SH_CLEAR_B = 0x3068,
  SH_REQUEST_2 = 0x306A,  // second request 0x3163, acknowledged by 0
};
constexpr u32 kRequest = 0x3163u;
constexpr u32 kAnswer = 0x7601u;
constexpr u32 kPass = 0xFFFFu;
constexpr u32 kPollLimit = 0x17FFF;  // last poll of either wait

// The start parameters, in the order they are written.
struct start_parameter {
  u32 offset, value;
};
constexpr start_parameter kStartParameters[19] = {
    {0x3050, 0x004C}, {0x3052, 0x0000}, {0x3054, 0x0000}, {0x3056, 0x0000}, {0x3058, 0x00FF},
    {0x305A, 0x00FF}, {0x305C, 0x00FF}, {0x306C, 0x5000}, {0x306E, 0x5000}, {0x3070, 0x5000},
    {0x3072, 0x0000}, {0x3074, 0x0000}, {0x3076, 0x0000}, {0x3060, 0x0100}, {0x3062, 0x0100},
    {0x3064, 0x0100}, {0x3066, 0x0100}, {0x305E, 0x3163}, {0x30F0, 0x3163},
};

// Verdicts of the bring-up.
enum : s32 { VERDICT_PASS = -1, VERDICT_NO_ANSWER = 0, VERDICT_RESULT_FAILED = 2 };

// Strings of the check screen.
constexpr u32 kTextFirst = 0x801DEFA0u;
constexpr u32 kTextSecond = 0x801DEFB0u;
constexpr u32 kTextAttempt = 0x801DEFCCu;
constexpr u32 kTextStatus = 0x801DEFDCu;
constexpr u32 kTextPass = 0x801DEFF8u;
constexpr u32 kTextFail = 0x801DEFFCu;
constexpr u32 kTextNoAnswer = 0x801DF000u;
constexpr u32 kTextCode = 0x801DF038u;
constexpr u32 kTextLast = 0x801DF07Cu;

// Routines.
using prog::kSoundRun;
using prog::kSoundHold;
using prog::kBringUp;
constexpr u32 kCheckScreen = 0x8011727Cu;

}  // namespace sound_start
