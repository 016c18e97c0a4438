// The choice of a variant for a sound code: a code of a variant set becomes
// the first code of its variant list, from a random start, whose channel is
// idle; after three busy candidates the last one tried is taken anyway.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

GUEST_ROUTINE(8009E0AC, 8009E1D8) {
  // The split of the range's words between the steps is an estimate: the
  // entry and the kind's test 30 (18 of them words no step holds), the
  // random byte's call 2, the start index and the list 13 (and the divide's
  // cycles), a pass of 22 (the word's read and its test 4, the wrap 3, the
  // channel's test 11, the counts and the branch back 4), the result and the
  // frame's reloads 7 and the return.
  gx::frame fr(40, 32);
  fr.keep(g::S0, 16);
  fr.keep(g::S1, 20);
  fr.keep(g::S2, 24);
  fr.keep(g::S3, 28);
  const u32 code = g::r(g::A0);
  g::charge(9);  // the frame
  g::pc(0x8009E0D0u);
  const s16 kind = g::rds16(code_record(s16(code)) + REC_KIND);
  g::charge(3 + 18);  // the kind's test, and the words no step holds
  u32 c = code;
  if (kind != 2 && kind != 11) gx::skips(2 + 13 + 22);  // steps 3 to 10
  if (kind == 2 || kind == 11) {
    if (!g::call(kRandomByte, 0x8009E124u)) return;  // next seeded random byte
    g::pc(0x8009E12Cu);
    g::div(g::r(g::V0), 3);
    s32 i = s32(g::hi());
    const u32 list = kVariantLists + u32(16 * s32(g::rds16(code_record(s16(code)) + REC_SOUND)));
    g::charge(40 + 8);  // the divide's 36 and 12 instructions
    g::r(g::S2, list);
    for (s32 tries = 0;;) {
      g::pc(0x8009E160u);
      c = g::rd32(list + 4u * u32(i));
      g::charge(4);
      if (c == 0xFFFFFFFFu) {
        if (i == 0) {
          // A list without a first code would wrap for ever: report it and
          // keep the code asked for.
          kq_trap(kq_pc, list, "variant list without a first code");
          c = code;
          gx::skips(3 + 11 + 4);  // the rest of the pass
          gx::pass_end(false, 0, 22);
          break;
        }
        i = 0;
        gx::skips(11 + 4);  // the channel's test and the counts
        gx::loop_pass(3, 22);
        continue;
      }
      g::r(g::S0, c);
      const s16 ch = g::rds16(code_record(s16(c)) + REC_CHANNEL);
      g::charge(6);
      if (!gx::call1(kChannelBusy, 0x8009E198u, u32(s32(ch)))) return;
      g::pc(0x8009E1A0u);
      g::charge(2);
      gx::skips(3);  // the wrap
      if (g::r(g::V0) == 0) {
        gx::skips(4);  // the counts
        gx::pass_end(false, 0, 22);
        break;
      }
      ++i;
      ++tries;
      gx::pass_end(tries < 3, 4, 22);
      if (tries >= 3) break;
    }
  }
  g::pc(0x8009E1B8u);
  g::r(g::V0, c);
  fr.restore(g::S0, 16);
  fr.restore(g::S1, 20);
  fr.restore(g::S2, 24);
  fr.restore(g::S3, 28);
  g::charge(7);
  fr.pop();
  g::ret();
}
