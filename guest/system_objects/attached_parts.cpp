// Attached parts: pool records that each draw one section of a larger object.
// Every frame a part takes its release and state bits from its root and
// parent records, places itself in the parent's frame (offset scaled through
// the parent's matrix, rotation after the parent's) and draws its model.
#include "guest/system_objects/system_objects.h"
#include "guest/object_pool/part_flags.h"

using namespace system_objects;

namespace system_objects {

part_refs part_inherit(u32 part) {
  // A part that hangs on nothing is left alone, as a released part is.
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    gx::skips(20);  // the flags' merge
    return {0, 0, true};
  }
  const u32 flags = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::STORED_ONCE, .own = object_pool::PART_OWN_FLAGS});
  g::charge(20);
  return {root, parent, (flags & RECF_RELEASE) != 0};
}

}  // namespace system_objects

namespace {

// The placement (a0 = part, a1 = root, a2 = parent); `k_at` is the address
// of its scale constant. The split between the steps is an estimate (only
// the range is given): the frame 2 (sp, ra), the set-up and the parent's
// test 12, each side of that test two words (the first and its jump over the
// other), the constant's read 4, a pass of the axes 34, each call's four
// argument moves, the close 7 and the ra's reload; the 40 words they leave of
// the range shared out over the steps by their words (the frame's, the pass's
// and the pairs take none). No path leaves early: every path runs each step
// but one side of the parent's test. The copy has its own layout of the same
// steps.
constexpr gx::step kPlaceSteps[] = {
    {.name = "frame", .fixed = 2},  // sp, ra
    {.name = "setup", .words = 12},       {.name = "root_fields", .words = 2},   {.name = "root_jump", .words = 2},
    {.name = "part_fields", .words = 2},  {.name = "constant", .words = 4},      {.name = "axes", .fixed = 34},
    {.name = "rotation", .words = 4},     {.name = "rotation_call", .fixed = 2}, {.name = "product", .words = 4},
    {.name = "product_call", .fixed = 2}, {.name = "close", .words = 7 + 1},     {.name = "return", .fixed = 2},
};
constexpr gx::layout kPlacement = gx::lay_out({.first = 0x8010E564u, .last = 0x8010E740u}, kPlaceSteps);
constexpr gx::layout kPlacementCopy = gx::lay_out({.first = 0x8010F2F8u, .last = 0x8010F4D4u}, kPlaceSteps);

template <const gx::layout& L>
void place(u32 k_at) {
  constexpr gx::laid<L> lay;
  gx::frame fr(56, 52);
  lay.run("frame");
  const u32 sp = fr.sp();
  const u32 part = g::r(g::A0), root = g::r(g::A1), parent = g::r(g::A2);
  lay.run("setup");
  g::pc(lay.at("root_fields"));
  u32 p, m;
  if (parent == root) {
    p = parent + OBJ_WORLD_POS;
    m = parent + OBJ_WORLD_MATRIX;
    lay.run("root_fields");
    lay.run("root_jump");
    lay.skip("part_fields");
  } else {
    p = parent + PART_POS;
    m = parent + PART_MATRIX;
    lay.skip("root_fields", "root_jump");  // the root's fields and the jump after them
    lay.run("part_fields");
  }
  g::pc(lay.at("constant"));
  const g::fs k = g::rdf(k_at);
  lay.run("constant");

  // World position j = P[j] + (offset . column j of M) x k, in single
  // precision and in this order.
  for (u32 j = 0; j < 3; ++j) {
    g::pc(lay.at("axes"));
    const g::fs c0 = g::fs::cvt(g::rds16(m + 2 * j)) * k;
    const g::fs c1 = g::fs::cvt(g::rds16(m + 2 * (3 + j))) * k;
    const g::fs c2 = g::fs::cvt(g::rds16(m + 2 * (6 + j))) * k;
    g::fs s = g::fs::cvt(g::rds32(part + PART_OFFSET)) * c0;
    s = s + g::fs::cvt(g::rds32(part + PART_OFFSET + 4)) * c1;
    s = s + g::fs::cvt(g::rds32(part + PART_OFFSET + 8)) * c2;
    s = s + g::fs::cvt(g::rds32(p + 4 * j));
    g::wr32(part + PART_POS + 4 * j, u32(g::fs::trunc(s)));
    gx::counted_pass(j, 3, 34);
  }

  // World matrix := local rotation x parent's matrix.
  const u32 local = sp + 16;
  g::pc(lay.at("rotation"));
  lay.lead("rotation");
  if (!call4(kRotYXZ, lay.at("rotation_call"), u32(s32(g::rds16(part + PART_ANGLES))),
             u32(s32(g::rds16(part + PART_ANGLES + 2))), u32(s32(g::rds16(part + PART_ANGLES + 4))), local))
    return;
  lay.lead("product");
  if (!call4(kMatrixProduct, lay.at("product_call"), m, local, part + PART_MATRIX, 0)) return;
  g::pc(lay.at("close"));
  lay.run("close");
  fr.pop();
  g::ret();
}

enum class pre { none, root_x_less, root_x, root_angles };
enum class post { none, fixed_x, zero_x };

// `range_words` are the words of the handler's range, as its description
// counts them.
struct member {
  s32 start[3];
  pre before;
  post after;
  int range_words;
};

constexpr s32 kFixedX = 0x00028A00;  // 166400

// The shape every part handler shares (a0 = part); `at` is its first
// instruction. The split between the steps is an estimate: the release's
// own branch 1 word, the shared steps after the release test 8, the set-up
// 9, the root's x less 166400 7, the root's x 2, the root's angles 6, the
// fixed and the zero x with the identity 17 and 15, the draw's call 6. The
// steps' places are laid out from these estimates, word after word from the
// flags' merge at the entry: the release at word 20, the shared steps at 21,
// the pre-step at 38, and each step after it where the one before ends.
void part_handler(const member& h, u32 at) {
  const auto word = [at](int w) { return at + 4 * u32(w); };
  gx::frame fr(32, 28);
  const u32 part = g::r(g::A0);
  const part_refs refs = part_inherit(part);
  if (refs.released) {
    g::pc(word(20));
    g::charge(4);
    gx::skips(h.range_words - 26);  // the set-up, the placement and the draw
    fr.pop();
    g::ret();
    return;
  }
  g::pc(word(21));
  g::charge(8);
  gx::skips(1);  // the release's branch
  if (g::rds16(part + SYSTEM_SET_UP) == 0) {
    g::wr16(part + SYSTEM_SET_UP, 1);
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_OFFSET + 4 * i, u32(h.start[i]));
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    g::charge(9);
  } else {
    gx::skips(9);  // the set-up
  }
  int w = 38;
  g::pc(word(w));
  switch (h.before) {
    case pre::none:
      break;
    case pre::root_x_less:
      g::wr32(part + PART_OFFSET, g::rd32(refs.root + OBJ_WORLD_POS) + 0xFFFD7600u);
      g::charge(7);
      w += 7;
      break;
    case pre::root_x:
      g::wr32(part + PART_OFFSET, g::rd32(refs.root + OBJ_WORLD_POS));
      g::charge(2);
      w += 2;
      break;
    case pre::root_angles:
      for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, g::rd16(refs.root + OBJ_LOCAL_ANGLES + 2 * i));
      g::charge(6);
      w += 6;
      break;
  }
  if (!call4(kPlace, word(w + 4), part, refs.root, refs.parent, 0)) return;
  w += 6;
  g::pc(word(w));
  if (h.after != post::none) {
    const int post_words = h.after == post::fixed_x ? 11 : 9;
    g::wr32(part + PART_POS, h.after == post::fixed_x ? u32(kFixedX) : 0u);
    g::wr32(part + PART_POS + 8, g::rd32(refs.root + OBJ_WORLD_POS + 8));
    g::charge(post_words);
    if (!call4(kRotYXZ, word(w + post_words + 4), 0, 0, 0, part + PART_MATRIX)) return;  // identity
    w += post_words + 6;
    g::pc(word(w));
  }
  const s32 model = g::rds16(part + PART_MODEL);
  g::charge(3);
  if (model >= 0) {
    if (!call4(kModelPacket, word(w + 7), u32(model), part + PART_POS, part + PART_MATRIX, 0)) return;
  } else {
    gx::skips(6);  // the draw's call
  }
  g::pc(word(w + 9));
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// Placement of a part in its parent's frame (a0 = part, a1 = root, a2 = parent).
GUEST_ROUTINE(8010E564, 8010E740) { place<kPlacement>(kScale); }

