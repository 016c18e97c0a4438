// The start and update routines of the sound kinds, called by pointer from
// the per-frame sound service: the start routines fill a request's channel,
// sound number and parameter base from its code's record (after a variant
// choice for two of them); the update routines write the sound's parameter
// words every frame, positional ones from the source's attenuation and
// balance, and stop a held sound once its lifetime has run out.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

constexpr u32 kResult = 16;  // the attenuation and balance words in the frame
constexpr s16 kCodeAfterStart = 0x008C;
constexpr s32 kSecondFixed = 0x3000;

// The code's record into the entry: base, channel, sound number. `words`
// is the member's, an estimate (the description gives only the start
// routines' ranges, which these words fill): each field's copy reads the
// code and forms its record's address again, 8 words, 24 in all; 23 where
// the variant's answer is still at hand for the first.
void copy_record(u32 e, u32 at, int words) {
  g::pc(at);
  const u32 rec = code_record(g::rds16(e + RQ_CODE));
  g::wr16(e + RQ_BASE, g::rd16(rec + REC_BASE));
  g::wr16(e + RQ_CHANNEL, g::rd16(rec + REC_CHANNEL));
  g::wr16(e + RQ_SOUND, g::rd16(rec + REC_SOUND));
  g::charge(words);
}

// The variant choice for the entry's code, stored back; false on an unwind.
bool choose_variant(u32 e, u32 site) {
  g::pc(site - 12);
  const s32 code = g::rds16(e + RQ_CODE);
  g::charge(2);
  if (!gx::call1(kVariant, site, u32(code))) return false;
  g::pc(site + 8);
  g::wr16(e + RQ_CODE, u16(g::r(g::V0)));
  g::charge(1);
  return true;
}

// Where a member's path stands: each stretch of code charged as it runs,
// so that the call sites and pcs of a member follow one another in its own
// range.
struct cursor {
  u32 at;
  void run(int n) {
    g::charge(n);
    at += 4u * u32(n);
  }
  // A call: its jal at the cursor, its delay slot after it.
  [[nodiscard]] bool call(u32 routine) {
    const u32 site = at;
    at += 8;
    if (!g::call(routine, site)) return false;
    g::pc(at);
    return true;
  }
};

// A parameter word: a0 := the word's index, a1 := the value in the call's
// delay slot.
bool param(cursor& c, u32 n, s32 v) {
  g::r(g::A0, n);
  g::r(g::A1, u32(v));
  c.run(1);
  return c.call(kParamWrite);
}

s16 base_of(u32 e) { return g::rds16(e + RQ_BASE); }
s32 record_value(u32 e) { return g::rds16(code_record(g::rds16(e + RQ_CODE)) + REC_VALUE); }

// The positional computation into the frame's two words (a0 := the entry,
// a1, a2 := the words, the last in the delay slot; both loaded after it);
// false on an unwind.
bool positional(cursor& c, u32 e, u32 sp, s32* m, s32* p) {
  g::r(g::A0, e);
  g::r(g::A1, sp + kResult);
  g::r(g::A2, sp + kResult + 4);
  c.run(3);
  if (!c.call(kPositional)) return false;
  *m = g::rds32(sp + kResult);
  *p = g::rds32(sp + kResult + 4);
  c.run(2);
  return true;
}

// Lifetime countdown: one less unless paused; at 0 or below a channel of 3
// or more is stopped (the channel moved into a0 in the call's delay slot).
bool countdown(cursor& c, u32 e) {
  c.run(4);  // the pause halfword and its test
  if (g::rds16(kPause) == 0) {
    g::wr32(e + RQ_LIFE, g::rd32(e + RQ_LIFE) - 1);
    c.run(3);
  } else {
    gx::skips(3);  // the decrement
  }
  c.run(3);  // the lifetime and its test
  if (g::rds32(e + RQ_LIFE) > 0) {
    gx::skips(4 + 2);  // the channel's test and the stop
    return true;
  }
  const s16 ch = g::rds16(e + RQ_CHANNEL);
  c.run(4);  // the channel and its test
  if (ch < 3) {
    gx::skips(2);  // the stop
    return true;
  }
  g::r(g::A0, u32(s32(ch)));
  return c.call(kChannelStop);
}

// A parameter word written only when its value is not 0: a value of 0
// leaves out the word's call (its index and the jal pair).
bool param_unless_zero(cursor& c, u32 n, s32 v) {
  if (v == 0) {
    gx::skips(3);
    return true;
  }
  return param(c, n, v);
}

// The members of the update family that differ only in their values.
enum att_kind { ATT_CONST, ATT_M, ATT_M32 };
enum second_kind { SECOND_RECORD, SECOND_FIXED, SECOND_EXTRA16 };
struct member {
  u32 start;
  u32 last;
  bool positional;
  att_kind att;
  s32 att_value;
  second_kind second;
  bool balance;  // p into b + 2, else 0
  bool countdown;
  int extra = 0;  // words of the member's beyond the shared steps
};

