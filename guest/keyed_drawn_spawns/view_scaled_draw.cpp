// The key-list handler that draws its model at the view origin plus its own
// offset from the view origin scaled by a constant, with 31/32 of its draw
// parameter: bursts that keep their size against the scenery.
#include "guest/keyed_drawn_spawns/keyed_drawn_spawns.h"

using namespace keyed_drawn_spawns;

// a0 = the drawn record.
// 100 words: the split between the steps is an estimate (only the range is
// given): the frame and the record (5), the walk's reads and first test (6),
// the waiting count (4: the pause's test 3, the store 1), a pass of the
// search (10), the release (4), the count (6: the pause's test 3, the count
// 3), the drawing position (45: its set-up 9, 12 an axis), the parameter
// (8), the draw's moves and pair (6), the frame's release (4) and the
// return's pair.
GUEST_ROUTINE(800E1640, 800E17CC) {
  using g::fs;
  constexpr int kPass = 10, kWaiting = 4, kRelease = 4, kCount = 6, kDraw = 9 + 3 * 12 + 8 + 6;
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
    gx::skips(kPass + kRelease + kCount + kDraw);  // the search, the release, the count and the draw
    g::charge(3);
    if (!paused()) {
      g::wr16(rec + SEQ_FRAME, u16(n + 1));
      g::charge(1);
    } else {
      gx::skips(1);  // the store
    }
  } else {
    gx::skips(kWaiting);  // the waiting count
    k = find_step(rec, list, kPass);
    if (k < 0) {
      gx::skips(kPass - 3 + kCount + kDraw);  // the rest of the pass, the count and the draw
      mark_release(rec);
      g::charge(4);
    } else {
      gx::skips(kPass - 9 + kRelease);  // the rest of the pass, the release
      g::charge(3);
      if (!paused()) {
        count_frame(rec);
        g::charge(3);
      } else {
        gx::skips(3);  // the count
      }
    }
  }
  if (k >= 0) {
    // The drawing position, per axis: origin + (position - origin) x scale.
    const u32 block = fr.sp() + 16;
    const fs scale = g::rdf(kViewScale);
    g::charge(9);
    for (u32 j = 0; j < 3; ++j) {
      g::pc(0x800E16F0u + 0x30u * j);  // each axis's 12 words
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
    g::pc(0x800E17A0u);
    if (!gx::call4(kModelPacketParam, 0x800E17B0u, u32(s32(step_model(list, k))), block, rec + SEQ_MATRIX, u32(p)))
      return;
  }
  g::pc(0x800E17B8u);
  fr.restore(g::S0, 28);
  g::charge(4);
  fr.pop();
  g::ret();
}
