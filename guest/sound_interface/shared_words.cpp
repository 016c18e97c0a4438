// The lowest layer of the sound interface: the channel command words and
// parameter words in the RAM shared with the sound CPU, the four setting
// words with their strobe, and the reset of the whole channel area. None of
// them waits for the sound CPU.
#include "guest/sound_interface/sound_interface.h"

using namespace sound_interface;

namespace {

// The four setting words from four bytes at `bytes` (a zero byte goes out as
// 0x0080), then the strobe. A byte's words: 6, and 2 more that only a zero
// byte runs (an estimate: the description gives only the ranges).
void send_settings(u32 bytes, u32 at) {
  constexpr int kZeroArm = 2;
  for (u32 i = 0; i < 4; ++i) {
    g::pc(at + 4 * u32(6 + kZeroArm) * i);
    const u32 b = g::rd8(bytes + i);
    gx::io_wr16(shared(SH_SETTINGS + 2 * i), b == 0 ? 0x0080u : b);
    g::charge(6);
    if (b == 0)
      g::charge(kZeroArm);
    else
      gx::skips(kZeroArm);  // the zero byte's 0x0080
  }
  g::pc(at + 4 * u32(6 + kZeroArm) * 4);
  gx::io_wr16(shared(SH_SETTING_STROBE), kStrobe);
  g::charge(3);
}

}  // namespace

// Setting words 0-3 := the four bytes at a0, then the strobe 0x3163.
GUEST_ROUTINE(8009D900, 8009D9A4) {
  g::charge(3);
  send_settings(g::r(g::A0), 0x8009D90Cu);
  g::charge(2);
  g::ret();
}

// Channel a0 := (a1 AND 0x7FF) + 0x4000: start a sound.
GUEST_ROUTINE(8009D9A8, 8009D9C8) {
  g::pc(0x8009D9C0u);
  gx::io_wr16(channel_word(g::r(g::A0)), (g::r(g::A1) & 0x7FFu) + 0x4000u);
  gx::exit_stretch(0x8009D9A8u, 0x8009D9C8u);  // the whole leaf
  g::ret();
}

// Channel a0 := (a1 AND 0x7FF) + 0x6000: start a sound, second form.
GUEST_ROUTINE(8009D9CC, 8009D9EC) {
  g::pc(0x8009D9E4u);
  gx::io_wr16(channel_word(g::r(g::A0)), (g::r(g::A1) & 0x7FFu) + 0x6000u);
  gx::exit_stretch(0x8009D9CCu, 0x8009D9ECu);  // the whole leaf
  g::ret();
}

// Channel a0 := 0: stop it.
GUEST_ROUTINE(8009D9F0, 8009DA08) {
  g::pc(0x8009DA04u);
  gx::io_wr16(channel_word(g::r(g::A0)), 0);
  gx::exit_stretch(0x8009D9F0u, 0x8009DA08u);  // the whole leaf
  g::ret();
}

// Channel a0 := its value OR 0x2000: release (the music fade-out).
GUEST_ROUTINE(8009DA0C, 8009DA2C) {
  const u32 a = channel_word(g::r(g::A0));
  g::pc(0x8009DA1Cu);
  const u32 v = gx::io_rd16(a);
  g::pc(0x8009DA28u);
  gx::io_wr16(a, v | 0x2000u);
  gx::exit_stretch(0x8009DA0Cu, 0x8009DA2Cu);  // the whole leaf
  g::ret();
}

// Parameter word a0 := the low 16 bits of a1.
GUEST_ROUTINE(8009DA30, 8009DA48) {
  g::pc(0x8009DA44u);
  gx::io_wr16(parameter_word(g::r(g::A0)), g::r(g::A1));
  gx::exit_stretch(0x8009DA30u, 0x8009DA48u);  // the whole leaf
  g::ret();
}

// v0 := parameter word a0, zero-extended.
GUEST_ROUTINE(8009DA4C, 8009DA64) {
  g::pc(0x8009DA5Cu);
  g::r(g::V0, gx::io_rd16(parameter_word(g::r(g::A0))));
  gx::exit_stretch(0x8009DA4Cu, 0x8009DA64u);  // the whole leaf
  g::ret();
}

// v0 := bit 15 of channel a0's command word: the channel is busy.
GUEST_ROUTINE(8009DA68, 8009DA80) {
  g::pc(0x8009DA78u);
  g::r(g::V0, u32(gx::io_rd16(channel_word(g::r(g::A0)))) >> 15);
  gx::exit_stretch(0x8009DA68u, 0x8009DA80u);  // the whole leaf
  g::ret();
}

// Reset: the default setting bytes and strobe, channels 0-31 stopped, then
// the reset mark.
GUEST_ROUTINE(8009DA84, 8009DB74) {
  gx::frame fr(24, 16);
  g::charge(3);
  send_settings(kDefaultSettings, 0x8009DA90u);
  // The channel loop's set-up with the words no step holds: 12, an estimate.
  g::charge(12);
  for (u32 ch = 0; ch < 32; ++ch) {
    g::pc(0x8009DB4Cu);
    gx::io_wr16(channel_word(ch), 0);
    gx::counted_pass(ch, 32, 4);
  }
  if (!g::call(kResetMark, 0x8009DB5Cu)) return;  // 0x5A5A into the reset mark
  g::pc(0x8009DB64u);
  g::charge(3);
  fr.pop();
  g::ret();
}
