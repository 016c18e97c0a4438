// Effects of player events: a red screen fade for every event, and for some
// a second fade, a white flash and an effect record that draws a model
// sequence in front of the view; the effect record of a screen point; and an
// empty routine that a player-record step ends with.
#include "guest/effect_spawns/effect_spawns.h"

using namespace effect_spawns;

namespace {

// A random byte, masked.
bool random_byte(u32 site, u32& r) {
  if (!g::call(kRandomByte, site)) return false;
  g::pc(site + 8);
  r = g::r(g::V0) & 0xFFu;
  g::charge(1);
  return true;
}

// A random byte turned into a parameter: ((r x factor) + addend) x scale.
s32 event_param(u32 r, const u32 (&k)[3]) {
  fs x = fs::cvt(s32(r));
  x = x * g::rdf(k[0]);
  x = x + g::rdf(k[1]);
  x = x * g::rdf(k[2]);
  g::charge(10);
  return fs::trunc(x);
}

// (r x 3640) / 255, the divide of the guest.
s32 spread(u32 r) {
  g::div(r * 3640u, 255u);
  g::charge(38);
  return s32(g::lo());
}

}  // namespace

// a0 = event code.
// Its words, an estimate (only the range is given): the entry 10, the red
// fade's call 4, the case's choice 6; the cases' blocks: code 0 7 (its fade's
// call and its return), codes 6-8 9, code 9 21, codes 11, 100 and 101 25,
// code 103 18, any other code 2 (its return); the allocation 4, the record
// 36, the exit 4 and the return 2. The 75 words the named steps leave short
// of the 223 are shared out over the steps' own words (the calls' pairs and
// moves, the random bytes' masks, the parameter's and the spread's steps
// and the record's header stand as they are) in proportion to their
// estimates: the entry 7, the choice 3, code 0's return 2, the blocks of
// codes 6-8 5, code 9 7, codes 11, 100 and 101 13, code 103 9, any other
// code's return 2, the allocation's test 1, the record 23, the exit 3. The
// call sites stand where these put them, the blocks in the order above.
GUEST_ROUTINE(8007CD9C, 8007D114) {
  constexpr int kCode0 = 7 + 2, kCodes6 = 9 + 5, kCode9 = 21 + 7, kCodes11 = 25 + 13, kCode103 = 18 + 9, kOther = 2 + 2;
  constexpr int kCases = kCode0 + kCodes6 + kCode9 + kCodes11 + kCode103 + kOther;
  constexpr int kRecord = 36 + 23, kExit = 4 + 3, kMade = 4 + 1 + kRecord + kExit;
  const s32 code = g::rs(g::A0);
  gx::frame fr(40, 32);
  const u32 dip = gx::io_rd16(prog::kDipSwitches);
  const u32 table = (dip & 0x40u) ? kSeqTableSet : kSeqTableClear;
  g::charge(10 + 7);
  if (!gx::call2(kFadeDown, 0x8007CDE8u, 0x00FF0000u, 50)) return;
  g::charge(6 + 3);

  u32 handler = kPlayerOffsetDraw3, seq_word = 0;
  s32 param = 0, y = 0;
  s32 a76 = 0, a78 = 0, a80 = 0;
  // The blocks of the other cases, and of a code without a record the
  // record's steps.
  const int own = code == 0                                    ? kCode0
                  : (code >= 6 && code <= 8)                   ? kCodes6
                  : code == 9                                  ? kCode9
                  : (code == 11 || code == 100 || code == 101) ? kCodes11
                  : code == 103                                ? kCode103
                                                               : kOther;
  gx::skips(kCases - own);
  if (own == kCode0 || own == kOther) gx::skips(kMade);
  switch (code) {
    case 0:
      if (!gx::call2(kFadeDown, 0x8007CE1Cu, 0x00400080u, 50)) return;
      g::charge(3 + 2);
      fr.pop();
      g::ret();
      return;
    case 6:
    case 7:
    case 8: {
      u32 r;
      if (!random_byte(0x8007CE38u, r)) return;
      seq_word = table + 0;
      param = 52;
      a80 = (s32(r) - 128) * 32;
      g::charge(6 + 5);
      break;
    }
    case 9: {
      u32 r;
      if (!random_byte(0x8007CE70u, r)) return;
      handler = kPlayerOffsetDraw;
      seq_word = table + 12;
      param = 5;
      y = -56;
      a78 = s32(g::rd32(prog::kFrameCounter) & 1u) * 0x8000;
      a80 = s32(r) * 16 - 2048;
      g::charge(10 + 7);
      if (!gx::call2(kTimedFlash, 0x8007CEC8u, 0x00FFFFFFu, 6)) return;
      if (!gx::call2(kFadeDown, 0x8007CED8u, 0x00FF0000u, 40)) return;
      break;
    }
    case 11:
    case 100:
    case 101: {
      u32 r1, r2;
      if (!random_byte(0x8007CEE0u, r1)) return;
      if (!random_byte(0x8007CEECu, r2)) return;
      param = event_param(r1, kEventParams[code == 100 ? 1 : 0]);
      seq_word = table + 4;
      a80 = (code == 100 ? 12742 : 1820) + spread(r2);
      g::charge(6 + 13);
      break;
    }
    case 103: {
      u32 r1, r2;
      if (!random_byte(0x8007CF78u, r1)) return;
      if (!random_byte(0x8007CF84u, r2)) return;
      seq_word = table + 8;
      param = 32;
      a76 = s32(r1 & 1u) * 0x8000;
      a78 = s32(g::rd32(prog::kFrameCounter) & 1u) * 0x8000;
      a80 = s32(r2) * 16 - 2048;
      g::charge(12 + 9);
      break;
    }
    default:
      g::charge(2 + 2);
      fr.pop();
      g::ret();
      return;
  }

  if (!g::call(kAlloc, 0x8007CFF4u)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2 + 1);
  if (!object_pool::in_pool(index)) gx::skips(kRecord);  // a full pool (or an answer outside it)
  if (object_pool::in_pool(index)) {
    const u32 r = effect_header(index, kEffectKind);
    g::wr32(r + object_pool::REC_HANDLER, handler);
    g::wr16(r + SEQ_FRAME, 0);
    g::wr32(r + SEQ_TABLE, g::rd32(seq_word));
    g::wr32(r + SEQ_POS, 0);
    g::wr32(r + SEQ_POS + 4, u32(y));
    g::wr32(r + SEQ_POS + 8, u32(-771));
    g::wr16(r + EFFECT_ANGLES, u16(a76));
    g::wr16(r + EFFECT_ANGLES + 2, u16(a78));
    g::wr16(r + EFFECT_ANGLES + 4, u16(a80));
    g::wr16(r + EFFECT_PARAM2, 4);
    g::wr32(r + SEQ_PARAM, u32(param));
    g::charge(24 + 23);
  }
  g::charge(kExit);
  fr.pop();
  g::ret();
}