// The shared path of the update members. Its stretches: the frame with s0
// and s1 kept and the entry into s0 (5); the second word's value (the
// record's: 6, raised by the extra value / 16: 6 more, the fixed one: in a
// call's delay slot); the positional call (5: its three arguments and jal
// pair) and its two results; the base (1); m + 32 held to 240 (7); each
// parameter word (1, the value in the delay slot); the test of a value
// written only when not 0 (2); the countdown (at most 14); s0, s1 and ra
// back (3). The description gives only each member's range: the split
// between the steps is an estimate.
void update(const member& k) {
  gx::frame fr(40, 32, gx::charged);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  cursor c{k.start + 16};
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  c.run(1);
  s32 v = kSecondFixed;
  if (k.second != SECOND_FIXED) {
    g::pc(c.at);
    v = record_value(e);
    c.run(6);
    if (k.second == SECOND_EXTRA16) {
      v += div_pow2(g::rds32(e + RQ_EXTRA), 4);
      c.run(6);
    }
  }
  s32 m = 0, p = 0;
  if (k.positional && !positional(c, e, sp, &m, &p)) return;
  const s32 b = base_of(e);
  c.run(1);
  s32 att = k.att_value;
  if (k.att == ATT_M) att = m;
  if (k.att == ATT_M32) {
    att = m + 32 >= 241 ? 240 : m + 32;
    c.run(7);
  }
  if (!param(c, u32(b), att)) return;
  if (k.second != SECOND_FIXED) c.run(2);  // the test of v
  if (!param_unless_zero(c, u32(b + 1), v)) return;
  if (!param(c, u32(b + 2), k.balance ? p : 0)) return;
  if (k.countdown && !countdown(c, e)) return;
  c.run(k.extra);
  g::pc(k.last - 16);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}

}  // namespace

// Start: the entry's code's record copied.
GUEST_ROUTINE(8009E1DC, 8009E248) {
  copy_record(g::r(g::A0), 0x8009E1DCu, 24);
  g::charge(2);
  g::ret();
}

// Start: a variant of the code, then its record.
GUEST_ROUTINE(8009E24C, 8009E2E0) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  g::charge(4);
  if (!choose_variant(e, 0x8009E268u)) return;
  copy_record(e, 0x8009E274u, 23);
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Start: a variant and its record, then the entry's code becomes 0x8C.
GUEST_ROUTINE(8009E2E4, 8009E380) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  g::charge(4);
  if (!choose_variant(e, 0x8009E300u)) return;
  copy_record(e, 0x8009E30Cu, 23);
  g::pc(0x8009E368u);
  g::wr16(e + RQ_CODE, u16(kCodeAfterStart));
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

// The three parameter words from a1, a2 (only when not 0) and a3.
GUEST_ROUTINE(8009E384, 8009E3E0) {
  gx::frame fr(32, 28, gx::charged);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  cursor c{0x8009E398u};
  const u32 e = g::r(g::A0), w0 = g::r(g::A1), w1 = g::r(g::A2), w2 = g::r(g::A3);
  g::r(g::S1, w1);
  g::r(g::S2, w2);
  g::pc(c.at);
  const s32 b = base_of(e);
  g::r(g::S0, u32(b));
  c.run(2);
  if (!param(c, u32(b), s32(w0))) return;
  c.run(2);  // the test of w1
  if (!param_unless_zero(c, u32(b + 1), s32(w1))) return;
  if (!param(c, u32(b + 2), s32(w2))) return;
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8009E5C0, 8009E62C) {
  update({0x8009E5C0u, 0x8009E62Cu, false, ATT_CONST, 0, SECOND_RECORD, false, false});
}
GUEST_ROUTINE(8009E630, 8009E69C) {
  update({0x8009E630u, 0x8009E69Cu, false, ATT_CONST, 0x20, SECOND_RECORD, false, false});
}
GUEST_ROUTINE(8009E6A0, 8009E70C) {
  update({0x8009E6A0u, 0x8009E70Cu, false, ATT_CONST, 0x40, SECOND_RECORD, false, false});
}
GUEST_ROUTINE(8009E710, 8009E798) { update({0x8009E710u, 0x8009E798u, true, ATT_M, 0, SECOND_RECORD, true, false}); }
GUEST_ROUTINE(8009E79C, 8009E840) { update({0x8009E79Cu, 0x8009E840u, true, ATT_M32, 0, SECOND_RECORD, true, false}); }
GUEST_ROUTINE(8009E844, 8009E8CC) {
  update({0x8009E844u, 0x8009E8CCu, true, ATT_CONST, 0, SECOND_RECORD, true, false});
}
GUEST_ROUTINE(8009E8D0, 8009E99C) { update({0x8009E8D0u, 0x8009E99Cu, true, ATT_M, 0, SECOND_RECORD, true, true, 1}); }
GUEST_ROUTINE(8009E9A0, 8009EA2C) {
  update({0x8009E9A0u, 0x8009EA2Cu, false, ATT_CONST, 0, SECOND_FIXED, false, true});
}
GUEST_ROUTINE(8009EA30, 8009EABC) {
  update({0x8009EA30u, 0x8009EABCu, false, ATT_CONST, 0x20, SECOND_FIXED, false, true});
}
GUEST_ROUTINE(8009EAC0, 8009EBA4) { update({0x8009EAC0u, 0x8009EBA4u, true, ATT_M, 0, SECOND_EXTRA16, true, true, 1}); }

