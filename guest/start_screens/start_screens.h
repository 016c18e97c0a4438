// Guest data of the screens between plays after the choice screen's start:
// the play-mode choice screen's frame, the single-play start, the linked-play
// screens and their decision, the gun-adjustment steps, the entry routines
// that move the sequence on, and the top-level mode that runs the sequence.
// Helpers that several of these screens share: the fixed backdrop, the text
// mode switch, the arrow block and the end of the sequence.
#pragma once
#include "guest/mode_choice/mode_choice.h"
#include "guest/program_addresses.h"

namespace start_screens {

using mode_choice::kClearPage;
using mode_choice::kClosingArrow;
using mode_choice::kClosingCountdown;
using mode_choice::kFillTile;
using mode_choice::kAgreement;
using mode_choice::kModelGroup;
using mode_choice::kMusicRelease;
using mode_choice::kOwnStamp;
using mode_choice::kPanelDraw;
using mode_choice::kPause;
using mode_choice::kPeerSide;
using mode_choice::kPeerStamp;
using mode_choice::kSequenceFrame;
using mode_choice::kShotTest;
using mode_choice::kSide;
using mode_choice::kStepWord;
using mode_choice::kSubMode;
using mode_choice::kSyncFlag;
using mode_choice::kScreenMode;
using mode_choice::kTileBlock;
using mode_choice::kTileBlockMirrored;

// ---- routines of this topic ------------------------------------------------------------
using prog::kChoiceFrame;
constexpr u32 kSingleEntry = 0x8001FC54u;    // step 2
constexpr u32 kSingleFrame = 0x8001FCCCu;    // step 3: single-play start screen
constexpr u32 kAdjustEntry = 0x8001FF2Cu;    // step 8
constexpr u32 kAdjustFrame = 0x8001FF6Cu;    // step 9: gun adjustment
constexpr u32 kLinkedEntry = 0x8001FFCCu;    // step 4
constexpr u32 kLinkedFrame = 0x80020088u;    // step 5: first linked-play screen
constexpr u32 kAdjust2Entry = 0x800207B4u;   // step 10
constexpr u32 kAdjust2Frame = 0x80020800u;   // step 11: second gun adjustment
constexpr u32 kDecisionFrame = 0x8002088Cu;  // step 12: linked-play decision
constexpr u32 kWaitEntry = 0x80020A84u;      // step 6
constexpr u32 kWaitFrame = 0x80020AECu;      // step 7: second linked-play screen
constexpr u32 kModeStart = 0x800210D0u;      // top-level mode 15: start
constexpr u32 kModeFrame = 0x8002127Cu;      // top-level mode 15: one frame

// ---- routines of other topics -------------------------------------------------------------
using prog::kAimStep;
using prog::kViewVoice;
using prog::kSetViewOrigin;
using prog::kViewRotation;    // (a, b, c, axis order)
using prog::kRotationSelect;  // (matrix routine entry)
using prog::kModelDraw;       // (model, x, y, z), +16..+24 angles
using prog::kPeerCountdown;
using prog::kSetTextMode;  // (text-layer mode)
using prog::kK5m1Reg2A;
constexpr u32 kLinkDecision = 0x800B2F20u;  // (link mode 0, 1 or 2)
constexpr u32 kLinkReceive = 0x800B2E48u;   // takes in the other cabinet's link frame
constexpr u32 kLinkSend = 0x800B2BBCu;      // sends this cabinet's link frame
using prog::kFadeUp;
using prog::kAdjustOpen;
using prog::kAdjustStep;

// ---- words of the sequence ------------------------------------------------------------------
constexpr u32 kAimMode = 0x802CE928u;  // s32
constexpr u32 kExitCode = 0x802CE92Cu;
constexpr u32 kTimer = 0x802CE930u;  // s32, frames
constexpr u32 kAdjustFlag = 0x802CE934u;
constexpr u32 kClosingFlag = 0x802CE938u;
using prog::kClosingCount;                // s32
constexpr u32 kSweepPhase = 0x802CE940u;  // halfword
constexpr u32 kSweepHigh = 0x802CE944u;   // s32
constexpr u32 kSweepLow = 0x802CE948u;    // s32
constexpr u32 kStallTimer = 0x802CE954u;  // s16
constexpr u32 kWaitPhase = 0x802CE956u;   // s16
constexpr u32 kPanelSet = 0x802CE958u;    // s16
constexpr u32 kMusicFlag = 0x802CE95Au;   // halfword
using prog::kTopMode;
using prog::kSideTag;  // halfword
constexpr u16 kMarkerSide0 = 2222, kMarkerSide1 = 7777;
using prog::kLinkFrameAt;                // halfword of the incoming link frame
constexpr u32 kCountdown = 0x8033B204u;  // s32, screen_sync_block + 20
constexpr u32 kFrameCopy = 0x8033B208u;  // screen_sync_block + 24
constexpr u32 kStepTable = 0x8022A8F0u;  // 13 routine addresses
constexpr u32 kSteps = 13;

constexpr u32 kFadeColour = 0x02000000u;
constexpr s32 kClosingStart = -16384;
constexpr u32 kBlankTile = 32;
constexpr u32 kArrowStill = 2425, kArrowMoving = 2389;
constexpr u32 kDigitEntries = 2461;  // digit d: 12 entries from 2461 + 12 d

// ---- backdrop models ---------------------------------------------------------------------------
constexpr u32 kModelFloor = 3486, kModelUpper = 3010, kModelAdjust = 3011, kModelFront = 3012;
constexpr u32 kFloorZ = 0xFFFFF000u;  // -4096
constexpr u32 kBackZ = 0x00FF8400u, kFrontZ = 0x00FF7000u;

// Where a screen's steps stand. The screens' descriptions give their ranges
// (and some of them the entries of their bodies and ends), not the words of
// each step, so a step's words are an estimate; the step addresses and the
// call sites are where those estimates lay them. Each step's words, run or
// declared left out, move the cursor on by as many, a call's jal lies after
// the argument moves charged before it, and a body or end whose entry is
// given starts the cursor there (`to`).
struct sites {
  u32 a;  // the next word's address
  void at() const { g::pc(a); }
  // Words the path runs here.
  void run(int n) {
    g::charge(n);
    a += 4u * u32(n);
  }
  // Words laid here that the path leaves out, declared at its decision.
  void left_out(int n) {
    gx::skips(n);
    a += 4u * u32(n);
  }
  // The site of a call whose `moves` argument moves the call charges before
  // its jal: the jal's address, the cursor then past its pair.
  u32 site(int moves = 0) {
    a += 4u * u32(moves);
    const u32 s = a;
    a += 8u;
    return s;
  }
  // A jump to a given entry (forward, past words other paths declare).
  void to(u32 entry) {
    a = entry;
    g::pc(a);
  }
};

// The cabinets count as linked when the date-time stamps agree and the two
// side words sum to 1.
inline bool linked(sites& s) {
  s.run(10);
  return g::rd32(kOwnStamp) == g::rd32(kPeerStamp) && g::rd32(kSide) + g::rd32(kPeerSide) == 1;
}

inline bool side1(sites& s) {
  s.run(2);
  return g::rd32(kSide) != 0;
}

// Column 9 (side 1) or 3 and column 4 (side 1) or 3, the side read anew.
inline u32 c9(sites& s) { return side1(s) ? 9u : 3u; }
inline u32 c4(sites& s) { return side1(s) ? 4u : 3u; }

// A model at (x, y, z) with the three angles 0 (stack words +16 to +24):
// 8 words, the last argument's move in the jal's delay slot.
[[nodiscard]] inline bool model(sites& s, u32 number, u32 x, u32 y, u32 z) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::r(g::A0, number);
  g::r(g::A1, x);
  g::r(g::A2, y);
  g::r(g::A3, z);
  s.run(3 + 3);
  return g::call(kModelDraw, s.site());
}

