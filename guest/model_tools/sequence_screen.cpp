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

// The words of the steps that paths leave out, as the steps charge them: a
// call's argument moves and jal pair with it. The state handlers' blocks
// run from their table targets (the last one up to the slot sequence);
// within a block, and outside the handlers, the split is an estimate, the
// words the steps' charges leave charged at one step of the block (or of
// the routine).
constexpr int calls(int args) { return args + 2; }  // a call with its moves, four or more arguments
constexpr int kEditKey = 4 + 6;
constexpr int kRecallFixed = 12, kRecallBackPass = 8, kRecallBack = kRecallBackPass + 3;
constexpr int kRecallSwapPass = 14, kRecallSwap = kRecallSwapPass + 3;
constexpr int kRecallPress = 4 + kRecallFixed + kRecallBack + kRecallSwap, kRecallOther = 3 + 2;
constexpr int kRecall = 4 + kRecallPress + kRecallOther;
constexpr int kAimKeys = 6 + 6;  // the view page's aim keys
constexpr int kMoveShow = 4 + 3 + 1 + 4 + calls(11) + calls(5);
constexpr int kStateView = 150, kStatePoint = 131;  // the blocks at 0x8002DAD0 and 0x8002DD58
constexpr int kViewLeft = kStateView - kRecall - kMoveShow - kAimKeys;
constexpr int kPointLeft = kStatePoint - kRecall - kMoveShow;
constexpr int kSlotMenuDraw = 4 + calls(5);
constexpr int kCase0 = calls(4) + 5 + 4 + kEditKey, kCase1 = 5 + 2 + 3 + 4 + kEditKey, kCase3 = 5 + 4 + kEditKey;
constexpr int kTilePass = 3 + calls(4) + 3;  // the count's test, the tile, the step
constexpr int kBankRedraw = kTilePass + kSlotMenuDraw + 2;
constexpr int kSlotTaken = 20, kTogglePass = 12 + 9;
constexpr int kToggle = 5 + kTogglePass + kSlotMenuDraw;
constexpr int kCase2 = 3 + kBankRedraw + calls(8) + 6 + kSlotTaken + 4 + kToggle;
constexpr int kStateSlots = 263;  // the block at 0x8002DF9C
constexpr int kSlotsLeft = kStateSlots - 6 - kCase0 - kCase1 - kCase3 - kCase2;
static_assert(kViewLeft >= 0 && kPointLeft >= 0 && kSlotsLeft >= 0);
// The view and point pages' words that their estimates leave lie after the
// recall cycle and before the read-out; each page charges them there.
constexpr int kViewRecallLeft = 28, kViewReadLeft = kViewLeft - kViewRecallLeft;
constexpr int kPointRecallLeft = 26, kPointReadLeft = kPointLeft - kPointRecallLeft;
static_assert(kViewReadLeft >= 0 && kPointReadLeft >= 0);
// The slot page's words that its estimates leave lie in each timer state's
// stretch of the block; each state charges its share with its own words and
// declares the others' with their states. Editing's share stands with its
// steps: the redraw's test, the cursor, the hold, the toggle and the last
// word of the block (the way on to the slot sequence).
constexpr int kCase0Left = 10, kCase1Left = 8, kCase3Left = 8;
constexpr int kBankTestLeft = 1, kCursorLeft = 13, kHoldLeft = 6, kToggleLeft = 37, kEditEndLeft = 1;
constexpr int kCase2Left = kBankTestLeft + kCursorLeft + kHoldLeft + kToggleLeft + kEditEndLeft;
static_assert(kCase0Left + kCase1Left + kCase3Left + kCase2Left == kSlotsLeft);
// The blocks of the eight states, in table order.
constexpr int kStates[8] = {14, kStateView, 11, kStatePoint, 13, kStateSlots, 21, 10 + calls(8)};
constexpr int kDispatch =
    kStates[0] + kStates[1] + kStates[2] + kStates[3] + kStates[4] + kStates[5] + kStates[6] + kStates[7];
// The words of the states other than `first` and `first + 1` when `through`.
constexpr int others(int first, bool through) {
  int n = kDispatch - kStates[first];
  if (through) n -= kStates[first + 1];
  return n;
}

