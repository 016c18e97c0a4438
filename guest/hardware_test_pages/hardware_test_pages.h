// Guest data of the system layer's hardware test pages: the fixed K3P7 view
// of the test pages, the interactive memory-test page and its entry and step
// routines, and the palette test pages (page words, quad record, colour
// tables, captions, templates and corner lists in the program's data); plus
// the calls into the system layer's libraries that these pages share.
#pragma once
#include <initializer_list>

#include "guest/gx.h"
#include "guest/render3d/render3d.h"
#include "guest/text_layer/text_layer.h"
#include "guest/program_addresses.h"

namespace hardware_test_pages {

// ---- system layer libraries (called by address) ----------------------------------------
using prog::kReadInputs;
using prog::kClearText;
using prog::kPrintString;
using prog::kPrintRecords;
using prog::kPrintHexN;
using prog::kPrintDecN;
using prog::kSendDirect;
using prog::kWaitDma;

// Inputs as the system layer's reader leaves them.
using prog::kP1Held;     // player 1's bits, 1 = active
using prog::kP1Pressed;  // player 1's bits that became 1 at the last reading

// ---- K7B3 and K2R8 drivers, cache, parameter words ---------------------------------------
using prog::kBankMode0;
using prog::kBankMode2;
using prog::kDepthCueLoad;
using prog::kFlagSet;
using prog::kFlagClear;
using prog::kWaitBlankEnd;
using prog::kStableLine;
using prog::kPatternFill;
using prog::kCacheWriteBack;
using prog::kViewWords;

// ---- chip registers ---------------------------------------------------------------------
using prog::kRasterPort;
using prog::kK3p7Unclaimed;
using render3d::kDmaSource;
using render3d::kDmaLength;
using render3d::kDmaStart;

// ---- K3P7 view of the test pages ---------------------------------------------------------
constexpr u32 kViewFrame = 264;
constexpr u32 kViewAngleBits = 0x3F860A92u;  // single precision pi / 3

// ---- memory-test tables ------------------------------------------------------------------
using prog::kTestItems;
constexpr u32 kItemSize = 20;
enum : u32 { ITEM_BASE = 0, ITEM_SIZE = 4, ITEM_WIDTH = 8, ITEM_STEP = 12, ITEM_ACCESS = 16 };
// Access record: four routine addresses.
enum : u32 { ACCESS_BEGIN = 0, ACCESS_READ = 4, ACCESS_WRITE = 8, ACCESS_END = 12 };
using prog::kItemNames;
using prog::kItemNameEnds;
constexpr u32 kWidthLabel = 0x802BE37Cu;  // address of the label before the width
constexpr u32 kPatterns = 0x801DEC88u;    // 32 halfwords
constexpr u32 kPatternCount = 32;
inline u32 item(u32 i) { return kTestItems + kItemSize * i; }

// ---- the interactive memory-test page record ---------------------------------------------
constexpr u32 kPageRow = 0x802D2FD8u;      // s32: row of the next line, 7..25
constexpr u32 kPagePattern = 0x802D2FDCu;  // u16: next pattern, 0..31
constexpr u32 kPageRunning = 0x802D2FE0u;  // s32
constexpr u32 kPageAddress = 0x802D2FE4u;  // u32: unit under test
constexpr u32 kPageLimit = 0x802D2FE8u;    // u32: first address past the area
constexpr u32 kPageMask = 0x802D2FECu;     // u16: data bits compared
constexpr u32 kPageStep = 0x802D2FF0u;     // s32
constexpr u32 kPageBegin = 0x802D2FF4u;    // the item's four access routines
constexpr u32 kPageRead = 0x802D2FF8u;
constexpr u32 kPageWrite = 0x802D2FFCu;
constexpr u32 kPageEnd = 0x802D3000u;
constexpr s32 kFirstRow = 7, kRowsFull = 25;

// Texts of the page (program data).
constexpr u32 kTextHeading = 0x801DEE64u;
constexpr u32 kTextBlankRow = 0x801DEE90u;
constexpr u32 kTextProgress = 0x801DEF04u;
constexpr u32 kTextMismatch = 0x801DEF24u;
constexpr u32 kTextClosing = 0x801DEF44u;

constexpr u32 kMemoryPageSetup = 0x80116560u;  // a0 = item
constexpr u32 kMemoryPageStep = 0x80116770u;

// Groups of items run one after another.
constexpr u32 kGroupListA = 0x802BE3A4u, kGroupListB = 0x802BE3B0u, kGroupListC = 0x802BE3C0u;
constexpr u32 kGroupPosA = 0x802D301Cu, kGroupPosB = 0x802D301Eu, kGroupPosC = 0x802D3020u;
constexpr u32 kSkipItem = 0x0200;  // player 1's new bit: go to the group's next item
constexpr u32 kHoldOn = 0x0100;    // player 1's bit: keep testing past mismatches

// ---- palette test pages -------------------------------------------------------------------
constexpr u32 kPageFrame = 0x802D3040u;     // s32: frame count last passed to the background
constexpr u32 kPageShown = 0x802D3044u;     // s32: page number drawn last
constexpr u32 kPageBefore = 0x802D3048u;    // s32: the shown page before the last change
constexpr u32 kPatternState = 0x802D304Cu;  // s32: -1 none, 0 pattern A, 1 pattern B
constexpr u32 kPageIndex = 0x802D3050u;     // s32: position in the page table
constexpr u32 kPageTable = 0x802BF710u;     // 13 page-routine addresses
constexpr s32 kPageCount = 13;
constexpr u32 kBackground = 0x802BF748u;  // red[8], green[8], blue[8]

constexpr u32 kPageChange = 0x8011882Cu;        // a0 = page number
constexpr u32 kBackgroundColour = 0x80119180u;  // a0 = frame count
constexpr u32 kDrawQuad = 0x80118F4Cu;          // a0 = quad record
constexpr u32 kLoadCorners = 0x801190DCu;       // a0 = quad record, a1 = address of a list cursor
constexpr u32 kPatternA = 0x80118884u;
constexpr u32 kPatternB = 0x80118CBCu;
constexpr u32 kBankFill = 0x80118EA0u;  // (bank, red, green, blue)
constexpr u32 kCharsetCopy = 0x80118EF0u;
constexpr u32 kPczLoad = 0x80118F24u;

// K5M1 palette planes and registers.
constexpr u32 kPlaneR = 0xA6A10000u, kPlaneG = 0xA6A20000u, kPlaneB = 0xA6A30000u;
inline u32 k5m1(u32 offset) { return 0xA6A08000u + offset; }
constexpr u32 kBgRed = 0xA6A08010u, kBgGreen = 0xA6A08012u, kBgBlue = 0xA6A08014u;
constexpr u32 kAlpha = 0xA6A08022u;

// Palette pattern data (program data).
constexpr u32 kBankColours = 0x802BE470u;  // 3 colour triples of halfwords
constexpr u32 kRampStarts = 0x802BE484u;   // 3 colour triples
constexpr u32 kLowColours = 0x802BE498u;   // 16 colour triples
constexpr u32 kCharset = 0x801DF300u;      // 6,144 halfwords
constexpr u32 kCharsetHalfwords = 6144;
using prog::kGlyphRam;
constexpr u32 kPczTable = 0x802BF310u;

// The quad record: the unpacked form of one K3P7 direct quad.
constexpr u32 kQuadSize = 72;
enum : u32 {
  Q_SORT = 0,
  Q_BANK = 4,
  Q_W3_HIGH = 6,
  Q_W3_LOW = 8,
  Q_FLAG = 10,
  Q_MODE = 12,
  Q_TEX = 14,
  Q_CORNERS = 16,
  Q_CORNER_SIZE = 14,
};
enum : u32 { C_U = 0, C_V = 2, C_X = 4, C_Y = 6, C_DEPTH = 8, C_DEPTH_EXP = 10, C_SHADE = 12 };
inline constexpr u32 corner(u32 c, u32 field) { return Q_CORNERS + Q_CORNER_SIZE * c + field; }
constexpr u32 kQuadHalfwords = 28;

// ---- host helpers ---------------------------------------------------------------------------
// Sets a0.. from the list (no charge: the moves are counted in the caller's
// own instruction counts).
inline void args(std::initializer_list<u32> values) {
  int n = g::A0;
  for (u32 v : values) g::r(n++, v);
}
// A call with arguments in a0..a3.
[[nodiscard]] inline bool call(u32 routine, u32 site, std::initializer_list<u32> values = {}) {
  args(values);
  return g::call(routine, site);
}

// The 72-byte template copy of the quad drawings: a record at `dst` from
// `src`, four passes of 16 bytes and the last 8 bytes (52 instructions; 19
// words of code, the pass of 11 run four times).
inline void copy_quad_template(u32 src, u32 dst) {
  g::charge(4);
  for (u32 pass = 0; pass < 4; ++pass) {
    const u32 w0 = g::rd32(src + 16 * pass), w1 = g::rd32(src + 16 * pass + 4);
    const u32 w2 = g::rd32(src + 16 * pass + 8), w3 = g::rd32(src + 16 * pass + 12);
    g::wr32(dst + 16 * pass, w0);
    g::wr32(dst + 16 * pass + 4, w1);
    g::wr32(dst + 16 * pass + 8, w2);
    g::wr32(dst + 16 * pass + 12, w3);
    if (pass + 1 < 4)
      gx::loop_pass(11, 11);
    else
      g::charge(11);
  }
  const u32 w0 = g::rd32(src + 64), w1 = g::rd32(src + 68);
  g::wr32(dst + 64, w0);
  g::wr32(dst + 68, w1);
  g::charge(4);
}
// Adds `dx` to the x (and `dy` to the y) of the four corners of a record,
// 16-bit wrap.
inline void move_corners(u32 rec, u32 dx, u32 dy = 0) {
  for (u32 c = 0; c < 4; ++c) {
    g::wr16(rec + corner(c, C_X), u16(g::rd16(rec + corner(c, C_X)) + dx));
    if (dy) g::wr16(rec + corner(c, C_Y), u16(g::rd16(rec + corner(c, C_Y)) + dy));
  }
}

}  // namespace hardware_test_pages
