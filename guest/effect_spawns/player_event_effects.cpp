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
// Its words, an estimate (only the range is given): the frame 2 and the
// entry 8 (the DIP word, the table's choice), the red fade's call 4, the
// case's choice 6; the cases' blocks: code 0 its fade's call 4 and 3 (its
// reload and its return), codes 6-8 a random byte 3 and 6, code 9 a random
// byte 3, 10 and the flash's and the fade's calls 4 each, codes 11, 100 and
// 101 two random bytes 3 each, the parameter 10, the spread 3 and 6, code
// 103 two random bytes 3 each and 12, any other code 2 (its return); the
// allocation's pair 2 and its test 2, the record's header 12 and its fill
// 24, the exit 4 and the return 2. The 75 words the named steps leave of
// the 223 are shared out over the steps' own words (the calls' pairs and
// moves, the random bytes' masks, the parameter's and the spread's steps
// and the record's header take none), so that a code without a record
// charges only the shares of the steps it runs.
constexpr gx::step kEventSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "entry", .words = 8},
    {.name = "fade", .fixed = 4},
    {.name = "choice", .words = 6},
    {.name = "code0_fade", .fixed = 4},
    {.name = "code0_end", .words = 3},
    {.name = "codes6_random", .fixed = 3},
    {.name = "codes6", .words = 6},
    {.name = "code9_random", .fixed = 3},
    {.name = "code9", .words = 10},
    {.name = "code9_flash", .fixed = 4},
    {.name = "code9_fade", .fixed = 4},
    {.name = "codes11_random", .fixed = 3},
    {.name = "codes11_random2", .fixed = 3},
    {.name = "codes11_param", .fixed = 10},
    {.name = "codes11_spread", .fixed = 3},
    {.name = "codes11", .words = 6},
    {.name = "code103_random", .fixed = 3},
    {.name = "code103_random2", .fixed = 3},
    {.name = "code103", .words = 12},
    {.name = "other_end", .words = 2},
    {.name = "alloc", .fixed = 2},
    {.name = "alloc_test", .words = 2},
    {.name = "header", .fixed = 12},
    {.name = "record", .words = 24},
    {.name = "exit", .words = 4},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kEvent = gx::lay_out({.first = 0x8007CD9Cu, .last = 0x8007D114u}, kEventSteps);

GUEST_ROUTINE(8007CD9C, 8007D114) {
  constexpr gx::laid<kEvent> lay;
  const s32 code = g::rs(g::A0);
  gx::frame fr(40, 32);
  lay.run("frame");
  const u32 dip = gx::io_rd16(prog::kDipSwitches);
  const u32 table = (dip & 0x40u) ? kSeqTableSet : kSeqTableClear;
  lay.run("entry");
  if (!gx::call2(kFadeDown, lay.site("fade", 2), 0x00FF0000u, 50)) return;
  lay.run("choice");

  u32 handler = kPlayerOffsetDraw3, seq_word = 0;
  s32 param = 0, y = 0;
  s32 a76 = 0, a78 = 0, a80 = 0;
  // Each case leaves out the other cases' blocks, and a code without a
  // record the record's steps.
  switch (code) {
    case 0:
      lay.skip("codes6_random", "other_end");
      lay.skip("alloc", "exit");
      if (!gx::call2(kFadeDown, lay.site("code0_fade", 2), 0x00400080u, 50)) return;
      lay.run("code0_end");
      fr.pop();
      g::ret();
      return;
    case 6:
    case 7:
    case 8: {
      lay.skip("code0_fade", "code0_end");
      lay.skip("code9_random", "other_end");
      u32 r;
      if (!random_byte(lay.at("codes6_random"), r)) return;
      seq_word = table + 0;
      param = 52;
      a80 = (s32(r) - 128) * 32;
      lay.run("codes6");
      break;
    }
    case 9: {
      lay.skip("code0_fade", "codes6");
      lay.skip("codes11_random", "other_end");
      u32 r;
      if (!random_byte(lay.at("code9_random"), r)) return;
      handler = kPlayerOffsetDraw;
      seq_word = table + 12;
      param = 5;
      y = -56;
      a78 = s32(g::rd32(prog::kFrameCounter) & 1u) * 0x8000;
      a80 = s32(r) * 16 - 2048;
      lay.run("code9");
      if (!gx::call2(kTimedFlash, lay.site("code9_flash", 2), 0x00FFFFFFu, 6)) return;
      if (!gx::call2(kFadeDown, lay.site("code9_fade", 2), 0x00FF0000u, 40)) return;
      break;
    }
    case 11:
    case 100:
    case 101: {
      lay.skip("code0_fade", "code9_fade");
      lay.skip("code103_random", "other_end");
      u32 r1, r2;
      if (!random_byte(lay.at("codes11_random"), r1)) return;
      if (!random_byte(lay.at("codes11_random2"), r2)) return;
      param = event_param(r1, kEventParams[code == 100 ? 1 : 0]);
      seq_word = table + 4;
      a80 = (code == 100 ? 12742 : 1820) + spread(r2);
      lay.run("codes11");
      break;
    }
    case 103: {
      lay.skip("code0_fade", "codes11");
      lay.skip("other_end");
      u32 r1, r2;
      if (!random_byte(lay.at("code103_random"), r1)) return;
      if (!random_byte(lay.at("code103_random2"), r2)) return;
      seq_word = table + 8;
      param = 32;
      a76 = s32(r1 & 1u) * 0x8000;
      a78 = s32(g::rd32(prog::kFrameCounter) & 1u) * 0x8000;
      a80 = s32(r2) * 16 - 2048;
      lay.run("code103");
      break;
    }
    default:
      lay.skip("code0_fade", "code103");
      lay.skip("alloc", "exit");
      lay.run("other_end");
      fr.pop();
      g::ret();
      return;
  }

  if (!g::call(kAlloc, lay.at("alloc"))) return;
  const s32 index = g::rs(g::V0);
  lay.run("alloc_test");
  if (!object_pool::in_pool(index)) lay.skip("header", "record");  // a full pool (or an answer outside it)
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
    lay.run("record");
  }
  lay.run("exit");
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
