// Guest data of the test-menu pages: the page number, the page stack and the
// cursor, the idle counter behind the blinking, the settings block and its
// defaults, the menu-line tables' layout, the footer; and the steps that
// every page makes (PUSH, POP, cursor and byte steps, line drawing).
#pragma once
#include "guest/controls/controls.h"
#include "guest/screens/screens.h"
#include "guest/startup/startup.h"
#include "guest/program_addresses.h"

namespace test_pages {

// ---- the page frame ---------------------------------------------------------------------------
constexpr u32 kTestPage = 0x802CE7D4u;       // s16: index into kPageTable
constexpr u32 kPageDepth = 0x802CE7DAu;      // s16: entries in use on the stack
constexpr u32 kPageStack = 0x802CFAA0u;      // 4-byte entries: page, cursor
constexpr u32 kCursor = 0x802CEDF6u;         // s16
constexpr u32 kIdle = 0x802CEDF8u;           // u16: passes since the last step or confirm
constexpr u32 kConfirmChoice = 0x802CE7C4u;  // word: answer of the two-way pages
constexpr u32 kPageTable = 0x8022A690u;
constexpr u32 kFrameCounter = startup::kFrameCounter;
constexpr u32 kFooterWord = 0x802C2550u;  // address of the footer text

// ---- settings -------------------------------------------------------------------------------------
using prog::kSettings;                  // 22 bytes, backup block 2
constexpr u32 kDefaults = 0x802C24CCu;  // default of settings byte i at + i
constexpr u32 kSettingsBlock = 2;
using prog::kBlockWrite;  // (block, address): writes a backup-RAM block
inline u32 setting(u32 i) { return kSettings + i; }
inline u32 default_of(u32 i) { return kDefaults + i; }

// ---- switches and attributes ---------------------------------------------------------------------
constexpr u32 kSwitchNew = controls::kSwitchNew;
constexpr u32 kSwitchNow = controls::kSwitchHeld;
using prog::kSwitchRepeat;
enum : u32 {
  SW_CONFIRM = 0x0200,   // in switch_new
  SW_NEXT = 0x2000,      // in switch_repeat: next line, value down
  SW_PREVIOUS = 0x1000,  // in switch_repeat: previous line, value up
};
enum : u32 { ATTR_NORMAL = 0xE000, ATTR_SELECTED = 0xD000, ATTR_DEFAULT = 0xF000 };

// Menu-line tables: 12-byte entries.
enum : u32 { LINE_COLUMN = 0, LINE_ROW = 2, LINE_TEXT = 4, LINE_PAGE = 8, LINE_SIZE = 12 };
inline u32 line(u32 table, u32 k) { return table + LINE_SIZE * k; }

// ---- page routines of other families -------------------------------------------------------------
constexpr u32 kStatusHeader = 0x8000D630u;
constexpr u32 kSoundCheck = 0x8000E274u;

// ---- the steps every page makes (page_frame.cpp) --------------------------------------------------
// PUSH: the current page and cursor onto the stack, page `page` with cursor 0.
void push(u32 page);
// POP: back to the page and cursor on top of the stack.
void pop();
// Cursor step over `lines` lines: 0x2000 forward, else 0x1000 back, wrapping.
// `in_register`: the count is held in a register, not a constant of the code
// (the wrap's store of lines - 1 then always takes two words).
void cursor_step(s32 lines, bool in_register = false);
// Byte step of the settings byte at `addr` within low..high (unsigned 8-bit):
// 0x2000 down, else 0x1000 up, each wrapping to the other end.
void byte_step(u32 addr, u32 low, u32 high);
// Confirm switch in this pass.
bool confirmed();
// The selected line's attribute: steady for 8 passes after a key, then
// blinking 8 passes off, 8 on.
u32 blink_attr();
// The attribute of a settings value: 0xF000 at its default, else 0xD000.
u32 value_attr(u32 byte, u32 default_byte);

// Calls that pages make (false while an unwind passes).
[[nodiscard]] bool print(u32 site, s32 col, s32 row, u32 text, u32 attr);
// Lines 0 .. n-1 of a menu-line table; `selected` gets the blink attribute.
// Each line is a loop pass of kLinePass words.
[[nodiscard]] bool draw_lines(u32 site, u32 table, s32 n, s32 selected);
constexpr int kLinePass = 22;
// The common footer at column 3 of `row`.
[[nodiscard]] bool footer(u32 site, s32 row = 27);
[[nodiscard]] bool clear_page(u32 site);
// Save the settings block (backup block 2).
[[nodiscard]] bool save_settings(u32 site);

// ---- the gun calibration screens (gun_calibration_screens.cpp) ------------------------------------
using prog::kAimStep;
enum : s32 { GUN_MARKING = -2, GUN_PLAIN = -1 };
using prog::kRawGunX;  // u16: 0 = no reading
using prog::kRawGunY;  // u16: bits 14-15 flags
// The 4 x 4 target with its top row at `top`, columns 18-21.
[[nodiscard]] bool gun_target(u32 site, s32 top, u32 attr);
// After a gun step that reported a shot: clears the vertical reading's flag
// bits; true when the raw horizontal reading is usable (2 or more).
bool gun_reading_usable();

}  // namespace test_pages
