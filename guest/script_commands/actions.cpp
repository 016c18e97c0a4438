// Starting and timing the object's actions: the action command starts the
// selected action and waits for its last frame (or a time-out), the timed
// wait waits a number of frames, both with a window in which an event may
// interrupt; and the random choice of the next action from action lists or
// from the command's own numbers.
#include "guest/script_commands/script_commands.h"

using namespace script_commands;

namespace {

constexpr u32 kNoAction = 0x2000;
constexpr u32 kWindowClosed = 0x1000;  // object flags
constexpr u32 kActionRuns = 0x800, kActionHeld = 0x400, kBusy = 0x40000, kVariant = 0x8;

void open_window(u32 b) {
  g::wr32(b + in_block(OBJ_REACTION), kReactionScript);
  g::charge(3);
}
void close_window(u32 b) {
  g::wr32(b + in_block(OBJ_REACTION), 0xFFFFFFFFu);
  g::wr16(b + in_block(OBJ_DRAW_FLAGS), u16(g::rd16(b + in_block(OBJ_DRAW_FLAGS)) | kWindowClosed));
  g::charge(6);
}
void set_flag_bits(u32 b, u32 set, u32 clear = 0) {
  g::wr32(b + in_block(OBJ_STATE_FLAGS), (g::rd32(b + in_block(OBJ_STATE_FLAGS)) | set) & ~clear);
  g::charge(4);
}
void mark_busy(u32 b) {
  g::charge(3);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_LINKED) != 0)
    set_flag_bits(b, kBusy);
  else
    gx::skips(4);  // the busy bit's store
}

// The draw from the four-entry action list at `list` (candidates kept at sp +
// 16). The descriptions give no addresses inside: the split between its steps
// is an estimate, the same in the three routines that run it (the count's and
// the list's set-up 3 words, a pass 8, the pass that meets the list's end
// leaving out the candidate's count and the branch back, the draw 26).
bool list_draw(u32 b, u32 list, u32 cands, u32 site) {
  u32 n = 0;
  g::charge(3);
  for (u32 i = 0; i < 4; ++i) {
    u32 e = g::rd32(list + 4 * i);
    if (i & 1) e |= 0x10000;
    g::wr32(cands + 4 * n, e);
    if (e == 0xFFFFFFFFu) {
      g::charge(5);
      gx::skips(3);  // the candidate's count and the branch back
      break;
    }
    if ((e & 0xFFFF) != 0) ++n;
    gx::pass_end(i < 3, 8, 8);  // the fourth pass leaves the loop
  }
  g::charge(2);
  if (n == 0) {
    g::wr16(b + in_block(OBJ_SELECTED_ACTION), 0);
    g::charge(2);
    gx::skips(26);  // steps 3 and 4
    return true;
  }
  gx::skips(2);                                         // the empty list's store
  if (!g::call(prog::kRandomByte, site)) return false;  // random byte
  g::pc(site + 8);
  const u32 k = ((g::r(g::V0) & 0xFF) * n) >> 8;
  gx::host_multiplies(1);
  g::charge(3 * 1);
  const u32 e = g::rd32(cands + 4 * k);
  g::wr16(b + in_block(OBJ_SELECTED_ACTION), u16(e));
  g::charge(20);
  if (e & 0x10000)
    set_flag_bits(b, kVariant);
  else
    set_flag_bits(b, 0, kVariant);
  return true;
}

// The list for the event in the set-up byte, from the four tables of the command.
u32 event_list(u32 b, u32 cmd) {
  const u32 s = g::rd8(b + in_block(OBJ_ACTION_SETUP));
  const u32 table = g::rd32(cmd + 4 + 4 * ((s >> 4) & 3));
  g::charge(12);
  return g::rd32(table + 4 * (s & 0xF));
}

}  // namespace

