// Guest data of the sine table that the fixed-point rotation code reads:
// entry i is the Q14 sine of i/65536 of a full turn, the cosine of angle a
// is entry (a + 0x4000) & 0xFFFF.
#pragma once
#include "core/guest.h"
#include "core/types.h"
#include "guest/program_addresses.h"

namespace sine_table {

constexpr u32 kTable = 0x802D3090u;  // 65,537 s16 entries
using prog::kSineTable;              // the alias the build writes through
constexpr u32 kEntries = 0x10001;
constexpr u32 kScale = 0x802BF860u;      // single: angle scale
constexpr u32 kDivisor = 0x802BF864u;    // single: angle divisor
constexpr u32 kAmplitude = 0x802BF868u;  // single: amplitude
using prog::kFloatSine;                  // single-precision sine: f12 in, f0 out

inline u32 entry(u32 i) { return kTable + 2u * i; }

// Q14 sine and cosine of a 16-bit angle, read through the alias the
// rotation code reads.
inline s32 sine(u32 angle) { return g::rds16(kSineTable + 2u * (angle & 0xFFFFu)); }
inline s32 cosine(u32 angle) { return sine(angle + 0x4000u); }

}  // namespace sine_table
