// Guest data of the program entry and the main routine: the processor state
// the entry sets up, the area it clears, and the words of the frame loop.
#pragma once
#include "core/types.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace startup {

constexpr u32 kGp = 0x802C7820u;
constexpr u32 kInitialSp = 0x80384520u;
using prog::kClearStart;
constexpr u32 kEntryStatusBits = 0x00408301u;  // BEV, IM7, IM1, IM0, IE
constexpr u32 kEntryFcsr = 0x01000F00u;
// The boot ROM's reset code: an upper-half load and a signed add whose
// immediates give the address of the boot ROM table.
constexpr u32 kBootImmHigh = 0xBFC00002u;
constexpr u32 kBootImmLow = 0xBFC00006u;

using prog::kFrameCounter;
using prog::kTopMode;  // index into the game-state handler table
using prog::kGameStateTable;
using prog::kGameStateAux;  // cleared with the game-state word
using prog::kDipSwitches;
constexpr u16 kDipSystemLayer = 0x0002u;  // run the system layer's start-up

}  // namespace startup
