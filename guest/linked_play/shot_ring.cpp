// This cabinet's shot outcome ring: each shot of its player adds a miss, a
// hit or a pending entry that a score event may confirm; once a frame the
// oldest entry resolves, and hits in a row earn the hit chain bonus.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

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
  while (g::rds32(e + 8) != -1) {
    const s32 key = g::rds32(e);
    // The two answers leave in the middle of the pass: at the equal key
    // after its load, the compare's branch and its delay slot, at a lower
    // key after the signed compare's three words more (estimates, as the
    // pass's seven).
    if (n == key) {
      g::charge(3);
      return g::rds32(e + 4);
    }
    if (n < key) {
      g::charge(6);
      return 0;
    }
    base = key;
    e += 8;
    g::loop(7);
  }
  const s32 period = g::rds32(e + 4);
  gx::div_checked(u32(n - base), u32(period), at + 0x30u, 36);
  g::charge(3);
  return g::hi() == 0 ? period : 0;
}

// Queues the outcome byte `v` unless one was queued this frame or score
// events are refused.
void queue(u32 v) {
  g::pc(0x800B331Cu);
  g::charge(5);
  if (g::rd32(kQueuedNow) != 0 || (g::rd8(kGameFlags) & FLAG_NO_SCORE)) return;
  g::wr32(kQueuedNow, 1);
  const u32 w = g::rd32(kRingWrite);
  g::wr8(kRing + (w & 31), u8(v));
  g::wr32(kRingWrite, (w + 1) & 31);
  g::charge(9);
}

}  // namespace

// Hit chain bonus lookup: a0 = chain length; v0 = bonus or 0.
GUEST_ROUTINE(800B3100, 800B3184) { give(u32(chain_bonus(s32(g::r(g::A0)), 0x800B3100u))); }

// Ring step: pending entries count down (to a miss at 0), then the oldest
// entry resolves unless it is still pending.
GUEST_ROUTINE(800B3188, 800B3318) {
  gx::frame fr(24, 16);
  g::pc(0x800B3190u);
  g::wr32(kQueuedNow, 0);
  g::charge(3);
  for (u32 k = 0; k < kRingSlots; ++k) {
    const u32 v = g::rd8(kRing + k);
    if (v != OUT_MISS && v != OUT_HIT) {
      const u32 d = (v - 1) & 0xFF;
      g::wr8(kRing + k, u8((d & OUT_FRAMES) == 0 ? OUT_MISS : d));
      g::charge(6);
    }
    g::loop(6);
  }
  g::pc(0x800B3210u);
  const u32 r = g::rd32(kRingRead);
  g::charge(4);
  if (r == g::rd32(kRingWrite)) {
    fr.pop();
    return g::ret();
  }
  const u32 v = g::rd8(kRing + (r & 31));
  g::charge(4);
  if (v == OUT_MISS) {
    g::wr32(kChain, 0);
    g::charge(2);
  } else if (v != OUT_HIT) {
    fr.pop();
    return g::ret();
  } else {
    const s32 n = g::rds32(kChain) + 1;
    g::wr32(kChain, u32(n));
    g::charge(3);
    const s32 bonus = chain_bonus(n, 0x800B3250u);
    if (bonus > 0) {
      if (!gx::call_args(kAddPoints, 0x800B32D0u, 6, own_player(), u32(bonus))) return;  // adds to the score
      if (!gx::call_args(kShowBonus, 0x800B32E0u, 1, u32(bonus))) return;                // status display
    }
  }
  g::pc(0x800B32F0u);
  g::wr32(kRingRead, (g::rd32(kRingRead) + 1) & 31);
  g::charge(5);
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
  g::charge(5);
  queue(tag | OUT_FRAMES);
  give(tag);
}

void linked_play::confirm_tag(u32 tag) {
  const u32 w = g::rd32(kRingWrite) & 31;
  g::charge(4);
  for (u32 k = g::rd32(kRingRead) & 31; k != w; k = (k + 1) & 31) {
    const u32 v = g::rd8(kRing + k);
    if (v != OUT_MISS && v != OUT_HIT && (v & OUT_TAG) == tag) g::wr8(kRing + k, OUT_HIT);
    g::loop(10);
  }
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
  g::charge(9);
  for (u32 k = 0; k < kRingSlots; ++k) {
    g::wr8(kRing + k, 0);
    g::loop(3);
  }
  for (u32 a : {kChain, kRingWrite, kRingRead, kQueuedNow}) g::wr32(a, 0);
  g::charge(5);
  g::ret();
}

// Per-frame step: the combo run times out, then the ring step; nothing while
// the game is paused.
GUEST_ROUTINE(800B3490, 800B34E0) {
  gx::frame fr(24, 16);
  g::pc(0x800B3498u);
  g::charge(3);
  if (g::rds16(kPause) != 0) {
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
  }
  if (!g::call(0x800B3188u, 0x800B34D0u)) return;  // ring step
  g::charge(2);
  fr.pop();
  g::ret();
}
