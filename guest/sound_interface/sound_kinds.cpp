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

// The code's record into the entry: base, channel, sound number.
void copy_record(u32 e, u32 at) {
  g::pc(at);
  const u32 rec = code_record(g::rds16(e + RQ_CODE));
  g::wr16(e + RQ_BASE, g::rd16(rec + REC_BASE));
  g::wr16(e + RQ_CHANNEL, g::rd16(rec + REC_CHANNEL));
  g::wr16(e + RQ_SOUND, g::rd16(rec + REC_SOUND));
  g::charge(12);
}

// The variant choice for the entry's code, stored back; false on an unwind.
bool choose_variant(u32 e, u32 site) {
  g::pc(site - 8);
  const s32 code = g::rds16(e + RQ_CODE);
  g::charge(2);
  if (!gx::call4(kVariant, site, u32(code))) return false;
  g::pc(site + 8);
  g::wr16(e + RQ_CODE, u16(g::r(g::V0)));
  g::charge(1);
  return true;
}

bool param(u32 n, s32 v, u32 site) { return gx::call4(kParamWrite, site, n, u32(v)); }

s16 base_of(u32 e) { return g::rds16(e + RQ_BASE); }
s32 record_value(u32 e) { return g::rds16(code_record(g::rds16(e + RQ_CODE)) + REC_VALUE); }

// The positional computation into the frame's two words; false on an unwind.
bool positional(u32 e, u32 sp, u32 site, s32* m, s32* p) {
  if (!gx::call4(kPositional, site, e, sp + kResult, sp + kResult + 4)) return false;
  g::pc(site + 8);
  *m = g::rds32(sp + kResult);
  *p = g::rds32(sp + kResult + 4);
  g::charge(2);
  return true;
}

// Lifetime countdown: one less unless paused; at 0 or below a channel of 3
// or more is stopped.
bool countdown(u32 e, u32 at) {
  g::pc(at);
  g::charge(4);
  if (g::rds16(kPause) == 0) {
    g::wr32(e + RQ_LIFE, g::rd32(e + RQ_LIFE) - 1);
    g::charge(3);
  }
  g::charge(3);
  if (g::rds32(e + RQ_LIFE) > 0) return true;
  const s16 ch = g::rds16(e + RQ_CHANNEL);
  g::charge(3);
  if (ch < 3) return true;
  return gx::call4(kChannelStop, at + 36, u32(s32(ch)));
}

// The members of the update family that differ only in their values.
enum att_kind { ATT_CONST, ATT_M, ATT_M32 };
enum second_kind { SECOND_RECORD, SECOND_FIXED, SECOND_EXTRA16 };
struct member {
  u32 start;
  bool positional;
  att_kind att;
  s32 att_value;
  second_kind second;
  bool balance;  // p into b + 2, else 0
  bool countdown;
};

void update(const member& k) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  g::charge(5);
  g::pc(k.start + 20);
  s32 v = k.second == SECOND_FIXED ? kSecondFixed : record_value(e);
  if (k.second == SECOND_EXTRA16) v += div_pow2(g::rds32(e + RQ_EXTRA), 4);
  g::charge(8);
  s32 m = 0, p = 0;
  if (k.positional && !positional(e, sp, k.start + 40, &m, &p)) return;
  g::pc(k.start + 52);
  const s32 b = base_of(e);
  g::charge(2);
  s32 att = k.att_value;
  if (k.att == ATT_M) att = m;
  if (k.att == ATT_M32) att = m + 32 >= 241 ? 240 : m + 32;
  if (!param(u32(b), att, k.start + 60)) return;
  if (v != 0 && !param(u32(b + 1), v, k.start + 76)) return;
  if (!param(u32(b + 2), k.balance ? p : 0, k.start + 88)) return;
  if (k.countdown && !countdown(e, k.start + 96)) return;
  g::pc(k.start + 0x40);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(4);
  fr.pop();
  g::ret();
}

}  // namespace

// Start: the entry's code's record copied.
GUEST_ROUTINE(8009E1DC, 8009E248) {
  copy_record(g::r(g::A0), 0x8009E1DCu);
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
  copy_record(e, 0x8009E278u);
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
  copy_record(e, 0x8009E310u);
  g::pc(0x8009E368u);
  g::wr16(e + RQ_CODE, u16(kCodeAfterStart));
  fr.restore(g::S0, 16);
  g::charge(5);
  fr.pop();
  g::ret();
}

// The three parameter words from a1, a2 (only when not 0) and a3.
GUEST_ROUTINE(8009E384, 8009E3E0) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  const u32 e = g::r(g::A0), w0 = g::r(g::A1), w1 = g::r(g::A2), w2 = g::r(g::A3);
  g::r(g::S1, w1);
  g::r(g::S2, w2);
  g::pc(0x8009E3A0u);
  const s32 b = base_of(e);
  g::r(g::S0, u32(b));
  g::charge(8);
  if (!param(u32(b), s32(w0), 0x8009E3A8u)) return;
  g::pc(0x8009E3B0u);
  g::charge(2);
  if (w1 != 0 && !param(u32(b + 1), s32(w1), 0x8009E3B8u)) return;
  if (!param(u32(b + 2), s32(w2), 0x8009E3C4u)) return;
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  g::charge(4);
  fr.pop();
  g::ret();
}

