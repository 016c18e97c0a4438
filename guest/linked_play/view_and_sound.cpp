// Two small link messages: 0x39 carries two view values to the other
// cabinet (averaged with the old ones when the other cabinet's frames grow
// less late), and 0x3A makes it request a positioned sound.
#include "guest/linked_play/linked_play.h"

using namespace linked_play;
using g::fr;
using g::fs;

// Decoder of 0x39: two scaled integers back to floats. The split between
// the steps is an estimate: the mean's two stores taken as 13 words.
GUEST_ROUTINE(800AE374, 800AE468) {
  g::pc(0x800AE374u);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 8)) {
    gx::skips(60);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  const fs old_a = g::rdf(kViewA), old_b = g::rdf(kViewB);
  reader in{a0};
  const s32 x = s32(in.w());
  g::charge(13);
  g::pc(0x800AE3A8u);
  const fs a = fs::cvt(x) / g::rdf(kViewUnscale);
  g::wrf(kViewA, a);
  const s32 y = s32(in.w());
  g::charge(12);
  g::pc(0x800AE3D8u);
  const fs b = fs::cvt(y) / g::rdf(kViewUnscale);
  g::wrf(kViewB, b);
  g::charge(4);
  const s32 age = g::rds32(kLinkTimeout) > 0 ? s32(g::rd16(kInAge)) : 0;
  g::charge(17);
  if (age < g::rds32(kAgeMark)) {
    g::pc(0x800AE42Cu);
    g::wrf(kViewA, (a + old_a) / g::rdf(kViewMeanDiv));
    g::charge(6);
    g::pc(0x800AE444u);
    g::wrf(kViewB, (b + old_b) / g::rdf(kViewMeanDiv));
    g::charge(7);
  } else {
    gx::skips(13);  // the two means
  }
  g::charge(1);
  give(a0 + 8);
}

// Queued encoder of 0x3A: sound number, three position words in 24 bits,
// delay.
GUEST_ROUTINE(800AE46C, 800AE508) {
  g::pc(0x800AE46Cu);
  const u32 a1 = g::r(g::A1);
  writer out{g::r(g::A0)};
  out.b(0x3A);
  out.h(g::rd16(a1));
  for (u32 k = 0; k < 3; ++k) out.w24(g::rd32(a1 + 4 + 4 * k));
  out.h(g::rd16(a1 + 16));
  g::charge(38);
  give(out.p);
}

// Decoder of 0x3A: stops all sounds for a number with bit 15, and requests
// the sound while positioned sounds are switched on. The split between the
// steps is an estimate: a field's bits 24-31 set in 2 words, the sound
// set's switch tested in 4 and the number's sign in 2; the calls stand
// where those words lay them.
GUEST_ROUTINE(800AE50C, 800AE674) {
  g::pc(0x800AE50Cu);
  const u32 a0 = g::r(g::A0);
  if (cut_off(a0, 13)) {
    gx::skips(89);  // the whole decoder but the return the call counts
    return give(kInEnd);
  }
  gx::frame fr(56, 48);
  fr.keep(g::S0, 44);
  fr.keep(g::S1, 40);
  fr.keep(g::S2, 36);
  const u32 pos = fr.sp() + 24;
  reader in{a0};
  const u32 n = in.h();
  int unsigned_fields = 0;
  for (u32 k = 0; k < 3; ++k) {
    const u32 v = u32(in.s24());
    if (!(v & 0x00800000u)) ++unsigned_fields;
    g::wr32(pos + 4 * k, v);
  }
  const u32 d = in.h();
  g::r(g::S0, a0);
  g::r(g::S1, n);
  g::r(g::S2, d);
  g::charge(66 - 2 * unsigned_fields);
  gx::skips(2 * unsigned_fields);  // the OR of bits 24-31 of each field without bit 23
  if (n & 0x8000) {
    if (!g::call(kStopAll, 0x800AE614u)) return;  // stops every sound
  } else {
    gx::skips(2);  // the stop's call pair
  }
  g::charge(4);
  bool request = g::rd16(g::rd32(kSoundSet) + 4) != 0;
  if (request) {
    g::charge(2);
    request = s16(u16(g::r(g::S1))) >= 0;
  } else {
    gx::skips(2);  // the number's sign test
  }
  if (request) {
    if (!gx::call_args(kSoundCodePick, 0x800AE638u, 1, u32(s32(s16(u16(g::r(g::S1))))))) return;
    const u32 c = u32(s32(s16(u16(g::r(g::V0)))));
    if (!gx::call4(kSoundRequest, 0x800AE650u, c, fr.sp() + 24, g::r(g::S2), 0)) return;
  } else {
    gx::skips(9);  // the channel choice and the request, with their moves and call pairs
  }
  g::r(g::V0, g::r(g::S0) + 13);
  fr.restore(g::S0, 44);
  fr.restore(g::S1, 40);
  fr.restore(g::S2, 36);
  g::charge(6);
  fr.pop();
  g::ret();
}
