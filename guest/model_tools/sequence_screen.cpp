// The sequence tool's per-frame routine: light and view, test models and the
// drawn model group, the slot read-out and the timer, then the handler of the
// current screen state (view page, point page, slot page, settings page),
// the slot sequence that replaces one object group by the next, the object
// pass, and the page and exit keys.
#include "guest/model_tools/model_tools.h"
#include "guest/program_addresses.h"

using namespace model_tools;

namespace {

constexpr u32 kFrame = 72;
constexpr u32 kSaveS0 = 56, kSaveS1 = 60, kSaveRa = 64;

using prog::kMessage1;
constexpr u32 kMessage2a = 0x8011B3A4u, kMessage2b = 0x8011B3B0u;
constexpr u32 kPageTitles = 0x8022FE80u, kPageTitleAttrs = 0x8011B1ACu;
constexpr u32 kTimerLabels = 0x8022FE90u, kTimerLabelAttrs = 0x8011B1E4u;
constexpr u32 kStateTable = 0x8011B3C0u;
constexpr u32 kSlotMenu = 0x8022FEACu;
using prog::kSettingsMenu;

// The screen states' handlers, the targets the jump table may name.
constexpr u32 kState0 = 0x8002DA98u, kState1 = 0x8002DAD0u, kState2 = 0x8002DD2Cu, kState3 = 0x8002DD58u;
constexpr u32 kState4 = 0x8002DF68u, kState5 = 0x8002DF9Cu, kState6 = 0x8002E3B8u, kState7 = 0x8002E40Cu;

// The routine's range gives the handlers' blocks by their table targets
// (the last one up to the slot sequence); within a block, and outside the
// handlers, each step's words are an estimate, stated with the step: a
// call's argument moves and jal pair with it, and the words of the range
// the steps' estimates do not name given as shares (`...Left`) to the steps
// whose stretch of the layout holds them.
constexpr int calls(int args) { return args + 2; }  // a call with its moves, four or more arguments

u16 newly() { return g::rd16(kP1New); }
u16 held() { return g::rd16(kHeld); }
u16 repeat() { return g::rd16(kAutoRepeat); }

void next_state() {
  g::wr32(kToolPage, g::rd32(kToolPage) + 1);
  g::charge(4);
}

// Cursor step (+1 one row down) and value step of the menus.
s32 menu_dv() {
  const u16 a = repeat();
  return ((a & 0x40) ? 1 : 0) - ((a & 0x80) ? 1 : 0);
}
s32 menu_dh() {
  const u16 a = repeat();
  return ((a & 0x20) ? 1 : 0) - ((a & 0x10) ? 1 : 0);
}

// The vertical step of the movement routine: 1 for a step size of 1, else
// half the step size (rounding toward zero). Its words by estimate: the
// size's read and test 4, the unit step 1 or the halving 3.
constexpr int kSizeTest = 4, kUnitStep = 1, kHalving = 3;
constexpr int kVerticalStep = kSizeTest + kUnitStep + kHalving;
s32 vertical_step() {
  const s32 step = g::rds32(kStepSize);
  g::charge(kSizeTest);
  if (step == 1) {
    g::charge(kUnitStep);
    gx::skips(kHalving);
    return 1;
  }
  g::charge(kHalving);
  gx::skips(kUnitStep);
  return step / 2;
}

// A position of three words with three angle halfwords, and its places.
struct placed {
  u32 pos, angles;
};
constexpr int kBackPass = 8;  // a pass of the copy back to the kept place, by estimate
void copy_placed(placed to, placed from) {
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(to.pos + 4 * i, g::rd32(from.pos + 4 * i));
    g::wr16(to.angles + 2 * i, g::rd16(from.angles + 2 * i));
    gx::counted_pass(i, 3, kBackPass);
  }
}