GUEST_ROUTINE(8009E5C0, 8009E62C) { update({0x8009E5C0u, false, ATT_CONST, 0, SECOND_RECORD, false, false}); }
GUEST_ROUTINE(8009E630, 8009E69C) { update({0x8009E630u, false, ATT_CONST, 0x20, SECOND_RECORD, false, false}); }
GUEST_ROUTINE(8009E6A0, 8009E70C) { update({0x8009E6A0u, false, ATT_CONST, 0x40, SECOND_RECORD, false, false}); }
GUEST_ROUTINE(8009E710, 8009E798) { update({0x8009E710u, true, ATT_M, 0, SECOND_RECORD, true, false}); }
GUEST_ROUTINE(8009E79C, 8009E840) { update({0x8009E79Cu, true, ATT_M32, 0, SECOND_RECORD, true, false}); }
GUEST_ROUTINE(8009E844, 8009E8CC) { update({0x8009E844u, true, ATT_CONST, 0, SECOND_RECORD, true, false}); }
GUEST_ROUTINE(8009E8D0, 8009E99C) { update({0x8009E8D0u, true, ATT_M, 0, SECOND_RECORD, true, true}); }
GUEST_ROUTINE(8009E9A0, 8009EA2C) { update({0x8009E9A0u, false, ATT_CONST, 0, SECOND_FIXED, false, true}); }
GUEST_ROUTINE(8009EA30, 8009EABC) { update({0x8009EA30u, false, ATT_CONST, 0x20, SECOND_FIXED, false, true}); }
GUEST_ROUTINE(8009EAC0, 8009EBA4) { update({0x8009EAC0u, true, ATT_M, 0, SECOND_EXTRA16, true, true}); }

// The empty routine: fills a start or update slot that needs no work.
GUEST_ROUTINE(8009EBA8, 8009EBAC) {
  g::charge(2);
  g::ret();
}

// Update: the lifetime countdown alone.
GUEST_ROUTINE(8009EBB0, 8009EC00) {
  gx::frame fr(24, 16);
  g::charge(3);
  if (!countdown(g::r(g::A0), 0x8009EBBCu)) return;
  g::charge(2);
  fr.pop();
  g::ret();
}

// Update: two balance words 16 either side of p, written only for the
// owners of the nearest 0x9A and 0x9C requests; the countdown always.
GUEST_ROUTINE(8009EC04, 8009ED40) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  g::pc(0x8009EC18u);
  const u32 owner = g::rd32(e + RQ_OWNER);
  g::charge(8);
  if (owner == g::rd32(kNearestOwnerA) || owner == g::rd32(kNearestOwnerB)) {
    g::pc(0x8009EC40u);
    const s32 v = record_value(e) + div_pow2(g::rds32(e + RQ_EXTRA), 5);
    g::charge(10);
    s32 m = 0, p = 0;
    if (!positional(e, sp, 0x8009EC60u, &m, &p)) return;
    g::pc(0x8009EC6Cu);
    const s32 b = base_of(e);
    g::charge(2);
    if (!param(u32(b), m, 0x8009EC78u)) return;
    if (v != 0 && !param(u32(b + 1), v, 0x8009EC90u)) return;
    const s32 left = p - 16 < -64 ? -64 : p - 16;
    const s32 right = p + 16 >= 65 ? 64 : p + 16;
    g::charge(8);
    if (!param(u32(b + 2), left, 0x8009ECC0u)) return;
    if (!param(u32(b + 5), right, 0x8009ECF0u)) return;
  }
  if (!countdown(e, 0x8009ECF8u)) return;
  g::pc(0x8009ED30u);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(4);
  fr.pop();
  g::ret();
}

// Update: positional with two balance words; a source at the listener gets
// the fixed balances 0x0040 and 0x00C0.
GUEST_ROUTINE(8009ED44, 8009EEA4) {
  gx::frame fr(40, 32);
  fr.keep(g::S0, 24);
  fr.keep(g::S1, 28);
  const u32 e = g::r(g::A0);
  g::r(g::S0, e);
  const u32 sp = fr.sp();
  g::charge(5);
  s32 m = 0, p = 0;
  if (!positional(e, sp, 0x8009ED5Cu, &m, &p)) return;
  g::pc(0x8009ED6Cu);
  s32 v = record_value(e);
  if (v != 0) v += div_pow2(g::rds32(e + RQ_EXTRA), 4);
  const s32 b = base_of(e);
  g::charge(12);
  if (!param(u32(b), m != 0 ? m : 0, 0x8009EDA0u)) return;
  if (v != 0 && !param(u32(b + 1), v, 0x8009EDB8u)) return;
  if (!param(u32(b + 2), m != 0 ? p : 0x0040, 0x8009EDD0u)) return;
  if (!param(u32(b + 5), m != 0 ? p : 0x00C0, 0x8009EDE8u)) return;
  if (!countdown(e, 0x8009EE50u)) return;
  g::pc(0x8009EE90u);
  fr.restore(g::S0, 24);
  fr.restore(g::S1, 28);
  g::charge(4);
  fr.pop();
  g::ret();
}
