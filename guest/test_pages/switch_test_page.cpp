// The switch test page: eight switches of the held-switch word with their
// state, the unspent coins with a text for their thousands (marked while the
// sound CPU reports its coin state), left by holding two switches together.
#include "guest/test_pages/test_pages.h"

using namespace test_pages;

namespace {

constexpr u32 kSwitchLines = 0x8011AA68u;  // 8 entries: name address, s16 mask
constexpr u32 kCountTexts = 0x802C27F4u;   // 4 words: text for 1000 q .. 1000 q + 999
constexpr u32 kNotHeldWord = 0x8022A450u;
constexpr u32 kHeldWord = 0x8022A454u;
constexpr u32 kCoinState = 0x8009D2F8u;  // v0 = the shared coin-state halfword
constexpr u32 kLinesCopy = 24;           // the tables' copies in the frame
constexpr u32 kCountsCopy = kLinesCopy + 64;
constexpr u32 kLeave = 0x1200;

}  // namespace

// The split of its 134 words between the steps is an estimate: the frame
// 6; the two tables' copies, each a set-up of 4 and a word's pass of 5 (so
// few words that the 80 bytes can only be copied by loops); the header 2,
// the title 7, the held word 2; a line's pass (kSwitchLinePass: its name 7, the
// mask's test 4, the held text's 3 with the jump past the other, the other
// 1, the state's print 6, the next line's 5); the coins 3, the quotient and
// remainder 10, the count 7, the shared halfword 3, the count text 13 (its
// two attributes 1 each), the bottom line 7, the leave's two tests 4 each,
// the clear 2 and the POP 12, the return 8. The call sites are placed by
// these words.
enum : int { kTableCopyPass = 5, kSwitchLinePass = 7 + 4 + 3 + 1 + 6 + 5 };
GUEST_ROUTINE(8000DD1C, 8000DF30) {
  gx::frame fr(128, 124);
  const u32 sp = fr.sp();
  g::charge(6 + 4);
  for (u32 i = 0; i < 64; i += 4) {
    g::wr32(sp + kLinesCopy + i, g::rd32(kSwitchLines + i));
    gx::pass_end(i + 4 < 64, kTableCopyPass, kTableCopyPass);
  }
  g::charge(4);
  for (u32 i = 0; i < 16; i += 4) {
    g::wr32(sp + kCountsCopy + i, g::rd32(kCountTexts + i));
    gx::pass_end(i + 4 < 16, kTableCopyPass, kTableCopyPass);
  }
  if (!screens::call0(kStatusHeader, 0x8000DD7Cu)) return;
  g::charge(1);
  if (!print(0x8000DD98u, 6, 9, 0x802C270Cu, ATTR_NORMAL)) return;

  const s32 held = g::rds16(kSwitchNow);
  g::charge(2);
  for (u32 i = 0; i < 8; ++i) {
    const u32 e = sp + kLinesCopy + 8 * i;
    const s32 row = 11 + 2 * s32(i);
    g::charge(1);
    if (!print(0x8000DDBCu, 10, row, g::rd32(e), ATTR_NORMAL)) return;
    const bool on = (s32(g::rds16(e + 4)) & held) != 0;
    const u32 text = g::rd32(on ? kHeldWord : kNotHeldWord);
    g::charge(4);
    if (on) {
      g::charge(3);
      gx::skips(1);  // the not-held text
    } else {
      g::charge(1);
      gx::skips(3);  // the held text
    }
    if (!print(0x8000DDF4u, 22, row, text, on ? ATTR_SELECTED : ATTR_NORMAL)) return;
    gx::pass_end(i + 1 < 8, 5, kSwitchLinePass);
  }

  if (!screens::call0(controls::kCoins, 0x8000DE10u)) return;
  const s32 n = g::rs(g::V0);
  const s32 q = n / 1000;
  const s32 r = s32(u32(n) - 1000u * u32(q));
  gx::host_divides(1);  // the signed division by 1000
  g::charge(1 + 10 + 35);
  if (!screens::print_dec(0x8000DE58u, 22, 11, r, 3, ATTR_NORMAL)) return;
  if (!screens::call0(kCoinState, 0x8000DE60u)) return;
  const u32 state = g::r(g::V0);
  // Counts outside 0-3999 have no text of their own: the nearest end of
  // the table is shown.
  const s32 entry = q < 0 ? 0 : q > 3 ? 3 : q;
  const u32 text = g::rd32(sp + kCountsCopy + 4u * u32(entry));
  g::charge(1 + 3 + 2 + 1);
  gx::skips(1);  // the other attribute
  if (!print(0x8000DE98u, 26, 11, text, state != 0 ? ATTR_SELECTED : ATTR_NORMAL)) return;
  g::charge(1);
  if (!print(0x8000DEB4u, 6, 27, 0x8011AAA8u, ATTR_NORMAL)) return;

  g::charge(4);
  bool leave = (g::rd16(kSwitchNew) & kLeave) != 0;
  if (leave) {
    g::charge(4);
    leave = (u32(held) & kLeave) == kLeave;
  } else {
    gx::skips(4);  // the held word's test
  }
  if (leave) {
    if (!clear_page(0x8000DEDCu)) return;
    pop();
  } else {
    gx::skips(2 + 12);  // the clear and the POP
  }
  g::charge(6);
  fr.pop();
  g::ret();
}