// One step of a page's recall cycle on a new press of 0x100: 1 goes to the
// fixed position, 2 back to the kept one, any other keeps the current one
// and goes to the position as loaded. Any other new press restarts it.
// Its words by estimate: the key's test 4; on the press the step's read 4
// and one of three ways (the fixed place 12; the copy back, or the swap's
// passes of 14, and the step's store 3); on another key the restart's test
// 3 and the restart 2.
constexpr int kKeyTest = 4, kStepRead = 4, kFixedWay = 12, kSwapPass = 14, kStepStore = 3;
constexpr int kBackWay = kBackPass + kStepStore, kSwapWay = kSwapPass + kStepStore;
constexpr int kRecallPress = kStepRead + kFixedWay + kBackWay + kSwapWay;
constexpr int kRestartTest = 3, kRestart = 2, kRecallOther = kRestartTest + kRestart;
constexpr int kRecall = kKeyTest + kRecallPress + kRecallOther;
void recall(u32 step_word, placed now, placed keep, placed loaded, s32 fixed_y, s32 fixed_z, u32 at) {
  g::pc(at);
  g::charge(kKeyTest);
  if (newly() & 0x100) {
    gx::skips(kRecallOther);  // the other keys' restart
    const s32 step = g::rds32(step_word);
    g::charge(kStepRead);
    if (step == 1) {
      gx::skips(kBackWay + kSwapWay);  // the other two ways
      g::wr32(now.pos, 0);
      g::wr32(now.pos + 4, u32(fixed_y));
      g::wr32(now.pos + 8, u32(fixed_z));
      for (u32 i = 0; i < 3; ++i) g::wr16(now.angles + 2 * i, 0);
      g::wr32(step_word, 2);
      g::charge(kFixedWay);
    } else if (step == 2) {
      gx::skips(kFixedWay + kSwapWay);  // the other two ways
      copy_placed(now, keep);
      g::wr32(step_word, 0);
      g::charge(kStepStore);
    } else {
      gx::skips(kFixedWay + kBackWay);  // the other two ways
      for (u32 i = 0; i < 3; ++i) {
        g::wr32(keep.pos + 4 * i, g::rd32(now.pos + 4 * i));
        g::wr16(keep.angles + 2 * i, g::rd16(now.angles + 2 * i));
        g::wr32(now.pos + 4 * i, g::rd32(loaded.pos + 4 * i));
        g::wr16(now.angles + 2 * i, g::rd16(loaded.angles + 2 * i));
        gx::counted_pass(i, 3, kSwapPass);
      }
      g::wr32(step_word, 1);
      g::charge(kStepStore);
    }
  } else {
    gx::skips(kRecallPress);  // the recall step
    g::charge(kRestartTest);
    const bool restart = (newly() & 0xEFF) != 0;
    if (restart) g::wr32(step_word, 0);
    gx::step_if(restart, kRestart);
  }
}

// The movement routine on a position and two of its angles, then the
// read-out of it, and the block's last word after the read-out, the way on
// to the slot sequence. Its words by estimate: the vertical step, the
// sideways step 4 and the two calls with their moves; on the view page the
// aim keys, the bit's clear with the keys' test 6 and the aim's start 6.
constexpr int kSideways = 4, kWayOn = 1;
constexpr int kMoveShow = kVerticalStep + kSideways + calls(11) + calls(5) + kWayOn;
constexpr int kAimTest = 6, kAimStart = 6, kAimKeys = kAimTest + kAimStart;
bool move_and_show(u32 site, s32 side_sign, placed p, u32 mode, u32 readout_site, int read_left) {
  const s32 v = vertical_step();
  const s32 step = g::rds32(kStepSize);
  const u32 sideways = u32(side_sign * step);
  g::charge(kSideways);
  if (!callv(kSteppedView, site,
             {sh(kHeld), u32(v), sideways, sideways, 0x80, 0x100, p.pos, p.pos + 4, p.pos + 8, p.angles, p.angles + 2}))
    return false;
  if (side_sign > 0) {
    // Aim the viewpoint at the objects while 0x004 and 0x400 are held.
    g::pc(site + 8);
    g::wr32(kPlayControl, g::rd32(kPlayControl) & ~0x100u);
    g::charge(kAimTest);
    const bool aim = (held() & 0x404) == 0x404;
    if (aim) {
      g::wr8(kTapCounters, 0);
      g::wr32(kPlayControl, g::rd32(kPlayControl) | 0x100u);
    }
    gx::step_if(aim, kAimStart);
  }
  g::charge(read_left);  // the page's words before the read-out
  if (!callv(kPositionReadout, readout_site, {30, 1, p.pos, p.angles, mode})) return false;
  g::pc(readout_site + 8);
  g::charge(kWayOn);
  return true;
}

// The view page's block, from its table target to the next one: the
// recall, the movement with its aim keys and the read-out; the words their
// estimates leave lie after the recall (28 of them) and before the read-out.
constexpr int kStateView = gx::words(kState1, kState2 - 4);
constexpr int kViewRecallLeft = 28;
constexpr int kViewReadLeft = kStateView - kRecall - kMoveShow - kAimKeys - kViewRecallLeft;
static_assert(kViewReadLeft >= 0);
static_assert(0x8002DD20u + 8 == kState2 - 4);  // the read-out's call pair, then the block's last word
bool state_view() {
  recall(kViewRecall, {kToolViewOrigin, kToolViewAngles}, {kViewKeep, kViewAnglesKeep},
         {kViewLoaded, kViewAnglesLoaded}, 4800, 64000, 0x8002DAD4u);
  g::charge(kViewRecallLeft);
  return move_and_show(0x8002DC70u, 1, {kToolViewOrigin, kToolViewAngles}, 3, 0x8002DD20u, kViewReadLeft);
}

