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

// The words of the steps. The split between the steps is an estimate, each
// step holding in proportion its share of the words the range holds beyond
// the named steps, by where those words lie: the three search loops branch
// back at given addresses, so each stretch up to a branch back, and the
// stretch after the last, holds its own steps' words and its share (43, 39,
// 38 and 60). The steps: the frame 5, the part's links 17, the flags 21,
// the block's test 5; each anchor's search (its base, its kind-1 start,
// its kind-2 start and walk start, its other kind, its first index's test;
// the walk's pass: the flag, the kind, the part's kind, its number, the
// next index and the branch back 2), its found test and its point; anchor
// B's rotation 36; the common height 12, its block word 9 and its stores
// 15; the draw gates 9 each; the leave 5.
struct search_words {
  int base, kind1, kind2, kind2_walk, other, first, flag, kind, part_kind, number, next;
  static constexpr int back = 2;
  constexpr int pass() const { return flag + kind + part_kind + number + next + back; }
  constexpr int total() const { return base + kind1 + kind2 + kind2_walk + other + first + pass(); }
};
struct anchor_words {
  search_words search;
  int found, point;
  constexpr int total() const { return search.total() + found + point; }
};
constexpr anchor_words kAnchorB = {{10, 3, 7, 6, 3, 3, 10, 7, 3, 5, 3}, 3, 13};
constexpr anchor_words kAnchorA = {{9, 3, 6, 6, 3, 3, 9, 6, 3, 5, 3}, 4, 14};
constexpr anchor_words kAnchorG = {{11, 4, 7, 7, 4, 4, 11, 7, 4, 5, 3}, 6, 24};
constexpr int kEntry = 5, kLinks = 17, kFlags = 21, kBlock = 5, kRotationWords = 36;
constexpr int kHeight = 12, kBlockWord = 9, kHeightStores = 15, kGate = 9, kLeave = 5;

// The anchor with part number n, searched from the base record b: a pool
// index, or -2 / -3 (or a negative owner index) when there is none. Each
// record the walk moves past is a pass of the loop at `loop_at`.
s32 find_anchor(s32 b, s16 n, u32 loop_at, const search_words& w) {
  const int pass = w.pass();
  const u32 base = pool_record(b);
  const s16 kind = g::rds16(base + REC_KIND);
  g::charge(w.base);
  s32 i;
  if (kind == 1) {
    g::charge(w.kind1);
    gx::skips(w.kind2 + w.kind2_walk + w.other);  // the other kinds
    if (n == 0) {
      gx::skips(w.first + pass);  // the walk
      return b;
    }
    i = object_pool::next_index(base);
  } else if (kind == 2) {
    const s32 own = g::rds16(base + PART_OWNER);
    g::charge(w.kind2);
    gx::skips(w.kind1 + w.other);  // the other kinds
    if (n == 0 || !object_pool::in_pool(own)) {
      gx::skips(w.kind2_walk + w.first + pass);  // the walk
      if (n == 0) return own;
      return -2;  // an owner outside the pool opens no chain
    }
    i = object_pool::next_index(pool_record(own));
    g::charge(w.kind2_walk);
  } else {
    g::charge(w.other);
    gx::skips(w.kind1 + w.kind2 + w.kind2_walk + w.first + pass);  // the other kinds and the walk
    return -3;
  }
  g::charge(w.first);
  if (i < 0) {
    gx::skips(pass);  // the walk
    return -2;
  }
  // The pass that leaves the walk, marked so that the next search's walk
  // is a loop of its own.
  auto left = [pass](s32 v) {
    gx::pass_end(false, 0, pass);
    return v;
  };
  for (;;) {
    const u32 r = pool_record(i);
    g::charge(w.flag);
    if (g::rd16(r + REC_FLAGS) & 1u) {
      gx::skips(pass - w.flag);  // the rest of the pass
      return left(-2);
    }
    const s16 k = g::rds16(r + REC_KIND);
    g::charge(w.kind);
    if (k != 1) {
      g::charge(w.part_kind);
      if (k != 2) {
        gx::skips(w.number + w.next + w.back);  // the rest of the pass
        return left(-3);
      }
      g::charge(w.number);
      if (g::rds16(r + PART_NO) == n) {
        gx::skips(w.next + w.back);  // the rest of the pass
        return left(i);
      }
    } else {
      gx::skips(w.part_kind + w.number);  // the part's tests
    }
    i = object_pool::next_index(r);
    g::charge(w.next);
    if (i < 0) {
      gx::skips(w.back);  // the branch back
      return left(-2);
    }
    g::pc(loop_at);
    gx::loop_pass(w.back, pass);
  }
}

