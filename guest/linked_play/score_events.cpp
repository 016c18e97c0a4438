// Score events of linked play: each cabinet applies the events of its own
// player (points from the score tables, combo runs, the status display,
// confirmation of pending shots) and mirrors them to the other cabinet;
// events for the other cabinet's player travel there to be applied.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

// Shows `points` of the combo run `combo` (count in bits 0-6, run bit 7):
// added to the shown sum while the same run goes on, else a new sum.
bool display(u32 points, u32 combo, u32 site) {
  g::charge(3);
  if (combo == 0) return true;
  const u32 acc = g::rd32(kShownSum);
  g::charge(6);
  if (acc != 0 && ((g::rd32(kShownCombo) ^ combo) & 0x80) == 0) {
    g::wr32(kShownSum, acc + points);
    g::charge(3);
  } else {
    g::wr32(kShownSum, points);
    g::wr32(kShownCombo, combo);
    g::charge(3);
  }
  return gx::call_args(kShowCombo, site, 3, combo & 0x7F, g::rd32(kShownSum));  // status display
}

// The flags of an event for player record `rec`: bit 0 its player set,
// bit 1 its automatic gun.
u32 record_flags(u32 rec) {
  const u32 w = g::rd32(rec + PR_FLAGS);
  g::charge(8);
  return ((w & player_record::kSecondSetBit) ? 1u : 0u) | ((w & player_record::kAutoGunBit) ? 2u : 0u);
}

// Routes an event for record a0 (combo flag a1, value a2, shot tag a3):
// applied here for this cabinet's player, else sent as message 0x57.
void route(u32 extra, u32 base) {
  gx::frame fr(40, 32);
  g::pc(base + 8);
  const u32 rec = g::r(g::A0), a1 = g::r(g::A1), a3 = g::r(g::A3);
  const u32 value = u32(s32(s16(u16(g::r(g::A2)))));
  u32 flags = record_flags(rec) | (a1 != 0 ? EV_COMBO : 0) | extra;
  g::charge(4);
  if ((a3 & 0xFF) != 1) {
    flags |= EV_CONFIRM | (a3 & EV_TAG);
    g::charge(3);
  }
  g::charge(4);
  if (rec == own_player()) {
    if (!gx::call_args(kApply, base + 0x70u, 2, flags, value)) return;
  } else {
    const u32 blk = fr.sp() + 24;
    g::wr32(blk, flags & 0xFF);
    g::wr16(blk + 4, u16(value));
    g::charge(3);
    if (!gx::call4(kQueue, base + 0xA0u, kEncode57, blk, 0, kAcked32)) return;  // queue message 0x57
  }
  g::charge(2);
  fr.pop();
  g::ret();
}

}  // namespace

// Queued encoder of message 0x57: flags byte, then the value in two bytes
// (flags bit 4) or its low byte.
GUEST_ROUTINE(800B128C, 800B12DC) {
  g::pc(0x800B128Cu);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x57);
  const u32 flags = g::rd8(blk + 3);
  out.b(flags);
  g::charge(6);
  if (flags & EV_POINTS) {
    out.h(g::rd16(blk + 4));
    g::charge(5);
  } else {
    out.b(g::rd8(blk + 5));
    g::charge(3);
  }
  give(out.p);
}

// Decoder of message 0x57: applies the other cabinet's event to this
// cabinet's player. Operands cut off by the end of the incoming stream are
// not applied.
GUEST_ROUTINE(800B12E0, 800B1340) {
  g::pc(0x800B12E0u);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2)) return give(kInEnd);
  if ((g::rd8(a0) & EV_POINTS) && cut_off(a0, 3)) return give(kInEnd);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  reader in{a0};
  const u32 flags = in.b();
  const u32 value = (flags & EV_POINTS) ? u32(in.sh()) : in.b();
  g::r(g::S0, in.p);
  g::charge(10);
  if (!gx::call_args(kApply, 0x800B1320u, 2, flags, u32(s32(s16(u16(value)))))) return;
  g::r(g::V0, g::r(g::S0));
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Queued encoder of messages 0x58 (target flag 0) and 0x59: points, combo.
GUEST_ROUTINE(800B1344, 800B1380) {
  g::pc(0x800B1344u);
  const u32 blk = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(g::rd8(blk + 3) == 0 ? 0x58 : 0x59);
  out.h(g::rd16(blk));
  out.b(g::rd8(blk + 2));
  g::charge(14);
  give(out.p);
}

// Decoder of messages 0x58 and 0x59: 0x58 adds the points to this
// cabinet's player and shows them, anything else adds them to the other
// player record (the sender's player).
GUEST_ROUTINE(800B1384, 800B1474) {
  g::pc(0x800B1384u);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3)) return give(kInEnd);
  gx::frame fr(32, 28);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 16);
  reader in{a0};
  const u32 points = u32(in.sh());
  const u32 combo = in.b();
  g::r(g::S0, a0);
  g::r(g::S1, points);
  g::r(g::S2, combo);
  g::charge(12);
  if (g::rd8(a0 - 1) == 0x58) {
    if (!gx::call_args(kAddPoints, 0x800B13F0u, 5, own_player(), points)) return;
    if (!gx::call_args(kDisplay, 0x800B1400u, 2, g::r(g::S1), g::r(g::S2))) return;
  } else {
    if (!gx::call_args(kAddPoints, 0x800B1440u, 5, other_player(), points)) return;
  }
  g::r(g::V0, g::r(g::S0) + 3);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Display step: a0 = points, a1 = combo byte.
