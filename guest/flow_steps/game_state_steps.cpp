// Game-state flow steps: three steps of the game flow that each play one
// game state under its own text-layer screen. The start routine prepares the
// screen, silences sound, starts the state and runs the first frame; the
// step routine drives the state each frame and moves the flow on when the
// state's time is up or the dispatcher asks for it.
#include "guest/flow_steps/flow_steps.h"

using namespace flow_steps;

namespace {

// One start/step pair: how its start routine sets the screen up, which game
// state it plays and which state of the 14-state machine it steps.
struct pair {
  u32 start_at, step;  // the start routine's address, the step routine
  s32 mode;            // text screen mode
  bool mode_always;    // set the mode up even when it is the current one
  u32 layer, fade, fade_frames, bands, switches;
  bool panel_band;              // the scrolling panel band and the text window
  s32 band_linked, band_alone;  // the band's start offset by the side word
  bool cycle;                   // counts the game cycle on
  u32 state_start, state_frame, state_end;
  u32 machine_state;
  u8 step_number;
  int step_more;  // the step routine's words its steps' charges leave out (an estimate)
};

constexpr pair kPlainPair{0x8001A680u, 0x8001A740u, 2,     false,       0x60,        0x01000000u, 20, 0,  1, false,
                          0,           0,           false, 0x8001E340u, 0x8001E4B0u, 0x8001E660u, 8,  31, 3};
constexpr pair kCyclePair{0x8001A7DCu, 0x8001A8F0u, 8,    false,       0,           0x01000000u, 20, 1,  1, true,
                          -64,         -736,        true, 0x8001E66Cu, 0x8001E82Cu, 0x8001E97Cu, 6,  37, 2};
constexpr pair kBandPair{0x8001A994u, 0x8001AA80u, 0,     true,        0,           0x02000000u, 30, 1,  0, true,
                         0,           -672,        false, 0x8001E100u, 0x8001E228u, 0x8001E334u, 5,  25, 9};

// Guest addresses of a routine's steps, in order: each step lies `n`
// instructions after the one before.
struct cursor {
  u32 a;
  u32 operator()(int n) { return a += 4u * u32(n); }
};

// The start routine of a pair. Each call's last argument move sits in its
// jal's delay slot (charged with the call), so a call charges one move
// fewer than the arguments it sets; the panel list's address takes two
// moves (its upper and lower half).
void start_step(const pair& p) {
  cursor c{p.start_at};
  gx::frame fr(24, 16, gx::charged);
  g::pc(c(2));
  g::charge(3);  // the reset flag's load, the branch and its delay slot
  if (g::rds16(kTextReset) == 0) {
    if (!call0(kClearPage, c(2))) return;
  } else {
    gx::skips(2);  // the clear's call
  }
  g::pc(c(2));
  if (!p.mode_always) g::charge(4);  // the mode word's load, M, the branch and its delay slot
  if (p.mode_always || g::rds32(kScreenMode) != p.mode) {
    if (!gx::call1_in_slot(kSetTextMode, c(4), u32(p.mode))) return;
  } else {
    gx::skips(2);  // the mode's call
  }
  if (!gx::call1_in_slot(kK5m1Reg2A, c(2), p.layer)) return;
  if (!gx::call1_in_slot(kBackdrop, c(2), 0)) return;
  if (!gx::call_args(kFadeDown, c(3), 1, p.fade, p.fade_frames)) return;
  if (!gx::call1_in_slot(kStatusBands, c(2), p.bands)) return;
  if (!gx::call_args(kDisplayBits, c(2), 1, p.switches, p.switches)) return;
  if (p.panel_band) {
    // The side word's load, the offset for side 0, the branch and its delay
    // slot, and on side 1 the other offset over it.
    g::pc(c(2));
    const bool side1 = g::rd32(kSide) != 0;
    const s32 offset = side1 ? p.band_linked : p.band_alone;
    g::charge(side1 ? 6 : 5);
    if (!side1) gx::skips(1);  // the other offset
    if (!gx::call_args(kPanelBand, c(5), 2, kPanelList, u32(offset), 1)) return;
  }
  if (p.cycle) {
    g::pc(c(2));
    u32 n = g::rd32(kGameCycle) + 1;
    if (n >= 3) n = 0;
    g::wr32(kGameCycle, n);
    g::charge(6);
    c(5);
  }
  if (!gx::call1_in_slot(kMusicSelect, c(2), 0xFFFFFFFFu)) return;
  if (!call0(kStopAllButCoin, c(2))) return;
  if (!call0(p.state_start, c(2))) return;
  if (p.panel_band) {
    if (!gx::call_args(kSetWindow, c(4), 3, 20, 6, 19, 8)) return;
  }
  if (!call0(kDemoSoundRule, c(2))) return;
  g::pc(c(2));
  g::wr32(kStepStarted, 1);
  if (p.cycle || !p.panel_band) {
    g::wr32(kPrevResult, 0xFFFFFFFFu);
    g::wr32(kStateResult, 0);
  } else {
    g::wr32(kStateResult, 0);
    g::wr32(kPrevResult, 0);
    g::wr32(kStepFrames, 0);
  }
  g::wr8(kFlowByte5, 0);
  g::wr8(kFlowStep, p.step_number);
  g::charge(10);
  if (!call0(p.step, c(9))) return;
  g::pc(c(2));
  fr.pop();
  g::ret();
}

// The step routine of a pair, entered at `at`.
void run_step(const pair& p, u32 at) {
  const bool band = p.panel_band, timed = p.panel_band && !p.cycle;
  cursor c{at};
  gx::frame fr(32, 24);
  // The words of the steps that the charges below leave out, by the
  // member (where they lie is not placed: the split is an estimate).
  g::charge(p.step_more);
  if (band) {
    if (!call1(kPanelBandFrame, c(3), 2)) return;
  }
  if (timed) {
    // Flow flag: sound enabled.
    g::pc(c(2));
    const u32 flags = g::rd32(kFlowFlags) & ~kSoundOnFlag;
    g::wr32(kFlowFlags, flags | (g::rds16(kSoundEnable) != 0 ? kSoundOnFlag : 0u));
    g::charge(9);
    c(8);
  }
  g::pc(c(2));
  g::wr32(kPrevResult, g::rd32(kStateResult));
  g::charge(3);
  if (!call0(p.state_frame, c(2))) return;
  g::pc(c(2));
  g::wr32(kStateResult, g::r(g::V0));
  g::charge(1);
  if (timed) {
    // The linked cabinet shows its mark at the top right for the step's
    // first 56 frames.
    g::pc(c(1));
    g::charge(5);
    if (g::rd32(kSide) != 0 && g::rd32(kStepFrames) < 56) {
      g::pc(c(5));
      g::charge(2);
      if (!call5(kFillTile, c(5), 40, 2, g::rd32(kTextAttr) + 32, 7, 3)) return;
    } else {
      gx::skips(2 + 7);  // the corner mark's fill with its moves
      c(10);
    }
    g::pc(c(2));
    g::charge(3);
    if (g::rds16(kPause) == 0) {
      s32 n = g::rds32(kStepFrames) + 1;
      if (n >= 256) n = 256;
      g::wr32(kStepFrames, u32(n));
      g::charge(6);
    } else {
      gx::skips(6);  // the frame count
    }
    c(6);
  }
  if (!call1(kStateStep, c(2), p.machine_state)) return;
  if (!call0(kLeaveWishInput, c(2))) return;
  g::pc(c(2));
  g::charge(6);
  if (g::rds32(kStateResult) > 0 || g::rds16(kEndRequest) != 0) {
    if (!call0(p.state_end, c(4))) return;
    next_step(c(2));
  } else {
    gx::skips(2 + 4 + 6 + 2);  // the state's end and the flow's next step
  }
  g::pc(c(9));
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// The step whose game state counts down 7,200 frames under text mode 2.
GUEST_ROUTINE(8001A680, 8001A73C) { start_step(kPlainPair); }
GUEST_ROUTINE(8001A740, 8001A7D8) { run_step(kPlainPair, 0x8001A740u); }

// The step whose game state counts down 3,600 frames under text mode 8 with
// the panel band; each start moves the game cycle on.
GUEST_ROUTINE(8001A7DC, 8001A8EC) { start_step(kCyclePair); }
GUEST_ROUTINE(8001A8F0, 8001A990) { run_step(kCyclePair, 0x8001A8F0u); }

// The step whose game state counts down 7,200 frames under text mode 0 with
// the panel band, reporting the sound state in the flow flags.
GUEST_ROUTINE(8001A994, 8001AA7C) { start_step(kBandPair); }
GUEST_ROUTINE(8001AA80, 8001ABB0) { run_step(kBandPair, 0x8001AA80u); }
