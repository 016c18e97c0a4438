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
// The steps fall 180 words short of the range: an estimate, charged with
// the common height.
constexpr int kAnchorSpanExtra = 180;

// The words of the steps. The split between the steps is an estimate: the
// search's base 6, its kind-1 start 2, its kind-2 start 4 and walk start 4,
// its other kind 2 and its first index's test 2; the walk's pass 19 (the
// flag 6, the kind 4, the part's kind 2, its number 3, the next index 2 and
// the branch back 2); each anchor's test 2 and its point 8, anchor B's
// rotation 22; the common height 4, its block word 3 and its stores 5; the
// draw gates 3 each.
enum : int {
  kSearchBase = 6,
  kKind1 = 2,
  kKind2 = 4,
  kKind2Walk = 4,
  kOtherKind = 2,
  kFirstTest = 2,
  kWalkFlag = 6,
  kWalkKind = 4,
  kWalkPartKind = 2,
  kWalkNumber = 3,
  kWalkNext = 2,
  kWalkBack = 2,
  kPass = kWalkFlag + kWalkKind + kWalkPartKind + kWalkNumber + kWalkNext + kWalkBack,
  kSearch = kSearchBase + kKind1 + kKind2 + kKind2Walk + kOtherKind + kFirstTest + kPass,
  kFoundTest = 2,
  kPoint = 8,
  kAnchor = kSearch + kFoundTest + kPoint,
  kRotationWords = 22,
  kHeight = 4,
  kBlockWord = 3,
  kHeightStores = 5,
  kGate = 3,
};

