// The group of flat models that the set-up screens lay over their backdrop:
// a headline and up to three further elements, each in the model set of the
// cabinet's side; two elements have a highlight layer queued one unit
// nearer in z before the plain model.
#include "guest/mode_choice/mode_choice.h"

using namespace mode_choice;

namespace {

constexpr u32 kFrameSize = 56;

// One packet at (0, y, z), all angles 0; the prefixed builder takes the
// prefix parameters 0 and 1.
bool queue(u32 model, u32 y, u32 z, bool prefixed, u32 site) {
  const u32 sp = g::r(g::SP);
  g::wr32(sp + 16, 0);
  g::wr32(sp + 20, 0);
  g::wr32(sp + 24, 0);
  g::charge(3);
  if (prefixed) {
    g::wr32(sp + 28, 0);
    g::wr32(sp + 32, 1);
    g::charge(3);
  }
  return gx::call4(prefixed ? kModelPacketPre : kModelDraw, site, model, 0, y, z);
}

}  // namespace

// (a0 headline 1-4, a1 upper pair 1-2, a2 lower single 1-2, a3 lower pair
// 1-2); any other value queues nothing for its element.
// The split between the steps is an estimate: the frame and the arguments
// take the words the range holds beyond the others. A plain packet is 9
// words, a prefixed one 12; each case of the headline jumps past the others
// (2), the side's test of cases 3 and 4 is 2 words and the plain side jumps
// past the prefixed one (2); each further test 2.
GUEST_ROUTINE(8001EC74, 8001EFA4) {
  constexpr int kPlain = 9, kPrefixed = 12;
  constexpr int kCase1 = kPlain + 2, kCase2 = kPlain + 2, kCase3 = 2 + kPlain + 2 + kPrefixed + 2,
                kCase4 = 2 + kPlain + 2 + kPrefixed;
  constexpr int kCases = kCase1 + kCase2 + kCase3 + kCase4;
  // The packets' calls stand where those words lay them, the steps in the
  // order written here: a packet's call after its 3 stores (3 more for the
  // prefixed one) and its 4 moves.
  constexpr auto plain = [](u32 at) { return at + 4 * (3 + 4); };
  constexpr auto prefixed = [](u32 at) { return at + 4 * (3 + 3 + 4); };
  constexpr u32 kCase1At = 0x8001EC74u + 4 * (2 + 14 + 36 + 4), kCase2At = kCase1At + 4 * kCase1;
  constexpr u32 kCase3At = kCase2At + 4 * kCase2, kCase4At = kCase3At + 4 * kCase3;
  constexpr u32 kUpperAt = kCase4At + 4 * kCase4, kLowerAt = kUpperAt + 4 * (3 + kPlain + 2 + kPlain);
  constexpr u32 kPairAt = kLowerAt + 4 * (3 + kPlain + 2 + 2 + kPlain);
  static_assert(kPairAt + 4 * (3 + kPlain + 2 + kPlain + 1 + 1) == 0x8001EFA0u);  // the return's jr
  gx::frame fr(kFrameSize, 48, gx::charged);
  const s32 headline = g::rs(g::A0);
  const s32 upper = g::rs(g::A1);
  const s32 lower = g::rs(g::A2);
  const s32 pair = g::rs(g::A3);
  const bool side1 = g::rd32(kSide) != 0;
  g::charge(14 + 36);

  g::charge(4);
  switch (headline) {
    case 1:
      gx::skips(kCases - kCase1);  // the other cases
      if (!queue(side1 ? 3031 : 3033, kUpperY, kPlainZ, false, plain(kCase1At))) return;
      g::charge(2);
      break;
    case 2:
      gx::skips(kCases - kCase2);  // the other cases
      if (!queue(side1 ? 3032 : 3034, kUpperY, kPlainZ, false, plain(kCase2At))) return;
      g::charge(2);
      break;
    case 3:
      gx::skips(kCases - kCase3);  // the other cases
      g::charge(2);
      gx::skips(side1 ? kPrefixed + 2 : kPlain + 2);  // the other side's packet and jump
      if (!queue(side1 ? 3035 : 3037, kUpperY, kPlainZ, !side1,
                 side1 ? plain(kCase3At + 4 * 2) : prefixed(kCase3At + 4 * (2 + kPlain + 2))))
        return;
      g::charge(2);
      break;
    case 4:
      gx::skips(kCases - kCase4);  // the other cases
      g::charge(2);
      gx::skips(side1 ? kPrefixed : kPlain + 2);  // the other side's packet
      if (!queue(side1 ? 3036 : 3038, kUpperY, kPlainZ, !side1,
                 side1 ? plain(kCase4At + 4 * 2) : prefixed(kCase4At + 4 * (2 + kPlain + 2))))
        return;
      if (side1) g::charge(2);
      break;
    default:
      gx::skips(kCases);  // the cases
      break;
  }

  g::charge(3);
  if (upper == 2) {
    if (!queue(side1 ? 3014 : 3015, kUpperY, kHighlightZ, false, plain(kUpperAt + 4 * 3))) return;
  } else {
    gx::skips(kPlain);  // the highlight
  }
  g::charge(2);
  if (upper == 1 || upper == 2) {
    if (!queue(side1 ? 3017 : 3018, kUpperY, kPlainZ, false, plain(kUpperAt + 4 * (3 + kPlain + 2)))) return;
  } else {
    gx::skips(kPlain);  // the upper pair
  }

  g::charge(3);
  if (lower == 1) {
    if (!queue(side1 ? 3027 : 3029, kLowerY, kPlainZ, false, plain(kLowerAt + 4 * 3))) return;
    g::charge(2);           // the jump over the other single
    gx::skips(2 + kPlain);  // the other single's test and packet
  } else {
    gx::skips(kPlain + 2);  // the first single and the jump after it
    g::charge(2);
    if (lower == 2) {
      if (!queue(side1 ? 3028 : 3030, kLowerY, kPlainZ, false, plain(kLowerAt + 4 * (3 + kPlain + 2 + 2)))) return;
    } else {
      gx::skips(kPlain);  // the second single
    }
  }

  g::charge(3);
  if (pair == 2) {
    if (!queue(3013, kLowerY, kHighlightZ, false, plain(kPairAt + 4 * 3))) return;
  } else {
    gx::skips(kPlain);  // the highlight
  }
  g::charge(2);
  if (pair == 1 || pair == 2) {
    if (!queue(3016, kLowerY, kPlainZ, false, plain(kPairAt + 4 * (3 + kPlain + 2)))) return;
  } else {
    gx::skips(kPlain);  // the lower pair
  }
  g::charge(1);
  fr.pop();
  g::ret();
}