// The point page's block, from its table target to the next one: the
// recall, the movement and the read-out; the words their estimates leave
// lie after the recall (26 of them) and before the read-out.
constexpr int kStatePoint = gx::words(kState3, kState4 - 4);
constexpr int kPointRecallLeft = 26, kPointReadLeft = kStatePoint - kRecall - kMoveShow - kPointRecallLeft;
static_assert(kPointReadLeft >= 0);
static_assert(0x8002DF5Cu + 8 == kState4 - 4);  // the read-out's call pair, then the block's last word
bool state_point() {
  recall(kPointRecall, {kPointP, kPointAngles}, {kPointKeep, kPointAnglesKeep}, {kPointLoaded, kPointAnglesLoaded}, 0,
         0, 0x8002DD5Cu);
  g::charge(kPointRecallLeft);
  return move_and_show(0x8002DEF0u, -1, {kPointP, kPointAngles}, 2, 0x8002DF5Cu, kPointReadLeft);
}

// The edit key of the slot page: editing with a fresh menu. Its words by
// estimate: the key's test 4, editing's start 6.
constexpr int kEditTest = 4, kEditStart = 6, kEditKey = kEditTest + kEditStart;
void edit_key() {
  g::charge(kEditTest);
  const bool edit = (newly() & 0x800) != 0;
  if (edit) {
    g::wr32(kPlayControl, 1);
    g::wr32(kTimerState, 2);
    g::wr32(kBankRequest, 1);
  }
  gx::step_if(edit, kEditStart);
}

constexpr int kCountRead = 4;  // the slot count's read and the rows, by estimate
constexpr int kSlotMenuDraw = kCountRead + calls(5);
bool draw_slot_menu(u32 site) {
  const s32 count = g::rds32(kSlotCount);
  g::charge(kCountRead);
  return callv(kFullDraw, site, {2, 1, 20, u32(3 * count), kSlotMenu});
}

