// The key-list handler that draws its model at the view origin plus its own
// offset from the view origin scaled by a constant, with 31/32 of its draw
// parameter: bursts that keep their size against the scenery.
#include "guest/keyed_drawn_spawns/keyed_drawn_spawns.h"

using namespace keyed_drawn_spawns;

// a0 = the drawn record.
GUEST_ROUTINE(800E1640, 800E17CC) {
  using g::fs;
  gx::frame fr(40, 32);
  fr.keep(g::S0, 28);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  g::charge(5);
  // Key-list walk: waiting, the current entry, the end of the list.
  const s16 n = g::rds16(rec + SEQ_FRAME);
  const u32 list = g::rd32(rec + SEQ_TABLE);
  g::charge(6);
  s32 k = -1;
  if (n < step_start(list, 0)) {
    g::charge(4);
    if (!paused()) g::wr16(rec + SEQ_FRAME, u16(n + 1));
  } else {
    k = find_step(rec, list);
    if (k < 0) {
      mark_release(rec);
      g::charge(4);
    } else {
      g::charge(3);
      if (!paused()) {
        count_frame(rec);
        g::charge(3);
      }
    }
  }
  if (k >= 0) {
    // The drawing position, per axis: origin + (position - origin) x scale.
    const u32 block = fr.sp() + 16;
    const fs scale = g::rdf(kViewScale);
    for (u32 j = 0; j < 3; ++j) {
      g::pc(0x800E16F0u + 0x20u * j);
      const s32 origin = g::rds32(kCameraOrigin + 4 * j);
      const fs d = fs::cvt(s32(g::rd32(rec + SEQ_POS + 4 * j) - u32(origin)));
      const fs o = fs::cvt(origin);
      const fs t = d * scale;
      g::wr32(block + 4 * j, u32(fs::trunc(o + t)));
      g::charge(12);
    }
    // 31/32 of the whole parameter word, rounded down.
    const s32 p = s32(u32(g::rd32(rec + SEQ_PARAM)) * 15872u) >> 14;
    g::charge(8);
    g::pc(0x800E17A8u);
    if (!gx::call4(kModelPacketParam, 0x800E17A8u, u32(s32(step_model(list, k))), block, rec + SEQ_MATRIX, u32(p)))
      return;
  }
  g::pc(0x800E17B4u);
  fr.restore(g::S0, 28);
  g::charge(4);
  fr.pop();
  g::ret();
}
