// Guest data of the screen fades: the state block that the per-frame
// controller advances and the starters, the stop, the override and the timed
// flash set up. The picture is mixed toward a colour through the K5M1 fade
// registers, written only by the palette library's fade routine.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace screen_fades {

// ---- routines ------------------------------------------------------------------------------
constexpr u32 kController = 0x800914D0u;  // once a frame, before the mode handler
using prog::kFadeDown;                    // (colour, frames): full strength down to none
using prog::kFallDelayed;
using prog::kFadeUp;                       // (colour, frames): none up to full
constexpr u32 kRiseDelayed = 0x80091764u;  // (colour, frames, delay)
using prog::kFallLimited;
using prog::kRiseLimited;
using prog::kFadeStop;
using prog::kOverride;
constexpr u32 kReset = 0x80091958u;
constexpr u32 kFallFadeTwin = 0x80091970u;  // the same as kFadeDown
using prog::kTimedFlash;                    // (colour, frames)
constexpr u32 kSetFade = 0x80003024u;       // palette library: (colour word, strength)

// ---- state -------------------------------------------------------------------------------------
constexpr u32 kColour = 0x802CEA90u;  // 0x00RRGGBB, bit 25 selects fade mode 3
constexpr u32 kLevel = 0x802CEA94u;   // s32: 0 none .. 0x1000 full; < 0 off, above held
constexpr u32 kStep = 0x802CEA98u;    // s32: added to the level each frame
constexpr u32 kHold = 0x802CEA9Cu;    // non-zero after an override until the next run
constexpr u32 kFlashColour = 0x802CEAA0u;
constexpr u32 kFlashFrames = 0x802CEAA4u;  // s32
constexpr u32 kLimit = 0x802CEAA8u;        // s32: strength limit 1-255, 0 none
constexpr u32 kDelay = 0x802CEAACu;        // s32: frames before the level moves
using prog::kPause;                        // s16: non-zero freezes the level

constexpr s32 kFull = 0x1000;
constexpr u32 kMode3 = 0x02000000u;  // colour-word bit: fade mode 3
constexpr u32 kFullStrength = 255;

}  // namespace screen_fades