// Starts the selected action and waits for its last frame or the action
// timer; the window W closes when the action frame reaches it.
GUEST_ROUTINE(800BB91C, 800BBA94) {
  gx::frame fr(32, 24);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  auto leave = [&] {
    fr.restore(g::S0, 16);
    fr.restore(g::S1, 20);
    g::charge(4);
    fr.pop();
    g::ret();
  };
  // The split between the steps is an estimate, and so are the places it
  // lays them at (no addresses inside): the frame's 5 words before the first
  // step, steps 4 to 8 from 0x800BB968, step 11 from 0x800BBA4C, the finish
  // from 0x800BBA64.
  constexpr int start = 3 + 3 + 6 + 10 + 6 + 3 + 4 + 7, running = 4 + 6 + 5, timeout = 3 + 3, finished = 7;
  g::charge(5);
  g::pc(0x800BB930u);
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_REMOTE) != 0) {
    gx::skips(10 + start + running + timeout + finished);  // steps 2 to 12
    return leave();
  }
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const s32 window = s8(u8(g::rd32(cmd) >> 8));
  g::charge(10);
  bool finish = false;
  if (g::rds16(b + in_block(OBJ_ACTION_REPEATS)) == 0) {
    gx::skips(running);  // steps 9 and 10
    g::wr32(b + in_block(OBJ_SCRIPT_CONT), cmd + 4);
    g::charge(3);
    if (window > 0) {
      open_window(b);
      gx::skips(6);  // the window's close
    } else {
      close_window(b);
      gx::skips(3);  // the window's opening
    }
    s32 s = g::rds16(cmd);
    if (s == -1) s = kNoAction;
    g::r(g::S1, u32(s));
    g::wr16(b + 312, u16(s));
    g::wr16(b + 314, kNoAction);
    g::wr16(b + 316, u16(s));
    g::charge(10);
    const u32 opts = (g::rd32(b + in_block(OBJ_STATE_FLAGS)) << 9) & 0x1000;
    if (!gx::call4(kActionHelper, 0x800BB9CCu, g::rd16(b + in_block(OBJ_SELECTED_ACTION)), 1, opts, b))
      return;  // start the action
    g::pc(0x800BB9D4u);
    g::charge(3);
    if (s16(s) != s16(kNoAction))
      set_flag_bits(b, kActionRuns, kActionHeld);
    else
      gx::skips(4);  // the action's bits
    mark_busy(b);
  } else {
    gx::skips(start);  // steps 4 to 8
    const s32 frame = g::rds16(b + in_block(OBJ_TRACK_FRAME));
    g::charge(4);
    if (frame >= window)
      close_window(b);
    else
      gx::skips(6);  // the window's close
    g::charge(5);
    finish = g::rds16(b + in_block(OBJ_TRACK_FRAME)) >= g::rds16(b + in_block(OBJ_FRAME_COUNT)) - 1;
  }
  if (!finish) {
    g::pc(0x800BBA4Cu);
    u8 t = g::rd8(b + in_block(OBJ_ACTION_TIMER));
    g::charge(3);
    if (t == 0) {
      gx::skips(3 + finished);  // the timer's step and the finish
      return leave();
    }
    t = u8(t - 1);
    g::wr8(b + in_block(OBJ_ACTION_TIMER), t);
    g::charge(3);
    if (t != 0) {
      gx::skips(finished);  // the finish
      return leave();
    }
  } else {
    gx::skips(timeout);  // step 11
  }
  g::pc(0x800BBA64u);
  set_flag_bits(b, 0, kActionRuns);
  advance(b, 4);
  g::charge(3);
  leave();
}

// Waits N frames with the window open while N > 0.
GUEST_ROUTINE(800BBA98, 800BBB4C) {
  const u32 b = g::r(g::A0);
  g::pc(0x800BBA98u);
  // The split between the steps is an estimate: no addresses inside. The
  // range holds 46 words: the counter's store and the timer's take 3 and 1,
  // the count's step 4 and the advance 2, its store in the return's delay
  // slot.
  constexpr int first = 3 + 3 + 6 + 4 + 7 + 1, later = 4 + 6 + 4 + 2;
  g::charge(4);
  if ((g::rd32(b + in_block(OBJ_STATE_FLAGS)) & SF_WAITING) == 0) {
    const s16 n = g::rds16(g::rd32(b + in_block(OBJ_SCRIPT_PC)));
    g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(n));
    g::charge(3);
    if (n > 0) {
      open_window(b);
      gx::skips(6);  // the window's close
    } else {
      close_window(b);
      gx::skips(3);  // the window's opening
    }
    set_flag_bits(b, SF_WAITING);
    mark_busy(b);
    g::wr8(b + in_block(OBJ_ACTION_TIMER), 0);
    g::charge(1);
    gx::skips(later);  // steps 2 and 3
    return g::ret();
  }
  gx::skips(first);  // step 1
  const s16 left = s16(g::rd16(b + in_block(OBJ_SCRIPT_WAIT)) - 1);
  g::wr16(b + in_block(OBJ_SCRIPT_WAIT), u16(left));
  g::charge(4);
  if (left > 0) {
    gx::skips(12);  // step 3
    return g::ret();
  }
  close_window(b);
  set_flag_bits(b, 0, SF_WAITING);
  advance(b, 4);
  g::charge(2);
  g::ret();
}

