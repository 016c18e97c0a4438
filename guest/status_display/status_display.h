// The in-game status display: its state block of halfwords, the particle
// records, the text-layer panels and band tiles, and the library routines it
// draws through. Shared by the display's routines and their tests.
#pragma once
#include "guest/gx.h"
#include "guest/player_record.h"
#include "guest/program_addresses.h"
#include "guest/sine_table/sine_table.h"
#include "guest/text_layer/text_layer.h"

namespace status_display {

// ---- state block ---------------------------------------------------------------------
constexpr u32 kPanelFrames = 0x802CEC28u;    // s16: frames of the state panel
constexpr u32 kPrevCount = 0x802CEC2Au;      // s16: count seen the previous frame
constexpr u32 kLossCountdown = 0x802CEC2Cu;  // s16
constexpr u32 kIconsShown = 0x802CEC2Eu;     // s16
constexpr u32 kTransition = 0x802CEC30u;     // s16: 0 idle, 1-59 running, 60 finished
constexpr u32 kGauge = 0x802CEC32u;          // s16: 0 empty .. 0x2C00 full
constexpr u32 kGaugeStep = 0x802CEC34u;      // s16
constexpr u32 kLowerKey = 0x802CEC36u;       // s16: last key of the lower message panel
constexpr u32 kMessageCounter = 0x802CEC38u;
constexpr u32 kPressCounter = 0x802CEC3Au;
constexpr u32 kPanelsShown = 0x802CEC3Cu;  // s16
constexpr u32 kNumberA = 0x802CEC3Eu;      // s16, at most 99
constexpr u32 kNumberACountdown = 0x802CEC40u;
constexpr u32 kNumberA2 = 0x802CEC44u;  // s32: second value of number A
constexpr u32 kBandFlag = 0x802CEC48u;  // s16
constexpr u32 kSelector = 0x802CEC4Au;  // s16: centre-panel selector
constexpr u32 kNumberB = 0x802CEC4Cu;   // s16
constexpr u32 kNumberBCountdown = 0x802CEC4Eu;
using prog::kStatusMessage;           // s16
constexpr u32 kEnable = 0x802CF066u;  // s16

constexpr s32 kGaugeFull = 0x2C00;

// ---- particles -------------------------------------------------------------------------
constexpr u32 kParticles = 0x8033B3C0u;  // 8 records of 40 bytes
constexpr u32 kParticleSize = 40;
constexpr u32 kParticleCount = 8;
constexpr u32 kParticleModel = 0xD95;
constexpr u32 kBandModel = 0xD96;

// ---- shared values and library routines ---------------------------------------------
// Fields of the player records.
using player_record::PR_COUNTDOWN;  // the message panels' key
using player_record::PR_FLAGS;
using player_record::PR_SHOTS;
using player_record::PR_LIVES;       // the life models
using player_record::PR_TIME_LIMIT;  // the timer
using player_record::PR_SCORE;
using prog::kScreenMode;
using prog::kPause;
using prog::kTileBlock;  // (column, row, first entry, width), +16 height
using prog::kFillTile;   // (column, row, tile, width), +16 height
using prog::kTileBlockMirrored;
using prog::kFillEntry;
using prog::kSetTextMode;                // (mode)
using prog::kModelDrawPrefixed;          // (model, x, y, z), +16..+24 angles, +28 packet word
constexpr u32 kViewValue = 0x80004174u;  // v0 = the view value
using prog::kStatsFrame;
constexpr u32 kMessagePanels = 0x800CD4E4u;  // the per-frame message panels
using prog::kSoundActive;
using prog::kSoundRequest;  // (code, &position words, delay, owner)
using prog::kPanelWidth;
constexpr u32 kPanelHeight = 0x800098F0u;  // (panel kind): v0 = its height
using prog::kPanelDraw;                    // (column, row, panel kind)
using prog::kPaletteEntry;
using prog::kSwitchNew;                    // u16: bit 0x100 the press of the message
using prog::kSoundSet;                     // word: sound set; its halfword +2 the message sound
constexpr u32 kStatePanels = 0x8023FD2Eu;  // s16 per panel state: panel kind, negative none
constexpr u32 kBlankTile = text_layer::kBlank;
constexpr u32 kBandTile = 0xA01B;

// A rectangle of the text layer filled with one tile value (a fill call).
inline bool fill(u32 site, s32 col, s32 row, u32 tile, s32 width, s32 height) {
  return gx::call5(kFillTile, site, u32(col), u32(row), tile, u32(width), u32(height));
}
// A block of consecutive tile-table entries.
inline bool block(u32 site, s32 col, s32 row, u32 first, s32 width, s32 height) {
  return gx::call5(kTileBlock, site, u32(col), u32(row), first, u32(width), u32(height));
}
// A model queued relative to the view, with three angles and a packet word.
inline bool model(u32 site, u32 number, s32 x, s32 y, s32 z, u32 ax, u32 ay, u32 az, u32 word) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, ax);
  g::wr32(sp + 20, ay);
  g::wr32(sp + 24, az);
  g::wr32(sp + 28, word);
  g::charge(4);
  return gx::call4(kModelDrawPrefixed, site, number, u32(x), u32(y), u32(z));
}

// The fixed panels, drawn by the show routine and the per-frame routine.
bool draw_fixed_panels(u32 site);
// The hide set: the three blank areas of the display.
bool blank_hide_set(u32 site);

// The centre panel (columns 8-31, rows 10-12) with the variant that the
// selector picks.
bool draw_centre_panel(u32 site);

// Particles: a launch into the first free record (false while an unwind
// passes), one frame of motion of a record, and its draw as model 0xD95.
using prog::kRandomByte;
using prog::kRotationSelect;
// The words of the particle steps, estimates (the descriptions give only
// the ranges): a launch scan's pass 5 (the record's test 3, the step and the
// branch back 2), the launch 38 (the record's fields 10, the five random
// bytes' pairs 10 and their stores 18), the move 42 (5 of them the raises of
// negative products, the free and the clamps, each on its own side).
constexpr int kLaunchScanPass = 5, kLaunchWords = 38, kMoveWords = 42;
// `share`: words of the caller's estimate charged with the launch's stores.
bool particle_launch(u32 site, int share);
void particle_move(u32 rec);
bool particle_draw(u32 site, u32 rec);

}  // namespace status_display
