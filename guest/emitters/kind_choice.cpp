// The new record's kind: the first word of the emitter's parameter list, a
// band of distances from the view origin, or the emitter's own kind; then the
// kind finish (the DIP switch's kind swaps, the kind table's data word and
// handler, or a release for a kind out of range).
#include "guest/emitters/emitters.h"

namespace emitters {

void first_word_kind() {
  const u32 s = g::r(g::S7);
  g::pc(kFirstWord);
  g::wr16(s + SEQ_PARENT, u16(g::r(g::FP)));
  for (u32 i = 0; i < 3; ++i) g::wr32(s + SEQ_OFFSET + 4 * i, g::rd32(s + SEQ_POS + 4 * i));
  const s32 k = g::rds32(g::rd32(s + EMITTED_PARAMS));
  g::charge(12);
  kind_finish(k);
}

void distance_kind() {
  const u32 s = g::r(g::S7);
  g::pc(kByDistance);
  fs d2[3];
  for (u32 i = 0; i < 3; ++i) {
    const u32 diff = g::rd32(s + SEQ_POS + 4 * i) - g::rd32(kCameraOrigin + 4 * i);
    const s32 d = s32(diff << 8) >> 8;
    const fs f = fs::cvt(d);
    d2[i] = f * f;
  }
  const fs sum = (d2[0] + d2[1]) + d2[2];
  const fs zero = fs::of_bits(0);
  g::charge(36);
  const fs dist = g::lt(sum, zero) ? zero : fs::sqrt(sum);
  s32 k = -1;
  u32 p = g::rd32(s + EMITTED_PARAMS);
  g::charge(6);
  if (g::rds32(p) >= 0) {
    for (;;) {
      g::pc(0x8006C7F0u);
      if (g::le(fs::cvt(g::rds32(p)), dist)) k = g::rds32(p + 4);
      p += 8;
      g::charge(10);
      if (g::rds32(p) < 0) break;
      g::loop(2);
    }
  }
  kind_finish(k);
}

void kind_finish(s32 k) {
  const u32 s = g::r(g::S7);
  g::pc(kKindFinish);
  g::charge(4);
  if (!valid_kind(k)) {
    g::wr16(s + REC_FLAGS, u16(g::rd16(s + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::wr32(s + REC_HANDLER, kEmptyHandler);
    g::charge(6);
    emitter_exit();
    return;
  }
  g::pc(0x8006C85Cu);
  const u32 dip = gx::io_rd16(kDipSwitches);
  if ((dip & kDipKinds) == 0) {
    if (k == 11)
      k = 13;
    else if (k == 403)
      k = 405;
  }
  const u32 e = kind_entry(k);
  g::wr32(s + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::wr32(s + REC_HANDLER, h != 0 ? h : kViewSequence);
  g::charge(20);
  emitter_exit();
}

}  // namespace emitters
