// Guest data of the attract cycle's screen sequences: the timers and flags of
// the opening, flash, title, overlay, timed and game-state screens, the panel
// strip, the link window countdown and the object placement, plus the steps
// that the set-up routines of these screens share.
#pragma once
#include "guest/setup_mode/setup_mode.h"
#include "guest/program_addresses.h"
#include "guest/object_pool/object_pool.h"
#include "guest/text_layer/text_layer.h"

namespace screen_sequence {

using namespace setup_mode;

// ---- timers and flags of the sequences -------------------------------------------------------------
constexpr u32 kMainTimer = 0x802CE8B8u;        // s16: frames left, published in local +6
constexpr u32 kLimitTimer = 0x802CE8BAu;       // s16
constexpr u32 kSecondTimer = 0x802CE8BCu;      // s16: the title's second timer
constexpr u32 kElapsed = 0x802CE8BEu;          // s16: frames since the title's set-up
constexpr u32 kCueState = 0x802CE8C0u;         // s16: 0 none, 1, 2 cues done, 3 over, 100 silent
constexpr u32 kReaction = 0x802CE8C2u;         // u8: the title has reacted
constexpr u32 kAligned = 0x802CE8C3u;          // u8: the opening's timer follows the other cabinet
constexpr u32 kOverlayTimer = 0x802CE8C4u;     // s32: overlay screen of scenes 0 and 1
constexpr u32 kPlacedObject = 0x802CE8C8u;     // s16: first part of the placed object
constexpr u32 kWindowCountdown = 0x802CE8CCu;  // s32
constexpr u32 kScreenTimer = 0x802CE8D4u;      // s32: timed screens of scenes 8-11, 14, 15
constexpr u32 kStateResult = 0x802CE8D8u;      // s32: the game state's latest result
constexpr u32 kStateBefore = 0x802CE8DCu;      // s32: the result of the frame before

// ---- panel strip ------------------------------------------------------------------------------------
constexpr u32 kStripPos = 0x802CE8E0u;    // s32: position in scroll units, 16 a column
constexpr u32 kStripList = 0x802CE8E8u;   // address of the strip list
constexpr u32 kStripCount = 0x802CE8ECu;  // s32: counted entries
constexpr u32 kStripTotal = 0x802CE8F0u;  // s32: total width in columns
enum : u32 { STRIP_WIDTH = 0, STRIP_CODE = 2, STRIP_SIZE = 4 };
constexpr u32 kStripEntries = 16;
using prog::kTextAttr;

// ---- other words read by the screens ---------------------------------------------------------------
using prog::kGameCycle;  // s32: cycle counter of the panel screens
using prog::kCycleBit;   // u16
using prog::kSoundSet;
using object_pool::kPool;
inline u32 pool_record(s32 i) { return object_pool::record(i); }

// ---- routines of this topic ---------------------------------------------------------------------------
constexpr u32 kOpeningSetup = 0x80018660u, kOpeningStep = 0x80018820u;
constexpr u32 kFlashSetup = 0x80018A60u, kFlashStep = 0x80018B78u;
constexpr u32 kTitleSetup = 0x80018C48u, kBackground = 0x80018E38u, kTitleStep = 0x80018EA0u;
constexpr u32 kOverlaySetup = 0x80019400u, kOverlayStep = 0x80019594u;
constexpr u32 kPlaceObject = 0x80019670u;
constexpr u32 kToOpening[4] = {0x80019888u, 0x800198B4u, 0x80019A58u, 0x80019A84u};
constexpr u32 kToOverlay[2] = {0x800198E0u, 0x80019908u};
constexpr u32 kLinkWindow = 0x80019930u;
constexpr u32 kStripStart = 0x80019AB0u, kStripStep = 0x80019C78u;
constexpr u32 kWindowSetup = 0x80019E34u, kWindowStep = 0x80019EE8u;
constexpr u32 kFirstOverlaySetup = 0x8001A008u, kFirstOverlayStep = 0x8001A18Cu;
constexpr u32 kGameStateSetup = 0x8001A2A8u, kGameStateStep = 0x8001A380u;
constexpr u32 kSecondOverlaySetup = 0x8001A400u, kSecondOverlayStep = 0x8001A58Cu;

// ---- routines of other topics ------------------------------------------------------------------------
using text_layer::kPutTile;
using prog::kFillTile;
using prog::kK5m1Reg2A;
using prog::kModelDraw;  // (model, x, y, z), three angles on the stack
using prog::kPanelDraw;  // (column, row, panel)
using prog::kPanelWidth;
constexpr u32 kPanelColumns = 0x80009974u;  // (column, row, panel, first), fifth: columns
constexpr u32 kFixedScreen = 0x80009B58u;   // the fixed text screen of the alternative set
constexpr u32 kFlashReset = 0x80009F20u, kFlashFrame = 0x80009F78u, kFlashEnd = 0x8000A278u;
constexpr u32 kSaveBooks = 0x800125A4u;
using prog::kBlankRows18;
constexpr u32 kStateStart = 0x8001DF90u, kStateFrame = 0x8001E040u;
using prog::kCreateMultiPart;
using prog::kAimStep;  // v0: 1 a shot on the screen, 2 off it
using prog::kFadeDown;
using prog::kFadeUp;
using prog::kFallLimited;
using prog::kFadeStop;
using prog::kDepthFade;
using prog::kNumberedSound;
using prog::kSelectSet;
using prog::kSetWindow;
using prog::kPartRoutine;

constexpr u32 kFadeBlack = 0x01000000u, kFadeBlackMode = 0x02000000u;

// ---- calls with constant arguments ---------------------------------------------------------------------
// Instructions that load the constant v into a register: one where li (addiu
// or ori) or lui alone forms it, two (lui and ori) for any other.
constexpr int load_cost(u32 v) { return (s32(v) >= -32768 && s32(v) <= 0xFFFF) || (v & 0xFFFFu) == 0 ? 1 : 2; }
// A call with constant arguments: a0, a1, ... from `regs` (the other
// argument registers keep what they held), the words of `stack` at sp + 16,
// sp + 20, ... of the caller's frame. Each register load is charged by
// load_cost, each stack word by its store and (unless it is 0, stored from
// the zero register) its load; the last instruction before the jal moves
// into its delay slot, which the call's 4 already holds.
// The instructions that set the arguments, the last one in the jal's delay
// slot left out (the call's 4 holds it).
inline int const_moves(std::initializer_list<u32> regs, std::initializer_list<u32> stack) {
  int n = 0;
  for (const u32 v : stack) n += v == 0 ? 1 : load_cost(v) + 1;
  for (const u32 v : regs) n += load_cost(v);
  return n > 0 ? n - 1 : 0;
}
[[nodiscard]] inline bool const_call(u32 routine, u32 site, std::initializer_list<u32> regs,
                                     std::initializer_list<u32> stack = {}) {
  u32 at = g::r(g::SP) + 16;
  for (const u32 v : stack) {
    g::wr32(at, v);
    at += 4;
  }
  int reg = g::A0;
  for (const u32 v : regs) g::r(reg++, v);
  g::charge(const_moves(regs, stack));
  return g::call(routine, site);
}
// The same where the call's site is not given: it stands at `at` past the
// argument moves, and `at` moves on past the call's pair.
[[nodiscard]] inline bool const_call_next(u32& at, u32 routine, std::initializer_list<u32> regs,
                                          std::initializer_list<u32> stack = {}) {
  const u32 site = at + 4u * u32(const_moves(regs, stack));
  at = site + 8;
  return const_call(routine, site, regs, stack);
}

// ---- steps the set-ups share ---------------------------------------------------------------------------
// Text page: cleared unless the set-up mode handler changed the text mode in
// this frame; text mode 8 unless already. `at` is its first word; the sites
// of its two calls (the descriptions do not give them) follow the words
// charged before each.
[[nodiscard]] inline bool text_page(u32 at) {
  g::charge(3);
  if (g::rd16(kTextReset) == 0) {
    if (!g::call(kClearPage, at + 12)) return false;
  } else {
    gx::skips(2);  // the clearing call's pair
  }
  g::charge(3);
  if (g::rds32(kScreenMode) != 8) {
    if (!const_call(kSetTextMode, at + 32, {8})) return false;
  } else {
    gx::skips(2);  // the mode call's pair, its argument in the delay slot
  }
  return true;
}

// Colours: the K5M1 register 0xA6A0802A at 0xFF, background black.
[[nodiscard]] inline bool colours(u32 at) {
  return const_call(kK5m1Reg2A, at, {0xFF}) && const_call(kBackdrop, at + 8, {0});
}

// Projection, view, rotation entry 2, white light and the member's light,
// from `at` on, each call's site past its argument moves.
[[nodiscard]] inline bool view_and_light(u32 at, u32 l0, u32 l1, u32 l2, u32 l3, u32 l4, u32 l5) {
  return const_call_next(at, kProjection, {1440, 320, 240, 0}, {0, 0}) &&
         const_call_next(at, kProjection2, {0, 0, 0}) && const_call_next(at, kViewRotation, {0, 0, 0, 4}) &&
         const_call_next(at, kSetViewOrigin, {0, 0, 0}) && const_call_next(at, kRotationSelect, {2}) &&
         const_call_next(at, kLightColour, {0x00FFFFFFu}) &&
         const_call_next(at, kLightSetup, {l0, l1, l2, l3}, {l4, l5});
}

// Music off, sounds off, the demo-sound rule.
[[nodiscard]] inline bool family_sound(u32 at) {
  return const_call(kMusicSelect, at, {u32(-1)}) && g::call(kStopAllButCoin, at + 8) &&
         g::call(kDemoSoundRule, at + 16);
}

// The start check of the overlay screens: a start can be paid, nothing is
// paused, and a coin came in or the start input was pressed.
inline bool start_wanted() {
  g::charge(4);
  if (g::rds32(kCredits) < g::rds32(kStartPrice)) {
    gx::skips(3 + 3 + 3);  // the pause, credit and input tests
    return false;
  }
  g::charge(3);
  if (g::rds16(kPause) != 0) {
    gx::skips(3 + 3);  // the credit and input tests
    return false;
  }
  g::charge(3);
  if (g::rd32(kCreditAdded) != 0) {
    gx::skips(3);  // the input test
    return true;
  }
  g::charge(3);
  return (g::rd16(kSwitchNew) & kStartInput) != 0;
}

inline void set_scene(s32 n) {
  g::wr8(kOwnBlock + REC_SCENE, u8(n));
  g::charge(2);
}
inline bool paused() { return g::rds16(kPause) != 0; }

}  // namespace screen_sequence