GUEST_ROUTINE(800B34E4, 800B353C) {
  gx::frame fr(24, 16);
  g::pc(0x800B34ECu);
  if (!display(g::r(g::A0), g::r(g::A1) & 0xFF, 0x800B3528u)) return;
  fr.pop();
  g::ret();
}

// Apply a score event to this cabinet's player: a0 = flags, a1 = value.
GUEST_ROUTINE(800B3540, 800B37C4) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 36);
  fr.keep(g::S1, 32);
  fr.keep(g::S2, 28);
  g::pc(0x800B3558u);
  const u32 flags = g::r(g::A0) & 0xFF;
  const s32 value = s16(u16(g::r(g::A1)));
  g::charge(6);
  if (g::rds32(kLinkMode) == 0 || (g::rd8(kGameFlags) & FLAG_NO_SCORE)) {
    fr.restore(g::S0, 36);
    fr.restore(g::S1, 32);
    fr.restore(g::S2, 28);
    fr.pop();
    return g::ret();
  }
  g::pc(0x800B3590u);
  const u32 row = g::rd32(kComboRow);
  u32 points;
  if (flags & EV_POINTS) {
    points = u32(value);
    g::charge(2);
  } else {
    const u32 table = (flags & EV_TABLE2) ? kScoreTable2 : kScoreTable1;
    const u32 i = value < 6 ? u32(value) : 0;
    points = g::rd32(table + kRowSize * row + 4 * i);
    g::charge(12);
  }
  u32 combo = 0;
  g::charge(2);
  if (flags & EV_COMBO) {
    g::pc(0x800B3610u);
    const u32 r = g::rd32(kComboRow);
    if (g::rds32(kScoreTable1 + kRowSize * (r + 1)) >= 0) g::wr32(kComboRow, r + 1);
    u32 c = g::rd32(kCombo);
    if ((c & 0x7F) == 0) c ^= 0x80;
    c += 1;
    g::wr32(kCombo, c);
    g::wr32(kComboCountdown, kComboFrames);
    combo = c;
    g::charge(20);
  }
  g::r(g::S0, flags);
  g::r(g::S1, points);
  g::r(g::S2, combo);
  if (!gx::call_args(kAddPoints, 0x800B3688u, 4, own_player(), points)) return;  // adds to the score
  if (!display(g::r(g::S1), g::r(g::S2), 0x800B36F0u)) return;
  const u32 blk = fr.sp() + 24;
  g::pc(0x800B3700u);
  g::wr16(blk, u16(g::r(g::S1)));
  g::wr8(blk + 2, u8(g::r(g::S2)));
  g::wr8(blk + 3, 1);
  g::charge(5);
  if (!gx::call4(kQueue, 0x800B3720u, kEncode58, blk, 0, kAcked32)) return;  // queue message 0x59
  g::pc(0x800B3728u);
  g::charge(2);
  if (s32(g::r(g::S1)) > 0) {
    if (g::rd32(kRecordFlag) == 1 && g::rd32(kRecordFlag2) == 1) {
      g::wr32(kPlayRecordEvents, g::rd32(kPlayRecordEvents) + 1);
      g::charge(4);
    }
    g::wr16(kOwnEvents, u16(g::rd16(kOwnEvents) + 1));
    g::charge(10);
    if (g::r(g::S0) & EV_CONFIRM) confirm_tag(g::r(g::S0) & EV_TAG);
  }
  fr.restore(g::S0, 36);
  fr.restore(g::S1, 32);
  fr.restore(g::S2, 28);
  g::charge(5);
  fr.pop();
  g::ret();
}

// Score event with points from the score table, routed by player record.
GUEST_ROUTINE(800B37C8, 800B3890) { route(0, 0x800B37C8u); }

// Score event with explicit points, routed by player record.
GUEST_ROUTINE(800B3894, 800B395C) { route(EV_POINTS, 0x800B3894u); }

// Kind-indexed score event of this cabinet's player, then a hit in the ring.
GUEST_ROUTINE(800B3960, 800B3A9C) {
  gx::frame fr(24, 16);
  g::pc(0x800B3968u);
  const u32 k = g::r(g::A0);
  g::charge(3);
  if (k >= 3) {
    fr.pop();
    return g::ret();
  }
  u32 flags = EV_POINTS | (g::rd32(kKindWords + 8 * k) != 0 ? EV_COMBO : 0);
  flags |= record_flags(own_player());
  const u32 points = u32(s32(g::rds16(kKindPoints + 8 * k)));
  g::charge(8);
  if (!gx::call_args(kApply, 0x800B3A60u, 2, flags, points)) return;
  if (!gx::call_args(kQueueOutcome, 0x800B3A70u, 1, OUT_HIT)) return;  // a hit in the ring
  g::charge(2);
  fr.pop();
  g::ret();
}
