// Guest data of the palette library: the display chip K5M1's palette planes
// and registers, the colour-set selector and the colour tables.
#pragma once
#include "core/types.h"
#include "guest/program_addresses.h"

namespace palette {

// Three planes of 32,768 16-bit entries, the component in the low byte.
constexpr u32 kPlaneR = 0xA6A10000u;
constexpr u32 kPlaneG = 0xA6A20000u;
constexpr u32 kPlaneB = 0xA6A30000u;
constexpr u32 kPlaneEntries = 0x8000;
constexpr u32 kCurrentSet = 0x7F00;  // bank 127: colour c of the current set is entry 0x7F00 + c

// 16-bit registers at kK5m1 + offset; gamma tables of 256 entries each.
using prog::kK5m1;
constexpr u32 kGammaR = kK5m1 + 0x200, kGammaG = kK5m1 + 0x400, kGammaB = kK5m1 + 0x600;

constexpr u32 kSelector = 0x802CED2Cu;    // 16-bit: the colour set last loaded
constexpr u32 kSetInRam = 0x80229BB0u;    // colour set 3: R, G, B bytes per colour
constexpr u32 kSetsInRom = 0xABD14A70u;   // every other set s at + 768 s
constexpr u32 kRegImage = 0x80202170u;    // 36 register values loaded at start-up
constexpr u32 kGammaImage = 0x802021B8u;  // 256-byte gamma curve
using prog::kDataRomBank0;

}  // namespace palette
