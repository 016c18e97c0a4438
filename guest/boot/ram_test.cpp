// The power-on RAM test: every word is cleared, and with DIP switch 0x0002 on
// first written with two complementary patterns and read back, with progress
// on the lamps. A failing word, like a bad program image, ends in the endless
// lamp failure signal.
#include "guest/boot/boot_support.h"

namespace boot {

void lamp_signal(u16 pattern) {
  constexpr u32 kPhase = 66666666u;  // Count ticks per lamp value
  g::r(g::T0, LAMPS);
  u32 start = g::mfc0(C0_COUNT);
  u32 phase = 0;
  g::charge(4);
  for (;;) {
    const u32 deadline = start + kPhase;
    const bool wrapped = deadline < start;
    int needed = wrapped ? 2 : 1;
    bool before = !wrapped;
    lamps(phase == 0 ? pattern : u16(0xFFFF));
    phase ^= 1;
    g::charge(8);
    // A deadline that wraps first needs a Count read at or below it (Count
    // has wrapped too), then one strictly above it.
    u32 now;
    do {
      now = g::mfc0(C0_COUNT);
      const bool passed = deadline < now;
      if (passed && before) {
        --needed;
        before = false;
      } else if (!passed && !before) {
        --needed;
        before = true;
      }
      g::loop(7);
    } while (needed > 0);
    start = now;
    g::loop(3);
  }
}

}  // namespace boot

using namespace boot;

namespace {

// A word that read back wrong: the failure code picks the first lamp pattern.
[[noreturn]] void word_failed(u32 a0, u32 code) {
  g::r(g::A0, a0);
  g::r(g::T1, code);
  lamp_signal(u16(~code));
}

}  // namespace

// Ends before 0xBFC02BC8, the handler word the board set-up installs for
// exception-table entry 0, at which no routine of this system lies.
// Of the 135 words of its range, the returning path runs the set-up's 9, a
// word's pass (kRamPass: the lamp step's test 7 with the count and the
// branch back, the lamp update 6, the patterns 20) and the end's 6; the
// other 87 are the failure code and the lamp failure signal, words no
// returning path runs. The split is an estimate.
enum : int { kRamPass = 7 + 6 + 20, kFailureWords = 87 };
GUEST_ROUTINE(BFC02A48, BFC02BC4) {
  g::pc(0xBFC02A48u);
  const u32 t4 = g::rd16(DIPS) & 0x0002u;  // pattern test on
  g::r(g::T4, t4);
  const u32 words = g::r(g::A1) >> 2;
  u32 a0 = g::r(g::A0);
  s32 a2 = 0;  // words left until the next lamp update
  s32 a3 = 8;  // lamp step
  u32 v1 = words;
  g::charge(9);
  if (words == 0) gx::skips(kRamPass);  // the loop
  if (words != 0) {
    do {
      g::pc(0xBFC02A6Cu);
      --a2;
      if (a2 <= 0) {
        a2 = s32(words >> 3);
        lamps(u16(0u - (1u << (u32(a3) & 31))));
        --a3;
        g::charge(6);
      } else {
        gx::skips(6);  // the lamp update
      }
      if (t4 != 0) {
        g::pc(0xBFC02A90u);
        g::wr32(a0, 0x55555555u);
        if ((g::rd32(a0) & 0xFFFF0000u) != 0x55550000u) word_failed(a0, 0x00F0u);
        if ((g::rd32(a0) & 0x0000FFFFu) != 0x5555u) word_failed(a0, 0x000Fu);
        g::wr32(a0, 0xAAAAAAAAu);
        if ((g::rd32(a0) & 0xFFFF0000u) != 0xAAAA0000u) word_failed(a0, 0x00F0u);
        if ((g::rd32(a0) & 0x0000FFFFu) != 0xAAAAu) word_failed(a0, 0x000Fu);
        g::charge(20);
      } else {
        gx::skips(20);  // the patterns
      }
      g::wr32(a0, 0);
      --v1;
      a0 += 4;
      gx::pass_end(v1 != 0, 7, kRamPass);
    } while (v1 != 0);
  }
  gx::skips(kFailureWords);  // the failure code
  g::r(g::A0, a0);
  g::r(g::A2, u32(a2));
  g::r(g::A3, u32(a3));
  g::r(g::V1, v1);
  g::r(g::V0, v1);
  g::charge(4);
  g::pc(0xBFC02C58u);
  lamps(0xFFDB);
  g::ret();
}
