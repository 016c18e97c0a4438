// Guest data of the game-flow steps that run a game state or the screen
// sequence as one numbered step of the game flow: the flow record, the
// flow-step table, the dispatcher's flags and the routines the steps call.
#pragma once
#include "guest/gx.h"
#include "guest/program_addresses.h"
#include "guest/text_layer/text_layer.h"

namespace flow_steps {

using gx::call2;
using gx::call3;
using gx::call4;
using gx::call5;

// ---- flow record (sent to the other cabinet while the cabinets link) ------------------------
using prog::kOwnBlock;
constexpr u32 kFlowStep = 0x8033B1F4u;     // byte: the current step number
constexpr u32 kFlowByte5 = 0x8033B1F5u;    // byte: cleared when a step starts
constexpr u32 kFlowHalf6 = 0x8033B1F6u;    // halfword: 4 while a sequence wait step runs
constexpr u32 kFlowByte8 = 0x8033B1F8u;    // byte: 2 while a sequence wait step runs
constexpr u32 kFlowFlags = 0x8033B1FCu;    // word of flow flags
constexpr u32 kSoundOnFlag = 0x08000000u;  // flow flag: sound enabled
using prog::kSceneRoutines;

constexpr s32 kLastStep = 41;  // the step after it is the cycle's first
constexpr u8 kCycleStart = 20;

// ---- the dispatcher's flags ----------------------------------------------------------------
using prog::kTextReset;   // s16: text layer already cleared and set up this frame
using prog::kEndRequest;  // s16: 1 ends the step, 2 also goes back to the cycle's first

// ---- game-state steps ---------------------------------------------------------------------
constexpr u32 kStepFrames = 0x802CE8F4u;   // s32: frames of the current step (one of the steps)
constexpr u32 kStateResult = 0x802CE8F8u;  // s32: -1 state not active, 0 running, 1 ended
constexpr u32 kPrevResult = 0x802CE8FCu;   // s32: the state result of the frame before
constexpr u32 kStepStarted = 0x802CE904u;  // s32: 1 once a step has started
using prog::kGameCycle;                    // s32: 0, 1, 2, 0, ...
constexpr u32 kPanelList = 0x8022A860u;    // panel list of the scrolling panel band

// ---- screen-sequence steps ----------------------------------------------------------------
constexpr u32 kSequenceParity = 0x802CE90Cu;  // u16: runs of the sequence at step 16
using prog::kCycleBit;                        // s16: 0 or 1, flipped at each other run

// ---- other globals -------------------------------------------------------------------------
using text_layer::kScreenMode;
using prog::kTextAttr;
using prog::kSoundEnable;  // s16
using prog::kPause;
using prog::kSide;

// ---- other topics' routines ------------------------------------------------------------------
using prog::kClearPage;
using prog::kSetTextMode;
using prog::kRasterSplit;  // (position, value); negative: no raster line
using prog::kFillTile;
using prog::kBackdrop;
using prog::kK5m1Reg2A;
using prog::kDisplayBits;  // (a0 != 0, a1 != 0)
using prog::kSequenceParams;
using prog::kSequenceStart;
using prog::kSequenceStep;
using prog::kFadeDown;
using prog::kFadeStop;
using prog::kStopAllButCoin;
using prog::kMusicSelect;
using prog::kDemoSoundRule;
using prog::kLeaveWishInput;
constexpr u32 kPanelBand = 0x80019AB0u;       // (list, offset, draw now)
constexpr u32 kPanelBandFrame = 0x80019C78u;  // (step)
using prog::kStateStep;
using prog::kSetWindow;
using prog::kStatusBands;

// A call without arguments; false while an unwind passes.
[[nodiscard]] inline bool call0(u32 routine, u32 site) { return g::call(routine, site); }
using gx::call1;

// The flow moves on to the next step: the step byte counts up by one (8
// bits); from the last step of the cycle, or when the dispatcher asks for
// it, it goes back to the cycle's first step.
inline void next_step(u32 at) {
  g::pc(at);
  const u8 step = u8(g::rd8(kFlowStep) + 1);
  g::wr8(kFlowStep, step);
  g::charge(4);
  g::pc(at + 0x10);
  g::charge(6);
  if (s8(step) > kLastStep || g::rds16(kEndRequest) == 2) {
    g::wr8(kFlowStep, kCycleStart);
    g::charge(2);
  } else {
    gx::skips(2);  // the cycle's restart
  }
}

}  // namespace flow_steps
