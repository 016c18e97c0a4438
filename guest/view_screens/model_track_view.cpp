// The model and track viewer, one frame: the 3D view set from a position and
// three angles (moved by the buttons, played from a key-framed camera track,
// or held while the settings menu is up), a range of models and one group of
// the model list drawn at the origin, the object pass, and the view values,
// track frame, bank and labels on the text layer. A state word and a
// playback substate pick, through two entry tables in the program's data,
// what the buttons do.
#include "guest/view_screens/view_screens.h"

using namespace view_screens;

namespace {

// Where the entry tables can send the frame.
enum class step {
  free_view,
  recall,
  playback,
  bank_list,
  stepping,
  bank_choice,
  rewind,
  wait_release,
  wait_press,
  settings,
  settings_run,
  tail,
};
struct place {
  u32 addr;
  step at;
};
constexpr place kPlaces[] = {
    {kFreeView, step::free_view}, {kRecallCycle, step::recall},       {kPlayback, step::playback},
    {kBankList, step::bank_list}, {kStepping, step::stepping},        {kBankChoice, step::bank_choice},
    {kRewind, step::rewind},      {kWaitRelease, step::wait_release}, {kWaitPress, step::wait_press},
    {kSettings, step::settings},  {kSettingsRun, step::settings_run}, {kTail, step::tail},
};

// The place a computed jump lands on; false for any other address, which
// the caller hands to the core's jump.
bool place_of(u32 target, step* at) {
  for (const place& p : kPlaces) {
    if (p.addr == target) {
      *at = p.at;
      return true;
    }
  }
  return false;
}

s32 word(u32 a) { return g::rds32(a); }
void set(u32 a, s32 v) { g::wr32(a, u32(v)); }
s32 half(u32 a) { return g::rds16(a); }
void set_half(u32 a, s32 v) { g::wr16(a, u16(v)); }
bool pressed(u32 bits) { return (g::rd16(kPressed) & bits) != 0; }
bool held(u32 bits) { return (g::rd16(kHeld) & bits) != 0; }
bool repeat(u32 bits) { return (g::rd16(kRepeat) & bits) != 0; }

// The view (three position words, three angle halfwords) from a slot.
void view_from(u32 pos, u32 ang) {
  for (u32 i = 0; i < 3; ++i) g::wr32(kToolViewOrigin + 4 * i, g::rd32(pos + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(kToolViewAngles + 2 * i, g::rd16(ang + 2 * i));
  g::charge(18);
}
// A slot from the view.
void view_to(u32 pos, u32 ang) {
  for (u32 i = 0; i < 3; ++i) g::wr32(pos + 4 * i, g::rd32(kToolViewOrigin + 4 * i));
  for (u32 i = 0; i < 3; ++i) g::wr16(ang + 2 * i, g::rd16(kToolViewAngles + 2 * i));
  g::charge(18);
}

[[nodiscard]] bool print(u32 site, s32 col, s32 row, u32 text, u32 attr) {
  return gx::call4(kPrint, site, u32(col), u32(row), text, attr);
}
// x, y, z, the three angles, separators, labels and caption 3 from column 30, row 1.
[[nodiscard]] bool view_values(u32 site) {
  return gx::call5(kPositionReadout, site, 30, 1, kToolViewOrigin, kToolViewAngles, 3);
}

// Frame step: shading, notices, the track, the view, the values, the models,
// the bank and the labels. The split of the head's words between its steps
// is an estimate: each step's estimate, the frame's opening and the calls'
// own words aside, gives up its share, in proportion to its words, of the 11
// words by which the steps as first counted overran the head; the calls
// stand where these words lay them.
[[nodiscard]] bool head() {
  const u32 sp = g::r(g::SP);
  g::charge(3);  // the frame's opening
  g::wr32(sp + 16, u32(half(kLightAxes)));
  g::wr32(sp + 20, u32(half(kAmbient)));
  g::charge(5);
  if (!gx::call4(kLightSetup, 0x8002EB9Cu, u32(half(kLightPower)), u32(half(kLightAngles)), u32(half(kLightAngles + 2)),
                 u32(half(kLightAngles + 4))))
    return false;

  g::charge(3);
  if (word(kGroupResult) != 0) {
    set(kModelGroup, -1);
    g::charge(2);
  } else {
    gx::skips(2);  // the group's store
  }
  g::charge(3);
  if (word(kSearchResult) != 0) {
    if (!print(0x8002EBD4u, 14, 0, kMessage1, 0xD000)) return false;
  } else {
    gx::skips(6);  // the notice's call
  }

  const s32 state = word(kToolPage), sub = word(kTimerState);
  g::charge(7);
  if (state != 1 && state != 7 && sub != 1) {
    if (!gx::call4(kTrackEval, 0x8002EC08u, u32(half(kTrackFrame)), kToolTrack, kToolViewOrigin, kToolViewAngles))
      return false;
  } else {
    gx::skips(6);  // the track's call
  }
  g::charge(3);
  if (word(kTimerState) == 6) {
    set(kTimerState, 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the substate's store
  }

  g::charge(5);
  if (!gx::call_args(kSetViewOrigin, 0x8002EC44u, 3, g::rd32(kToolViewOrigin), g::rd32(kToolViewOrigin + 4),
                     g::rd32(kToolViewOrigin + 8)))
    return false;
  g::charge(5);
  if (!gx::call4(kViewRotation, 0x8002EC70u, u32(half(kToolViewAngles)), u32(half(kToolViewAngles + 2)),
                 u32(half(kToolViewAngles + 4)), 4))
    return false;
  if (!gx::call_args(kRotationSelect, 0x8002EC7Cu, 1, 2)) return false;
  if (!view_values(0x8002EC98u)) return false;
  g::charge(2);
  if (!gx::call5(kPrintDec, 0x8002ECBCu, 35, 28, u32(half(kTrackFrame)), 4, 0xE000)) return false;

  // Models from the first number on, never below 128, up to the last.
  s32 model = word(kFirstModel);
  constexpr int kDrawPass = 15;  // three stack words, the call, the step and the test
  g::charge(4);
  if (model >= 0) {
    g::charge(2);
    if (model < 128) {
      model = 128;
      g::charge(1);
    } else {
      gx::skips(1);  // the raise to 128
    }
    if (model > word(kLastModel)) gx::skips(kDrawPass);  // no model drawn
    while (model <= word(kLastModel)) {
      g::wr32(g::r(g::SP) + 16, 0);
      g::wr32(g::r(g::SP) + 20, 0);
      g::wr32(g::r(g::SP) + 24, 0);
      g::charge(3);
      if (!gx::call4(kModelDraw, 0x8002ECFCu, u32(s32(s16(model))), 0, 0, 0)) return false;
      model = s32(u32(model) + 1);
      gx::pass_end(model <= word(kLastModel), 6, kDrawPass);
    }
  } else {
    gx::skips(3 + kDrawPass);  // the raise and the draws
  }
  g::charge(2);
  if (!gx::call_args(kGroupDraw, 0x8002ED28u, 1, u32(word(kModelGroup)))) return false;
  if (!gx::call_args(kRotationSelect, 0x8002ED34u, 1, 2)) return false;
  g::charge(2);
  if (!gx::call5(kPrintDec, 0x8002ED58u, 32, 28, u32(word(kTrackBankIndex)), 1, 0xC000)) return false;

  const s32 k = word(kToolPage) / 2;
  g::charge(10);
  if (!print(0x8002ED98u, 1, 28, g::rd32(kModeLabels + 4u * u32(k)), g::rd32(kModeAttrs + 4u * u32(k)))) return false;
  const s32 s = word(kTimerState);
  g::charge(9);
  return print(0x8002EDD4u, 34, 27, g::rd32(kSubstateLabels + 4u * u32(s)), g::rd32(kSubstateAttrs + 4u * u32(s)));
}

// The block's first steps, up to the recall cycle: the split of their 13
// words is an estimate (only the two addresses are given): the clearing
// call's two moves (its third in the jal's delay slot, which the call's
// pair holds), its pair, the substate's and the state's stores 9.
constexpr gx::step kFreeViewStartSteps[] = {
    {.name = "clear", .words = 2},
    {.name = "clear_call", .fixed = 2},
    {.name = "stores", .words = 9},
};
constexpr gx::layout kFreeViewStartLayout =
    gx::lay_out({.first = kFreeView, .last = kRecallCycle - 4}, kFreeViewStartSteps);

// Free view (block at kFreeView; the recall cycle on is also entered alone):
// the menu area cleared, the recall cycle, the movement by the buttons,
// the values again and the store to slot S.
[[nodiscard]] bool free_view(bool from_start) {
  if (from_start) {
    constexpr gx::laid<kFreeViewStartLayout> lay;
    g::pc(kFreeView);
    lay.lead("clear");
    if (!gx::call_args(kClearRect, lay.at("clear_call"), 2, 1, 1, 20, 14)) return false;
    set(kTimerState, 1);
    set(kToolPage, word(kToolPage) + 1);
    lay.run("stores");
  }

  // From the recall cycle on, each step's estimate holds its share, in
  // proportion to its words, of the 31 words of the block no step names.
  // The words of the recall cycle's two sides.
  constexpr int kRecallWords = 8 + 13 + 25 + 17;  // the phase's test, phases 1, 2 and the swap
  constexpr int kResetWords = 4 + 5 + 4 + 17;     // the tests of 0x200 and 0xCFF and their stores
  g::pc(0x8002EE34u);
  g::charge(6);
  if (pressed(0x100)) {
    gx::skips(kResetWords);
    const s32 phase = word(kViewRecall);
    g::charge(8);
    if (phase == 1) {
      gx::skips(25 + 17);  // phase 2 and the swap
      for (u32 i = 0; i < 3; ++i) g::wr32(kToolViewOrigin + 4 * i, 0);
      for (u32 i = 0; i < 3; ++i) g::wr16(kToolViewAngles + 2 * i, 0);
      set(kViewRecall, 2);
      g::charge(13);
    } else if (phase == 2) {
      gx::skips(13 + 17);  // phase 1 and the swap
      view_from(kBackupPosition, kBackupAngles);
      set(kViewRecall, 0);
      g::charge(7);
    } else {
      gx::skips(13 + 25);  // phases 1 and 2
      for (u32 i = 0; i < 3; ++i) {
        g::wr32(kBackupPosition + 4 * i, g::rd32(kToolViewOrigin + 4 * i));
        g::wr16(kBackupAngles + 2 * i, g::rd16(kToolViewAngles + 2 * i));
        g::wr32(kToolViewOrigin + 4 * i, g::rd32(kStoredViewOrigin + 4 * i));
        g::wr16(kToolViewAngles + 2 * i, g::rd16(kStoredViewAngles + 2 * i));
        gx::counted_pass(i, 3, 12);
      }
      set(kViewRecall, 1);
      g::charge(5);
    }
  } else {
    gx::skips(kRecallWords);
    g::charge(4);
    if (pressed(0x200)) {
      gx::skips(4 + 17);  // the test of 0xCFF and its stores
      set(kViewRecall, 0);
      g::charge(5);
    } else {
      gx::skips(5);  // the store of 0x200
      g::charge(4);
      if (pressed(0xCFF)) {
        set_half(kToolViewAngles, half(kToolViewAngles) & 0xFF80);
        set_half(kToolViewAngles + 2, half(kToolViewAngles + 2) & 0xFF00);
        set_half(kToolViewAngles + 4, 0);
        set(kViewRecall, 0);
        g::charge(17);
      } else {
        gx::skips(17);  // the angles' reset
      }
    }
  }

  // Movement: the vertical step is half the speed, 1 for a speed of 1.
  const s32 speed = word(kStepSize);
  const s32 vertical = speed == 1 ? 1 : speed / 2;
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0x80);
  g::wr32(sp + 20, 0x100);
  g::wr32(sp + 24, kToolViewOrigin);
  g::wr32(sp + 28, kToolViewOrigin + 4);
  g::wr32(sp + 32, kToolViewOrigin + 8);
  g::wr32(sp + 36, kToolViewAngles);
  g::wr32(sp + 40, kToolViewAngles + 2);
  g::charge(30);
  if (!gx::call4(kSteppedView, 0x8002F048u, g::rd16(kHeld), u32(vertical), u32(speed), u32(speed))) return false;
  if (!view_values(0x8002F064u)) return false;
  g::charge(5);
  if (pressed(0x200)) {
    view_to(kStoredViewOrigin, kStoredViewAngles);
    g::charge(4);  // the store's share of the block's words
  } else {
    gx::skips(22);  // the store to slot S
  }
  return true;
}

// Track playback entry (block at kPlayback): the state becomes 5; a press
// of bit 0x2 asks for the next bank, otherwise the substate's entry.
[[nodiscard]] bool playback(step* at) {
  g::pc(0x8002F0D8u);
  set(kToolPage, 4);
  set(kToolPage, word(kToolPage) + 1);
  // Each step's estimate holds its share, in proportion to its words, of the
  // 5 words of the block no step names.
  g::charge(10);
  if (pressed(0x2)) {
    gx::skips(6 + 9);  // the substate's entry
    set(kTimerState, 2);
    set(kBankRequest, 1);
    set_half(kTrackFrame, half(kTrackFrames));
    g::charge(9);
    *at = step::tail;
    return true;
  }
  gx::skips(9);  // the next bank's request
  const s32 sub = word(kTimerState);
  g::charge(6);
  if (u32(sub) >= 6) {
    gx::skips(9);  // the table's jump
    *at = step::tail;
    return true;
  }
  const u32 target = g::rd32(kSubstateEntries + 4u * u32(sub));
  g::charge(7);        // the table's word
  g::pc(0x8002F158u);  // the jump, its delay slot the block's last word
  g::charge(2);
  if (!place_of(target, at)) {
    g::jump(target);  // no place of this routine: the core's jump decides
    return false;
  }
  return true;
}

// Bank list (kBankList): the rows of the banks cleared; bit 0x4 holds.
[[nodiscard]] bool bank_list() {
  g::pc(0x8002F160u);
  g::charge(2);
  if (!gx::call_args(kClearRect, 0x8002F178u, 3, 1, 1, 21, u32(word(kTrackBankCount))))
    return false;  // a move in the slot
  g::pc(0x8002F180u);
  g::charge(4);
  if (pressed(0x4)) {
    set(kTimerState, 1);
    g::charge(2);
  } else {
    gx::skips(2);  // the substate's store
  }
  g::charge(2);  // the jump to the bank request
  return true;
}

// Stepping (kStepping): bit 0x1 on the last frame asks for the next bank;
// repeat bits 0x8 and 0x400 step one frame forward or back.
step stepping() {
  g::pc(0x8002F19Cu);
  // Each step's estimate holds its share, in proportion to its words, of the
  // 5 words of the block no step names.
  g::charge(5);
  const bool first = pressed(0x1);
  if (first) {
    g::charge(7);
  } else {
    gx::skips(7);  // the last frame's test
  }
  if (first && half(kTrackFrame) == half(kTrackFrames) - 1) {
    gx::skips(4 + 8 + 4 + 8 + 3 + 4 + 2);  // the steps below
    set(kTimerState, 2);
    set(kBankRequest, 0);
    set_half(kTrackFrame, half(kTrackFrames));
    g::charge(9);
    return step::tail;
  }
  gx::skips(9);  // the next bank's request
  g::charge(4);
  if (repeat(0x8)) {
    set(kTimerState, 6);
    set_half(kTrackFrame, half(kTrackFrame) + 1);
    g::charge(8);
  } else {
    gx::skips(8);  // the step forward
  }
  g::charge(4);
  if (repeat(0x400)) {
    set(kTimerState, 6);
    set_half(kTrackFrame, half(kTrackFrame) - 1);
    g::charge(8);
    if (half(kTrackFrame) < 0) {
      set_half(kTrackFrame, 0);
      g::charge(3);
    } else {
      gx::skips(3);  // the clamp at 0
    }
  } else {
    gx::skips(8 + 3);  // the step back
  }
  g::charge(4);
  if (pressed(0x4)) {
    set(kTimerState, 0);
    g::charge(2);
  } else {
    gx::skips(2);  // the substate's store
  }
  return step::bank_choice;
}

// Settings menu (block at kSettings; its run on is also entered alone): the
// menu drawn once, the cursor update, and bit 0x100 swapping the view with
// the stored one.
[[nodiscard]] bool settings(bool from_start) {
  if (from_start) {
    g::pc(0x8002F348u);
    // The word by which these steps as first counted overran the block is
    // given up by the stores, the larger of the two in proportion.
    g::charge(3);
    if (!gx::call5(kFullDraw, 0x8002F368u, 1, 1, 20, u32(kMenuRows), kSettingsMenu)) return false;
    set(kTimerState, 1);
    set(kViewRecall, 0);
    set(kToolPage, word(kToolPage) + 1);
    g::charge(8);
  }
  g::pc(0x8002F390u);
  const s32 cursor_step = (repeat(0x40) ? 1 : 0) - (repeat(0x80) ? 1 : 0);
  const s32 value_step = (repeat(0x20) ? 1 : 0) - (repeat(0x10) ? 1 : 0);
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, kSettingsMenu);
  g::wr32(sp + 20, u32(cursor_step));
  g::wr32(sp + 24, g::rd16(kPressed) & 0x8u);
  g::wr32(sp + 28, u32(value_step));
  g::charge(24);
  if (!gx::call4(kCursorUpdate, 0x8002F44Cu, 1, 1, 20, u32(kMenuRows))) return false;
  g::pc(0x8002F454u);
  g::charge(4);
  if (pressed(0x100)) {
    g::charge(4);
    if (word(kViewRecall) == 1) {
      gx::skips(36 + 2);  // the swap with slot S
      view_from(kBackupPosition, kBackupAngles);
      set(kViewRecall, 0);
    } else {
      gx::skips(18 + 2);  // the recall of slot K
      view_to(kBackupPosition, kBackupAngles);
      view_from(kStoredViewOrigin, kStoredViewAngles);
      set(kViewRecall, 1);
    }
    g::charge(2);
  } else {
    gx::skips(4 + 20 + 38);  // the phase's test and both sides
  }
  return true;
}

// Common tail: the object pass, the frame advance, the bank change, the
// next state and the way out.
[[nodiscard]] bool tail() {
  if (!g::call(kObjectPass, 0x8002F510u)) return false;
  g::pc(0x8002F518u);
  const s32 sub = word(kTimerState);
  // Each step's estimate holds its share, in proportion to its words, of the
  // 31 words of the tail no step names.
  constexpr int kAhead = 9 + 3, kToEnd = 8 + 4, kBack = 8 + 6;  // the three advances' words
  g::charge(9);
  if (sub == 0) {
    gx::skips(kToEnd + kBack);
    set_half(kTrackFrame, half(kTrackFrame) + 1);
    g::charge(9);
    if (half(kTrackFrame) == half(kTrackFrames) - 1) {
      set(kTimerState, 6);
      g::charge(3);
    } else {
      gx::skips(3);  // the substate's store
    }
  } else if (sub == 4) {
    gx::skips(kAhead + kBack);
    set_half(kTrackFrame, half(kTrackFrame) + 1);
    g::charge(8);
    if (half(kTrackFrame) >= half(kTrackFrames) - 1) {
      set_half(kTrackFrame, half(kTrackFrames) - 1);
      g::charge(4);
    } else {
      gx::skips(4);  // the clamp at the last frame
    }
  } else if (sub == 5) {
    gx::skips(kAhead + kToEnd);
    set_half(kTrackFrame, half(kTrackFrame) - 1);
    g::charge(8);
    if (half(kTrackFrame) <= 0) {
      set_half(kTrackFrame, 0);
      set(kTimerState, 2);
      g::charge(6);
    } else {
      gx::skips(6);  // the clamp at 0
    }
  } else {
    gx::skips(kAhead + kToEnd + kBack);
  }

  g::charge(8);
  if (half(kTrackFrame) >= half(kTrackFrames)) {
    s32 bank = word(kTrackBankIndex) + 1;
    set(kTrackBankIndex, bank);
    g::charge(7);
    if (bank >= word(kTrackBankCount)) {
      bank = 0;
      set(kTrackBankIndex, 0);
      g::charge(3);
    } else {
      gx::skips(3);  // the wrap to bank 0
    }
    g::charge(6);
    if (!gx::call4(kTrackOpen, 0x8002F644u, g::rd32(kTrackBanks + 4u * u32(bank)), 0, kToolTrack, kTrackFrames))
      return false;
    set_half(kTrackFrame, 0);
    g::charge(3);
  } else {
    gx::skips(7 + 3 + 6 + 6 + 3);  // the bank change
  }

  g::charge(6);
  if (pressed(0x200)) {
    s32 state = word(kToolPage) + 1;
    set(kToolPage, state);
    g::charge(7);
    if (state >= 8) {
      set(kToolPage, 0);
      g::charge(1);
    } else {
      gx::skips(1);  // the wrap to state 0
    }
  } else {
    gx::skips(7 + 1);  // the next state
  }
  g::charge(7);
  if ((g::rd16(kHeld) & 0x300) == 0x300) {
    g::wr32(kModeWord, kLeaveMode);
    g::charge(3);
  } else {
    gx::skips(3);  // the way out
  }
  return true;
}

// The blocks between the head and the common tail, by their addresses; a
// frame declares at its end the blocks it did not run.
enum block : u32 {
  kFreeViewStart = 1u << 0,  // kFreeView up to kRecallCycle
  kRecall = 1u << 1,         // kRecallCycle to the end of the free view
  kPlaybackEntry = 1u << 2,
  kBankListBlock = 1u << 3,
  kSteppingBlock = 1u << 4,
  kBankRequestBlock = 1u << 5,
  kRewindBlock = 1u << 6,
  kWaitReleaseBlock = 1u << 7,
  kWaitPressBlock = 1u << 8,
  kSettingsStart = 1u << 9,  // kSettings up to kSettingsRun
  kSettingsRest = 1u << 10,  // kSettingsRun to the end of the menu
};
constexpr struct {
  u32 bit, first, last;
} kBlocks[] = {
    {kFreeViewStart, kFreeView, kRecallCycle - 4}, {kRecall, kRecallCycle, kPlayback - 4},
    {kPlaybackEntry, kPlayback, kBankList - 4},    {kBankListBlock, kBankList, kStepping - 4},
    {kSteppingBlock, kStepping, kBankChoice - 4},  {kBankRequestBlock, kBankChoice, kRewind - 4},
    {kRewindBlock, kRewind, kWaitRelease - 4},     {kWaitReleaseBlock, kWaitRelease, kWaitPress - 4},
    {kWaitPressBlock, kWaitPress, kSettings - 4},  {kSettingsStart, kSettings, kSettingsRun - 4},
    {kSettingsRest, kSettingsRun, kTail - 4},
};
// The words of the blocks a frame did not run.
int blocks_left_out(u32 run) {
  int n = 0;
  for (const auto& b : kBlocks)
    if (!(run & b.bit)) n += gx::words(b.first, b.last);
  return n;
}

}  // namespace

// The viewer's frame. Each block's words follow from the addresses of the
// blocks; the split of a block's words between its steps is an estimate, and
// where a block's steps as first counted did not come to its words, each of
// its steps holds (or gives up) its share of the difference in proportion to
// its words.
GUEST_ROUTINE(8002EB6C, 8002F6D4) {
  gx::frame fr(64, 60);
  if (!head()) return;

  // The state's entry.
  step at = step::tail;
  const s32 state = word(kToolPage);
  g::charge(4);
  if (u32(state) < 8) {
    const u32 target = g::rd32(kStateEntries + 4u * u32(state));
    g::charge(3);
    g::pc(0x8002EDF8u);  // the jump and its delay slot end the head
    g::charge(2);
    if (!place_of(target, &at)) {
      g::jump(target);  // no place of this routine: the core's jump decides
      return;
    }
  } else {
    gx::skips(5);  // the table's jump
  }

  u32 run = 0;
  for (;;) {
    switch (at) {
      case step::free_view:
      case step::recall:
        run |= (at == step::free_view ? kFreeViewStart : 0u) | kRecall;
        if (!free_view(at == step::free_view)) return;
        at = step::tail;
        break;
      case step::playback:
        // The substate's entry may lead anywhere, this block too.
        if (run & kPlaybackEntry) gx::loop_pass(0, gx::words(kPlayback, kBankList - 4));
        run |= kPlaybackEntry;
        if (!playback(&at)) return;
        break;
      case step::bank_list:
        run |= kBankListBlock;
        if (!bank_list()) return;
        at = step::bank_choice;
        break;
      case step::stepping:
        run |= kSteppingBlock;
        at = stepping();
        break;
      case step::bank_choice:
        run |= kBankRequestBlock;
        g::pc(0x8002F274u);
        g::charge(5);
        if (pressed(0x800)) {
          set(kTimerState, 2);
          set(kBankRequest, 1);
          g::charge(5);
        } else {
          gx::skips(5);  // the request's stores
        }
        g::charge(2);  // the jump to the tail
        at = step::tail;
        break;
      case step::rewind:
        run |= kRewindBlock;
        g::pc(0x8002F2A4u);
        set(kBankRequest, 0);
        set_half(kTrackFrame, 0);
        // Each step's estimate holds its share, in proportion to its words,
        // of the 3 words of the block no step names.
        g::charge(9);
        g::charge(4);
        if (held(0x1)) {
          set(kTimerState, 4);
          g::charge(2);
        } else {
          gx::skips(2);  // the substate's store
        }
        g::charge(4);
        if (pressed(0x4)) {
          set(kTimerState, 0);
          g::charge(2);
        } else {
          gx::skips(2);  // the substate's store
        }
        g::charge(2);  // the jump to the tail
        at = step::tail;
        break;
      case step::wait_release:
        run |= kWaitReleaseBlock;
        g::pc(0x8002F300u);
        g::charge(5);
        if (!held(0x1)) {
          set(kTimerState, 5);
          g::charge(2);
        } else {
          gx::skips(2);  // the substate's store
        }
        g::charge(2);  // the jump to the tail
        at = step::tail;
        break;
      case step::wait_press:
        run |= kWaitPressBlock;
        g::pc(0x8002F324u);
        g::charge(5);
        if (held(0x1)) {
          set(kTimerState, 4);
          g::charge(2);
        } else {
          gx::skips(2);  // the substate's store
        }
        g::charge(2);  // the jump to the tail
        at = step::tail;
        break;
      case step::settings:
      case step::settings_run:
        run |= (at == step::settings ? kSettingsStart : 0u) | kSettingsRest;
        if (!settings(at == step::settings)) return;
        at = step::tail;
        break;
      case step::tail:
        gx::skips(blocks_left_out(run));
        if (!tail()) return;
        g::charge(6);  // the registers' restore, with its share of the tail's words
        fr.pop();
        g::ret();
        return;
    }
  }
}
