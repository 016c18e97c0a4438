// Kind blocks that make the new record the first of a group: each entry of
// the emitter's parameter list gives a kind, an offset, a scale, a velocity
// and a width; the first describes the new record, each further one a child
// record made as a copy of it. Every record carries the block's group level.
#include "guest/emitters/emitters.h"

namespace emitters {

namespace {

constexpr u32 kEntryWords = 9;

// Kind table data word and (follow-up) handler of kind k into record c; the
// follow-up map is called from `at`. False while an unwind passes.
bool take_kind(u32 c, s32 k, u32 at) {
  const u32 e = kind_entry(k);
  g::wr32(c + SEQ_TABLE, g::rd32(e));
  const u32 h = g::rd32(e + 4);
  g::wr32(c + REC_HANDLER, h != 0 ? h : kViewSequence);
  g::charge(10);
  if (!gx::call1(kCounterpart, at, g::rd32(c + REC_HANDLER))) return false;
  g::pc(at + 8);
  g::wr32(c + REC_HANDLER, g::r(g::V0));
  g::charge(1);
  return true;
}

// Scale, velocity, width and group level of entry q into record c.
void take_values(u32 c, u32 q, u32 level) {
  u32 scale = 2u * g::rd32(q + 16);
  if (s32(scale) <= 0) scale = 0x4000u;
  if (s32(scale) >= 0x7FFF) scale = 0x7FFFu;
  g::wr32(c + SEQ_PARAM, scale);
  for (u32 i = 0; i < 3; ++i) g::wr32(c + EMITTED_VEL + 4 * i, g::rd32(q + 20 + 4 * i));
  g::wr16(c + EMITTED_GROUP_W, u16(2u * g::rd32(q + 32)));
  g::wr16(c + EMITTED_GROUP_A, u16(level));
  g::wr16(c + EMITTED_GROUP_B, u16(level));
  g::charge(24);
}

}  // namespace

void spawn_group(u32 level) {
  const u32 base = kGroup1 + kGroupStride * (level - 1);
  const u32 r = g::r(g::S7);
  g::pc(base);
  const s32 k = g::rds32(g::rd32(r + EMITTED_PARAMS));
  g::charge(6);
  if (!valid_kind(k)) {
    g::wr16(r + REC_FLAGS, u16(g::rd16(r + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::wr32(r + REC_HANDLER, kEmptyHandler);
    g::charge(6);
    emitter_exit();
    return;
  }
  if (!take_kind(r, k, base + 0x34u)) return;
  const u32 p = g::rd32(r + EMITTED_PARAMS);
  const u32 sp = g::r(g::SP);
  for (u32 i = 0; i < 3; ++i) g::wr32(sp + kScratch + 4 * i, g::rd32(p + 4 + 4 * i));
  g::charge(8);
  take_values(r, p, level);

  for (u32 q = p + 4 * kEntryWords;; q += 4 * kEntryWords) {
    g::pc(base + 0xB0u);
    const s32 ck = g::rds32(q);
    g::charge(4);
    if (!valid_kind(ck)) break;
    if (!g::call(kAlloc, base + 0xC0u)) return;
    g::pc(base + 0xC8u);
    const s32 n = g::rs(g::V0);
    g::charge(2);
    if (!object_pool::in_pool(n)) break;  // a full pool (or an answer outside it)
    const u32 c = record(n);
    g::wr16(c + REC_INDEX, u16(n));
    g::wr16(c + REC_FLAGS, object_pool::RECF_DEFERRED);
    g::wr16(c + REC_KIND, u16(object_pool::KIND_TYPED));
    for (u32 o = 14; o <= 20; o += 2) g::wr16(c + o, 0);
    for (u32 o = 24; o < 176; o += 4) g::wr32(c + o, g::rd32(r + o));
    g::charge(12 + 38 * 4);
    const s32 kq = g::rds32(q);
    if (!take_kind(c, kq, base + 0x150u)) return;
    for (u32 i = 0; i < 3; ++i) g::wr32(c + SEQ_POS + 4 * i, g::rd32(c + SEQ_POS + 4 * i) + g::rd32(q + 4 + 4 * i));
    g::charge(12);
    take_values(c, q, level);
    g::loop(2);
  }
  group_end();
}

// The common end of the four blocks: the new record moved by the group offset.
void group_end() {
  const u32 r = g::r(g::S7), sp = g::r(g::SP);
  g::pc(kGroupEnd);
  for (u32 i = 0; i < 3; ++i)
    g::wr32(r + SEQ_POS + 4 * i, g::rd32(r + SEQ_POS + 4 * i) + g::rd32(sp + kScratch + 4 * i));
  g::charge(12);
  emitter_exit();
}

}  // namespace emitters