// The slot page's block at 0x8002DF9C, 263 words by estimate: the timer
// state's read 6, then the stretch of one timer state. Each state's words,
// with its share (`...Left`) of the block's words that the steps do not
// name, in the order of the states:
// - running: the clear's call, the control's store and the key's test 5,
//   the run's start 4, the edit key;
// - stopped: the control's store and the step key's test 5, the single
//   step 2, the stop key's test 3, the stop 4, the edit key;
// - timed wait: the control's store and the key's test 5, the stop 4, the
//   edit key;
// - editing: the bank's test 3, the redraw (a pass of the tiles: the
//   count's test 3, the tile, the step 3; the menu; the request's clear 2),
//   the cursor's call, the hold's store and the key's test 6, the slot's
//   start 20, the toggle key's test 4 and the toggle (its flag 5, a pass of
//   the keep 12 and the restore 9, the menu); its share lies at the bank's
//   test 1, the cursor 13, the hold 6, the toggle 37 and the block's last
//   word 1, the way on to the slot sequence.
constexpr int kStateSlots = 263, kTimerRead = 6;
constexpr int kKeyAndControl = 5, kRunStart = 4, kStop = 4, kSingleStep = 2, kStopTest = 3;
constexpr int kRunning = calls(4) + kKeyAndControl + kRunStart + kEditKey, kRunningLeft = 10;
constexpr int kStopped = kKeyAndControl + kSingleStep + kStopTest + kStop + kEditKey, kStoppedLeft = 8;
constexpr int kTimed = kKeyAndControl + kStop + kEditKey, kTimedLeft = 8;
constexpr int kBankTest = 3, kTileTest = 3, kTileStep = 3, kTilePass = kTileTest + calls(4) + kTileStep;
constexpr int kBankClear = 2, kBankRedraw = kTilePass + kSlotMenuDraw + kBankClear;
constexpr int kHoldTest = 6, kSlotTaken = 20, kToggleTest = 4;
constexpr int kToggleFlag = 5, kKeepPass = 12, kRestorePass = 9, kTogglePass = kKeepPass + kRestorePass;
constexpr int kToggle = kToggleFlag + kTogglePass + kSlotMenuDraw;
constexpr int kEditing = kBankTest + kBankRedraw + calls(8) + kHoldTest + kSlotTaken + kToggleTest + kToggle;
constexpr int kBankTestLeft = 1, kCursorLeft = 13, kHoldLeft = 6, kToggleLeft = 37, kEditEndLeft = 1;
constexpr int kEditingLeft = kBankTestLeft + kCursorLeft + kHoldLeft + kToggleLeft + kEditEndLeft;
constexpr int kShareRunning = kRunning + kRunningLeft, kShareStopped = kStopped + kStoppedLeft;
constexpr int kShareTimed = kTimed + kTimedLeft, kShareEditing = kEditing + kEditingLeft;
static_assert(kTimerRead + kShareRunning + kShareStopped + kShareTimed + kShareEditing == kStateSlots);
bool state_slots() {
  g::pc(0x8002DF9Cu);
  const s32 t = g::rds32(kTimerState);
  g::charge(kTimerRead);
  switch (t) {
    case 0: {
      gx::skips(kShareStopped + kShareTimed + kShareEditing);  // the other states
      const s32 count = g::rds32(kSlotCount);
      if (!call4(kClearRect, 0x8002DFE0u, 1, 1, 21, u32(3 * count))) return false;
      g::pc(0x8002DFE8u);
      g::wr32(kPlayControl, 0);
      g::charge(kKeyAndControl + kRunningLeft);
      const bool run = (newly() & 0x004) != 0;
      if (run) {
        g::wr32(kPlayControl, 2);
        g::wr32(kTimerState, 1);
      }
      gx::step_if(run, kRunStart);
      edit_key();
      return true;
    }
    case 1: {
      gx::skips(kShareRunning + kShareTimed + kShareEditing);  // the other states
      g::pc(0x8002E040u);
      g::wr32(kPlayControl, 2);
      g::charge(kKeyAndControl + kStoppedLeft);
      const bool single = (repeat() & 0x008) != 0;
      if (single) g::wr32(kPlayControl, 6);
      gx::step_if(single, kSingleStep);
      g::charge(kStopTest);
      const bool stop = (newly() & 0x004) != 0;
      if (stop) {
        g::wr32(kPlayControl, 0);
        g::wr32(kTimerState, 0);
      }
      gx::step_if(stop, kStop);
      edit_key();
      return true;
    }
    case 3: {
      gx::skips(kShareRunning + kShareStopped + kShareEditing);  // the other states
      g::pc(0x8002E0C0u);
      g::wr32(kPlayControl, 2);
      g::charge(kKeyAndControl + kTimedLeft);
      const bool stop = (newly() & 0x004) != 0;
      if (stop) {
        g::wr32(kPlayControl, 0);
        g::wr32(kTimerState, 0);
      }
      gx::step_if(stop, kStop);
      edit_key();
      return true;
    }
    case 2:
      gx::skips(kShareRunning + kShareStopped + kShareTimed);  // the other states
      break;
    default:
      gx::skips(kShareRunning + kShareStopped + kShareTimed + kShareEditing);  // every state's words
      return true;
  }

  // Editing.
  g::pc(0x8002E12Cu);
  g::charge(kBankTest + kBankTestLeft);
  if (g::rd32(kBankRequest) != 0) {
    for (s32 i = 0;; ++i) {
      g::charge(kTileTest);
      if (i >= g::rds32(kSlotCount)) {
        gx::skips(kTilePass - kTileTest);  // the tile and the step
        gx::pass_end(false, 0, kTilePass);
        break;
      }
      if (!put_tile(0x8002E158u, 1, 1 + 3 * i, 0x30u + u32(i), kAttrC)) return false;
      g::pc(0x8002E160u);
      gx::loop_pass(kTileStep, kTilePass);
    }
    if (!draw_slot_menu(0x8002E190u)) return false;
    g::pc(0x8002E198u);
    g::wr32(kBankRequest, 0);
    g::charge(kBankClear);
  } else {
    gx::skips(kBankRedraw);  // the slot menu's redraw
  }
  const s32 count = g::rds32(kSlotCount);
  g::charge(kCursorLeft);
  if (!callv(kCursorUpdate, 0x8002E1F4u, {2, 1, 20, u32(3 * count), kSlotMenu, u32(menu_dv()), 0, u32(menu_dh())}))
    return false;
  g::pc(0x8002E1FCu);
  g::wr32(kPlayControl, 1);
  g::charge(kHoldTest + kHoldLeft);
  const bool take = (newly() & 0x004) != 0;
  if (take) {
    g::wr32(kPlayControl, 0);
    g::wr32(kTimerState, 0);
    const u32 s = g::rd32(kSelectedSlot);
    g::wr32(kWait, u32(60 * s32(g::rds16(kSlotA + 2 * s))));
    g::wr32(kSlotReload, sh(kSlotB + 2 * s));
    g::wr32(kRepeatCountdown, sh(kSlotC + 2 * s));
  }
  gx::step_if(take, kSlotTaken);
  g::pc(0x8002E27Cu);
  g::charge(kToggleTest);
  if (newly() & 0x100) {
    const bool keep = g::rd16(kTableToggle) != 0;
    g::wr16(kTableToggle, keep ? 0 : 1);
    g::charge(kToggleFlag + kToggleLeft);
    for (u32 k = 0; k < 8; ++k) {
      if (keep) {
        g::wr16(kCopyA + 2 * k, g::rd16(kSlotA + 2 * k));
        g::wr16(kSlotA + 2 * k, 0);
        g::wr16(kCopyB + 2 * k, g::rd16(kSlotB + 2 * k));
        g::wr16(kSlotB + 2 * k, 1);
        g::wr16(kCopyC + 2 * k, g::rd16(kSlotC + 2 * k));
        g::wr16(kSlotC + 2 * k, 0);
        gx::skips(kRestorePass);
        gx::pass_end(k < 7, kKeepPass, kTogglePass);
      } else {
        g::wr16(kSlotA + 2 * k, g::rd16(kCopyA + 2 * k));
        g::wr16(kSlotB + 2 * k, g::rd16(kCopyB + 2 * k));
        g::wr16(kSlotC + 2 * k, g::rd16(kCopyC + 2 * k));
        gx::skips(kKeepPass);
        gx::pass_end(k < 7, kRestorePass, kTogglePass);
      }
    }
    if (!draw_slot_menu(0x8002E3ACu)) return false;
  } else {
    gx::skips(kToggle + kToggleLeft);  // the table's toggle
  }
  g::charge(kEditEndLeft);
  return true;
}

