// Single commands and answers between the game and the sound program: two
// strobes that wait until the sound program has carried them out, the sound
// flag halfword and its mirror, the command word posted only when free, the
// parameter block with its strobe, the reset mark and two answer readers.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

// Strobe `value` into +0x3078 while the sound CPU runs, then wait (a tick
// point on every poll, no limit) until the sound program has cleared it.
// The split between the steps is an estimate: the description gives only
// the range (16 words): the state's test 4, the strobe 2, the read back with
// its test 4, the wait's pass 4, the return 2.
void strobe_and_wait(u32 value, u32 at) {
  constexpr int kStrobe = 2, kReadBack = 4, kPass = 4;
  g::pc(at);
  const s16 state = g::rds16(kSoundRunning);
  g::charge(4);
  if (state == 0) {
    gx::skips(kStrobe + kReadBack + kPass);  // the strobe, its read back and the wait
    return;
  }
  g::pc(at + 20);
  gx::io_wr16(shared(SH_ACK_STROBE), value);
  g::charge(kStrobe);
  // The word read back and tested, then read again and again with the
  // test at each pass's end, so the read that finds 0 is charged too.
  g::pc(at + 28);
  g::charge(kReadBack);
  if (gx::io_rd16(shared(SH_ACK_STROBE)) == 0) {
    gx::skips(kPass);  // the wait
    return;
  }
  for (;;) {
    const u32 left = gx::io_rd16(shared(SH_ACK_STROBE));
    if (left == 0) break;
    gx::loop_pass(kPass, kPass);
  }
  g::charge(kPass);  // the pass that reads 0
}

}  // namespace

// Strobe 0x3165 and wait until it is taken.
GUEST_ROUTINE(8009CBD0, 8009CC0C) {
  strobe_and_wait(0x3165u, 0x8009CBD0u);
  g::ret();
}

// Strobe 0x3164 and wait until it is taken.
GUEST_ROUTINE(8009CC10, 8009CC4C) {
  strobe_and_wait(0x3164u, 0x8009CC10u);
  g::ret();
}

// Flag halfword: a1 non-zero sets the bits a0, 0 clears them; then the
// halfword is mirrored into +0x3450.
GUEST_ROUTINE(8009CCD4, 8009CD08) {
  g::pc(0x8009CCD8u);
  u32 flags = g::rd16(kSoundFlags);
  // The split between the steps is an estimate: the description gives only
  // the range. Each arm is one word (the mask's inversion in the test's
  // delay slot).
  g::charge(4 + 1);
  gx::skips(1);  // the other arm
  if (g::r(g::A1) != 0)
    flags |= g::r(g::A0);
  else
    flags &= ~g::r(g::A0);
  g::wr16(kSoundFlags, u16(flags));
  g::charge(3);  // the store and the mirror's address
  g::pc(0x8009CCF8u);
  gx::io_wr16(shared(SH_FLAG_MIRROR), g::rd16(kSoundFlags));
  g::charge(3);
  g::ret();
}

// Command post: only into a free command word. v0 = 0 when posted, else a0.
GUEST_ROUTINE(8009D2B8, 8009D2D8) {
  const u32 a0 = g::r(g::A0);
  // The split is an estimate (the description gives only the range): the
  // word's address 2, its read and test with a0 into v0 in the delay slot 3,
  // the store and v0 := 0 2.
  g::charge(2);
  g::pc(0x8009D2C0u);
  const u32 busy = gx::io_rd16(shared(SH_COMMAND));
  g::charge(3);
  if (busy != 0) {
    g::r(g::V0, a0);
    gx::skips(2);  // the command's store and v0 := 0
    g::ret();
    return;
  }
  g::pc(0x8009D2CCu);
  gx::io_wr16(shared(SH_COMMAND), a0);
  g::r(g::V0, 0);
  g::charge(2);
  g::ret();
}

// v0 := 1 when +0x3042 reads 0x4933, else 0.
GUEST_ROUTINE(8009D2DC, 8009D2F4) {
  g::charge(2);  // the word's address
  g::pc(0x8009D2E4u);
  const u32 v = gx::io_rd16(shared(SH_ANSWER_CHECK));
  g::r(g::V0, v == 0x4933u ? 1u : 0u);
  g::charge(3);
  g::ret();
}

// v0 := the answer word +0x3340, zero-extended.
GUEST_ROUTINE(8009D2F8, 8009D308) {
  g::pc(0x8009D300u);
  g::r(g::V0, gx::io_rd16(shared(SH_ANSWER)));
  gx::exit_stretch(0x8009D2F8u, 0x8009D308u);  // the whole leaf
  g::ret();
}

// Parameter block: seven halfwords from a0 to +0x3050-+0x305C, then the strobe.
GUEST_ROUTINE(8009D858, 8009D8DC) {
  const u32 src = g::r(g::A0);
  g::charge(2);
  for (u32 i = 0; i < 7; ++i) {
    g::pc(0x8009D860u + 16 * i);
    gx::io_wr16(shared(SH_PARAM_BLOCK + 2 * i), g::rd16(src + 2 * i));
    g::charge(4);
  }
  g::pc(0x8009D8D0u);
  gx::io_wr16(shared(SH_PARAM_STROBE), kStrobe);
  g::charge(2);
  g::ret();
}

// The reset mark: 0x5A5A into +0x0580.
GUEST_ROUTINE(8009D8E0, 8009D8F4) {
  g::pc(0x8009D8F0u);
  gx::io_wr16(shared(SH_RESET_MARK), 0x5A5Au);
  gx::exit_stretch(0x8009D8E0u, 0x8009D8F4u);  // the whole leaf
  g::ret();
}
