// The sound test screen: what the sound CPU publishes in the shared RAM
// (identification, status and error lines, status words), and the controls
// that play and stop a sound code on channel 0, change the level setting
// and reset the sound CPU.
#include "guest/device_test_screens/device_test_screens.h"

using namespace device_test_screens;

GUEST_ROUTINE(8008DFC0, 8008DFFC) {
  gx::frame fr(24, 16);
  g::charge(1);
  if (!g::call(prog::kClearPage, 0x8008DFC4u)) return;
  g::pc(0x8008DFCCu);
  g::wr32(kSoundCode, 0);
  g::charge(2);
  if (!gx::call4(text_layer::kPrint, 0x8008DFE4u, 15, 2, 0x802C3214u, kTitle)) return;
  g::pc(0x8008DFECu);
  g::wr32(kTopMode, u32(kModeSoundTest));
  g::charge(3);
  fr.pop();
  g::ret();
}

namespace {

constexpr u32 kFrame = 152;
constexpr u32 kText = 24;  // the text buffer in the frame

bool print(u32 site, u32 col, u32 row, u32 string, u32 attr = kValue) {
  return gx::call4(text_layer::kPrint, site, col, row, string, attr);
}
bool hex4(u32 site, u32 col, u32 row, u32 value, u32 attr = kValue) {
  return gx::call5(text_layer::kPrintHex, site, col, row, value, 4, attr);
}
// A shared halfword (read through the uncached view) in 4 hex digits.
bool shared_hex(u32 site, u32 col, u32 row, u32 physical) {
  const u32 v = g::rd16(kSoundShared + (physical - 0x04400000u));
  g::charge(2);
  return hex4(site, col, row, v);
}
// `halves` shared halfwords from `physical` as text at buf, cut at `cut`:
// the copy's set-up 2, a halfword's pass 8, the cut 2.
void shared_text(u32 buf, u32 physical, u32 halves, u32 cut) {
  g::charge(2);
  for (u32 k = 0; k < halves; ++k) {
    const u32 h = g::rd16(kSoundShared + (physical - 0x04400000u) + 2 * k);
    g::wr8(buf + 2 * k, u8(h >> 8));
    g::wr8(buf + 2 * k + 1, u8(h));
    gx::pass_end(k + 1 < halves, 8, 8);
  }
  g::wr8(buf + cut, 0);
  g::charge(2);
}
// The attribute of the sound code's prints: the busy answer's test 2 and
// the attribute of its side 1, the other side's word left out.
u32 busy_attr() {
  g::charge(3);
  gx::skips(1);  // the other attribute
  return g::r(g::V0) != 0 ? kHighlight : kValue;
}

}  // namespace