bool state_settings_entry() {
  const s32 count = g::rds32(kSlotCount);
  g::charge(4);
  if (!call4(kClearRect, 0x8002E3D8u, 1, 1, 21, u32(3 * count))) return false;
  if (!callv(kFullDraw, 0x8002E3F4u, {1, 1, 20, 14, kSettingsMenu})) return false;
  g::pc(0x8002E3FCu);
  next_state();
  return true;
}

// The settings page: the confirm key and the cursor's moves 10 by estimate,
// then the cursor's call.
constexpr int kConfirmKey = 10, kSettingsWords = kConfirmKey + calls(8);
bool state_settings() {
  g::pc(0x8002E40Cu);
  const u32 confirm = newly() & 0x008;
  g::charge(kConfirmKey);
  return callv(kCursorUpdate, 0x8002E460u, {1, 1, 20, 14, kSettingsMenu, u32(menu_dv()), confirm, u32(menu_dh())});
}

// The blocks of the eight states, in table order: all but the settings
// page's by their table targets, the settings page's by its estimate.
constexpr int kStates[8] = {
    gx::words(kState0, kState1 - 4), kStateView,  gx::words(kState2, kState3 - 4), kStatePoint,
    gx::words(kState4, kState5 - 4), kStateSlots, gx::words(kState6, kState7 - 4), kSettingsWords};
static_assert(kStateSlots == gx::words(kState5, kState6 - 4));
constexpr int kDispatch =
    kStates[0] + kStates[1] + kStates[2] + kStates[3] + kStates[4] + kStates[5] + kStates[6] + kStates[7];
// The words of the states other than `first` and `first + 1` when `through`.
constexpr int others(int first, bool through) {
  int n = kDispatch - kStates[first];
  if (through) n -= kStates[first + 1];
  return n;
}

// The state handler named by the jump table's word; false when the frame
// must end here (an unwind, or a word that names none of them).
bool dispatch(u32 target) {
  switch (target) {
    case kState0:
      gx::skips(others(0, true));
      g::pc(kState0);
      g::charge(1);
      if (!call4(kClearRect, 0x8002DAACu, 1, 1, 20, 14)) return false;
      g::pc(0x8002DAB4u);
      g::wr32(kPlayControl, 0);
      g::wr32(kTimerState, 0);
      g::charge(3);
      next_state();
      return state_view();
    case kState1:
      gx::skips(others(1, false));
      return state_view();
    case kState2:
      gx::skips(others(2, true));
      g::pc(kState2);
      g::wr32(kPlayControl, 1);
      g::wr32(kTimerState, 2);
      g::charge(4 + 3);
      next_state();
      return state_point();
    case kState3:
      gx::skips(others(3, false));
      return state_point();
    case kState4:
      gx::skips(others(4, true));
      g::pc(kState4);
      g::wr32(kPlayControl, 1);
      g::wr32(kTimerState, 2);
      g::wr32(kBankRequest, 1);
      g::charge(6 + 3);
      next_state();
      return state_slots();
    case kState5:
      gx::skips(others(5, false));
      return state_slots();
    case kState6:
      gx::skips(others(6, true));
      if (!state_settings_entry()) return false;
      return state_settings();
    case kState7:
      gx::skips(others(7, false));
      return state_settings();
    default:
      g::jump(target);  // not a handler of this table: the core's jump
      return false;
  }
}