// a0 = screen x, a1 = screen y: an effect record at that point.
GUEST_ROUTINE(8007D118, 8007D200) {
  const u32 x = g::r(g::A0), y = g::r(g::A1);
  gx::frame fr(32, 24);
  g::charge(6);
  if (!g::call(kAlloc, 0x8007D130u)) return;
  const s32 index = g::rs(g::V0);
  g::charge(2);
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 r = effect_header(index, kEffectKind);
    g::wr32(r + object_pool::REC_HANDLER, kAngledDraw2);
    g::wr16(r + SEQ_FRAME, 0);
    g::wr32(r + SEQ_TABLE, g::rd32(kScreenPointSeq[g::rd8(kSideSetting) != 0 ? 1 : 0]));
    g::wr32(r + SEQ_POS, x - 320u);
    g::wr32(r + SEQ_POS + 4, 240u - y);
    g::wr32(r + SEQ_POS + 8, u32(-772));
    for (u32 i = 0; i < 3; ++i) g::wr16(r + EFFECT_ANGLES_B + 2 * i, 0);
    g::wr32(r + SEQ_PARAM, 16);
    // The split between the steps is an estimate: the fill 42 words, of
    // them each side's sequence 1 of its own.
    g::charge(30);
    gx::skips(1);  // the other side's sequence
  } else {
    gx::skips(43);  // the record's fill
  }
  g::charge(4);
  fr.pop();
  g::ret();
}

// Does nothing: a0 is ignored.
GUEST_ROUTINE(8007D204, 8007D208) {
  g::pc(0x8007D204u);
  gx::exit_stretch(0x8007D204u, 0x8007D208u);  // the return and its empty delay slot
  g::ret();
}
