// Guest data of the switched linked parts: part records that either capture
// their pose relative to their parent or follow a key-framed track, switched
// over by two two-bit fields of a shared state word, and the setters of
// those fields.
#pragma once
#include "guest/gx.h"
#include "guest/object_pool/object_pool.h"
#include "guest/program_addresses.h"

namespace switched_parts {

// The shared state word and the two fields the part pairs read.
using prog::kGameState;
using prog::kPartCommandWord;
constexpr u32 kFieldAKeep = 0x3FFFFFFFu;  // every bit but field A (31-30)
constexpr u32 kFieldBKeep = 0xCFFFFFFFu;  // every bit but field B (29-28)
constexpr u32 kFieldASet2 = 0x80000000u;
constexpr u32 kFieldBSet2 = 0x20000000u;

// The setters.
constexpr u32 kClearFieldA = 0x800D9D7Cu;
constexpr u32 kClearFieldB = 0x800D9D9Cu;
constexpr u32 kArmFieldA = 0x800D9DBCu;
constexpr u32 kArmFieldB = 0x800D9DE4u;

// Fields of a switched part record beyond the shared part fields.
using object_record::SWITCHED_FIRST_CALL;
using object_record::SWITCHED_RELATIVE;

// The two routine pairs.
constexpr u32 kSetupA = 0x800D8050u, kFrameA = 0x800D8104u;
constexpr u32 kSetupB = 0x800D8EE4u, kFrameB = 0x800D8F9Cu;
// The pairs' literal blocks: five angle conversions (multiplier, divisor,
// threshold), then the capture scale and the drive scale.
constexpr u32 kLiteralsA = 0x802C176Cu, kLiteralsB = 0x802C17B0u;
enum : u32 {
  LIT_CASE1 = 0x00,
  LIT_CASE2 = 0x0C,
  LIT_CASE3_Z = 0x18,
  LIT_CASE3_X = 0x24,
  LIT_CASE3_Y = 0x30,
  LIT_CAPTURE = 0x3C,
  LIT_DRIVE = 0x40,
};

}  // namespace switched_parts