// The anchor with part number n, searched from the base record b: a pool
// index, or -2 / -3 (or a negative owner index) when there is none. Each
// record the walk moves past is a pass of the loop at `loop_at`.
s32 find_anchor(s32 b, s16 n, u32 loop_at) {
  const u32 base = pool_record(b);
  const s16 kind = g::rds16(base + REC_KIND);
  g::charge(kSearchBase);
  s32 i;
  if (kind == 1) {
    g::charge(kKind1);
    gx::skips(kKind2 + kKind2Walk + kOtherKind);  // the other kinds
    if (n == 0) {
      gx::skips(kFirstTest + kPass);  // the walk
      return b;
    }
    i = object_pool::next_index(base);
  } else if (kind == 2) {
    const s32 own = g::rds16(base + PART_OWNER);
    g::charge(kKind2);
    gx::skips(kKind1 + kOtherKind);  // the other kinds
    if (n == 0 || !object_pool::in_pool(own)) {
      gx::skips(kKind2Walk + kFirstTest + kPass);  // the walk
      if (n == 0) return own;
      return -2;  // an owner outside the pool opens no chain
    }
    i = object_pool::next_index(pool_record(own));
    g::charge(kKind2Walk);
  } else {
    g::charge(kOtherKind);
    gx::skips(kKind1 + kKind2 + kKind2Walk + kFirstTest + kPass);  // the other kinds and the walk
    return -3;
  }
  g::charge(kFirstTest);
  if (i < 0) {
    gx::skips(kPass);  // the walk
    return -2;
  }
  // The pass that leaves the walk, marked so that the next search's walk
  // is a loop of its own.
  auto left = [](s32 v) {
    gx::pass_end(false, 0, kPass);
    return v;
  };
  for (;;) {
    const u32 r = pool_record(i);
    g::charge(kWalkFlag);
    if (g::rd16(r + REC_FLAGS) & 1u) {
      gx::skips(kPass - kWalkFlag);  // the rest of the pass
      return left(-2);
    }
    const s16 k = g::rds16(r + REC_KIND);
    g::charge(kWalkKind);
    if (k != 1) {
      g::charge(kWalkPartKind);
      if (k != 2) {
        gx::skips(kWalkNumber + kWalkNext + kWalkBack);  // the rest of the pass
        return left(-3);
      }
      g::charge(kWalkNumber);
      if (g::rds16(r + PART_NO) == n) {
        gx::skips(kWalkNext + kWalkBack);  // the rest of the pass
        return left(i);
      }
    } else {
      gx::skips(kWalkPartKind + kWalkNumber);  // the part's tests
    }
    i = object_pool::next_index(r);
    g::charge(kWalkNext);
    if (i < 0) {
      gx::skips(kWalkBack);  // the branch back
      return left(-2);
    }
    g::pc(loop_at);
    gx::loop_pass(kWalkBack, kPass);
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
  const int after_block =
      3 * kAnchor + kRotationWords + kAnchorSpanExtra + kHeight + kBlockWord + kHeightStores + 2 * kGate + span_words();
  auto leave = [&] {
    fr.restore(g::S0, kS0Slot);
    g::charge(1);
    fr.pop();
    g::ret();
  };
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(10);
  if (!linked) {
    gx::skips(12 + 3 + after_block);  // the flags and the rest
    return leave();
  }

  // Flags: the part's own bits first, then the owner's and the parent's.
  const u16 merged = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(12);
  if (merged & 0x8000u) {
    gx::skips(3 + after_block);  // the rest
    return leave();
  }
  const u32 blk = g::rd32(part + SPAN_ANCHORS);
  g::charge(3);
  if (blk == 0) {
    gx::skips(after_block);  // the anchors and the span
    return leave();
  }

  // Anchors B, A and G: ground positions into the points.
  struct anchor {
    u32 number, point, loop_at;
  };
  static constexpr anchor kAnchors[3] = {
      {4, kPointSlot3, 0x8004F224u}, {6, kPointSlot1, 0x8004F3DCu}, {8, kPointSlot2, 0x8004F538u}};
  for (u32 a = 0; a < 3; ++a) {
    const s32 found = find_anchor(g::rds16(part + REC_INDEX), g::rds16(blk + kAnchors[a].number), kAnchors[a].loop_at);
    g::charge(kFoundTest);
    if (found < 0) {
      gx::skips(after_block - int(a + 1) * kAnchor + kPoint - (a == 0 ? 0 : kRotationWords));  // the rest
      return leave();
    }
    const u32 rec = pool_record(found);
    g::wr32(kAnchors[a].point, g::rd32(rec + PART_POS));
    g::wr32(kAnchors[a].point + 8, g::rd32(rec + PART_POS + 8));
    g::charge(kPoint);
    if (a == 0) {
      // The Y rotation by anchor B's heading.
      const s32 ay = g::rds16(rec + PART_ANGLES + 2);
      const s32 s = sine(ay), c = cosine(ay);
      const u32 r = sp + kRotation;
      const s32 m[9] = {c, 0, -s, 0, 16384, 0, s, 0, c};
      for (u32 k = 0; k < 9; ++k) g::wr16(r + 2 * k, u16(m[k]));
      g::charge(kRotationWords);
    }
  }

  // One height for all three points.
  const bool alt = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
  u32 y;
  g::charge(kHeight + kAnchorSpanExtra);
  if (alt) {
    y = g::rd32(owner + OBJ_ALT_HEIGHT);
    gx::skips(kBlockWord);  // the block's height
  } else {
    y = g::rd32(blk);
    g::charge(kBlockWord);
    if (y == 0) y = g::rd32(owner + OBJ_WORLD_POS + 4);
  }
  g::wr32(kPointSlot3 + 4, y);
  g::wr32(kPointSlot1 + 4, y);
  g::wr32(kPointSlot2 + 4, y);
  g::charge(kHeightStores);

  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(kGate);
  if (model >= 128) {
    g::charge(kGate);
    if (!(g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW)) {
      if (!span_stage(sp, kLayout, kSpanAnchors, model, sp + kRotation, {0x8004FAE0u, 0x8004FAF0u})) return;
    } else {
      gx::skips(span_words());  // the span
    }
  } else {
    gx::skips(kGate + span_words());  // the span
  }
  leave();
}
