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

// The steps laid out in their order. The split between the steps is an
// estimate, laid out over the stretches that end at the three search
// loops' branch backs (given addresses): each stretch holds its own steps'
// words and its share (43, 39, 38), written into its steps' words, and the
// stretch after the last (60) holds anchor G's found test and point and
// the steps after them. The steps: the frame 5, the part's links 17, the
// flags 21, the block's test 5; each anchor's search (its base, its kind-1
// start, its kind-2 start and walk start, its other kind, its first
// index's test; the walk's pass: the flag, the kind, the part's kind, its
// number, the next index and the branch back 2), then its found test and
// its point; anchor B's rotation 36; the common height 12, its block word
// 9 and its stores 15; the draw gates 9 each; the leave 5.
constexpr gx::step kSearchB[] = {
    {.name = "base", .words = 10},      {.name = "kind1", .words = 3}, {.name = "kind2", .words = 7},
    {.name = "kind2_walk", .words = 6}, {.name = "other", .words = 3}, {.name = "first", .words = 3},
    {.name = "flag", .words = 10},      {.name = "kind", .words = 7},  {.name = "part_kind", .words = 3},
    {.name = "number", .words = 5},     {.name = "next", .words = 3},  {.name = "back", .fixed = 2},
};
constexpr gx::step kSearchA[] = {
    {.name = "base", .words = 9},       {.name = "kind1", .words = 3}, {.name = "kind2", .words = 6},
    {.name = "kind2_walk", .words = 6}, {.name = "other", .words = 3}, {.name = "first", .words = 3},
    {.name = "flag", .words = 9},       {.name = "kind", .words = 6},  {.name = "part_kind", .words = 3},
    {.name = "number", .words = 5},     {.name = "next", .words = 3},  {.name = "back", .fixed = 2},
};
constexpr gx::step kSearchG[] = {
    {.name = "base", .words = 11},      {.name = "kind1", .words = 4}, {.name = "kind2", .words = 7},
    {.name = "kind2_walk", .words = 7}, {.name = "other", .words = 4}, {.name = "first", .words = 4},
    {.name = "flag", .words = 11},      {.name = "kind", .words = 7},  {.name = "part_kind", .words = 4},
    {.name = "number", .words = 5},     {.name = "next", .words = 3},  {.name = "back", .fixed = 2},
};
// Up to anchor B's branch back, up to anchor A's, up to anchor G's.
constexpr gx::step kToBSteps[] = {
    {.name = "entry", .words = 5},
    {.name = "links", .words = 17},
    {.name = "flags", .words = 21},
    {.name = "block", .words = 5},
    {.part = kSearchB},
};
constexpr gx::step kToASteps[] = {
    {.name = "found", .words = 3},
    {.name = "point", .words = 13},
    {.name = "rotation", .words = 36},
    {.part = kSearchA},
};
constexpr gx::step kToGSteps[] = {
    {.name = "found", .words = 4},
    {.name = "point", .words = 14},
    {.part = kSearchG},
};
constexpr gx::layout kToB = gx::lay_out({.first = 0x8004F074u, .last = 0x8004F228u}, kToBSteps);
constexpr gx::layout kToA = gx::lay_out({.first = 0x8004F22Cu, .last = 0x8004F3E0u}, kToASteps);
constexpr gx::layout kToG = gx::lay_out({.first = 0x8004F3E4u, .last = 0x8004F53Cu}, kToGSteps);
constexpr gx::laid<kToB> to_b;
constexpr gx::laid<kToA> to_a;
constexpr gx::laid<kToG> to_g;
// After anchor G's branch back.
constexpr int kFoundG = 6, kPointG = 24;
constexpr int kHeight = 12, kBlockWord = 9, kHeightStores = 15, kGate = 9, kLeave = 5;

