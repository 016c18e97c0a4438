// This cabinet's shot outcome ring: each shot of its player adds a miss, a
// hit or a pending entry that a score event may confirm; once a frame the
// oldest entry resolves, and hits in a row earn the hit chain bonus.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

// The split between the steps of the lookup, the queue and the ring step is
// an estimate (no addresses inside them are known). The lookup,
// wherever it stands: 3 words before its loop (the first end test among
// them), a pass of 7 (the equal key found after 3 of them, a lower key after
// 6), the two answers' exits of 3 words each, and 16 words of the repeat
// rule, its divide among them.
constexpr int kBonusPass = 7, kBonusAnswer = 3, kBonusRepeat = 16;
constexpr int kBonusWords = 3 + kBonusPass + 2 * kBonusAnswer + kBonusRepeat;

// The hit chain bonus of a chain of n hits from the table of the program's
// data. The table's last entry is a repeat rule: past the keyed lengths,
// every length that exceeds the last key by a multiple of its value earns
// its value. A table with a single entry gives no last key; the base is
// then 0.
s32 chain_bonus(s32 n, u32 at) {
  u32 e = kChainBonus;
  s32 base = 0;
  g::pc(at);
  g::charge(3);
  bool more = g::rds32(e + 8) != -1;
  if (!more) gx::skips(kBonusPass);  // the loop not entered
  while (more) {
    const s32 key = g::rds32(e);
    if (n == key) {
      g::charge(3 + kBonusAnswer);
      gx::skips(kBonusPass - 3 + kBonusAnswer + kBonusRepeat);  // the rest of the pass, the other answer, the rule
      return g::rds32(e + 4);
    }
    if (n < key) {
      g::charge(6 + kBonusAnswer);
      gx::skips(kBonusPass - 6 + kBonusAnswer + kBonusRepeat);  // the rest of the pass, the other answer, the rule
      return 0;
    }
    base = key;
    e += 8;
    more = g::rds32(e + 8) != -1;
    if (more) {
      gx::loop_pass(kBonusPass, kBonusPass);
    } else {
      g::charge(kBonusPass);  // the pass that leaves
    }
  }
  gx::skips(2 * kBonusAnswer);  // the two answers' exits
  const s32 period = g::rds32(e + 4);
  gx::div_checked(u32(n - base), u32(period), at + 0x30u, 36);
  g::charge(kBonusRepeat - 1);
  return g::hi() == 0 ? period : 0;
}

// Queues the outcome byte `v` unless one was queued this frame or score
// events are refused: the flag's test in 2 words, the byte's in 3, the
// queuing in 12.
constexpr int kQueueWords = 2 + 3 + 12;
void queue(u32 v) {
  g::pc(0x800B331Cu);
  g::charge(2);
  if (g::rd32(kQueuedNow) != 0) {
    gx::skips(3 + 12);  // the flag byte's test and the queuing
    return;
  }
  g::charge(3);
  if (g::rd8(kGameFlags) & FLAG_NO_SCORE) {
    gx::skips(12);  // the queuing
    return;
  }
  g::wr32(kQueuedNow, 1);
  const u32 w = g::rd32(kRingWrite);
  g::wr8(kRing + (w & 31), u8(v));
  g::wr32(kRingWrite, (w + 1) & 31);
  g::charge(12);
}

}  // namespace

// Hit chain bonus lookup: a0 = chain length; v0 = bonus or 0.
GUEST_ROUTINE(800B3100, 800B3184) { give(u32(chain_bonus(s32(g::r(g::A0)), 0x800B3100u))); }

// Ring step: pending entries count down (to a miss at 0), then the oldest
// entry resolves unless it is still pending. The split of the 101 words is
// an estimate: the frame 2, the queued flag's clear 2 and the countdown's
// set-up 3, a pass of 12 (its decrement 6), the read test 4, the entry's
// read 4, the miss 2, the hit 3, the lookup, the bonus's test 2, its two
// calls 8 and 3 (their moves and pairs), the advance 5 and the return. The
// 17 words the steps leave of the range are shared out over them by their
// words (the pass and the lookup take none), so that an empty ring charges
// only the shares of the steps it runs.
constexpr int kRingPass = 12;
constexpr gx::step kRingSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "clear", .words = 2},      {.name = "countdown", .words = 3},       {.name = "pass", .fixed = kRingPass},
    {.name = "read_test", .words = 4},  {.name = "entry", .words = 4},           {.name = "miss", .words = 2},
    {.name = "hit", .words = 3},        {.name = "bonus", .fixed = kBonusWords}, {.name = "bonus_test", .words = 2},
    {.name = "add_points", .words = 8}, {.name = "show_bonus", .words = 3},      {.name = "advance", .words = 5},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kRingStep = gx::lay_out({.first = 0x800B3188u, .last = 0x800B3318u}, kRingSteps);

