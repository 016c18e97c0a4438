// Guest data of the two text lines that the data ROM holds: where they lie
// and how long a line may be.
#pragma once
#include "guest/gx.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace rom_text {

using prog::kRomTextA;
using prog::kRomTextB;
constexpr u32 kTextA = 0xA80E0000u;  // data ROM, read a byte at a time
constexpr u32 kTextB = 0xA8017F00u;
using text_layer::kPutTile;
constexpr u32 kMaxChars = 31;

// A printable character: 0x20 .. 0x7E.
inline bool printable(u32 c) { return c - 0x20u < 95u; }

}  // namespace rom_text
