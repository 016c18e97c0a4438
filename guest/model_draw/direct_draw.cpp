// Flat triangles given in screen coordinates, sent through the geometry
// chip's direct port as four direct entries on the program's template (the
// axes indicator's spikes), and the fixed perspective projection of a point.
#include <initializer_list>

#include "guest/model_draw/model_draw.h"

using namespace model_draw;

namespace {

// Halfword h of the entry buffer at `buf`.
void set_h(u32 buf, u32 h, u16 v) { g::wr16(buf + 2 * h, v); }

// Vertex k's screen position := the point's x and y (low 16 bits each).
void set_vertex(u32 buf, u32 k, u32 point) {
  set_h(buf, 6 + 6 * k, u16(g::rd32(point)));
  set_h(buf, 7 + 6 * k, u16(g::rd32(point + 4)));
}

// True when a.x * b.y - a.y * b.x is negative (32-bit products and difference).
bool clockwise(u32 a, u32 b) {
  const u32 c = g::rd32(a) * g::rd32(b + 4) - g::rd32(a + 4) * g::rd32(b);
  gx::host_multiplies(2);
  g::charge(14 + 3 * 2);
  return s32(c) < 0;
}

// One entry: 6 to the acknowledge, the 28 halfwords to the direct port (a
// pass of 7, as the single entry's send), 8.
void send(u32 buf) {
  gx::io_wr16(kK3p7IrqAck, 6);
  g::charge(2);
  for (u32 i = 0; i < kDirectWords; ++i) {
    gx::io_wr16(kDirectPort, g::rd16(buf + 2 * i));
    gx::counted_pass(i, kDirectWords, 7);
  }
  gx::io_wr16(kK3p7IrqAck, 8);
  g::charge(3);
}

// Vertices 0 and 1 of entry 1 or 2: P0 and `p` when the turn `c` is negative,
// else the other way round. Each side loads and stores the two points (8
// words); the branch over the other side costs 2, the first side's jump
// past the second 2 more.
void first_two(u32 buf, u32 p0, u32 p, bool c) {
  set_vertex(buf, 0, c ? p0 : p);
  set_vertex(buf, 1, c ? p : p0);
  if (c) {
    g::charge(2 + 8 + 2);
    gx::skips(8);  // the other order
  } else {
    g::charge(2 + 8);
    gx::skips(8 + 2);  // the first order and its jump
  }
}

}  // namespace

// a0, a1, a2: points P0 (x, y, z), P1 and P2 (x, y); a3: the texel word.
// The split between the steps is an estimate: 7 words for the frame and the
// copy loop's set-up make up the range's 171.
GUEST_ROUTINE(8000871C, 800089C4) {
  const u32 p0 = g::r(g::A0), p1 = g::r(g::A1), p2 = g::r(g::A2);
  const u16 texel = u16(g::r(g::A3));
  g::frame fr(56);
  const u32 buf = g::r(g::SP);
  g::charge(7);
  for (u32 i = 0; i < kDirectWords; ++i) {
    set_h(buf, i, g::rd16(kDirectTemplate + 2 * i));
    gx::counted_pass(i, kDirectWords, 5);
  }
  // One texel for all four corners: U and V of every vertex.
  for (u32 h : {23u, 22u, 17u, 16u, 11u, 10u, 5u, 4u}) set_h(buf, h, texel);
  set_h(buf, 0, u16(100u - g::rd32(p0 + 8)));  // depth key
  g::charge(14);

  // Entries 1 and 2: P0 with P1, then P0 with P2, in the order that turns
  // vertices 0 and 1 clockwise, with the template's vertices 2 and 3.
  first_two(buf, p0, p1, clockwise(p0, p1));
  send(buf);
  first_two(buf, p0, p2, clockwise(p0, p2));
  send(buf);
  // Entries 3 and 4 keep vertex 1 of entry 2.
  set_vertex(buf, 0, p2);
  set_vertex(buf, 2, p1);
  set_vertex(buf, 3, p1);
  g::charge(12);
  send(buf);
  set_vertex(buf, 0, p1);
  set_vertex(buf, 2, p2);
  set_vertex(buf, 3, p2);
  g::charge(12);
  send(buf);

  g::r(g::V0, 8);
  g::charge(3);
  fr.pop();
  g::ret();
}

// Projects the point at a0 into a1: (2000 x / (2000 - z), -2000 y / (2000 - z), z);
// v0 = z.
// Its words (an estimate, as the projection's): each coordinate's 5 before
// the projection (its loads, the negation of y, the divisor formed), the
// projection's 14, the quotient's move and the store; the tail's load, store
// and return with v0 set in its slot (4). The divides' addresses follow
// from these words too (the description gives none inside the range).
GUEST_ROUTINE(800089C8, 80008A7C) {
  const u32 src = g::r(g::A0), dst = g::r(g::A1);
  g::pc(0x800089C8u);
  const u32 x = g::rd32(src);
  u32 d = u32(kEyeDistance) - g::rd32(src + 8);
  g::charge(5);
  g::wr32(dst, u32(perspective(x, d, 0x800089DCu)));
  const u32 y = g::rd32(src + 4);
  d = u32(kEyeDistance) - g::rd32(src + 8);
  g::charge(2 + 5);
  g::wr32(dst + 4, u32(perspective(0u - y, d, 0x80008A30u)));
  const u32 z = g::rd32(src + 8);
  g::wr32(dst + 8, z);
  g::r(g::V0, z);
  g::charge(2 + 2);
  g::ret();
}
