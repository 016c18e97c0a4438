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
};

constexpr pair kPlainPair{0x8001A680u, 0x8001A740u, 2, false, 0x60,        0x01000000u, 20,          0, 1,
                          false,       0,           0, false, 0x8001E340u, 0x8001E4B0u, 0x8001E660u, 8, 31};
constexpr pair kCyclePair{0x8001A7DCu, 0x8001A8F0u, 8,    false, 0,           0x01000000u, 20,          1, 1,
                          true,        -64,         -736, true,  0x8001E66Cu, 0x8001E82Cu, 0x8001E97Cu, 6, 37};
constexpr pair kBandPair{0x8001A994u, 0x8001AA80u, 0,    true,  0,           0x02000000u, 30,          1, 0,
                         true,        0,           -672, false, 0x8001E100u, 0x8001E228u, 0x8001E334u, 5, 25};

// The start routine of a pair. Each call's last argument move sits in its
// jal's delay slot (charged with the call), so a call charges one move
// fewer than the arguments it sets; the panel list's address takes two
// moves (its upper and lower half). The words of its steps (an estimate;
// the range holds no others): the frame 2, the reset flag's test 3 and the
// clear's call, the mode's test 4 (where the pair tests it) and its call,
// the six set-up calls, the side's offsets 6 (the other offset 1 of them)
// and the panel band's call, the game cycle 6, the sound's two calls, the
// state's start, the text window, the demo sound rule, the flow's stores 10
// and the step's call, the ra's reload 1 and the return. A step the pair
// does not have lays no words.
consteval std::array<gx::step, 23> start_steps(const pair& p) {
  const bool band = p.panel_band;
  return {{{.name = "frame", .words = 2},
           {.name = "reset_test", .words = 3},
           {.name = "clear", .words = 2},
           {.name = "mode_test", .words = p.mode_always ? 0 : 4},
           {.name = "mode", .words = 2},
           {.name = "layer", .words = 2},
           {.name = "backdrop", .words = 2},
           {.name = "fade", .words = 3},
           {.name = "bands", .words = 2},
           {.name = "switches", .words = 3},
           {.name = "side", .words = band ? 5 : 0},
           {.name = "other_offset", .words = band ? 1 : 0},
           {.name = "band", .words = band ? 4 : 0},
           {.name = "cycle", .words = p.cycle ? 6 : 0},
           {.name = "music", .words = 2},
           {.name = "sound_stop", .words = 2},
           {.name = "state_start", .words = 2},
           {.name = "window", .words = band ? 5 : 0},
           {.name = "demo_sound", .words = 2},
           {.name = "flow", .words = 10},
           {.name = "step_call", .words = 2},
           {.name = "end", .words = 1},
           {.name = "return_pair", .words = 2}}};
}
// The step routine of a pair. The words of its steps (an estimate; the range
// holds no others): the frame (the sp move and the ra store, in the plain
// pair with a word more that no step names), the panel band's frame call,
// the sound flag 12, the result kept 3, the state's frame call and its
// result stored 1, the corner mark's test 6, its fill 3 with its call, the
// pause's test 4 and the frame count 7, the state machine's step and the
// leave wish's calls, the result's test 6, the state's end call and the
// flow's next step, the frame's end 3 and the return. The steps of the timed
// pair alone (the sound flag, the corner mark and the frame count) hold its
// 7 words that no step names.
consteval std::array<gx::step, 18> run_steps(const pair& p) {
  const bool band = p.panel_band, timed = p.panel_band && !p.cycle;
  return {{{.name = "frame", .words = band ? 2 : 3},
           {.name = "band_frame", .words = band ? 3 : 0},
           {.name = "sound_flag", .words = timed ? 12 : 0},
           {.name = "result_kept", .words = 3},
           {.name = "state_frame", .words = 2},
           {.name = "result_stored", .words = 1},
           {.name = "mark_test", .words = timed ? 6 : 0},
           {.name = "mark_fill", .words = timed ? 3 : 0},
           {.name = "fill_call", .words = timed ? 7 : 0},
           {.name = "pause_test", .words = timed ? 4 : 0},
           {.name = "frame_count", .words = timed ? 7 : 0},
           {.name = "state_step", .words = 3},
           {.name = "leave", .words = 2},
           {.name = "result_test", .words = 6},
           {.name = "state_end", .words = 2},
           {.name = "next", .words = 12},
           {.name = "end", .words = 3},
           {.name = "return_pair", .words = 2}}};
}
constexpr gx::layout kPlainStartLayout =
    gx::lay_out({.first = 0x8001A680u, .last = 0x8001A73Cu}, start_steps(kPlainPair));
