// Score events of linked play: each cabinet applies the events of its own
// player (points from the score tables, combo runs, the status display,
// confirmation of pending shots) and mirrors them to the other cabinet;
// events for the other cabinet's player travel there to be applied.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;

namespace {

// The split between the steps of these routines is an estimate: no
// addresses inside them are known.

// Shows `points` of the combo run `combo` (count in bits 0-6, run bit 7):
// added to the shown sum while the same run goes on, else a new sum. Its
// words, wherever it stands: the combo's test 2, the sum's test 5, each of
// the two sides 3, the call with its moves 5.
constexpr int kDisplayWords = 2 + 5 + 3 + 3 + 5;
bool display(u32 points, u32 combo, u32 site) {
  g::charge(2);
  if (combo == 0) {
    gx::skips(kDisplayWords - 2);  // the whole display
    return true;
  }
  const u32 acc = g::rd32(kShownSum);
  g::charge(5);
  if (acc != 0 && ((g::rd32(kShownCombo) ^ combo) & 0x80) == 0) {
    g::wr32(kShownSum, acc + points);
    g::charge(3);
    gx::skips(3);  // the new sum's side
  } else {
    g::wr32(kShownSum, points);
    g::wr32(kShownCombo, combo);
    g::charge(3);
    gx::skips(3);  // the running sum's side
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
// applied here for this cabinet's player, else sent as message 0x57. The
// calls stand where the estimate lays them: the 34 words of the flags and
// the compare, the apply's call with its moves, the other side's block and
// its call, the close.
void route(u32 extra, u32 base) {
  constexpr int kHead = 8 + 8 + 3 + 15;
  const u32 apply_site = base + 4 * (kHead + 2);
  const u32 queue_site = apply_site + 8 + 4 * (3 + 4);
  gx::frame fr(40, 32);
  const u32 rec = g::r(g::A0), a1 = g::r(g::A1), a3 = g::r(g::A3);
  const u32 value = u32(s32(s16(u16(g::r(g::A2)))));
  u32 flags = record_flags(rec) | (a1 != 0 ? EV_COMBO : 0) | extra;
  g::charge(8);
  if ((a3 & 0xFF) != 1) {
    flags |= EV_CONFIRM | (a3 & EV_TAG);
    g::charge(3);
  } else {
    gx::skips(3);  // the tag's bits
  }
  g::charge(15);  // this cabinet's record by its index and the compare
  if (rec == own_player()) {
    gx::skips(3 + 6);  // the block's stores and the queue's call with its moves
    if (!gx::call_args(kApply, apply_site, 2, flags, value)) return;
  } else {
    gx::skips(4);  // the apply's call with its moves
    const u32 blk = fr.sp() + 24;
    g::wr32(blk, flags & 0xFF);
    g::wr16(blk + 4, u16(value));
    g::charge(3);
    if (!gx::call4(kQueue, queue_site, kEncode57, blk, 0, kAcked32)) return;  // queue message 0x57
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
  g::charge(11);
  if (flags & EV_POINTS) {
    out.h(g::rd16(blk + 4));
    g::charge(5);
    gx::skips(3);  // the one-byte value
  } else {
    out.b(g::rd8(blk + 5));
    g::charge(3);
    gx::skips(5);  // the two-byte value
  }
  give(out.p);
}

// Decoder of message 0x57: applies the other cabinet's event to this
// cabinet's player. Operands cut off by the end of the incoming stream are
// not applied.
GUEST_ROUTINE(800B12E0, 800B1340) {
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 2) || ((g::rd8(a0) & EV_POINTS) && cut_off(a0, 3))) {
    gx::skips(23);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  reader in{a0};
  const u32 flags = in.b();
  const u32 value = (flags & EV_POINTS) ? u32(in.sh()) : in.b();
  g::r(g::S0, in.p);
  if (flags & EV_POINTS) {
    g::charge(11 + 4);
    gx::skips(1);  // the one-byte value's read
  } else {
    g::charge(11 + 1);
    gx::skips(4);  // the two-byte value's read
  }
  // The call stands after both reads' words and its two moves.
  if (!gx::call_args(kApply, 0x800B1328u, 2, flags, u32(s32(s16(u16(value)))))) return;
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
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 3)) {
    gx::skips(59);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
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
  g::charge(18);
  // Each side forms its record's address in 9 words beside the call's moves;
  // this cabinet's side, with the display, lies first, the calls where
  // those words lay them.
  if (g::rd8(a0 - 1) == 0x58) {
    gx::skips(9 + 7);  // the other record's side
    g::charge(9);
    if (!gx::call_args(kAddPoints, 0x800B1404u, 5, own_player(), points)) return;
    if (!gx::call_args(kDisplay, 0x800B1414u, 2, g::r(g::S1), g::r(g::S2))) return;
  } else {
    gx::skips(9 + 7 + 4);  // this cabinet's record's side with the display
    g::charge(9);
    if (!gx::call_args(kAddPoints, 0x800B1454u, 5, other_player(), points)) return;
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
  g::charge(2);  // the frame
  if (!display(g::r(g::A0), g::r(g::A1) & 0xFF, 0x800B352Cu)) return;
  g::charge(1);  // ra's reload
  fr.pop();
  g::ret();
}

// Apply a score event to this cabinet's player: a0 = flags, a1 = value.
GUEST_ROUTINE(800B3540, 800B37C4) {
  gx::frame fr(48, 40);
  fr.keep(g::S0, 36);
  fr.keep(g::S1, 32);
  fr.keep(g::S2, 28);
  // Words: the frame and the two tests 16 (the flag byte's 3), the points 2
  // or 18, the combo's test 2 and its part 25 (the row's store 1 and the
  // run bit's flip 1), the moves and the record 12 with the call's 6, the
  // display, the block 5 and the queue's call 6, the positive points' test
  // 2, the two record flags' tests 3 each and the count 4, the own count and
  // the confirmation's test 10, the confirmation, the close 5.
  constexpr int kComboWords = 25, kAddWords = 12 + 6, kSendWords = 5 + 6, kClose = 5;
  constexpr int kPositive = 3 + 3 + 4 + 10 + kConfirmWords;
  constexpr int kMiddle = 18 + 2 + 2 + kComboWords + kAddWords + kDisplayWords + kSendWords + 2 + kPositive;
  const u32 flags = g::r(g::A0) & 0xFF;
  const s32 value = s16(u16(g::r(g::A1)));
  g::charge(13);
  bool refused = g::rds32(kLinkMode) == 0;
  if (refused) {
    gx::skips(3);  // the flag byte's test
  } else {
    g::charge(3);
    refused = g::rd8(kGameFlags) & FLAG_NO_SCORE;
  }
  if (refused) {
    gx::skips(kMiddle);  // all but the close
    fr.restore(g::S0, 36);
    fr.restore(g::S1, 32);
    fr.restore(g::S2, 28);
    g::charge(kClose);
    fr.pop();
    return g::ret();
  }
  const u32 row = g::rd32(kComboRow);
  u32 points;
  if (flags & EV_POINTS) {
    points = u32(value);
    g::charge(2);
    gx::skips(18);  // the table's word
  } else {
    const u32 table = (flags & EV_TABLE2) ? kScoreTable2 : kScoreTable1;
    const u32 i = value < 6 ? u32(value) : 0;
    points = g::rd32(table + kRowSize * row + 4 * i);
    g::charge(18);
    gx::skips(2);  // the value as the points
  }
  u32 combo = 0;
  g::charge(2);
  if (flags & EV_COMBO) {
    const u32 r = g::rd32(kComboRow);
    g::charge(kComboWords - 2);
    if (g::rds32(kScoreTable1 + kRowSize * (r + 1)) >= 0) {
      g::wr32(kComboRow, r + 1);
      g::charge(1);
    } else {
      gx::skips(1);  // the row's store
    }
    u32 c = g::rd32(kCombo);
    if ((c & 0x7F) == 0) {
      c ^= 0x80;
      g::charge(1);
    } else {
      gx::skips(1);  // the run bit's flip
    }
    c += 1;
    g::wr32(kCombo, c);
    g::wr32(kComboCountdown, kComboFrames);
    combo = c;
  } else {
    gx::skips(kComboWords);  // the combo's part
  }
  g::r(g::S0, flags);
  g::r(g::S1, points);
  g::r(g::S2, combo);
  g::charge(12);
  // The calls stand where the words above lay them.
  if (!gx::call_args(kAddPoints, 0x800B367Cu, 4, own_player(), points)) return;  // adds to the score
  if (!display(g::r(g::S1), g::r(g::S2), 0x800B36C4u)) return;
  const u32 blk = fr.sp() + 24;
  g::wr16(blk, u16(g::r(g::S1)));
  g::wr8(blk + 2, u8(g::r(g::S2)));
  g::wr8(blk + 3, 1);
  g::charge(5);
  if (!gx::call4(kQueue, 0x800B36F0u, kEncode58, blk, 0, kAcked32)) return;  // queue message 0x59
  g::charge(2);
  if (s32(g::r(g::S1)) > 0) {
    g::charge(3);
    if (g::rd32(kRecordFlag) != 1) {
      gx::skips(3 + 4);  // the second flag's test and the count
    } else {
      g::charge(3);
      if (g::rd32(kRecordFlag2) == 1) {
        g::wr32(kPlayRecordEvents, g::rd32(kPlayRecordEvents) + 1);
        g::charge(4);
      } else {
        gx::skips(4);  // the count
      }
    }
    g::wr16(kOwnEvents, u16(g::rd16(kOwnEvents) + 1));
    g::charge(10);
    if (g::r(g::S0) & EV_CONFIRM) {
      confirm_tag(g::r(g::S0) & EV_TAG);
    } else {
      gx::skips(kConfirmWords);  // the confirmation
    }
  } else {
    gx::skips(kPositive);  // the positive points' part
  }
  fr.restore(g::S0, 36);
  fr.restore(g::S1, 32);
  fr.restore(g::S2, 28);
  g::charge(kClose);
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
  const u32 k = g::r(g::A0);
  g::charge(3);
  if (k >= 3) {
    gx::skips(75);  // all but the kind's test
    fr.pop();
    return g::ret();
  }
  u32 flags = EV_POINTS | (g::rd32(kKindWords + 8 * k) != 0 ? EV_COMBO : 0);
  flags |= record_flags(own_player());
  const u32 points = u32(s32(g::rds16(kKindPoints + 8 * k)));
  g::charge(58);  // the kind's flags and points and this cabinet's record: the rest of the range
  // The two calls stand where that estimate lays them, before the close's 2.
  if (!gx::call_args(kApply, 0x800B3A7Cu, 2, flags, points)) return;
  if (!gx::call_args(kQueueOutcome, 0x800B3A88u, 1, OUT_HIT)) return;  // a hit in the ring
  g::charge(2);
  fr.pop();
  g::ret();
}