// The stretches up to each search's branch back and its delay slot hold
// their steps' words.
static_assert(kEntry + kLinks + kFlags + kBlock + kAnchorB.search.total() == gx::words(0x8004F074u, 0x8004F228u));
static_assert(kAnchorB.found + kAnchorB.point + kRotationWords + kAnchorA.search.total() ==
              gx::words(0x8004F22Cu, 0x8004F3E0u));
static_assert(kAnchorA.found + kAnchorA.point + kAnchorG.search.total() == gx::words(0x8004F3E4u, 0x8004F53Cu));

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(8004F074, 8004FB3C) {
  const u32 part = g::r(g::A0);
  gx::frame fr(kFrame, int(kRaSlot));
  fr.keep(g::S0, kS0Slot);
  const u32 sp = fr.sp();
  g::charge(kEntry);
  const int after_block = kAnchorB.total() + kRotationWords + kAnchorA.total() + kAnchorG.total() + kHeight +
                          kBlockWord + kHeightStores + 2 * kGate + span_words();
  auto leave = [&] {
    fr.restore(g::S0, kS0Slot);
    g::charge(kLeave);
    fr.pop();
    g::ret();
  };
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(kLinks);
  if (!linked) {
    gx::skips(kFlags + kBlock + after_block);  // the flags and the rest
    return leave();
  }

  // Flags: the part's own bits first, then the owner's and the parent's.
  const u16 merged = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  if (merged & 0x8000u) {
    gx::skips(kBlock + after_block);  // the rest
    return leave();
  }
  const u32 blk = g::rd32(part + SPAN_ANCHORS);
  g::charge(kBlock);
  if (blk == 0) {
    gx::skips(after_block);  // the anchors and the span
    return leave();
  }

  // Anchors B, A and G: ground positions into the points.
  struct anchor {
    u32 number, point, loop_at;
    const anchor_words* words;
  };
  static constexpr anchor kAnchors[3] = {{4, kPointSlot3, 0x8004F224u, &kAnchorB},
                                         {6, kPointSlot1, 0x8004F3DCu, &kAnchorA},
                                         {8, kPointSlot2, 0x8004F538u, &kAnchorG}};
  int ahead = after_block;  // the words from this anchor's search on
  for (u32 a = 0; a < 3; ++a) {
    const anchor_words& w = *kAnchors[a].words;
    const s32 found =
        find_anchor(g::rds16(part + REC_INDEX), g::rds16(blk + kAnchors[a].number), kAnchors[a].loop_at, w.search);
    g::charge(w.found);
    ahead -= w.search.total() + w.found;
    if (found < 0) {
      gx::skips(ahead);  // the rest
      return leave();
    }
    const u32 rec = pool_record(found);
    g::wr32(kAnchors[a].point, g::rd32(rec + PART_POS));
    g::wr32(kAnchors[a].point + 8, g::rd32(rec + PART_POS + 8));
    g::charge(w.point);
    ahead -= w.point;
    if (a == 0) {
      // The Y rotation by anchor B's heading.
      const s32 ay = g::rds16(rec + PART_ANGLES + 2);
      const s32 s = sine(ay), c = cosine(ay);
      const u32 r = sp + kRotation;
      const s32 m[9] = {c, 0, -s, 0, 16384, 0, s, 0, c};
      for (u32 k = 0; k < 9; ++k) g::wr16(r + 2 * k, u16(m[k]));
      g::charge(kRotationWords);
      ahead -= kRotationWords;
    }
  }

  // One height for all three points.
  const bool alt = (g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
  u32 y;
  g::charge(kHeight);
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