constexpr int kAdvance = 16 + calls(4) + 4 + 24 + 6;  // the next slot's group, its pose, the old one's mark
constexpr int kSlotAdvance = 8 + 4 + 6 + 5 + kAdvance;
constexpr int kMessage = calls(4) + 5 + calls(4) + 3 + 2;
constexpr int kModelPass = 3 + calls(7) + 2;  // the bound's test, the model, the step
constexpr int kTimerIdle = 3 + 8 + 4 + 8, kTimerWait = 5 + 4;
// The words outside the handlers that the steps' estimates leave: each step
// whose stretch of the layout holds some of them charges its share with its
// own words. The light step and the close are run by the message screen too.
constexpr int kLeft = 64;
constexpr int kLightLeft = 11, kRotationLeft = 1, kCloseLeft = 3;
constexpr int kSlotReadLeft = 2, kCountdownReadLeft = 1, kTimerLeft = 12, kTitleLeft = 4, kLabelLeft = 3;
constexpr int kDispatchLeft = 1, kSequenceLeft = 17, kPoolLeft = 3, kKeysLeft = 6;
static_assert(kLightLeft + kRotationLeft + kCloseLeft + kSlotReadLeft + kCountdownReadLeft + kTimerLeft + kTitleLeft +
                  kLabelLeft + kDispatchLeft + kSequenceLeft + kPoolLeft + kKeysLeft ==
              kLeft);
// From the test models to the exit key.
constexpr int kAfterMessage = 3 + 3 + kModelPass + 2 * calls(4) + 2 * calls(5) + 4 + kTimerIdle + kTimerWait + 10 +
                              calls(4) + 8 + calls(4) + kLeft + 4 + 6 + kDispatch + kSlotAdvance + 2 + 4 + 6 + 4 + 2;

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
// half the step size (rounding toward zero).
s32 vertical_step() {
  const s32 step = g::rds32(kStepSize);
  g::charge(4);
  if (step == 1) {
    g::charge(1);
    gx::skips(3);  // the halving
    return 1;
  }
  g::charge(3);
  gx::skips(1);  // the unit step
  return step / 2;
}

// A position of three words with three angle halfwords, and its places.
struct placed {
  u32 pos, angles;
};
void copy_placed(placed to, placed from) {
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(to.pos + 4 * i, g::rd32(from.pos + 4 * i));
    g::wr16(to.angles + 2 * i, g::rd16(from.angles + 2 * i));
    gx::counted_pass(i, 3, kRecallBackPass);
  }
}

// One step of a page's recall cycle on a new press of 0x100: 1 goes to the
// fixed position, 2 back to the kept one, any other keeps the current one
// and goes to the position as loaded. Any other new press restarts it.
void recall(u32 step_word, placed now, placed keep, placed loaded, s32 fixed_y, s32 fixed_z, u32 at) {
  g::pc(at);
  g::charge(4);
  if (newly() & 0x100) {
    gx::skips(kRecallOther);  // the other keys' restart
    const s32 step = g::rds32(step_word);
    g::charge(4);
    if (step == 1) {
      gx::skips(kRecallBack + kRecallSwap);  // the other two ways
      g::wr32(now.pos, 0);
      g::wr32(now.pos + 4, u32(fixed_y));
      g::wr32(now.pos + 8, u32(fixed_z));
      for (u32 i = 0; i < 3; ++i) g::wr16(now.angles + 2 * i, 0);
      g::wr32(step_word, 2);
      g::charge(kRecallFixed);
    } else if (step == 2) {
      gx::skips(kRecallFixed + kRecallSwap);  // the other two ways
      copy_placed(now, keep);
      g::wr32(step_word, 0);
      g::charge(3);
    } else {
      gx::skips(kRecallFixed + kRecallBack);  // the other two ways
      for (u32 i = 0; i < 3; ++i) {
        g::wr32(keep.pos + 4 * i, g::rd32(now.pos + 4 * i));
        g::wr16(keep.angles + 2 * i, g::rd16(now.angles + 2 * i));
        g::wr32(now.pos + 4 * i, g::rd32(loaded.pos + 4 * i));
        g::wr16(now.angles + 2 * i, g::rd16(loaded.angles + 2 * i));
        gx::counted_pass(i, 3, kRecallSwapPass);
      }
      g::wr32(step_word, 1);
      g::charge(3);
    }
  } else {
    gx::skips(kRecallPress);  // the recall step
    g::charge(3);
    if (newly() & 0xEFF) {
      g::wr32(step_word, 0);
      g::charge(2);
    } else {
      gx::skips(2);  // the restart
    }
  }
}

