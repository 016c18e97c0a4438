// Words in 3D letters and the screen of mode 18: each capital of a string
// drawn as its own letter model in a row centred on a point, and the screen
// that shows a fixed word this way for four seconds while the link runs,
// then goes on to the screen sequence or the set-up mode.
#include "guest/play_end/play_end.h"

using namespace play_end;

namespace {

bool capital(u8 c) { return u32(c) - 65u < 26u; }

// The row of letters of the string at `text`, centred on x0, with spacing s;
// `at` is the address of the row's first word, `setup` the words of the
// routine's own set-up before the width pass; the draw call stands where
// the row's words lay it. The string is read again
// in the drawing pass, byte by byte, over the length the first pass found.
// The split of the row's 42 words is an estimate: the first byte and its
// guard 3, a width pass of 10 (the capital's test 3, each side's add 1, the
// count, the next byte and the branch back 5), the start x 6, the draw
// pass's guard 2, a draw pass of 21 (the byte and its test 4, a capital's
// stores, moves, call, step and jump past the other side 13, the other
// side's step 1, the index and the branch back 3).
constexpr int kWidthPass = 10;
constexpr int kDrawPass = 21;
bool letter_row(u32 text, u32 x0, u32 y, u32 z, u32 param, s32 s, u32 sp, u32 at, int setup) {
  const u32 capital_at = at + 4 * u32(setup + 3 + kWidthPass + 6 + 2 + 4);
  const u32 site = capital_at + 4 * (4 + 4);
  const s32 h = s / 2;
  u32 w = 0, n = 0;
  g::charge(setup);
  u8 c = g::rd8(text);
  g::charge(3);
  if (c == 0) gx::skips(kWidthPass);  // the width pass, not entered
  while (c != 0) {
    g::charge(3);
    w += capital(c) ? u32(s) : u32(h);
    g::charge(1);
    gx::skips(1);  // the other side's add
    ++n;
    c = g::rd8(text + n);
    gx::pass_end(c != 0, 5, kWidthPass);
  }
  u32 x = x0 - u32(s32(w - u32(s)) / 2);
  g::charge(6);
  g::charge(2);
  if (n == 0) gx::skips(kDrawPass);  // the draw pass, not entered
  for (u32 i = 0; i < n; ++i) {
    const u8 c = g::rd8(text + i);
    g::charge(4);
    if (capital(c)) {
      g::pc(capital_at);
      g::wr32(sp + 16, 0);  // angles 0, 0, 0 and the parameter
      g::wr32(sp + 20, 0);
      g::wr32(sp + 24, 0);
      g::wr32(sp + 28, param);
      g::charge(4);
      if (!gx::call4(kModelDrawPrefixed, site, kLetterModels + c, x, y, z)) return false;  // one letter model
      x += u32(s);
      g::charge(3);
      gx::skips(1);  // the other side's step
    } else {
      x += u32(h);
      g::charge(1);
      gx::skips(13);  // a capital's draw and step
    }
    gx::pass_end(i + 1 < n, 3, kDrawPass);
  }
  return true;
}

u32 after_word() { return g::rd32(kNameEntry) != 0 ? MODE_SEQUENCE : MODE_AFTER_PLAY; }

}  // namespace

// Letter row: a0 = string, a1-a3 = centre x, y, z, fifth argument = the draw
// parameter, sixth = the spacing. 79 words: its own set-up (the kept
// registers, the two stacked arguments, the half spacing, the arguments'
// moves) 22 and its close 10 are an estimate, as the row's split.
GUEST_ROUTINE(8001581C, 80015954) {
  const u32 param = gx::arg(4);
  const s32 s = s32(gx::arg(5));
  gx::frame fr(64, 60, gx::charged);
  if (!letter_row(g::r(g::A0), g::r(g::A1), g::r(g::A2), g::r(g::A3), param, s, fr.sp(), 0x8001581Cu + 4 * 2, 22))
    return;
  g::charge(10);
  fr.pop();
  g::ret();
}

// Step of mode 18: the link steps, the screen countdown unless paused (mode
// 12 after a name entry, else 10), the display bits and the word.
// 100 words: the row's own set-up (the kept registers and its fixed values)
// 9 and the close 10 are an estimate, as the row's split.
GUEST_ROUTINE(80015958, 80015AE4) {
  gx::frame fr(48, 44, gx::charged);
  sites at{0x80015960u};
  if (!g::call(kLinkReceive, at())) return;  // other cabinet's frame
  if (!g::call(kLinkSend, at())) return;     // outgoing link frame
  if (!screen_countdown(at, after_word)) return;
  if (!gx::call_args(kDisplayBits, at(2), 2, 1, 1)) return;
  if (!letter_row(kScreenWord, 0, u32(kWordY), u32(kWordZ), kWordParam, kWordSpacing, fr.sp(), at.next, 9)) return;
  g::charge(10);
  fr.pop();
  g::ret();
}

// Set-up of mode 18: the screen bit and no link timeout, sound, gun
// offsets, fade from black, the play record closed at end-point 9.
GUEST_ROUTINE(80015AE8, 80015B70) {
  gx::frame fr(24, 16);
  sites at{0x80015AE8u};
  g::wr8(kGameFlags, u8(g::rd8(kGameFlags) | kScreenBit));
  g::wr32(kLinkTimeout, 0);
  at.run(6);
  if (!g::call(kSoundSetup, at())) return;  // sound system
  if (!g::call(kCopyRefs, at())) return;    // gun offsets
  if (!slot_call(kDisplayBits, at, 2, 0, 0)) return;
  if (!slot_call(kFadeDown, at, 2, kFadeBlack, 20)) return;  // from black over 20 frames
  if (!g::call(kClearPage, at())) return;                    // text tilemap
  if (!g::call(kPlayFiling, at())) return;                   // play record to the bookkeeping
  if (!slot_call(kGameEnd, at, 1, 9)) return;                // end-point 9
  if (!slot_call(kBackdrop, at, 1, 0)) return;               // colour black
  g::pc(at.next);
  g::wr32(kScreenCount, u32(kScreenFrames));
  g::wr32(kTopMode, MODE_WORD);
  at.run(4);
  if (!g::call(kWordStep, at())) return;
  g::charge(3);
  fr.pop();
  g::ret();
}