GUEST_ROUTINE(800B3188, 800B3318) {
  constexpr gx::laid<kRingStep> lay;
  gx::frame fr(24, 16);
  lay.run("frame");
  g::wr32(kQueuedNow, 0);
  lay.run("clear");
  lay.run("countdown");
  for (u32 k = 0; k < kRingSlots; ++k) {
    const u32 v = g::rd8(kRing + k);
    if (v != OUT_MISS && v != OUT_HIT) {
      const u32 d = (v - 1) & 0xFF;
      g::wr8(kRing + k, u8((d & OUT_FRAMES) == 0 ? OUT_MISS : d));
      g::charge(6);
    } else {
      gx::skips(6);  // the decrement
    }
    if (k + 1 < kRingSlots) {
      gx::loop_pass(6, kRingPass);
    } else {
      g::charge(6);  // the pass that leaves
    }
  }
  g::pc(lay.at("read_test"));
  const u32 r = g::rd32(kRingRead);
  lay.run("read_test");
  if (r == g::rd32(kRingWrite)) {
    lay.skip("entry", "advance");  // the entry's resolution and the advance
    fr.pop();
    return g::ret();
  }
  const u32 v = g::rd8(kRing + (r & 31));
  lay.run("entry");
  if (v == OUT_MISS) {
    g::wr32(kChain, 0);
    lay.run("miss");
    lay.skip("hit", "show_bonus");  // the hit's part
  } else if (v != OUT_HIT) {
    lay.skip("miss", "advance");  // the miss, the hit, the advance
    fr.pop();
    return g::ret();
  } else {
    lay.skip("miss");
    const s32 n = g::rds32(kChain) + 1;
    g::wr32(kChain, u32(n));
    lay.run("hit");
    const s32 bonus = chain_bonus(n, lay.at("bonus"));
    lay.run("bonus_test");
    if (bonus > 0) {
      lay.lead("add_points");
      if (!gx::call_args(kAddPoints, lay.site("add_points", 6), 6, own_player(), u32(bonus)))
        return;  // adds to the score
      lay.lead("show_bonus");
      if (!gx::call_args(kShowBonus, lay.site("show_bonus", 1), 1, u32(bonus))) return;  // status display
    } else {
      lay.skip("add_points", "show_bonus");  // the two calls with their moves
    }
  }
  g::pc(lay.at("advance"));
  g::wr32(kRingRead, (g::rd32(kRingRead) + 1) & 31);
  lay.run("advance");
  fr.pop();
  g::ret();
}

// Queues an outcome byte (a0; callers pass a miss).
GUEST_ROUTINE(800B331C, 800B3364) {
  queue(g::r(g::A0) & 0xFF);
  g::ret();
}

// Queues a pending shot under the next shot tag; v0 = that tag.
GUEST_ROUTINE(800B3368, 800B33CC) {
  g::pc(0x800B3368u);
  const u32 tag = (g::rd8(kShotTag) + kTagStep) & OUT_TAG;
  g::wr8(kShotTag, u8(tag));
  g::charge(26 - 2 - kQueueWords);  // the tag's step and the answer
  queue(tag | OUT_FRAMES);
  give(tag);
}

void linked_play::confirm_tag(u32 tag) {
  const u32 w = g::rd32(kRingWrite) & 31;
  g::charge(13);
  u32 k = g::rd32(kRingRead) & 31;
  if (k == w) {
    gx::skips(10);  // the loop not entered
    return;
  }
  for (;;) {
    const u32 v = g::rd8(kRing + k);
    if (v != OUT_MISS && v != OUT_HIT && (v & OUT_TAG) == tag) {
      g::wr8(kRing + k, OUT_HIT);
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
    k = (k + 1) & 31;
    if (k == w) break;
    gx::loop_pass(9, 10);
  }
  g::charge(9);  // the pass that leaves
}

// Confirms as hits every outstanding pending entry of the shot tag a0.
GUEST_ROUTINE(800B33D0, 800B3430) {
  g::pc(0x800B33D0u);
  confirm_tag(g::r(g::A0) & 0xFF);
  g::ret();
}

// Reset of all score-event state; the shot tag and the shown combo stay.
GUEST_ROUTINE(800B3434, 800B348C) {
  g::pc(0x800B3434u);
  for (u32 a : {kComboRow, kCombo, kComboCountdown, kShownSum}) g::wr32(a, 0);
  for (u32 a : {kOwnEvents, kPeerEvents, kOwnShots, kPeerShots}) g::wr16(a, 0);
  g::charge(13);  // the split between the steps is an estimate: 13 words before the ring's loop
  for (u32 k = 0; k < kRingSlots; ++k) {
    g::wr8(kRing + k, 0);
    gx::counted_pass(k, kRingSlots, 3);
  }
  for (u32 a : {kChain, kRingWrite, kRingRead, kQueuedNow}) g::wr32(a, 0);
  g::charge(5);
  g::ret();
}

// Per-frame step: the combo run times out, then the ring step; nothing while
// the game is paused. The split between the steps is an estimate: the frame
// and the pause's test taken as 5 words.
GUEST_ROUTINE(800B3490, 800B34E0) {
  gx::frame fr(24, 16);
  g::charge(5);
  if (g::rds16(kPause) != 0) {
    gx::skips(4 + 6 + 2 + 2);  // the countdown, its timeout, the ring step's call pair, the frame's close
    fr.pop();
    return g::ret();
  }
  const s32 c = g::rds32(kComboCountdown) - 1;
  g::wr32(kComboCountdown, u32(c));
  g::charge(4);
  if (c < 0) {
    g::wr32(kComboRow, 0);
    g::wr32(kCombo, g::rd32(kCombo) & 0x80);
    g::wr32(kComboCountdown, 0);
    g::charge(6);
  } else {
    gx::skips(6);  // the timeout's three stores
  }
  if (!g::call(0x800B3188u, 0x800B34CCu)) return;  // ring step
  g::charge(2);
  fr.pop();
  g::ret();
}