// Draw from the list at entry a2 of the list table a1.
GUEST_ROUTINE(800BBB50, 800BBC34) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 32);
  fr.keep(g::S1, 36);
  const u32 b = g::r(g::A0);
  g::r(g::S1, b);
  g::charge(5);  // the frame's words before the first step (an estimate)
  g::pc(0x800BBB64u);
  const u32 list = g::rd32(g::r(g::A1) + 4 * g::r(g::A2));
  g::charge(6);
  if (!list_draw(b, list, fr.sp() + 16, 0x800BBBB8u)) return;
  fr.restore(g::S0, 32);
  fr.restore(g::S1, 36);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Draw from the list of the event in the set-up byte.
GUEST_ROUTINE(800BBC38, 800BBD44) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 32);
  fr.keep(g::S1, 36);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::charge(5);  // the frame's words before the first step (an estimate, as the last step's 8)
  g::pc(0x800BBC4Cu);
  const u32 list = event_list(b, g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  if (!list_draw(b, list, fr.sp() + 16, 0x800BBCB8u)) return;
  g::pc(0x800BBD20u);
  advance(b, 20);
  fr.restore(g::S0, 32);
  fr.restore(g::S1, 36);
  g::charge(8);
  fr.pop();
  g::ret();
}

// As above; for event number 0 an idle action timer takes the frame count of
// the track bank of the selected action.
GUEST_ROUTINE(800BBD48, 800BBE80) {
  gx::frame fr(48, 44);
  fr.keep(g::S0, 32);
  fr.keep(g::S1, 36);
  fr.keep(g::S2, 40);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  g::charge(6);  // the frame's words before the first step (an estimate, as the last step's 9)
  g::pc(0x800BBD60u);
  const u32 m = g::rd8(b + in_block(OBJ_ACTION_SETUP)) & 0xF;
  g::r(g::S2, m);
  const u32 list = event_list(b, g::rd32(b + in_block(OBJ_SCRIPT_PC)));
  if (!list_draw(b, list, fr.sp() + 16, 0x800BBDCCu)) return;
  g::pc(0x800BBE34u);
  g::charge(4);
  if (m == 0 && g::rd8(b + in_block(OBJ_ACTION_TIMER)) == 0) {
    if (!gx::call1(kCountA, 0x800BBE48u, g::rd16(b + in_block(OBJ_SELECTED_ACTION))))
      return;  // frame count of the bank
    g::pc(0x800BBE50u);
    g::wr8(b + in_block(OBJ_ACTION_TIMER), u8(g::r(g::V0)));
    g::charge(2);
  } else {
    gx::skips(5);  // the frame count's call and store
  }
  advance(b, 20);
  fr.restore(g::S0, 32);
  fr.restore(g::S1, 36);
  fr.restore(g::S2, 40);
  g::charge(9);
  fr.pop();
  g::ret();
}

// One of up to three action numbers of the command (-1 = none).
GUEST_ROUTINE(800BBE84, 800BBF68) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 b = g::r(g::A0);
  g::r(g::S0, b);
  // The split between the steps is an estimate: no addresses inside; the
  // frame's 5 words before the first step, steps 4 and 5 each 6 words of
  // their own, the last step 12.
  g::charge(5);
  g::pc(0x800BBE98u);
  const u32 cmd = g::rd32(b + in_block(OBJ_SCRIPT_PC));
  const u32 sp = fr.sp();
  g::wr16(sp + 16, g::rd16(cmd));
  g::wr16(sp + 18, g::rd16(cmd + 4));
  g::wr16(sp + 20, g::rd16(cmd + 6));
  g::charge(10);
  const s16 a0 = g::rds16(sp + 16), a1 = g::rds16(sp + 18), a2 = g::rds16(sp + 20);
  if (a0 != -1) {
    g::charge(3);
    if (a1 == -1) {
      g::wr16(b + in_block(OBJ_SELECTED_ACTION), u16(a0));
      g::charge(2);
      gx::skips(2 + 10 + 12);  // steps 4 and 5
    } else {
      gx::skips(2);                                          // step 3's store
      if (!g::call(prog::kRandomByte, 0x800BBED4u)) return;  // random byte
      g::pc(0x800BBEDCu);
      const u32 r = g::r(g::V0) & 0xFF;
      u32 k;
      if (a2 == -1) {
        k = r < 0x80 ? 0 : 1;
      } else {
        k = (3 * r) >> 8;
      }
      g::wr16(b + in_block(OBJ_SELECTED_ACTION), g::rd16(sp + 16 + 2 * k));
      g::charge(10 + 6);
      gx::skips(6);  // the other of steps 4 and 5
    }
  } else {
    gx::skips(3 + 2 + 2 + 10 + 12);  // steps 3 to 5
  }
  g::pc(0x800BBF34u);
  advance(b, 8);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(12);
  fr.pop();
  g::ret();
}
