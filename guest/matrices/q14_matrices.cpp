// The game's integer 3D arithmetic on Q14 rotation matrices and vectors of
// three words: the matrix product, a vector times a matrix (fast and at full
// precision), the point transforms (rotation plus translation) and the
// adjugate, which inverts a rotation matrix.
#include "guest/matrices/matrices.h"

using namespace matrices;

namespace {

// The multiply-accumulate pair HI:LO as the fast products leave it: the first
// product's low word moved into LO (HI unchanged), the other two added as
// 64-bit products.
struct hilo {
  u64 acc;
  hilo() : acc((u64(g::hi()) << 32) | g::lo()) {}
  s32 sum3(s32 a0, s32 m0, s32 a1, s32 m1, s32 a2, s32 m2) {
    acc = (acc & 0xFFFFFFFF00000000ull) | (u32(a0) * u32(m0));
    acc += u64(s64(a1) * s64(m1));
    acc += u64(s64(a2) * s64(m2));
    return s32(u32(acc));
  }
  void leave() const {
    gx::mthi(u32(acc >> 32));
    gx::mtlo(u32(acc));
  }
};

// Column j of v x M with the fast products: the sum modulo 2^32, shifted.
s32 fast_column(hilo& hl, u32 m, u32 v, int j) {
  return hl.sum3(g::rds32(v), el(m, 0, j), g::rds32(v + 4), el(m, 1, j), g::rds32(v + 8), el(m, 2, j)) >> 14;
}

// w := v x M at full precision: the low halfwords of v first, then the high
// ones scaled by 4 added to what the first pass stored.
void full_row_times(u32 m, u32 v, u32 w) {
  for (int j = 0; j < 3; ++j) {
    const u32 s = u32(g::rd16(v + 2)) * u32(el(m, 0, j)) + u32(g::rd16(v + 6)) * u32(el(m, 1, j)) +
                  u32(g::rd16(v + 10)) * u32(el(m, 2, j));
    g::wr32(w + 4u * u32(j), u32(s32(s) >> 14));
  }
  for (int j = 0; j < 3; ++j) {
    const u32 s = u32(g::rds16(v)) * u32(el(m, 0, j)) + u32(g::rds16(v + 4)) * u32(el(m, 1, j)) +
                  u32(g::rds16(v + 8)) * u32(el(m, 2, j));
    g::wr32(w + 4u * u32(j), g::rd32(w + 4u * u32(j)) + (s << 2));
  }
}

// w := r + t, word by word, t read just before each store.
void translate(u32 r, u32 t, u32 w) {
  for (u32 j = 0; j < 3; ++j) g::wr32(w + 4 * j, g::rd32(r + 4 * j) + g::rd32(t + 4 * j));
}

}  // namespace

// P := A x B (a0 = B, a1 = A, a2 = P); each element is stored as soon as it
// is computed and its operands are read at that moment, so a P that overlaps
// A or B feeds the elements already stored into the later ones.
GUEST_ROUTINE(8008F040, 8008F238) {
  g::pc(0x8008F040u);
  const u32 b = g::r(g::A0), a = g::r(g::A1), p = g::r(g::A2);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      const u32 s = u32(el(a, i, 0)) * u32(el(b, 0, j)) + u32(el(a, i, 1)) * u32(el(b, 1, j)) +
                    u32(el(a, i, 2)) * u32(el(b, 2, j));
      set_el(p, i, j, s32(s) >> 14);
      gx::host_multiplies(3);
      g::charge(22);  // 13 instructions, 3 multiplies
    }
  }
  g::r(g::V0, p);
  g::charge(8);  // 208 with the return
  g::ret();
}

// w := v x M (a0 = M, a1 = v, a2 = w), sums kept to 32 bits; v is read again
// for each output.
GUEST_ROUTINE(8008F23C, 8008F2E4) {
  g::pc(0x8008F23Cu);
  const u32 m = g::r(g::A0), v = g::r(g::A1), w = g::r(g::A2);
  hilo hl;
  for (int j = 0; j < 3; ++j) g::wr32(w + 4u * u32(j), u32(fast_column(hl, m, v, j)));
  hl.leave();
  g::r(g::V0, w);
  gx::host_multiplies(9);
  g::charge(68);  // 70 with the return: 43 instructions, 9 multiplies
  g::ret();
}