// The empty routine: fills a start or update slot that needs no work.
GUEST_ROUTINE(8009EBA8, 8009EBAC) {
  gx::exit_stretch(0x8009EBA8u, 0x8009EBACu);  // the return and its empty delay slot
  g::ret();
}

// Update: the lifetime countdown alone.
GUEST_ROUTINE(8009EBB0, 8009EC00) {
  gx::frame fr(24, 16, gx::charged);
  cursor c{0x8009EBB8u};
  if (!countdown(c, g::r(g::A0))) return;
  g::pc(0x8009EBF8u);
  fr.pop();
  g::ret();
}

// Update: two balance words 16 either side of p, written only for the
// owners of the nearest 0x9A and 0x9C requests; the countdown always.
GUEST_ROUTINE(8009EC04, 8009ED40) {
  gx::frame fr(40, 32, gx::charged);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  cursor c{0x8009EC14u};
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  c.run(1);
  g::pc(c.at);
  const u32 owner = g::rd32(e + RQ_OWNER);
  c.run(5);  // the owner word, the first nearest owner and the test
  bool near = owner == g::rd32(kNearestOwnerA);
  if (!near) {
    near = owner == g::rd32(kNearestOwnerB);
    c.run(4);
  } else {
    gx::skips(4);  // the second owner's test
  }
  // v (13, an estimate: the description gives only the range), the
  // positional call and its results, the four writes with their tests.
  if (!near) gx::skips(13 + 7 + 1 + 3 + 2 + 3 + 5 + 3 + 5 + 3);
  if (near) {
    g::pc(c.at);
    const s32 v = record_value(e) + div_pow2(g::rds32(e + RQ_EXTRA), 5);
    c.run(13);
    s32 m = 0, p = 0;
    if (!positional(c, e, sp, &m, &p)) return;
    const s32 b = base_of(e);
    c.run(1);
    if (!param(c, u32(b), m)) return;
    c.run(2);  // the test of v
    if (!param_unless_zero(c, u32(b + 1), v)) return;
    const s32 left = p - 16 < -64 ? -64 : p - 16;
    c.run(5);
    if (!param(c, u32(b + 2), left)) return;
    const s32 right = p + 16 >= 65 ? 64 : p + 16;
    c.run(5);
    if (!param(c, u32(b + 5), right)) return;
  }
  if (!countdown(c, e)) return;
  g::pc(0x8009ED30u);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}

// Update: positional with two balance words; a source at the listener gets
// the fixed balances 0x0040 and 0x00C0.
GUEST_ROUTINE(8009ED44, 8009EEA4) {
  gx::frame fr(40, 32, gx::charged);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  cursor c{0x8009ED54u};
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  c.run(1);
  // The words no step holds (24) are charged here, before the positional
  // call that every path makes, an estimate: the description gives the
  // range alone.
  c.run(24);
  s32 m = 0, p = 0;
  if (!positional(c, e, sp, &m, &p)) return;
  s32 v = record_value(e);
  c.run(8);  // the record value and its test
  if (v != 0) {
    v += div_pow2(g::rds32(e + RQ_EXTRA), 4);
    c.run(5);
  } else {
    gx::skips(5);  // the extra value
  }
  const s32 b = base_of(e);
  c.run(3);  // the base and the test of m
  if (!param(c, u32(b), m != 0 ? m : 0)) return;
  c.run(2);  // the test of v
  if (!param_unless_zero(c, u32(b + 1), v)) return;
  c.run(1);
  if (!param(c, u32(b + 2), m != 0 ? p : 0x0040)) return;
  c.run(1);
  if (!param(c, u32(b + 5), m != 0 ? p : 0x00C0)) return;
  if (!countdown(c, e)) return;
  // s0, s1 and ra back after the stop's jal pair (0x8009EE8C-0x8009EE90),
  // the last words of the countdown.
  g::pc(0x8009EE94u);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  fr.pop();
  g::ret();
}
