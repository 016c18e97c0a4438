// Guest data of the settings screen (top-level mode 26): its two value
// tables with their descriptors and defaults, the settings image kept as
// backup-RAM block 0, the screen's state words, and the routines it calls.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"

namespace settings_screen {

// ---- value tables ---------------------------------------------------------------------------
// A descriptor: definition entries (28 bytes; defaults at +8 and +12), live
// value entries (8 bytes: value word 0, value word 1), signed count.
constexpr u32 kDescriptorA = 0x8022FE20u;
using prog::kDescriptorB;
enum : u32 { DESC_DEFS = 0, DESC_VALUES = 4, DESC_COUNT = 8 };
constexpr u32 kDefSize = 28, kDefWord0 = 8, kDefWord1 = 12;
constexpr u32 kValueSize = 8;
constexpr u32 kTableA = kDescriptorA + DESC_VALUES;  // word: address of value table A
constexpr u32 kTableB = kDescriptorB + DESC_VALUES;  // word: address of value table B
constexpr u32 kEntriesA = 15, kEntriesB = 8;

// ---- settings image: backup-RAM block 0 ------------------------------------------------------
constexpr u32 kTag = 0x8022FE2Cu;  // 8 bytes of program data
constexpr u32 kTagBytes = 8;
constexpr u32 kImage = 0x802F4CB0u;  // 160 bytes
constexpr u32 kImageBytes = 160;
constexpr u32 kImageB = 8;   // value word 1 of table B entries 0-7
constexpr u32 kImageA = 40;  // value words 0 and 1 of table A entries 0-14
constexpr u32 kBlock = 0;

// ---- screen ------------------------------------------------------------------------------------
using prog::kToolState0;
using prog::kToolState1;
using prog::kToolState2;
using prog::kTopMode;
constexpr u32 kSettingsMode = 26;

// ---- routines ------------------------------------------------------------------------------
constexpr u32 kEntry = 0x80027FDCu;
constexpr u32 kLoad = 0x80027F00u;
constexpr u32 kDefaults = 0x80028054u;
constexpr u32 kSave = 0x800280C4u;
using prog::kProjection;
using prog::kProjection2;
using prog::kClearPage;
using prog::kBlockRead;
using prog::kBlockWrite;

}  // namespace settings_screen
