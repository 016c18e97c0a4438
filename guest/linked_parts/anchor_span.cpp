// A model spanned over three anchor records: the part finds its three
// anchors in the object list by their part numbers, publishes their ground
// positions at one common height as points B, A and G, and draws its model
// at their centroid, turned by anchor B's heading and stretched along the
// longest span.
#include "guest/linked_parts/linked_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace linked_parts;

namespace {

constexpr u32 kFrame = 152, kRaSlot = 148, kS0Slot = 144;
constexpr u32 kRotation = 16;  // nine halfwords: the Y rotation
constexpr span_frame kLayout = {40, 56, 72, 88, 104};

// The anchor with part number n, searched from the base record b: a pool
// index, or -2 / -3 (or a negative owner index) when there is none. Each
// record the walk moves past is a pass of the loop at `loop_at`.
s32 find_anchor(s32 b, s16 n, u32 loop_at) {
  const u32 base = pool_record(b);
  const s16 kind = g::rds16(base + REC_KIND);
  g::charge(6);
  s32 i;
  if (kind == 1) {
    g::charge(2);
    if (n == 0) return b;
    i = object_pool::next_index(base);
  } else if (kind == 2) {
    const s32 own = g::rds16(base + PART_OWNER);
    g::charge(4);
    if (n == 0) return own;
    if (!object_pool::in_pool(own)) return -2;  // an owner outside the pool opens no chain
    i = object_pool::next_index(pool_record(own));
    g::charge(4);
  } else {
    g::charge(2);
    return -3;
  }
  g::charge(2);
  if (i < 0) return -2;
  for (;;) {
    const u32 r = pool_record(i);
    g::charge(6);
    if (g::rd16(r + REC_FLAGS) & 1u) return -2;
    const s16 k = g::rds16(r + REC_KIND);
    g::charge(4);
    if (k != 1) {
      g::charge(2);
      if (k != 2) return -3;
      g::charge(3);
      if (g::rds16(r + PART_NO) == n) return i;
    }
    i = object_pool::next_index(r);
    g::charge(2);
    if (i < 0) return -2;
    g::pc(loop_at);
    g::loop(2);
  }
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(8004F074, 8004FB3C) {
  const u32 part = g::r(g::A0);
  gx::frame fr(kFrame, int(kRaSlot));
  fr.keep(g::S0, kS0Slot);
  const u32 sp = fr.sp();
  g::charge(3);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(10);

  // Flags: the part's own bits first, then the owner's and the parent's.
  const u16 merged =
      linked ? object_pool::merge_part_flags(
                   part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : u16(0x8000u);
  g::charge(12);
  const u32 blk = g::rd32(part + SPAN_ANCHORS);
  g::charge(3);
  bool go = !(merged & 0x8000u) && blk != 0;

  // Anchors B, A and G: ground positions into the points.
  struct anchor {
    u32 number, point, loop_at;
  };
  static constexpr anchor kAnchors[3] = {
      {4, kPointSlot3, 0x8004F224u}, {6, kPointSlot1, 0x8004F3DCu}, {8, kPointSlot2, 0x8004F538u}};
  for (u32 a = 0; go && a < 3; ++a) {
    const s32 found = find_anchor(g::rds16(part + REC_INDEX), g::rds16(blk + kAnchors[a].number), kAnchors[a].loop_at);
    g::charge(2);
    if (found < 0) {
      go = false;
      break;
    }
    const u32 rec = pool_record(found);
    g::wr32(kAnchors[a].point, g::rd32(rec + PART_POS));
    g::wr32(kAnchors[a].point + 8, g::rd32(rec + PART_POS + 8));
    g::charge(8);
    if (a == 0) {
      // The Y rotation by anchor B's heading.
      const s32 ay = g::rds16(rec + PART_ANGLES + 2);
      const s32 s = sine(ay), c = cosine(ay);
      const u32 r = sp + kRotation;
      const s32 m[9] = {c, 0, -s, 0, 16384, 0, s, 0, c};
      for (u32 k = 0; k < 9; ++k) g::wr16(r + 2 * k, u16(m[k]));
      g::charge(22);
    }
  }

  if (go) {
    // One height for all three points.
    const bool alt = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
    u32 y;
    g::charge(4);
    if (alt) {
      y = g::rd32(owner + OBJ_ALT_HEIGHT);
    } else {
      y = g::rd32(blk);
      g::charge(3);
      if (y == 0) y = g::rd32(owner + OBJ_WORLD_POS + 4);
    }
    g::wr32(kPointSlot3 + 4, y);
    g::wr32(kPointSlot1 + 4, y);
    g::wr32(kPointSlot2 + 4, y);
    g::charge(5);

    const s32 model = g::rds16(part + PART_MODEL);
    g::charge(3);
    if (model >= 128) {
      g::charge(3);
      if (!(g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW)) {
        if (!span_stage(sp, kLayout, kSpanAnchors, model, sp + kRotation, 0x8004F6A0u, 0x8004FAE0u)) return;
      }
    }
  }
  fr.restore(g::S0, kS0Slot);
  g::charge(1);
  fr.pop();
  g::ret();
}