// Step 12: the slot sequence. At the end of the running slot's last pass the
// next slot's group replaces the running one and takes over its position,
// angles and frame; the old group is marked for release. Its words by
// estimate: the reload's copy 8 (with 15 of the routine's words that no
// step names), the last-frame test 4, the timer's test 6, the countdown 5;
// the advance: the next slot 16, the spawn's call, the leader's store 4, the
// pose's copy 24, the old group's mark 6.
constexpr int kReloadCopy = 8, kSequenceLeft = 15, kLastFrameTest = 4, kRunTest = 6, kCountdown = 5;
constexpr int kNextSlot = 16, kLeaderStore = 4, kPoseCopy = 24, kOldMark = 6;
constexpr int kAdvance = kNextSlot + calls(4) + kLeaderStore + kPoseCopy + kOldMark;
constexpr int kSlotAdvance = kReloadCopy + kSequenceLeft + kLastFrameTest + kRunTest + kCountdown + kAdvance;
bool slot_advance() {
  g::pc(0x8002E470u);
  const u32 sel = g::rd32(kSelectedSlot);
  g::wr32(kSlotReload, sh(kSlotB + 2 * sel));
  g::charge(kReloadCopy + kSequenceLeft);
  if (g::rd32(kLastFrame) == 0) return gx::skips(kLastFrameTest + kRunTest + kCountdown + kAdvance), true;
  g::charge(kLastFrameTest);
  if (!(g::rd32(kTimerState) == 0 || (g::rd32(kPlayControl) & 4) != 0))
    return gx::skips(kRunTest + kCountdown + kAdvance), true;
  g::charge(kRunTest);
  if (g::rds16(kSlotC + 2 * sel) < 0) return gx::skips(kCountdown + kAdvance), true;
  const s32 left = g::rds32(kRepeatCountdown) - 1;
  g::wr32(kRepeatCountdown, u32(left));
  g::charge(kCountdown);
  if (left >= 0) return gx::skips(kAdvance), true;

  s32 next = g::rds32(kSelectedSlot) + 1;
  if (next >= g::rds32(kSlotCount)) next = 0;
  g::wr32(kSelectedSlot, u32(next));
  g::wr32(kRepeatCountdown, sh(kSlotC + 2 * u32(next)));
  const s32 old = g::rds16(kLeader);
  g::charge(kNextSlot);
  if (!call4(kSpawnGroup, 0x8002E568u, g::rd32(kSpawnLists + 4 * u32(next)), 0, 0, 0)) return false;
  g::pc(0x8002E570u);
  g::wr16(kLeader, u16(g::r(g::V0)));
  const s32 now = s16(g::r(g::V0));
  g::charge(kLeaderStore);
  // The copy and the mark reach only records of the pool: a failed spawn
  // (-1) or no running group gives nothing to copy or to mark.
  const bool old_ok = object_pool::in_pool(old);
  const bool copy = old_ok && object_pool::in_pool(now);
  if (copy) {
    const u32 from = object_pool::record(old), to = object_pool::record(now);
    g::wr16(to + object_record::OBJ_TRACK_FRAME, g::rd16(from + object_record::OBJ_TRACK_FRAME));
    g::wr16(to + object_record::OBJ_FRAME_COUNT, g::rd16(from + object_record::OBJ_FRAME_COUNT));
    for (u32 j = 0; j < 3; ++j)
      g::wr32(to + object_record::OBJ_WORLD_POS + 4 * j, g::rd32(from + object_record::OBJ_WORLD_POS + 4 * j));
    for (u32 j = 0; j < 3; ++j)
      g::wr16(to + object_record::OBJ_WORLD_ANGLES + 2 * j, g::rd16(from + object_record::OBJ_WORLD_ANGLES + 2 * j));
  }
  gx::step_if(copy, kPoseCopy);
  if (old_ok) {
    const u32 flags = object_pool::record(old) + object_record::REC_FLAGS;
    g::wr16(flags, g::rd16(flags) | object_record::RECF_RELEASE);
  }
  gx::step_if(old_ok, kOldMark);
  return true;
}

