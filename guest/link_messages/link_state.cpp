// The program's link stamp, made once from its build date and time, which the
// two cabinets compare before they decode each other's frames; the queries
// of the other cabinet's frame age that the game reads while the link is up;
// and three empty routines reached only through pointers in guest data.
#include "guest/link_messages/link_messages.h"

using namespace link_messages;

namespace {

// Two ASCII digits at `at` as a number, -1 unless both are digits (the
// second is not read when the first is none). Its words (an estimate): each
// digit's test 4 and its exit with -1 2, the number 4; a path passes over
// the exits it does not take and the steps after the one it takes.
s32 two_digits(u32 at) {
  const u32 d1 = u32(g::rd8(at)) - 0x30u;
  g::charge(4);
  if (d1 > 9) {
    g::charge(2);
    gx::skips(4 + 2 + 4);  // the second digit's test and exit, the number
    return -1;
  }
  const u32 d2 = u32(g::rd8(at + 1)) - 0x30u;
  g::charge(4);
  if (d2 > 9) {
    g::charge(2);
    gx::skips(2 + 4);  // the first digit's exit, the number
    return -1;
  }
  g::charge(4);
  gx::skips(2 + 2);  // the two exits
  return s32(d1 * 10 + d2);
}

struct stamp_field {
  u32 offset;
  s32 bias;   // subtracted before the product
  u32 scale;  // seconds per unit
};
constexpr stamp_field kFields[] = {
    {0, 0, 32140800u},  // year of 372 days
    {3, 1, 2678400u},   // month of 31 days
    {6, 1, 86400u},     // day
    {14, 0, 3600u},     // hour
    {17, 0, 60u},       // minute
    {20, 0, 1u},        // second
};

// The value of the link-age query.
u32 link_age() {
  g::charge(4);
  if (g::rds32(kLinkTimeout) <= 0) {
    gx::skips(2);  // the age's load (the split is an estimate)
    return 0;
  }
  g::charge(2);
  return g::rd16(kInAge);
}

}  // namespace

// This cabinet's stamp in seconds from the date-time text; the other
// cabinet's stamp and side values start unknown. No field is range-checked
// and the sum wraps in 32 bits. The steps' estimates hold the 5 words of the
// range that no step names by their shares in proportion to their words:
// one word to each of the first five fields' products, the largest steps.
GUEST_ROUTINE(800AAB70, 800AADE8) {
  bool first = true;
  for (const stamp_field& f : kFields) {
    const s32 v = two_digits(kDateText + f.offset);
    const u32 term = u32(v - f.bias) * f.scale;
    g::charge(f.scale == 1 ? 2 : 7);  // the product
    g::wr32(kLinkStamp, first ? term : g::rd32(kLinkStamp) + term);
    g::charge(3);
    first = false;
  }
  g::wr32(kPeerStamp, 0);
  g::wr32(kPeerSide, 0xFFFFFFFFu);
  g::wr32(kPeerSetting, 0xFFFFFFFFu);
  g::charge(6);
  g::ret();
}

// Three empty routines.
GUEST_ROUTINE(800AADEC, 800AADF0) { g::ret(); }
GUEST_ROUTINE(800AADF4, 800AADF8) { g::ret(); }
GUEST_ROUTINE(800AADFC, 800AAE00) { g::ret(); }

// v0 = the age in frames of the other cabinet's latest frame while the link
// is up, else 0.
GUEST_ROUTINE(800AAE04, 800AAE20) {
  g::pc(0x800AAE04u);
  g::r(g::V0, link_age());
  g::ret();
}

// v0 = 1 when the link age has dropped below its value at the last send step
// (a new frame came in, or the link went down).
GUEST_ROUTINE(800AAE24, 800AAE44) {
  g::pc(0x800AAE24u);
  const s32 age = s32(link_age());
  g::r(g::V0, age < g::rds32(kAgeMark) ? 1u : 0u);
  g::charge(1);
  g::ret();
}