// The movement routine on a position and two of its angles, then the
// read-out of it.
bool move_and_show(u32 site, s32 side_sign, placed p, u32 mode, u32 readout_site, int read_left) {
  const s32 v = vertical_step();
  const s32 step = g::rds32(kStepSize);
  const u32 sideways = u32(side_sign * step);
  g::charge(4);
  if (!callv(kSteppedView, site,
             {sh(kHeld), u32(v), sideways, sideways, 0x80, 0x100, p.pos, p.pos + 4, p.pos + 8, p.angles, p.angles + 2}))
    return false;
  if (side_sign > 0) {
    // Aim the viewpoint at the objects while 0x004 and 0x400 are held.
    g::pc(site + 8);
    g::wr32(kPlayControl, g::rd32(kPlayControl) & ~0x100u);
    g::charge(6);
    if ((held() & 0x404) == 0x404) {
      g::wr8(kTapCounters, 0);
      g::wr32(kPlayControl, g::rd32(kPlayControl) | 0x100u);
      g::charge(6);
    } else {
      gx::skips(6);  // the aim's start
    }
  }
  g::charge(read_left);  // the page's words before the read-out
  return callv(kPositionReadout, readout_site, {30, 1, p.pos, p.angles, mode});
}

bool state_view() {
  recall(kViewRecall, {kToolViewOrigin, kToolViewAngles}, {kViewKeep, kViewAnglesKeep},
         {kViewLoaded, kViewAnglesLoaded}, 4800, 64000, 0x8002DAD4u);
  g::charge(kViewRecallLeft);
  return move_and_show(0x8002DC70u, 1, {kToolViewOrigin, kToolViewAngles}, 3, 0x8002DD20u, kViewReadLeft);
}

bool state_point() {
  recall(kPointRecall, {kPointP, kPointAngles}, {kPointKeep, kPointAnglesKeep}, {kPointLoaded, kPointAnglesLoaded}, 0,
         0, 0x8002DD5Cu);
  g::charge(kPointRecallLeft);
  return move_and_show(0x8002DEF0u, -1, {kPointP, kPointAngles}, 2, 0x8002DF5Cu, kPointReadLeft);
}

// The edit key of the slot page: editing with a fresh menu.
void edit_key() {
  g::charge(4);
  if (newly() & 0x800) {
    g::wr32(kPlayControl, 1);
    g::wr32(kTimerState, 2);
    g::wr32(kBankRequest, 1);
    g::charge(6);
  } else {
    gx::skips(6);  // editing's start
  }
}

bool draw_slot_menu(u32 site) {
  const s32 count = g::rds32(kSlotCount);
  g::charge(4);
  return callv(kFullDraw, site, {2, 1, 20, u32(3 * count), kSlotMenu});
}

