// Drawing of a placed model group of the view tools: the group's 18-byte
// placement records in the data ROM, each selecting its rotation order and,
// for model numbers of 128 and above, drawn at its 24-bit position with its
// three angles.
#include "guest/view_tools/view_tools.h"

using namespace view_tools;

namespace {

constexpr u32 kFrame = 104;
constexpr u32 kRaSlot = 100;

// A 24-bit big-endian signed value: three bytes as the top of a word,
// shifted right arithmetically by 8.
s32 read24(u32 at) {
  const u32 b0 = g::rd8(at), b1 = g::rd8(at + 1), b2 = g::rd8(at + 2);
  return s32((b0 << 24) | (b1 << 16) | (b2 << 8)) >> 8;
}

}  // namespace

// a0 = group index (-1 or out of range: nothing). The split of the 120
// words is an estimate: the frame and the sign's test 16, the count's test
// 4, the group's table and the count 10, a record's pass 60 (its loads 39
// and the selector's limit 1, the rotation's call 3, the model's test 5, the
// draw 9: the stack words 3 and the call 6, the step and the branch back 3),
// the reloads 12 and the return 2; the 16 words the steps so split leave
// over are charged on every path, 5 with the frame and 11 with the reloads.
// A group out of range goes to the reloads.
GUEST_ROUTINE(8002AD74, 8002AF50) {
  constexpr int kDraw = 3 + 6, kPass = 39 + 1 + 3 + 5 + kDraw + 3, kGroup = 10 + kPass;
  gx::frame fr(kFrame, kRaSlot);
  const s32 group = g::rs(g::A0);
  g::charge(16 + 5);
  bool outside = group < 0;
  if (outside) {
    gx::skips(4);  // the count's test
  } else {
    g::charge(4);
    outside = group >= g::rds32(kGroupCount);
  }
  if (outside) {
    gx::skips(kGroup);  // the group's records
    g::charge(12 + 11);
    fr.pop();
    g::ret();
    return;
  }
  const u32 p = g::rd32(kGroupTable + 4u * u32(group));
  const s32 n = g::rds16(p);
  g::charge(10);
  if (n <= 0) gx::skips(kPass);  // the records' loop
  if (n > 0) {
    u32 rec = p + 2;
    for (s32 count = 0; count < n;) {
      const u16 model = g::rd16(rec);
      u32 sel = g::rd8(rec + 2);
      if (sel >= 6) {
        sel = 0;
        g::charge(1);
      } else {
        gx::skips(1);  // the selector's limit
      }
      const s32 x = read24(rec + 3), y = read24(rec + 6), z = read24(rec + 9);
      const u16 ax = g::rd16(rec + 12), ay = g::rd16(rec + 14), az = g::rd16(rec + 16);
      rec += 18;
      g::charge(39);
      if (!gx::call_args(kRotationSelect, 0x8002AEA4u, 1, sel)) return;
      ++count;
      g::charge(5);
      if (s16(model) >= 128) {
        stack_args({half(ax), half(ay), half(az)});
        if (!gx::call4(kModelDraw, 0x8002AEDCu, half(model), u32(x), u32(y), u32(z))) return;
      } else {
        gx::skips(kDraw);  // the draw
      }
      gx::pass_end(count < n, 3, kPass);
    }
  }
  g::charge(12 + 11);
  fr.pop();
  g::ret();
}