// w := v x M at full precision (a0 = M, a1 = v, a2 = w; w must not overlap v).
GUEST_ROUTINE(8008F2E8, 8008F440) {
  g::pc(0x8008F2E8u);
  const u32 w = g::r(g::A2);
  full_row_times(g::r(g::A0), g::r(g::A1), w);
  g::r(g::V0, w);
  gx::host_multiplies(18);
  g::charge(139);  // 141 with the return: 87 instructions, 18 multiplies
  g::ret();
}

// w := v x M + t (a0 = M, a1 = v, a2 = t, a3 = w) with the fast products; the
// rotated vector is complete on the stack before w is written.
GUEST_ROUTINE(8008F444, 8008F524) {
  g::pc(0x8008F444u);
  const u32 m = g::r(g::A0), v = g::r(g::A1), t = g::r(g::A2), w = g::r(g::A3);
  g::frame fr(16);
  const u32 r = g::r(g::SP);
  hilo hl;
  for (int j = 0; j < 3; ++j) g::wr32(r + 4u * u32(j), u32(fast_column(hl, m, v, j)));
  hl.leave();
  translate(r, t, w);
  g::r(g::V0, w);
  gx::host_multiplies(9);
  g::charge(82);  // 84 with the return: 57 instructions, 9 multiplies
  fr.pop();
  g::ret();
}

// w := v x M + t at full precision, the rotation through the full-precision
// product into a stack temporary.
GUEST_ROUTINE(8008F528, 8008F598) {
  gx::frame fr(40, 36);
  const u32 sp = fr.sp();
  g::wr32(sp + 28, g::r(g::S0));
  g::wr32(sp + 32, g::r(g::S1));
  g::r(g::S0, g::r(g::A2));
  g::r(g::S1, g::r(g::A3));
  g::r(g::A2, sp + 16);
  g::charge(16);
  if (!g::call(kRowTimesFull, 0x8008F568u)) return;
  const u32 w = g::r(g::S1);
  translate(sp + 16, g::r(g::S0), w);
  g::r(g::V0, w);
  g::r(g::S0, g::rd32(sp + 28));
  g::r(g::S1, g::rd32(sp + 32));
  g::charge(9);  // 170 with the product and the return
  fr.pop();
  g::ret();
}

// D := the adjugate of M scaled by 1/16384 (a0 = M, a1 = D; D must not
// overlap M): each cofactor difference is divided by 16384 toward zero.
GUEST_ROUTINE(8008F59C, 8008F778) {
  g::pc(0x8008F59Cu);
  const u32 m = g::r(g::A0), d = g::r(g::A1);
  struct term {
    int a[2], b[2], c[2], e[2];  // D = M[a]·M[b] - M[c]·M[e]
  };
  static constexpr term kTerms[9] = {
      {{1, 1}, {2, 2}, {1, 2}, {2, 1}}, {{0, 2}, {2, 1}, {0, 1}, {2, 2}}, {{0, 1}, {1, 2}, {0, 2}, {1, 1}},
      {{1, 2}, {2, 0}, {1, 0}, {2, 2}}, {{0, 0}, {2, 2}, {0, 2}, {2, 0}}, {{0, 2}, {1, 0}, {0, 0}, {1, 2}},
      {{1, 0}, {2, 1}, {1, 1}, {2, 0}}, {{0, 1}, {2, 0}, {0, 0}, {2, 1}}, {{0, 0}, {1, 1}, {0, 1}, {1, 0}},
  };
  for (int k = 0; k < 9; ++k) {
    const term& t = kTerms[k];
    s32 diff =
        s32(u32(el(m, t.a[0], t.a[1]) * el(m, t.b[0], t.b[1])) - u32(el(m, t.c[0], t.c[1]) * el(m, t.e[0], t.e[1])));
    if (diff < 0) {
      diff += 0x3FFF;
      g::charge(1);
    } else {
      gx::skips(1);  // the rounding add of a negative difference
    }
    set_el(d, k / 3, k % 3, diff >> 14);
    gx::host_multiplies(2);
    g::charge(18);  // 12 instructions, 2 multiplies
  }
  g::r(g::V0, d);
  g::charge(1);  // 165 with the return (111 instructions, 18 multiplies), plus one per negative difference
  g::ret();
}
