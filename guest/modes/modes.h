// Guest data of the top-level modes: the mode word and the mode table that
// the mode dispatch reads every frame, the empty hooks, and the nested
// mode-select menu with its tables and depth stacks.
#pragma once
#include "guest/gx.h"
#include "guest/startup/startup.h"
#include "guest/program_addresses.h"

namespace modes {

constexpr u32 kTopMode = startup::kTopMode;  // s32: the current top-level mode
using prog::kGameStateTable;
constexpr u32 kFrameCounter = startup::kFrameCounter;
constexpr u32 kDispatchReturn = 0x8000A394u;  // where the mode routine returns to

// Empty routines: the first returns -1, whatever it is passed.
using prog::kEmptyHook;
constexpr u32 kVblankHook = 0x8000A2A8u;

// ---- mode-select menu ----------------------------------------------------------------------
constexpr u32 kMenuTable = 0x8022A3B8u;   // 8-byte menus: item array address, s16 item count
constexpr u32 kMenuCursor = 0x802CFA80u;  // s16 per depth
constexpr u32 kMenuStack = 0x802CFA90u;   // s16 per depth: menu number shown
constexpr u32 kMenuLevel = 0x802CFA9Au;   // s16
enum : u32 { ITEM_TEXT = 0, ITEM_ROW = 4, ITEM_VALUE = 6, ITEM_SIZE = 8 };
constexpr u32 kFooterLabels = 0x8011A90Cu;  // three labels, 8 bytes apart
using prog::kDateText;
using prog::kRomTextA;
using prog::kRomTextB;
using prog::kSavedSettingsSend;
using prog::kSoundSetup;

// Outgoing link frame: its byte count and frame type.
using prog::kLinkOutLength;
using prog::kLinkOutType;

}  // namespace modes