// The split of its 322 words between the steps is an estimate: the frame 4;
// the identification 24 (its copy 12, two prints 6 each); each of the four
// lines 15 (the label 6, the halfword 2 and its print 7); the status and
// the error line 42 each (the label 6, two halfwords 9 each, the text's
// copy 12 and print 6); row 19's label 6 and the two rows' halfword passes
// 13; the stop 5, the play 7 and the channel stop 6 (a bit's test 3 and its
// call); the code's two steps 16 (the increase's test 3, its step 3 and the
// jump past the other 2, the decrease's test 3 and step 5); the level's 26
// (the decrease's test 3, step 5 and jump 2, the increase's test 3 and step
// 5, the copy and the send 8); row 22's 34 (the label 6, each busy test 3
// with the attribute's test and sides 4, the prints 7); row 23's 13; the
// leave 5; the return 6. The steps are laid out in that order, each call's
// jal past its arguments, and the calls stand at the sites that layout gives
// them, with no step addresses between.
GUEST_ROUTINE(8008E000, 8008E504) {
  gx::frame fr(kFrame, kFrame - 8);
  g::charge(4);
  const u32 buf = fr.sp() + kText;
  shared_text(buf, 0x04400400u, 15, 29);
  if (!print(0x8008E050u, 10, 4, 0x80134158u)) return;
  if (!print(0x8008E068u, 10, 4, fr.sp() + kText)) return;
  struct line {
    u32 label, col, row, physical;
  };
  static constexpr line kLines[] = {{0x802C3224u, 5, 6, 0x04403000u},
                                    {0x802C322Cu, 5, 7, 0x0440300Eu},
                                    {0x802C3234u, 3, 8, 0x0440300Au},
                                    {0x802C3240u, 5, 9, 0x04403018u}};
  // A line's label print past its 4 arguments, the halfword's print past
  // the label's pair, the halfword 2 and its 5 arguments.
  u32 site = 0x8008E070u + 4 * 4;
  for (const line& l : kLines) {
    if (!print(site, l.col, l.row, l.label)) return;
    if (!shared_hex(site + 4 * (2 + 2 + 5), 13, l.row, l.physical)) return;
    site += 4 * 15;
  }
  // The status line and the error line.
  struct status {
    u32 label, row, word, text;
  };
  static constexpr status kStatus[] = {{0x802C3248u, 11, 0x04402000u, 0x04402010u},
                                       {0x802C3250u, 16, 0x04402080u, 0x04402090u}};
  site = 0x8008E160u + 4 * 4;
  for (const status& s : kStatus) {
    if (!print(site, 3, s.row, s.label)) return;
    if (!shared_hex(site + 4 * 9, 11, s.row, s.word)) return;
    if (!shared_hex(site + 4 * 18, 16, s.row, s.word + 2)) return;
    shared_text(fr.sp() + kText, s.text, 56, 112);
    if (!print(site + 4 * (18 + 2 + 12 + 4), 5, s.row + 1, fr.sp() + kText)) return;
    site += 4 * 42;
  }
  if (!print(0x8008E2C0u, 3, 19, 0x802C3258u)) return;
  constexpr int kRowPass = 2 + 7 + 4;  // a halfword, its print, the next column
  for (u32 i = 0; i < 4; ++i) {
    if (!shared_hex(0x8008E2E4u, 8 + 4 * i, 19, 0x04403010u + 2 * i)) return;
    gx::pass_end(i + 1 < 4, 4, kRowPass);
  }
  for (u32 i = 0; i < 4; ++i) {
    if (!shared_hex(0x8008E318u, 8 + 4 * i, 20, 0x0440208Cu + 2 * i)) return;
    gx::pass_end(i + 1 < 4, 4, kRowPass);
  }
  // Controls.
  if (bit(kP1Now, 0x0004)) {
    if (!g::call(kSoundStop, 0x8008E33Cu)) return;
  } else {
    gx::skips(2);  // the stop's call
  }
  if (bit(kP1New, 0x0800)) {
    if (!gx::call2(kChannelStart, 0x8008E358u, 0, g::rd32(kSoundCode))) return;
  } else {
    gx::skips(4);  // the play's call
  }
  if (bit(kP1New, 0x0008)) {
    if (!gx::call1(kChannelStop, 0x8008E370u, 0)) return;
  } else {
    gx::skips(3);  // the channel stop's call
  }
  if (bit(kP1Repeat, 0x0080)) {
    g::wr32(kSoundCode, g::rd32(kSoundCode) + 1);
    g::charge(3 + 2);
    gx::skips(3 + 5);  // the decrease's test and step
  } else {
    gx::skips(3 + 2);  // the increase and its jump
    if (bit(kP1Repeat, 0x0040)) {
      const s32 c = s32(g::rd32(kSoundCode) - 1);
      g::wr32(kSoundCode, c < 0 ? 0u : u32(c));
      g::charge(5);
    } else {
      gx::skips(5);  // the decrease
    }
  }
  bool changed = false;
  if (bit(kP1Repeat, 0x0002)) {
    const s32 v = s32(g::rd8(kSoundLevel)) - 1;
    g::wr8(kSoundLevel, u8(v < 0 ? 0 : v));
    g::charge(5 + 2);
    gx::skips(3 + 5);  // the increase's test and step
    changed = true;
  } else {
    gx::skips(5 + 2);  // the decrease and its jump
    if (bit(kP1Repeat, 0x0001)) {
      const s32 v = s32(g::rd8(kSoundLevel)) + 1;
      g::wr8(kSoundLevel, u8(v >= 64 ? 63 : v));
      g::charge(5);
      changed = true;
    } else {
      gx::skips(5 + 8);  // the increase, the copy and the send
    }
  }
  if (changed) {
    const u8 v = g::rd8(kSoundLevel);
    g::wr8(kSoundLevel + 1, v);
    g::wr8(kSoundLevel + 2, v);
    g::wr8(kSoundLevel + 3, v);
    g::charge(5);
    if (!gx::call1(kSendLevels, 0x8008E418u, kSoundLevel)) return;
  }
  // The sound code, highlighted while channel 0 plays.
  if (!print(0x8008E430u, 3, 22, 0x802C3260u)) return;
  if (!gx::call1(kChannelBusy, 0x8008E43Cu, 0)) return;
  u32 attr = busy_attr();
  if (!gx::call5(text_layer::kPrintDec, 0x8008E468u, 9, 22, g::rd32(kSoundCode), 4, attr)) return;
  if (!gx::call1(kChannelBusy, 0x8008E474u, 0)) return;
  attr = busy_attr();
  if (!hex4(0x8008E4A0u, 14, 22, g::rd32(kSoundCode), attr)) return;
  if (!print(0x8008E4B8u, 3, 23, 0x802C3274u)) return;
  if (!gx::call5(text_layer::kPrintDec, 0x8008E4D4u, 10, 23, g::rd8(kSoundLevel), 2, kValue)) return;
  if (bit(kP1New, kLeaveBit)) {
    g::wr32(kTopMode, u32(kModeMenu));
    g::charge(2);
  } else {
    gx::skips(2);  // the mode's store
  }
  g::charge(4);
  fr.pop();
  g::ret();
}