bool state_slots() {
  g::pc(0x8002DF9Cu);
  const s32 t = g::rds32(kTimerState);
  g::charge(6);
  constexpr int kShare0 = kCase0 + kCase0Left, kShare1 = kCase1 + kCase1Left, kShare3 = kCase3 + kCase3Left;
  constexpr int kShare2 = kCase2 + kCase2Left;
  switch (t) {
    case 0: {
      gx::skips(kShare1 + kShare3 + kShare2);  // the other states
      const s32 count = g::rds32(kSlotCount);
      if (!call4(kClearRect, 0x8002DFE0u, 1, 1, 21, u32(3 * count))) return false;
      g::pc(0x8002DFE8u);
      g::wr32(kPlayControl, 0);
      g::charge(5 + kCase0Left);
      if (newly() & 0x004) {
        g::wr32(kPlayControl, 2);
        g::wr32(kTimerState, 1);
        g::charge(4);
      } else {
        gx::skips(4);  // the run's start
      }
      edit_key();
      return true;
    }
    case 1:
      gx::skips(kShare0 + kShare3 + kShare2);  // the other states
      g::pc(0x8002E040u);
      g::wr32(kPlayControl, 2);
      g::charge(5 + kCase1Left);
      if (repeat() & 0x008) {
        g::wr32(kPlayControl, 6);
        g::charge(2);
      } else {
        gx::skips(2);  // the single step
      }
      g::charge(3);
      if (newly() & 0x004) {
        g::wr32(kPlayControl, 0);
        g::wr32(kTimerState, 0);
        g::charge(4);
      } else {
        gx::skips(4);  // the stop
      }
      edit_key();
      return true;
    case 3:
      gx::skips(kShare0 + kShare1 + kShare2);  // the other states
      g::pc(0x8002E0C0u);
      g::wr32(kPlayControl, 2);
      g::charge(5 + kCase3Left);
      if (newly() & 0x004) {
        g::wr32(kPlayControl, 0);
        g::wr32(kTimerState, 0);
        g::charge(4);
      } else {
        gx::skips(4);  // the stop
      }
      edit_key();
      return true;
    case 2:
      gx::skips(kShare0 + kShare1 + kShare3);  // the other states
      break;
    default:
      gx::skips(kShare0 + kShare1 + kShare3 + kShare2);  // every state's words
      return true;
  }

  // Editing.
  g::pc(0x8002E12Cu);
  g::charge(3 + kBankTestLeft);
  if (g::rd32(kBankRequest) != 0) {
    for (s32 i = 0;; ++i) {
      // A pass: the count's test, the tile, the step and the branch back.
      if (i >= g::rds32(kSlotCount)) {
        g::charge(3);
        gx::skips(kTilePass - 3);  // the tile and the step
        gx::pass_end(false, 0, kTilePass);
        break;
      }
      g::charge(3);
      if (!put_tile(0x8002E158u, 1, 1 + 3 * i, 0x30u + u32(i), kAttrC)) return false;
      g::pc(0x8002E160u);
      gx::loop_pass(3, kTilePass);
    }
    if (!draw_slot_menu(0x8002E190u)) return false;
    g::pc(0x8002E198u);
    g::wr32(kBankRequest, 0);
    g::charge(2);
  } else {
    gx::skips(kBankRedraw);  // the slot menu's redraw
  }
  const s32 count = g::rds32(kSlotCount);
  g::charge(kCursorLeft);
  if (!callv(kCursorUpdate, 0x8002E1F4u, {2, 1, 20, u32(3 * count), kSlotMenu, u32(menu_dv()), 0, u32(menu_dh())}))
    return false;
  g::pc(0x8002E1FCu);
  g::wr32(kPlayControl, 1);
  g::charge(6 + kHoldLeft);
  if (newly() & 0x004) {
    g::wr32(kPlayControl, 0);
    g::wr32(kTimerState, 0);
    const u32 s = g::rd32(kSelectedSlot);
    g::wr32(kWait, u32(60 * s32(g::rds16(kSlotA + 2 * s))));
    g::wr32(kSlotReload, sh(kSlotB + 2 * s));
    g::wr32(kRepeatCountdown, sh(kSlotC + 2 * s));
    g::charge(kSlotTaken);
  } else {
    gx::skips(kSlotTaken);  // the slot's start
  }
  g::pc(0x8002E27Cu);
  g::charge(4);
  if (newly() & 0x100) {
    const bool keep = g::rd16(kTableToggle) != 0;
    g::wr16(kTableToggle, keep ? 0 : 1);
    g::charge(5 + kToggleLeft);
    for (u32 k = 0; k < 8; ++k) {
      if (keep) {
        g::wr16(kCopyA + 2 * k, g::rd16(kSlotA + 2 * k));
        g::wr16(kSlotA + 2 * k, 0);
        g::wr16(kCopyB + 2 * k, g::rd16(kSlotB + 2 * k));
        g::wr16(kSlotB + 2 * k, 1);
        g::wr16(kCopyC + 2 * k, g::rd16(kSlotC + 2 * k));
        g::wr16(kSlotC + 2 * k, 0);
        gx::skips(9);  // the restore
        gx::pass_end(k < 7, 12, kTogglePass);
      } else {
        g::wr16(kSlotA + 2 * k, g::rd16(kCopyA + 2 * k));
        g::wr16(kSlotB + 2 * k, g::rd16(kCopyB + 2 * k));
        g::wr16(kSlotC + 2 * k, g::rd16(kCopyC + 2 * k));
        gx::skips(12);  // the keep
        gx::pass_end(k < 7, 9, kTogglePass);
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

bool state_settings() {
  g::pc(0x8002E40Cu);
  const u32 confirm = newly() & 0x008;
  g::charge(10);
  return callv(kCursorUpdate, 0x8002E460u, {1, 1, 20, 14, kSettingsMenu, u32(menu_dv()), confirm, u32(menu_dh())});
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
// angles and frame; the old group is marked for release.
bool slot_advance() {
  g::pc(0x8002E470u);
  const u32 sel = g::rd32(kSelectedSlot);
  g::wr32(kSlotReload, sh(kSlotB + 2 * sel));
  g::charge(8 + kSequenceLeft);
  if (g::rd32(kLastFrame) == 0) return gx::skips(kSlotAdvance - 8), true;
  g::charge(4);
  if (!(g::rd32(kTimerState) == 0 || (g::rd32(kPlayControl) & 4) != 0)) return gx::skips(kSlotAdvance - 12), true;
  g::charge(6);
  if (g::rds16(kSlotC + 2 * sel) < 0) return gx::skips(kSlotAdvance - 18), true;
  const s32 left = g::rds32(kRepeatCountdown) - 1;
  g::wr32(kRepeatCountdown, u32(left));
  g::charge(5);
  if (left >= 0) return gx::skips(kAdvance), true;

  s32 next = g::rds32(kSelectedSlot) + 1;
  if (next >= g::rds32(kSlotCount)) next = 0;
  g::wr32(kSelectedSlot, u32(next));
  g::wr32(kRepeatCountdown, sh(kSlotC + 2 * u32(next)));
  const s32 old = g::rds16(kLeader);
  g::charge(16);
  if (!call4(kSpawnGroup, 0x8002E568u, g::rd32(kSpawnLists + 4 * u32(next)), 0, 0, 0)) return false;
  g::pc(0x8002E570u);
  g::wr16(kLeader, u16(g::r(g::V0)));
  const s32 now = s16(g::r(g::V0));
  g::charge(4);
  // The copy and the mark reach only records of the pool: a failed spawn
  // (-1) or no running group gives nothing to copy or to mark.
  const bool old_ok = object_pool::in_pool(old);
  if (old_ok && object_pool::in_pool(now)) {
    const u32 from = object_pool::record(old), to = object_pool::record(now);
    g::wr16(to + object_record::OBJ_TRACK_FRAME, g::rd16(from + object_record::OBJ_TRACK_FRAME));
    g::wr16(to + object_record::OBJ_FRAME_COUNT, g::rd16(from + object_record::OBJ_FRAME_COUNT));
    for (u32 j = 0; j < 3; ++j)
      g::wr32(to + object_record::OBJ_WORLD_POS + 4 * j, g::rd32(from + object_record::OBJ_WORLD_POS + 4 * j));
    for (u32 j = 0; j < 3; ++j)
      g::wr16(to + object_record::OBJ_WORLD_ANGLES + 2 * j, g::rd16(from + object_record::OBJ_WORLD_ANGLES + 2 * j));
    g::charge(24);
  } else {
    gx::skips(24);  // the pose's copy
  }
  if (old_ok) {
    const u32 flags = object_pool::record(old) + object_record::REC_FLAGS;
    g::wr16(flags, g::rd16(flags) | object_record::RECF_RELEASE);
    g::charge(6);
  } else {
    gx::skips(6);  // the old group's mark
  }
  return true;
}

}  // namespace

GUEST_ROUTINE(8002D758, 8002E684) {
  gx::frame fr(kFrame, kSaveRa);
  const u32 sp = fr.sp();
  g::pc(0x8002D75Cu);
  g::wr32(sp + kSaveS1, g::r(g::S1));
  g::wr32(sp + kSaveS0, g::r(g::S0));
  g::charge(4);
  auto leave = [&]() {
    g::pc(0x8002E664u);
    g::r(g::S1, g::rd32(sp + kSaveS1));
    g::r(g::S0, g::rd32(sp + kSaveS0));
    g::charge(4 + kCloseLeft);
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
  g::charge(3);
  if (g::rd32(kGroupResult) != 0) {
    g::wr32(kModelGroup, 0xFFFFFFFFu);
    g::charge(2);
  } else {
    gx::skips(2);  // the group's clear
  }
  // 3: the message screen while the spawn-list data is missing.
  g::charge(3);
  if (g::rd32(kSearchResult) != 0) {
    if (!print(0x8002D82Cu, 14, 14, kMessage1, kAttrSelected)) return;
    g::pc(0x8002D834u);
    const u32 second = (g::rd32(kFrameCounter) & 8) != 0 ? kMessage2a : kMessage2b;
    g::charge(5);
    if (!print(0x8002D85Cu, 14, 20, second, kAttrFixed)) return;
    g::pc(0x8002D864u);
    g::charge(3);
    if (newly() & 0x100) {
      g::wr32(kTopMode, 3);
      g::charge(2);
    } else {
      gx::skips(2);  // the exit
    }
    gx::skips(kAfterMessage - kLightLeft - kRotationLeft - kCloseLeft);  // the rest of the frame
    return leave();
  }
  gx::skips(kMessage);  // the message screen
  // 4: the test models, from 128 at the least.
  g::pc(0x8002D880u);
  s32 m = g::rds32(kFirstModel);
  g::charge(3);
  if (m >= 0) {
    if (m < 128) m = 128;
    g::charge(3);
    for (;;) {
      g::charge(3);
      if (m > g::rds32(kLastModel)) {
        gx::skips(kModelPass - 3);  // the model and the step
        gx::pass_end(false, 0, kModelPass);
        break;
      }
      if (!callv(kModelDraw, 0x8002D8C0u, {u32(s32(s16(m))), 0, 0, 0, 0, 0, 0})) return;
      g::pc(0x8002D8C8u);
      ++m;
      gx::loop_pass(2, kModelPass);
    }
  } else {
    gx::skips(3 + kModelPass);  // the test models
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
  g::charge(4 + kTimerLeft);
  if (t == 0) {
    gx::skips(kTimerWait);  // the wait's count
    g::charge(3);
    if (g::rd32(kLastFrame) != 0) {
      const s32 a = g::rds16(kSlotA + 2 * g::rd32(kSelectedSlot));
      g::charge(8);
      if (a < 0) {
        g::wr32(kPlayControl, 2);
        g::wr32(kTimerState, 1);
        g::charge(4);
        gx::skips(8);  // the wait's start
      } else if (a > 0) {
        g::wr32(kWait, u32(60 * a));
        g::wr32(kPlayControl, 2);
        g::wr32(kTimerState, 3);
        g::charge(8);
        gx::skips(4);  // the held run
      } else {
        gx::skips(4 + 8);  // both starts
      }
    } else {
      gx::skips(8 + 4 + 8);  // the slot's test
    }
  } else if (t == 3) {
    gx::skips(kTimerIdle);  // the idle timer's test
    const s32 w = g::rds32(kWait) - 1;
    g::wr32(kWait, u32(w));
    g::charge(5);
    if (w < 0) {
      g::wr32(kPlayControl, 0);
      g::wr32(kTimerState, 0);
      g::charge(4);
    } else {
      gx::skips(4);  // the wait's end
    }
  } else {
    gx::skips(kTimerIdle + kTimerWait);  // both timers
  }
  // 9: page title and timer label.
  g::pc(0x8002D9D8u);
  const u32 off = 4 * u32(g::rds32(kToolPage) / 2);
  g::charge(10 + kTitleLeft);
  if (!print(0x8002DA20u, 1, 28, g::rd32(kPageTitles + off), g::rd32(kPageTitleAttrs + off))) return;
  g::pc(0x8002DA28u);
  const u32 toff = 4 * g::rd32(kTimerState);
  g::charge(8 + kLabelLeft);
  if (!print(0x8002DA64u, 34, 27, g::rd32(kTimerLabels + toff), g::rd32(kTimerLabelAttrs + toff))) return;
  // 10: the screen state's handler through the jump table.
  g::pc(0x8002DA6Cu);
  const u32 page = g::rd32(kToolPage);
  g::charge(4 + kDispatchLeft);
  if (page < 8) {
    const u32 target = g::rd32(kStateTable + 4 * page);
    g::charge(6);
    if (!dispatch(target)) return;
  } else {
    gx::skips(6 + kDispatch);  // the state's handler
  }
  // 12, 13: the slot sequence and the object pass.
  if (!slot_advance()) return;
  g::charge(kPoolLeft);
  if (!g::call(kObjectPass, 0x8002E604u)) return;
  // 14: the page key; 15: the exit key.
  g::pc(0x8002E60Cu);
  g::charge(4 + kKeysLeft);
  if (newly() & 0x200) {
    s32 p = g::rds32(kToolPage) + 1;
    if (p >= 8) p = 0;
    g::wr32(kToolPage, u32(p));
    g::charge(6);
  } else {
    gx::skips(6);  // the page's step
  }
  g::charge(4);
  if ((held() & 0x300) == 0x300) {
    g::wr32(kTopMode, 3);
    g::charge(2);
  } else {
    gx::skips(2);  // the exit
  }
  leave();
}
