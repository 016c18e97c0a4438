// Short drawn effects at a request's position: the init routine of each pair
// sounds by the request's class and spawns a kind-5 record that plays the
// pair's animation table, with a random heading and the pair's tilt; the
// update routine first shakes this cabinet's view when a class-6 request of
// its own player lies close to that player.
#include "guest/effect_kinds/effect_kinds.h"

using namespace effect_kinds;

namespace {

struct pair {
  u32 init, update;
  u32 table;
  bool second_draw;  // else the other classes sound 0x41
  u32 routine_word;
  u32 a0, a2;
  u32 limit;
};

constexpr pair kPairs[6] = {
    {0x80079E94u, 0x8007A05Cu, 0x8014CC80u, true, 0x8011B520u, 0, 0, 0x802C0E48u},
    {0x8007A178u, 0x8007A340u, 0x8014CC80u, true, 0x8011B510u, 0, 0xFFFFC000u, 0x802C0E4Cu},
    {0x8007A45Cu, 0x8007A624u, 0x8014CC80u, true, 0x8011B510u, 0, 0x4000u, 0x802C0E50u},
    {0x8007A740u, 0x8007A908u, 0x8014CC80u, true, 0x8011B518u, 0x4000u, 0, 0x802C0E54u},
    {0x8007AA24u, 0x8007ABECu, 0x8014CC80u, true, 0x8011B518u, 0xFFFFC000u, 0, 0x802C0E58u},
    {0x8007AD08u, 0x8007AE80u, 0x8014CCACu, false, 0x8011B520u, 0, 0, 0x802C0E5Cu},
};

// The init routine's words past its call sites are estimates: the frame 6,
// the class's load with the tests of 9 and -1 6, the tests of 7 and 8 6, the
// sound code from the second draw 10 (the sixth pair's 0x41, 1), the sound
// set's test 5, the two sound calls with their moves 11, the allocation's
// test 2, the record's header 10 and its other writes with the routine
// word's arguments 20, the close 7; those named come to 93 words of the
// first pairs' 114 and 82 of the sixth pair's 94, the others (21, 12)
// charged with the record's writes.
constexpr int kOtherClassTests = 6, kSoundTest = 5, kSoundCalls = 11;
int code_words(const pair& p) { return p.second_draw ? 2 + 10 : 1; }
int sound_words(const pair& p) { return kOtherClassTests + code_words(p) + kSoundTest + kSoundCalls; }
int rest_words(const pair& p) { return p.second_draw ? 20 + 21 : 20 + 12; }
int spawn_words(const pair& p) { return 10 + rest_words(p) + 2; }  // the header, the writes, the call's pair

void init(const pair& p) {
  const u32 src = g::r(g::A0);
  gx::frame fr(40, 36);
  fr.keep(g::S3, 32);
  fr.keep(g::S2, 28);
  fr.keep(g::S1, 24);
  fr.keep(g::S0, 20);
  g::charge(6);
  u32 result = 0;
  auto done = [&] {
    g::r(g::V0, result);
    fr.restore(g::S3, 32);
    fr.restore(g::S2, 28);
    fr.restore(g::S1, 24);
    fr.restore(g::S0, 20);
    g::charge(7);
    fr.pop();
    g::ret();
  };
  if (!g::call(kRandomByte, p.init + 0x18)) return;
  const u32 r1 = g::r(g::V0) & 0xFFu;
  const s32 cls = g::rds32(src + ARRIVAL_KIND);
  g::charge(3);
  if (cls == 9) {
    gx::skips(3 + sound_words(p) + 2 + 2 + spawn_words(p));  // the sound, the allocation, the spawn
    return done();
  }
  g::charge(3);
  // The call sites are plausible ones, laid out by the words above.
  const u32 pick = p.init + (p.second_draw ? 0x98 : 0x6C), request = p.init + (p.second_draw ? 0xB8 : 0x8C);
  const u32 alloc = p.init + (p.second_draw ? 0xC0 : 0x94), draw = p.init + (p.second_draw ? 0x19C : 0x14C);
  if (cls != -1) {
    u32 sound = 0x30;
    g::charge(3);
    if (cls == 7) {
      gx::skips(3 + code_words(p));  // the test of 8, the other classes' code
    } else {
      g::charge(3);
      if (cls == 8) {
        gx::skips(code_words(p));  // the other classes' code
      } else if (p.second_draw) {
        if (!g::call(kRandomByte, p.init + 0x50)) return;
        const u32 r2 = g::r(g::V0) & 0xFFu;
        sound = r2 < 26 ? 0x3A : r2 < 230 ? 0x39 : 0x3B;
        // The three codes: the first test and the jump to the store 6, the
        // second test and its jump 3 more, the last code 1.
        g::charge(r2 < 26 ? 6 : r2 < 230 ? 9 : 8);
        gx::skips(r2 < 26 ? 4 : r2 < 230 ? 1 : 2);
      } else {
        sound = 0x41;
        g::charge(1);
      }
    }
    g::charge(kSoundTest);
    if (sound_on()) {
      if (!positioned_sound(sound, src + ARRIVAL_POS, 0, pick, request)) return;
    } else {
      gx::skips(kSoundCalls);  // the sound's calls
    }
  } else {
    gx::skips(sound_words(p));  // the sound
  }
  s32 ix;
  if (!allocate(alloc, &ix)) return;
  if (ix < 0) {
    gx::skips(spawn_words(p));  // the spawn
    return done();
  }
  const u32 e = pool_record(ix);
  record_header(e, ix, 5);
  g::wr32(e + object_pool::REC_HANDLER, kSequenceDraw);
  g::wr16(e + SEQ_FRAME, 0);
  g::wr32(e + SEQ_TABLE, p.table);
  for (u32 k = 0; k < 3; ++k) g::wr32(e + SEQ_POS + 4 * k, g::rd32(src + ARRIVAL_POS + 4 * k));
  // Heading r1/256 of a turn, as a signed 16-bit angle.
  const u32 heading = u32(s32(s16(u16(r1 << 8))));
  const u32 routine = g::rd32(p.routine_word);
  g::r(g::A0, p.a0);
  g::r(g::A1, heading);
  g::r(g::A2, p.a2);
  g::r(g::A3, e + SEQ_MATRIX);
  g::charge(rest_words(p));
  g::pc(draw);
  if (!g::call_ptr(routine)) return;
  result = 1;
  done();
}

// The update's words, from the call sites its description gives: 62 words up
// to the callback's jal at +0xF8 (the callback's third move in its slot), the
// init routine's jal at +0x100 with the source's move in its slot, three
// words and the return. The split of the first 62 between the steps is an
// estimate: the frame and the class test 8, the player test 5, the record's
// address and the first flag test 18, the second flag test 4, the distance
// 20, the limit's test 5 and the callback's two moves 2.
// Steps 1-6 of the update: false when the callback's call did not come back.
bool shake_test(const pair& p, u32 src) {
  if (g::rds32(src + ARRIVAL_KIND) != 6) {
    gx::skips(56);  // steps 2-6 and the callback's call
    return true;
  }
  g::charge(5);
  if (g::rd32(src + ARRIVAL_PLAYER) != g::rd32(kLocalIndex)) {
    gx::skips(51);  // steps 3-6 and the callback's call
    return true;
  }
  const u32 pl = player_record::local_record();
  g::charge(18);
  if (!(g::rd32(pl + PR_STATE) & kStateSegmentBit)) {
    gx::skips(33);  // the second flag test on
    return true;
  }
  g::charge(4);
  if (g::rd32(pl + PR_FLAGS) & player_record::kOpenToShotsBit) {
    gx::skips(29);  // steps 4-6 and the callback's call
    return true;
  }
  fs d[3];
  for (u32 k = 0; k < 3; ++k)
    d[k] = fs::cvt(s32(g::rd32(src + ARRIVAL_POS + 4 * k) - g::rd32(pl + player_record::PR_POS + 4 * k)));
  const fs s = square_sum(d[0], d[1], d[2]);
  g::charge(25);
  if (!g::lt(s, g::rdf(p.limit))) {
    gx::skips(4);  // the callback's moves and call
    return true;
  }
  return gx::call2(kRegisterCallback, p.update + 0xF8, kFiveStepShake, 6);
}

void update(const pair& p) {
  const u32 src = g::r(g::A0);
  gx::frame fr(40, 20);
  fr.keep(g::S0, 16);
  g::charge(8);
  if (!shake_test(p, src)) return;
  if (!gx::call1_in_slot(p.init, p.update + 0x100, src)) return;
  fr.restore(g::S0, 16);
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

GUEST_ROUTINE(80079E94, 8007A058) { init(kPairs[0]); }
GUEST_ROUTINE(8007A05C, 8007A174) { update(kPairs[0]); }
GUEST_ROUTINE(8007A178, 8007A33C) { init(kPairs[1]); }
GUEST_ROUTINE(8007A340, 8007A458) { update(kPairs[1]); }
GUEST_ROUTINE(8007A45C, 8007A620) { init(kPairs[2]); }
GUEST_ROUTINE(8007A624, 8007A73C) { update(kPairs[2]); }
GUEST_ROUTINE(8007A740, 8007A904) { init(kPairs[3]); }
GUEST_ROUTINE(8007A908, 8007AA20) { update(kPairs[3]); }
GUEST_ROUTINE(8007AA24, 8007ABE8) { init(kPairs[4]); }
GUEST_ROUTINE(8007ABEC, 8007AD04) { update(kPairs[4]); }
GUEST_ROUTINE(8007AD08, 8007AE7C) { init(kPairs[5]); }
GUEST_ROUTINE(8007AE80, 8007AF98) { update(kPairs[5]); }