// The frame's steps around the handlers and the slot sequence, by estimate,
// in their order, each with its share (`...Left`) of the routine's words
// that no step names; the message screen's return leaves every step after
// it but the close.
// - the saves 4; the close 4 (with 3); the light's call (with 11) and the
//   view's; the rotation's (with 1) and its routine's;
// - the message screen: the first line, the second line's choice 5 and the
//   line, the key's test 3 and the exit 2;
constexpr int kSaves = 4, kClose = 4, kCloseLeft = 3, kLightLeft = 11, kRotationLeft = 1;
constexpr int kLineChoice = 5, kMessageKeyTest = 3, kMessageExit = 2;
constexpr int kMessage = calls(4) + kLineChoice + calls(4) + kMessageKeyTest + kMessageExit;
// - the test models: the first model's test 3, the clamp 3, a pass (the
//   bound's test 3, the model, the step 2);
constexpr int kModelsTest = 3, kModelsClamp = 3, kModelTest = 3, kModelStep = 2;
constexpr int kModelPass = kModelTest + calls(7) + kModelStep;
constexpr int kModels = kModelsTest + kModelsClamp + kModelPass;
// - the group's draw and the rotation; the two read-outs (with 2 and 1);
constexpr int kSlotReadLeft = 2, kCountdownReadLeft = 1;
constexpr int kDrawAndReads = 2 * calls(4) + kSlotReadLeft + kCountdownReadLeft + 2 * calls(5);
// - the timer: the state's test 4 (with 12); when running the flag's test
//   3, the slot value 8, the stop 4, the wait's start 8; when waiting the
//   count 5 and the wait's end 4;
constexpr int kTimerTest = 4, kTimerLeft = 12, kIdleTest = 3, kSlotValue = 8, kTimerStop = 4, kWaitStart = 8;
constexpr int kTimerIdle = kIdleTest + kSlotValue + kTimerStop + kWaitStart;
constexpr int kWaitCount = 5, kWaitEnd = 4, kTimerWait = kWaitCount + kWaitEnd;
constexpr int kTimer = kTimerTest + kTimerLeft + kTimerIdle + kTimerWait;
// - the title 10 (with 4) and its call, the label 8 (with 3) and its call;
constexpr int kTitleRead = 10, kTitleLeft = 4, kLabelRead = 8, kLabelLeft = 3;
constexpr int kTitles = kTitleRead + kTitleLeft + calls(4) + kLabelRead + kLabelLeft + calls(4);
// - the page's test 4 (with 1), the table's word 6 and the handlers; the
//   slot sequence; the object pass's call (with 3);
constexpr int kPageTest = 4, kDispatchLeft = 1, kTableWord = 6;
constexpr int kDispatchStep = kPageTest + kDispatchLeft + kTableWord + kDispatch;
constexpr int kPoolLeft = 3, kPool = kPoolLeft + calls(0);
// - the page key's test 4 (with 6) and the page's step 6, the exit key's
//   test 4 and the exit 2.
constexpr int kPageKeyTest = 4, kKeysLeft = 6, kPageStep = 6, kExitTest = 4, kExit = 2;
constexpr int kKeys = kPageKeyTest + kKeysLeft + kPageStep + kExitTest + kExit;
constexpr int kAfterMessage = kModels + kDrawAndReads + kTimer + kTitles + kDispatchStep + kSlotAdvance + kPool + kKeys;

}  // namespace