// The anchor with part number n, searched from the base record b by the
// search laid in L: a pool index, or -2 / -3 (or a negative owner index)
// when there is none. Each record the walk moves past is a pass of the loop
// at `loop_at`.
template <const gx::layout& L>
s32 find_anchor(s32 b, s16 n, u32 loop_at) {
  constexpr gx::laid<L> w;
  constexpr int pass = w.steps("flag", "back");
  const u32 base = pool_record(b);
  const s16 kind = g::rds16(base + REC_KIND);
  w.run("base");
  s32 i;
  if (kind == 1) {
    w.run("kind1");
    w.skip("kind2", "other");  // the other kinds
    if (n == 0) {
      w.skip("first", "back");  // the walk
      return b;
    }
    i = object_pool::next_index(base);
  } else if (kind == 2) {
    const s32 own = g::rds16(base + PART_OWNER);
    w.run("kind2");
    w.skip_all({"kind1", "other"});  // the other kinds
    if (n == 0 || !object_pool::in_pool(own)) {
      w.skip_all({"kind2_walk", "first", "flag", "kind", "part_kind", "number", "next", "back"});  // the walk
      if (n == 0) return own;
      return -2;  // an owner outside the pool opens no chain
    }
    i = object_pool::next_index(pool_record(own));
    w.run("kind2_walk");
  } else {
    w.run("other");
    w.skip_all({"kind1", "kind2", "kind2_walk", "first", "flag", "kind", "part_kind", "number", "next",
                "back"});  // the other kinds and the walk
    return -3;
  }
  w.run("first");
  if (i < 0) {
    w.skip("flag", "back");  // the walk
    return -2;
  }
  // The pass that leaves the walk, marked so that the next search's walk
  // is a loop of its own.
  auto left = [](s32 v) {
    gx::pass_end(false, 0, pass);
    return v;
  };
  for (;;) {
    const u32 r = pool_record(i);
    w.run("flag");
    if (g::rd16(r + REC_FLAGS) & 1u) {
      w.skip("kind", "back");  // the rest of the pass
      return left(-2);
    }
    const s16 k = g::rds16(r + REC_KIND);
    w.run("kind");
    if (k != 1) {
      w.run("part_kind");
      if (k != 2) {
        w.skip("number", "back");  // the rest of the pass
        return left(-3);
      }
      w.run("number");
      if (g::rds16(r + PART_NO) == n) {
        w.skip("next", "back");  // the rest of the pass
        return left(i);
      }
    } else {
      w.skip("part_kind", "number");  // the part's tests
    }
    i = object_pool::next_index(r);
    w.run("next");
    if (i < 0) {
      w.skip("back");  // the branch back
      return left(-2);
    }
    g::pc(loop_at);
    gx::loop_pass(w.with("back"), pass);
  }
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(8004F074, 8004FB3C) {
  const u32 part = g::r(g::A0);
  gx::frame fr(kFrame, int(kRaSlot));
  fr.keep(g::S0, kS0Slot);
  const u32 sp = fr.sp();
  to_b.run("entry");
  const int after_block = to_b.steps("base", "back") + to_a.steps("found", "back") + to_g.steps("found", "back") +
                          kFoundG + kPointG + kHeight + kBlockWord + kHeightStores + 2 * kGate + span_words();
  auto leave = [&] {
    fr.restore(g::S0, kS0Slot);
    g::charge(kLeave);
    fr.pop();
    g::ret();
  };
  // A part that hangs on nothing is left alone, as a released part is.
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  to_b.run("links");
  if (!linked) {
    gx::skips(to_b.steps("flags", "block") + after_block);  // the flags and the rest
    return leave();
  }

  // Flags: the part's own bits first, then the owner's and the parent's.
  const u16 merged = object_pool::merge_part_flags(
      part, owner, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  to_b.run("flags");
  if (merged & 0x8000u) {
    gx::skips(to_b.with("block") + after_block);  // the rest
    return leave();
  }
  const u32 blk = g::rd32(part + SPAN_ANCHORS);
  to_b.run("block");
  if (blk == 0) {
    gx::skips(after_block);  // the anchors and the span
    return leave();
  }

  // Anchors B, A and G: ground positions into the points.
  // Each anchor's search, laid where its stretch lays it, and its found
  // test and point, laid in the stretch after it.
  struct anchor {
    u32 number, point, loop_at;
    s32 (*find)(s32 b, s16 n, u32 loop_at);
    int search, found, point_words;
  };
  static constexpr anchor kAnchors[3] = {{.number = 4,
                                          .point = kPointSlot3,
                                          .loop_at = 0x8004F224u,
                                          .find = find_anchor<kToB>,
                                          .search = to_b.steps("base", "back"),
                                          .found = to_a.with("found"),
                                          .point_words = to_a.with("point")},
                                         {.number = 6,
                                          .point = kPointSlot1,
                                          .loop_at = 0x8004F3DCu,
                                          .find = find_anchor<kToA>,
                                          .search = to_a.steps("base", "back"),
                                          .found = to_g.with("found"),
                                          .point_words = to_g.with("point")},
                                         {.number = 8,
                                          .point = kPointSlot2,
                                          .loop_at = 0x8004F538u,
                                          .find = find_anchor<kToG>,
                                          .search = to_g.steps("base", "back"),
                                          .found = kFoundG,
                                          .point_words = kPointG}};
  int ahead = after_block;  // the words from this anchor's search on
  for (u32 a = 0; a < 3; ++a) {
    const anchor& w = kAnchors[a];
    const s32 found = w.find(g::rds16(part + REC_INDEX), g::rds16(blk + w.number), w.loop_at);
    g::charge(w.found);
    ahead -= w.search + w.found;
    if (found < 0) {
      gx::skips(ahead);  // the rest
      return leave();
    }
    const u32 rec = pool_record(found);
    g::wr32(kAnchors[a].point, g::rd32(rec + PART_POS));
    g::wr32(kAnchors[a].point + 8, g::rd32(rec + PART_POS + 8));
    g::charge(w.point_words);
    ahead -= w.point_words;
    if (a == 0) {
      // The Y rotation by anchor B's heading.
      const s32 ay = g::rds16(rec + PART_ANGLES + 2);
      const s32 s = sine(ay), c = cosine(ay);
      const u32 r = sp + kRotation;
      const s32 m[9] = {c, 0, -s, 0, 16384, 0, s, 0, c};
      for (u32 k = 0; k < 9; ++k) g::wr16(r + 2 * k, u16(m[k]));
      to_a.run("rotation");
      ahead -= to_a.with("rotation");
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
