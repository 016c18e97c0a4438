// Step routines of objects' scripts: called by the call-routine commands
// with a0 = the object record, a1/a2 = the command's parameter words; v0 = 1
// moves the script on, 0 holds it. Multi-pass steps mark their progress with
// bit 0x100 of the record's flag word.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"

namespace script_steps {

// ---- object record fields ---------------------------------------------------------------
constexpr u32 kFlags = 0x000;         // u32: bit 0x100 step started, bit 0x002 action code present
constexpr u32 kStepStarted = 0x100;
constexpr u32 kActionPresent = 0x002;
constexpr u32 kSpringVelocity = 0x050;  // s32
constexpr u32 kSpringTarget = 0x054;    // s32
constexpr u32 kSpringPosition = 0x06C;  // s16
constexpr u32 kPassCounter = 0x106;   // u16: high byte the count to reach, low byte passes counted
constexpr u32 kAction = 0x10A;        // u16: bits 0-9 the action code
constexpr u32 kActionKeep = 0xFC00;   // bits an action-code write keeps

// ---- other globals and routines -----------------------------------------------------------
using object_pool::kCurrentObject;  // word: the pool record whose handler runs
constexpr u32 kDecideMain = 0x800C474Cu;     // (record): the largest decision routine
constexpr u32 kDecideMode = 0x800C3F68u;     // (record, mode 1 or 2): a decision routine
constexpr u32 kViewSound = 0x800B4CDCu;      // sound 0x9F at the view position

}  // namespace script_steps