GUEST_ROUTINE(8002D758, 8002E684) {
  gx::frame fr(kFrame, kSaveRa);
  const u32 sp = fr.sp();
  g::pc(0x8002D75Cu);
  g::wr32(sp + kSaveS1, g::r(g::S1));
  g::wr32(sp + kSaveS0, g::r(g::S0));
  g::charge(kSaves);
  auto leave = [&]() {
    g::pc(0x8002E664u);
    g::r(g::S1, g::rd32(sp + kSaveS1));
    g::r(g::S0, g::rd32(sp + kSaveS0));
    g::charge(kClose + kCloseLeft);
    fr.pop();
    g::ret();
  };

  // 1: light and view.
  g::charge(kLightLeft);
  if (!callv(kLightSetup, 0x8002D7B0u,
             {sh(kLightPower), sh(kLightAngle0), sh(kLightAngle1), sh(kLightAngle2), sh(kLightAxes), sh(kAmbient)}))
    return;
  if (!call4(kSetViewOrigin, 0x8002D7C8u, g::rd32(kToolViewOrigin), g::rd32(kToolViewOrigin + 4),
             g::rd32(kToolViewOrigin + 8), 0))
    return;
  g::charge(kRotationLeft);
  if (!call4(kViewRotation, 0x8002D7E4u, sh(kToolViewAngles), sh(kToolViewAngles + 2), sh(kToolViewAngles + 4), 4))
    return;
  if (!call4(kRotationSelect, 0x8002D7FCu, 2, 0, 0, 0)) return;
  // 2: no model group without its block.
  g::pc(0x8002D804u);
  g::charge(3);  // the result's test
  const bool no_group = g::rd32(kGroupResult) != 0;
  if (no_group) g::wr32(kModelGroup, 0xFFFFFFFFu);
  gx::step_if(no_group, 2);  // the group's clear
  // 3: the message screen while the spawn-list data is missing.
  g::charge(3);  // the result's test
  if (g::rd32(kSearchResult) != 0) {
    if (!print(0x8002D82Cu, 14, 14, kMessage1, kAttrSelected)) return;
    g::pc(0x8002D834u);
    const u32 second = (g::rd32(kFrameCounter) & 8) != 0 ? kMessage2a : kMessage2b;
    g::charge(kLineChoice);
    if (!print(0x8002D85Cu, 14, 20, second, kAttrFixed)) return;
    g::pc(0x8002D864u);
    g::charge(kMessageKeyTest);
    const bool quit = (newly() & 0x100) != 0;
    if (quit) g::wr32(kTopMode, 3);
    gx::step_if(quit, kMessageExit);
    gx::skips(kAfterMessage);  // the rest of the frame
    return leave();
  }
  gx::skips(kMessage);  // the message screen
  // 4: the test models, from 128 at the least.
  g::pc(0x8002D880u);
  s32 m = g::rds32(kFirstModel);
  g::charge(kModelsTest);
  if (m >= 0) {
    if (m < 128) m = 128;
    g::charge(kModelsClamp);
    for (;;) {
      g::charge(kModelTest);
      if (m > g::rds32(kLastModel)) {
        gx::skips(kModelPass - kModelTest);  // the model and the step
        gx::pass_end(false, 0, kModelPass);
        break;
      }
      if (!callv(kModelDraw, 0x8002D8C0u, {u32(s32(s16(m))), 0, 0, 0, 0, 0, 0})) return;
      g::pc(0x8002D8C8u);
      ++m;
      gx::loop_pass(kModelStep, kModelPass);
    }
  } else {
    gx::skips(kModelsClamp + kModelPass);  // the test models
  }
  // 5, 6: the model group, then rotation routine 2 again.
  if (!call4(kGroupDraw, 0x8002D8E8u, g::rd32(kModelGroup), 0, 0, 0)) return;
  if (!call4(kRotationSelect, 0x8002D900u, 2, 0, 0, 0)) return;
  // 7: selected slot and repeat countdown, before this frame's changes.
  g::charge(kSlotReadLeft);
  if (!print_dec(0x8002D924u, 32, 28, g::rds32(kSelectedSlot), 1, kAttrC)) return;
  g::charge(kCountdownReadLeft);
  if (!print_dec(0x8002D944u, 33, 28, g::rds32(kRepeatCountdown), 2, kAttrSelected)) return;
  // 8: the timer.
  g::pc(0x8002D94Cu);
  const s32 t = g::rds32(kTimerState);
  g::charge(kTimerTest + kTimerLeft);
  if (t == 0) {
    gx::skips(kTimerWait);  // the wait's count
    g::charge(kIdleTest);
    if (g::rd32(kLastFrame) != 0) {
      const s32 a = g::rds16(kSlotA + 2 * g::rd32(kSelectedSlot));
      g::charge(kSlotValue);
      if (a < 0) {
        g::wr32(kPlayControl, 2);
        g::wr32(kTimerState, 1);
      } else if (a > 0) {
        g::wr32(kWait, u32(60 * a));
        g::wr32(kPlayControl, 2);
        g::wr32(kTimerState, 3);
      }
      gx::step_if(a < 0, kTimerStop);
      gx::step_if(a > 0, kWaitStart);
    } else {
      gx::skips(kSlotValue + kTimerStop + kWaitStart);  // the slot's test
    }
  } else if (t == 3) {
    gx::skips(kTimerIdle);  // the idle timer's test
    const s32 w = g::rds32(kWait) - 1;
    g::wr32(kWait, u32(w));
    g::charge(kWaitCount);
    if (w < 0) {
      g::wr32(kPlayControl, 0);
      g::wr32(kTimerState, 0);
    }
    gx::step_if(w < 0, kWaitEnd);
  } else {
    gx::skips(kTimerIdle + kTimerWait);  // both timers
  }
  // 9: page title and timer label.
  g::pc(0x8002D9D8u);
  const u32 off = 4 * u32(g::rds32(kToolPage) / 2);
  g::charge(kTitleRead + kTitleLeft);
  if (!print(0x8002DA20u, 1, 28, g::rd32(kPageTitles + off), g::rd32(kPageTitleAttrs + off))) return;
  g::pc(0x8002DA28u);
  const u32 toff = 4 * g::rd32(kTimerState);
  g::charge(kLabelRead + kLabelLeft);
  if (!print(0x8002DA64u, 34, 27, g::rd32(kTimerLabels + toff), g::rd32(kTimerLabelAttrs + toff))) return;
  // 10: the screen state's handler through the jump table.
  g::pc(0x8002DA6Cu);
  const u32 page = g::rd32(kToolPage);
  g::charge(kPageTest + kDispatchLeft);
  if (page < 8) {
    const u32 target = g::rd32(kStateTable + 4 * page);
    g::charge(kTableWord);
    if (!dispatch(target)) return;
  } else {
    gx::skips(kTableWord + kDispatch);  // the state's handler
  }
  // 12, 13: the slot sequence and the object pass.
  if (!slot_advance()) return;
  g::charge(kPoolLeft);
  if (!g::call(kObjectPass, 0x8002E604u)) return;
  // 14: the page key; 15: the exit key.
  g::pc(0x8002E60Cu);
  g::charge(kPageKeyTest + kKeysLeft);
  const bool page_key = (newly() & 0x200) != 0;
  if (page_key) {
    s32 p = g::rds32(kToolPage) + 1;
    if (p >= 8) p = 0;
    g::wr32(kToolPage, u32(p));
  }
  gx::step_if(page_key, kPageStep);
  g::charge(kExitTest);
  const bool quit = (held() & 0x300) == 0x300;
  if (quit) g::wr32(kTopMode, 3);
  gx::step_if(quit, kExit);
  leave();
}
