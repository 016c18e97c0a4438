// Orientation matrices of objects, models, players and the view, built from
// three 16-bit angles (0x10000 = a full turn) over the sine table: one
// builder for each order in which the rotations about X, Y and Z compose.
#include "guest/matrices/matrices.h"

using namespace matrices;

namespace {

// The six table values of the three angles in a0-a2, read as the builders
// read them: the cosines first, then the sines.
struct angles {
  s32 cx, cy, cz, sx, sy, sz;
  angles() {
    const u32 x = g::r(g::A0) & 0xFFFFu, y = g::r(g::A1) & 0xFFFFu, z = g::r(g::A2) & 0xFFFFu;
    cx = cos(x);
    cy = cos(y);
    cz = cos(z);
    sx = sin(x);
    sy = sin(y);
    sz = sin(z);
  }
  static s32 sin(u32 a) { return g::rds16(kSine + 2u * a); }
  static s32 cos(u32 a) { return g::rds16(kSine + 2u * ((a + 0x4000u) & 0xFFFFu)); }
};

// Stores the nine elements in row-major order at a3 and returns a3; a builder
// of 94 or 95 instructions (14 multiplies) costs 136 or 137 with its return.
void store(const s32 (&m)[9], int units) {
  const u32 out = g::r(g::A3);
  for (int k = 0; k < 9; ++k) g::wr16(out + 2u * u32(k), u16(u32(m[k])));
  g::r(g::V0, out);
  gx::host_multiplies(14);
  g::charge(units - 2);
}

s32 neg(s32 v) { return s32(0u - u32(v)); }
s32 add(s32 a, s32 b) { return s32(u32(a) + u32(b)); }
s32 sub(s32 a, s32 b) { return s32(u32(a) - u32(b)); }

}  // namespace

// Rx · Ry · Rz.
GUEST_ROUTINE(8008F77C, 8008F8F0) {
  g::pc(0x8008F77Cu);
  const angles a;
  const s32 u = q(a.sx, a.sy), w = q(a.cx, a.sy);
  const s32 m[9] = {
      q(a.cy, a.cz),
      q(a.cy, a.sz),
      neg(a.sy),
      sub(q(u, a.cz), q(a.cx, a.sz)),
      add(q(a.cx, a.cz), q(u, a.sz)),
      q(a.sx, a.cy),
      add(q(a.sx, a.sz), q(w, a.cz)),
      sub(q(w, a.sz), q(a.sx, a.cz)),
      q(a.cx, a.cy),
  };
  store(m, 136);
  g::ret();
}

// Rx · Rz · Ry.
GUEST_ROUTINE(8008F8F4, 8008FA6C) {
  g::pc(0x8008F8F4u);
  const angles a;
  const s32 u = q(a.cx, a.sz), w = q(a.sx, a.sz);
  const s32 m[9] = {
      q(a.cy, a.cz),
      a.sz,
      qn(a.sy, a.cz),
      sub(q(a.sx, a.sy), q(u, a.cy)),
      q(a.cx, a.cz),
      add(q(a.sx, a.cy), q(u, a.sy)),
      add(q(a.cx, a.sy), q(w, a.cy)),
      qn(a.sx, a.cz),
      sub(q(a.cx, a.cy), q(w, a.sy)),
  };
  store(m, 137);
  g::ret();
}

// Ry · Rx · Rz.
GUEST_ROUTINE(8008FA70, 8008FBE8) {
  g::pc(0x8008FA70u);
  const angles a;
  const s32 u = q(a.sx, a.sy), w = q(a.sx, a.cy);
  const s32 m[9] = {
      sub(q(a.cy, a.cz), q(u, a.sz)),
      add(q(a.cy, a.sz), q(u, a.cz)),
      qn(a.cx, a.sy),
      qn(a.cx, a.sz),
      q(a.cx, a.cz),
      a.sx,
      add(q(a.sy, a.cz), q(w, a.sz)),
      sub(q(a.sy, a.sz), q(w, a.cz)),
      q(a.cx, a.cy),
  };
  store(m, 137);
  g::ret();
}

// Ry · Rz · Rx.
GUEST_ROUTINE(8008FBEC, 8008FD60) {
  g::pc(0x8008FBECu);
  const angles a;
  const s32 u = q(a.cy, a.sz), w = q(a.sy, a.sz);
  const s32 m[9] = {
      q(a.cy, a.cz),
      add(q(a.sx, a.sy), q(u, a.cx)),
      sub(q(u, a.sx), q(a.cx, a.sy)),
      neg(a.sz),
      q(a.cx, a.cz),
      q(a.sx, a.cz),
      q(a.sy, a.cz),
      sub(q(w, a.cx), q(a.sx, a.cy)),
      add(q(a.cx, a.cy), q(w, a.sx)),
  };
  store(m, 136);
  g::ret();
}

// Rz · Rx · Ry.
GUEST_ROUTINE(8008FD64, 8008FED8) {
  g::pc(0x8008FD64u);
  const angles a;
  const s32 u = q(a.sx, a.sz), w = q(a.sx, a.cz);
  const s32 m[9] = {
      add(q(a.cy, a.cz), q(u, a.sy)),
      q(a.cx, a.sz),
      sub(q(u, a.cy), q(a.sy, a.cz)),
      sub(q(w, a.sy), q(a.cy, a.sz)),
      q(a.cx, a.cz),
      add(q(a.sy, a.sz), q(w, a.cy)),
      q(a.cx, a.sy),
      neg(a.sx),
      q(a.cx, a.cy),
  };
  store(m, 136);
  g::ret();
}

// Rz · Ry · Rx.
GUEST_ROUTINE(8008FEDC, 80090054) {
  g::pc(0x8008FEDCu);
  const angles a;
  const s32 u = q(a.sy, a.cz), w = q(a.sy, a.sz);
  const s32 m[9] = {
      q(a.cy, a.cz),
      add(q(a.cx, a.sz), q(u, a.sx)),
      sub(q(a.sx, a.sz), q(u, a.cx)),
      qn(a.cy, a.sz),
      sub(q(a.cx, a.cz), q(w, a.sx)),
      add(q(a.sx, a.cz), q(w, a.cx)),
      a.sy,
      qn(a.sx, a.cy),
      q(a.cx, a.cy),
  };
  store(m, 137);
  g::ret();
}
