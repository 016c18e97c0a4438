// Guest data of the switched linked parts: part records that either capture
// their pose relative to their parent or follow a key-framed track, switched
// over by two two-bit fields of a shared state word; the setters of those
// fields; a tracked part that aims its drawn orientation at a target.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace switched_parts {

// The shared state word and the two fields the part pairs read.
constexpr u32 kStateBase = 0x802F4000u;
constexpr u32 kStateWord = 0x802F4014u;
constexpr u32 kFieldAKeep = 0x3FFFFFFFu;  // every bit but field A (31-30)
constexpr u32 kFieldBKeep = 0xCFFFFFFFu;  // every bit but field B (29-28)
constexpr u32 kFieldASet2 = 0x80000000u;
constexpr u32 kFieldBSet2 = 0x20000000u;

// The setters.
constexpr u32 kClearFieldA = 0x800D9D7Cu;
constexpr u32 kClearFieldB = 0x800D9D9Cu;
constexpr u32 kArmFieldA = 0x800D9DBCu;
constexpr u32 kArmFieldB = 0x800D9DE4u;

}  // namespace switched_parts