// View origin and angles at zero with axis order 4, matrix routine 4: 11
// words, each call's last move in its jal's delay slot.
[[nodiscard]] inline bool view(sites& s) {
  if (!gx::call_args(kSetViewOrigin, s.site(2), 2, 0, 0, 0)) return false;
  if (!gx::call_args(kViewRotation, s.site(3), 3, 0, 0, 0, 4)) return false;
  return gx::call_args(kRotationSelect, s.site(), 0, 4);
}

// The backdrop's first part: the view, the floor, the upper panel and, while
// the adjustment flag is set, the adjustment model (38 words; the second
// part 19). A routine whose copy of a part holds words beyond these (its
// share of its stretch's words that no step names) gives them as `share`,
// charged at the part's start.
[[nodiscard]] inline bool backdrop_back(sites& s, int share = 0) {
  s.run(share);
  if (!view(s)) return false;
  if (!model(s, kModelFloor, 0, 0, kFloorZ)) return false;
  if (!model(s, kModelUpper, 0, 704, kBackZ)) return false;
  s.at();
  s.run(3);
  if (g::rd32(kAdjustFlag) != 0) {
    if (!model(s, kModelAdjust, 0, 160, kBackZ)) return false;
  } else {
    s.left_out(3 + 3 + 2);  // the adjustment model's stores, moves and call
  }
  return true;
}

