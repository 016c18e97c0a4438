// Guest data of the ranking display: the sequence words that its director,
// scroll, model and row objects share, the layout of a place on the text
// layer, and the routines of other subsystems that the display calls.
#pragma once
#include "guest/object_pool/object_pool.h"
#include "guest/rankings/rankings.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace ranking_display {

using rankings::fill;
using rankings::tiles;

// ---- sequence words ------------------------------------------------------------------------
constexpr u32 kRunning = 0x802CEFFCu;    // 1 while the sequence runs
constexpr u32 kPhase = 0x802CE988u;      // s32: 0 opening, 1 roll, 2 showing, 3 finished
constexpr u32 kShown = 0x802CE98Cu;      // 1: table 1, other: table 0
constexpr u32 kHighlight = 0x802CE990u;  // s32: 0 none, 1-20
constexpr u32 kCounter = 0x802CE994u;    // s32: unpaused frames since the director's first
constexpr u32 kScroll = 0x802CE998u;     // s32: the table's pixel line at the window's top
constexpr u32 kTimer = 0x802CE99Cu;      // s32: frames left of phase 2
using prog::kPause;
using prog::kPeerBlock;                   // byte: the merge runs while it is 1 or 2
constexpr u32 kPeerPacked = 0x8033B2F8u;  // the linked cabinet's packed table
using prog::kSideSetting;

// ---- objects ---------------------------------------------------------------------------------
using object_pool::kPool;
using object_pool::kRecordSize;
// The header fields and the RANK_* view of the object record's layout.
using object_record::REC_HANDLER;
using object_record::REC_FLAGS;
using object_record::REC_KIND;
using object_record::REC_INDEX;
using object_record::REC_WORK;
using object_record::RANK_STEP;
using object_record::RANK_COUNT;
using object_record::RANK_STOP;
constexpr u32 kDirector = 0x80025144u;
constexpr u32 kModelObject = 0x80024C34u;
constexpr u32 kScrollObject = 0x80024D44u;
constexpr u32 kRowObject = 0x80024F7Cu;
constexpr u32 kRowOfTable1 = 0x80024AC0u;
constexpr u32 kTimePrinter = 0x80024878u;

// ---- layout and numbers ----------------------------------------------------------------------
constexpr u32 kMarkEntry = 0x4375u;     // one tile: a name in use
constexpr u32 kBetweenNames = 0x4293u;  // 2x2 between the two names
constexpr u32 kAttribute = 0xE000u;
constexpr u32 kBlank = 0x20;
constexpr s32 kRollStart = 1520, kTableTop = -80;
constexpr s32 kTimeLimit = 599999;

// ---- routines of other subsystems -------------------------------------------------------------
using text_layer::kPutTile;
using prog::kSetTextMode;
using prog::kRasterSplit;
using prog::kXScrollWord;
using prog::kYScrollWord;
using prog::kBackdrop;
using prog::kDisplayBits;
using prog::kDisplayReset;
using prog::kLightSetup;         // (a0, x, y, z), +16 selector, +20 word
using prog::kModelDrawPrefixed;  // (model, x, y, z), +16..+24 angles, +28 parameter
constexpr u32 kPoolReset = 0x80030130u, kPoolAlloc = 0x8003050Cu, kPoolPass = 0x80030C4Cu;
using prog::kFadeDown;  // (colour, frames): from the colour to the picture
using prog::kFadeUp;    // (colour, frames): from the picture to the colour

using object_pool::record;

// The fields every display object gets: active, own index, cleared state, handler.
inline u32 init_object(s32 index, u32 handler) {
  const u32 rec = record(index);
  g::wr16(rec + REC_FLAGS, 0);
  g::wr16(rec + REC_INDEX, u16(index));
  g::wr16(rec + RANK_STEP, 0);
  g::wr16(rec + RANK_COUNT, 0);
  g::wr16(rec + RANK_STOP, 0);
  g::wr16(rec + (REC_WORK + 6), 0);
  g::wr32(rec + REC_HANDLER, handler);
  g::charge(12);
  return rec;
}

// The view rotation of the display: angles (-0x4000, 0, 0) by routine 4.
[[nodiscard]] inline bool view_rotation(u32 site) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 4);
  g::wr32(sp + 20, 0x300);
  g::charge(4);
  return gx::call4(kLightSetup, site, 0, 0x4000, 0, 0);
}

// One model draw with angles 0, 0, 0 and the parameter 0x4000.
[[nodiscard]] inline bool draw_model(u32 site, u32 model, u32 x, u32 y, u32 z) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::wr32(sp + 28, 0x4000);
  g::charge(4);
  return gx::call4(kModelDrawPrefixed, site, model, x, y, z);
}

}  // namespace ranking_display