constexpr gx::layout kCycleStartLayout =
    gx::lay_out({.first = 0x8001A7DCu, .last = 0x8001A8ECu}, start_steps(kCyclePair));
constexpr gx::layout kBandStartLayout =
    gx::lay_out({.first = 0x8001A994u, .last = 0x8001AA7Cu}, start_steps(kBandPair));
constexpr gx::layout kPlainRunLayout = gx::lay_out({.first = 0x8001A740u, .last = 0x8001A7D8u}, run_steps(kPlainPair));
constexpr gx::layout kCycleRunLayout = gx::lay_out({.first = 0x8001A8F0u, .last = 0x8001A990u}, run_steps(kCyclePair));
constexpr gx::layout kBandRunLayout = gx::lay_out({.first = 0x8001AA80u, .last = 0x8001ABBCu}, run_steps(kBandPair));
// The band pair's step routine runs on to 0x8001ABBC.
static_assert(gx::same_steps(kPlainStartLayout, kCycleStartLayout) &&
              gx::same_steps(kPlainStartLayout, kBandStartLayout));
static_assert(gx::same_steps(kPlainRunLayout, kCycleRunLayout) && gx::same_steps(kPlainRunLayout, kBandRunLayout));

using start_layout = gx::laid_member<kPlainStartLayout>;
using run_layout = gx::laid_member<kPlainRunLayout>;

void start_step(const pair& p, start_layout lay) {
  gx::frame fr(24, 16, gx::charged);  // the frame's sp move and ra store
  g::pc(lay.at("reset_test"));
  lay.run("reset_test");  // the reset flag's load, the branch and its delay slot
  if (g::rds16(kTextReset) == 0) {
    if (!call0(kClearPage, lay.site("clear"))) return;
  } else {
    lay.skip("clear");
  }
  if (!p.mode_always) lay.run("mode_test");  // the mode word's load, M, the branch and its delay slot
  if (p.mode_always || g::rds32(kScreenMode) != p.mode) {
    if (!gx::call1_in_slot(kSetTextMode, lay.site("mode"), u32(p.mode))) return;
  } else {
    lay.skip("mode");
  }
  if (!gx::call1_in_slot(kK5m1Reg2A, lay.site("layer"), p.layer)) return;
  if (!gx::call1_in_slot(kBackdrop, lay.site("backdrop"), 0)) return;
  if (!gx::call_args(kFadeDown, lay.site("fade", 1), 1, p.fade, p.fade_frames)) return;
  if (!gx::call1_in_slot(kStatusBands, lay.site("bands"), p.bands)) return;
  if (!gx::call_args(kDisplayBits, lay.site("switches", 1), 1, p.switches, p.switches)) return;
  if (p.panel_band) {
    // The side word's load, the offset for side 0, the branch and its delay
    // slot, and on side 1 the other offset over it.
    g::pc(lay.at("side"));
    const bool side1 = g::rd32(kSide) != 0;
    const s32 offset = side1 ? p.band_linked : p.band_alone;
    if (side1) {
      g::charge(lay.steps("side", "other_offset"));
    } else {
      lay.run("side");
      lay.skip("other_offset");
    }
    if (!gx::call_args(kPanelBand, lay.site("band", 2), 2, kPanelList, u32(offset), 1)) return;
  }
  if (p.cycle) {
    g::pc(lay.at("cycle"));
    u32 n = g::rd32(kGameCycle) + 1;
    if (n >= 3) n = 0;
    g::wr32(kGameCycle, n);
    lay.run("cycle");
  }
  if (!gx::call1_in_slot(kMusicSelect, lay.site("music"), 0xFFFFFFFFu)) return;
  if (!call0(kStopAllButCoin, lay.site("sound_stop"))) return;
  if (!call0(p.state_start, lay.site("state_start"))) return;
  if (p.panel_band) {
    if (!gx::call_args(kSetWindow, lay.site("window", 3), 3, 20, 6, 19, 8)) return;
  }
  if (!call0(kDemoSoundRule, lay.site("demo_sound"))) return;
  g::pc(lay.at("flow"));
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
  lay.run("flow");
  if (!call0(p.step, lay.site("step_call"))) return;
  g::pc(lay.at("end"));
  fr.pop();
  g::ret();
}