// The placement's second copy, with its own scale constant.
GUEST_ROUTINE(8010F2F8, 8010F4D4) { place<kPlacementCopy>(kScaleCopy); }

// A part held at x = 166400 and the root's z, unrotated.
GUEST_ROUTINE(8010E84C, 8010E974) { part_handler({{0, 0, 0}, pre::none, post::fixed_x, 75}, 0x8010E84Cu); }

// A part whose x follows the root's, 166400 to its left, below and behind the parent.
GUEST_ROUTINE(8010E978, 8010EA78) { part_handler({{0, -2560, -640}, pre::root_x_less, post::none, 65}, 0x8010E978u); }

// A part turned like its root.
GUEST_ROUTINE(8010EA7C, 8010EB78) { part_handler({{0, 0, 0}, pre::root_angles, post::none, 64}, 0x8010EA7Cu); }

// A part held at x = 0 and the root's z, unrotated.
GUEST_ROUTINE(8010EB7C, 8010EC9C) { part_handler({{0, 0, 0}, pre::none, post::zero_x, 73}, 0x8010EB7Cu); }

// A part whose offset x is the root's x.
GUEST_ROUTINE(8010ECA0, 8010ED8C) { part_handler({{0, 0, 0}, pre::root_x, post::none, 60}, 0x8010ECA0u); }

// The same as the part turned like its root, a second copy.
GUEST_ROUTINE(8010ED90, 8010EE8C) { part_handler({{0, 0, 0}, pre::root_angles, post::none, 64}, 0x8010ED90u); }
