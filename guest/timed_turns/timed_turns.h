// Guest data of the timed turns: angle fields that step routines turn over a
// number of calls, with the step state they keep in the record.
#pragma once
#include "guest/gx.h"

namespace timed_turns {

// Step state of the record the routines get in a0.
enum : u32 {
  TURN_FLAGS = 0,    // word: bit 8 set while a timed step is under way
  TURN_START = 92,   // s32: start angle
  TURN_END = 96,     // s32: end angle
  TURN_LEFT = 146,   // u16: calls left
  TURN_ANGLE = 226,  // u16: the angle the timed angle turn moves
  THIRD_ANGLE = 262, // u16: the full 16-bit angle of the third turn
  THIRD_PACKED = 266 // u16: bits 0-9 the packed angle (1/1024 turn), bits 10-15 other flags
};
constexpr u32 kStepping = 0x100u;  // bit 8 of TURN_FLAGS
constexpr s32 kThird = 21845;      // 0x5555: a third of a turn, three make 65535

}  // namespace timed_turns