// Its second part: the view again and the front model.
[[nodiscard]] inline bool backdrop_front(sites& s, int share = 0) {
  s.run(share);
  if (!view(s)) return false;
  return model(s, kModelFront, 368, 1456, kFrontZ);
}

// A panel (column, row, kind).
[[nodiscard]] inline bool panel(sites& s, u32 col, u32 row, u32 kind) {
  return mode_choice::call3(kPanelDraw, s.site(3), col, row, kind);
}

// Text mode m, set up only when the text layer is not in it already.
[[nodiscard]] inline bool text_mode(sites& s, u32 m) {
  s.at();
  s.run(4);
  if (g::rd32(kScreenMode) == m) {
    s.left_out(3 + 3);  // the two set-up calls with their moves
    return true;
  }
  if (!gx::call_args(kSetTextMode, s.site(1), 1, m)) return false;
  return gx::call_args(kK5m1Reg2A, s.site(1), 1, 255);
}

// The 6 x 6 arrow on rows 7-12 on the own side, its area first blanked:
// entry e at offset o from column 3 (side 1) or mirrored from column 31.
// The estimate lays the two sides' calls at the same words (16 on either
// side's path).
[[nodiscard]] inline bool arrow(sites& s, u32 e, s32 o) {
  s.at();
  if (side1(s)) {
    if (!gx::call5(kFillTile, s.site(5), 2, 7, kBlankTile, 8, 6)) return false;
    return gx::call5(kTileBlock, s.site(5), u32(3 - o), 7, e, 6, 6);
  }
  if (!gx::call5(kFillTile, s.site(5), 30, 7, kBlankTile, 8, 6)) return false;
  return gx::call5(kTileBlockMirrored, s.site(5), u32(31 + o), 7, e, 6, 6);
}

// The moving arrow's offset: -1, 0, +1 every 18 frames of the sequence. The
// division by 18 and the remainder by 3 are two divides.
inline s32 arrow_offset(sites& s) {
  const s32 t = g::rds32(kSequenceFrame);
  gx::host_divides(2);
  g::charge(2 * 35);
  s.run(12);
  return (t / 18) % 3 - 1;
}

// The blink argument of the model group: 2 while bit 1 of the sequence's
// frame counter is set, else 1.
inline u32 blink(sites& s) {
  s.run(4);
  return (g::rd32(kSequenceFrame) & 2u) != 0 ? 2u : 1u;
}

// The seconds of a count of frames as two 3 x 4 digits at columns 30 and 33
// of rows 25-28 (negative counts show 0, at most 99). The sum wraps like the
// program's addition. Two divides: by 60, then by 10 (its quotient the tens,
// the ones what remains). `words` are the display's own words besides its
// two calls (a screen whose code differs gives its own).
[[nodiscard]] inline bool seconds(sites& s, s32 count, int words) {
  if (count < 0) count = 0;
  s32 sec = s32(u32(count) + 30u) / 60;
  if (sec >= 100) sec = 99;
  const s32 tens = sec / 10;
  const s32 ones = sec - 10 * tens;
  gx::host_divides(2);
  g::charge(2 * 35);
  s.run(words);
  if (!gx::call5(kTileBlock, s.site(5), 30, 25, u32(s32(kDigitEntries) + 12 * tens), 3, 4)) return false;
  return gx::call5(kTileBlock, s.site(5), 33, 25, u32(s32(kDigitEntries) + 12 * ones), 3, 4);
}

// The end of the sequence: the link decision with mode m, the side marker,
// exit code x and a fade of one frame. `twice` writes the marker for side 0
// first and then for side 1 (the linked screens), else once; the linked
// screens' exit code store takes `exit_words` (the words up to the shared
// fade where an end joins it). The fade's call follows the words before it
// and its two moves, or, for an end that jumps into a shared finish, those
// of the shared fade at `fade_at`.
[[nodiscard]] inline bool finish(sites& s, u32 m, u32 x, bool twice, u32 exit_words = 1, u32 fade_at = 0) {
  if (!gx::call_args(kLinkDecision, s.site(1), 1, m)) return false;
  s.at();
  if (twice) {
    g::wr16(kSideTag, kMarkerSide0);
    s.run(3);
    if (side1(s)) {
      g::wr16(kSideTag, kMarkerSide1);
      s.run(1);
    } else {
      s.left_out(1);  // side 1's marker store
    }
    g::wr32(kExitCode, x);
    s.run(int(exit_words));
  } else {
    g::wr16(kSideTag, side1(s) ? kMarkerSide1 : kMarkerSide0);
    g::wr32(kExitCode, x);
    s.run(6);
  }
  if (fade_at != 0) s.to(fade_at);
  return gx::call_args(kFadeUp, s.site(2), 2, kFadeColour, 1);
}

}  // namespace start_screens