void run_step(const pair& p, run_layout lay) {
  const bool band = p.panel_band, timed = p.panel_band && !p.cycle;
  gx::frame fr(32, 24);
  lay.run("frame");
  if (band) {
    if (!call1(kPanelBandFrame, lay.site("band_frame", 1), 2)) return;
  }
  if (timed) {
    // Flow flag: sound enabled.
    g::pc(lay.at("sound_flag"));
    const u32 flags = g::rd32(kFlowFlags) & ~kSoundOnFlag;
    g::wr32(kFlowFlags, flags | (g::rds16(kSoundEnable) != 0 ? kSoundOnFlag : 0u));
    lay.run("sound_flag");
  }
  g::pc(lay.at("result_kept"));
  g::wr32(kPrevResult, g::rd32(kStateResult));
  lay.run("result_kept");
  if (!call0(p.state_frame, lay.site("state_frame"))) return;
  g::pc(lay.at("result_stored"));
  g::wr32(kStateResult, g::r(g::V0));
  lay.run("result_stored");
  if (timed) {
    // The linked cabinet shows its mark at the top right for the step's
    // first 56 frames.
    g::pc(lay.at("mark_test"));
    lay.run("mark_test");
    if (g::rd32(kSide) != 0 && g::rd32(kStepFrames) < 56) {
      g::pc(lay.at("mark_fill"));
      lay.run("mark_fill");
      if (!call5(kFillTile, lay.site("fill_call", 5), 40, 2, g::rd32(kTextAttr) + 32, 7, 3)) return;
    } else {
      lay.skip("mark_fill", "fill_call");  // the corner mark's fill with its moves and call
    }
    g::pc(lay.at("pause_test"));
    lay.run("pause_test");
    if (g::rds16(kPause) == 0) {
      s32 n = g::rds32(kStepFrames) + 1;
      if (n >= 256) n = 256;
      g::wr32(kStepFrames, u32(n));
      lay.run("frame_count");
    } else {
      lay.skip("frame_count");
    }
  }
  if (!call1(kStateStep, lay.site("state_step", 1), p.machine_state)) return;
  if (!call0(kLeaveWishInput, lay.site("leave"))) return;
  g::pc(lay.at("result_test"));
  lay.run("result_test");
  if (g::rds32(kStateResult) > 0 || g::rds16(kEndRequest) != 0) {
    if (!call0(p.state_end, lay.site("state_end"))) return;
    next_step(lay.at("next"));
  } else {
    lay.skip("state_end", "next");  // the state's end and the flow's next step
  }
  g::pc(lay.at("end"));
  lay.run("end");
  fr.pop();
  g::ret();
}

}  // namespace

// The step whose game state counts down 7,200 frames under text mode 2.
GUEST_ROUTINE(8001A680, 8001A73C) { start_step(kPlainPair, {kPlainStartLayout}); }
GUEST_ROUTINE(8001A740, 8001A7D8) { run_step(kPlainPair, {kPlainRunLayout}); }

// The step whose game state counts down 3,600 frames under text mode 8 with
// the panel band; each start moves the game cycle on.
GUEST_ROUTINE(8001A7DC, 8001A8EC) { start_step(kCyclePair, {kCycleStartLayout}); }
GUEST_ROUTINE(8001A8F0, 8001A990) { run_step(kCyclePair, {kCycleRunLayout}); }

// The step whose game state counts down 7,200 frames under text mode 0 with
// the panel band, reporting the sound state in the flow flags.
GUEST_ROUTINE(8001A994, 8001AA7C) { start_step(kBandPair, {kBandStartLayout}); }
GUEST_ROUTINE(8001AA80, 8001ABB0) { run_step(kBandPair, {kBandRunLayout}); }
