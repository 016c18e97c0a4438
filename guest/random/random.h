// Guest data of the random-number generators: the two state words, the
// 512-byte table they index, the frame counter they are seeded from, and the
// generators' routine addresses for their callers.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace random_gen {

constexpr u32 kSeed = 0x802CEC8Cu;     // u32: state of the seeded generator
constexpr u32 kCounter = 0x802CEC90u;  // u32: state of the counter generator
using prog::kAzimuths;
constexpr u32 kTableMask = 0x1FF;
using prog::kFrameCounter;

using prog::kSeedRandom;
using prog::kRandomByte;   // v0 = 0..255
using prog::kRandomByteB;  // v0 = 0..255
using prog::kRandomRange;  // (low, high): v0 = a 16-bit value from low to high

}  // namespace random_gen
