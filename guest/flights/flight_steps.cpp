// Steps that several flight routines share: the angle words taken from an
// arctangent, the drift of the destination point, the draw matrix of a
// flying record and its model draw, and the launch that aims a carried
// record at its destination and hands it to its flight handler.
#include "guest/flights/flights.h"
#include "guest/pose_maths/pose_maths.h"

namespace flights {

u16 angle_word(fs v, u32 threshold) {
  g::charge(4);
  // 4 more on the split's path, 2 on the plain one.
  const u16 a = u16(pose_maths::unsigned_word(v, g::rdf(threshold), {.split_charge = 2, .plain_charge = 0}));
  g::charge(2);
  return a;
}

bool arctan_angle(fs y, fs x, u32 k, u32 site, u16* out) {
  g::f(12, y);
  g::f(14, x);
  g::charge(2);
  if (!g::call(kArctan, site)) return false;  // two-argument arctangent
  g::pc(site + 8);
  const fs v = (g::f(0) * g::rdf(k)) / g::rdf(k + 4);
  g::charge(6);
  *out = angle_word(v, k + 8);
  return true;
}

void drift_destination(u32 rec) {
  for (u32 k = 0; k < 3; ++k) {
    const u32 p = g::rd32(rec + FLIGHT_DRIFT);
    const u32 d = rec + FLIGHT_DEST + 4 * k;
    g::wr32(d, g::rd32(d) + g::rd32(p + 4 * k));
    g::charge(5);
  }
}

void draw_matrix(u32 rec, u32 at) {
  const u32 x = g::rd16(rec + FLIGHT_ANGLES), y = g::rd16(rec + FLIGHT_HEADING), z = g::rd16(rec + FLIGHT_SPIN);
  const s32 sx = sine(x), cx = cosine(x), sy = sine(y), cy = cosine(y), sz = sine(z), cz = cosine(z);
  const s32 t = q14(mul(sz, sx));
  const s32 u = q14(mul(cz, sx));
  const s32 m[9] = {
      q14(mul(cz, cy) + mul(sy, t)),
      q14(mul(sz, cx)),
      q14(mul(cy, t) - mul(cz, sy)),
      q14(mul(sy, u) - mul(sz, cy)),
      q14(mul(cz, cx)),
      q14(mul(sz, sy) + mul(cy, u)),
      q14(mul(sy, cx)),
      -sx,
      q14(mul(cy, cx)),
  };
  for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  g::charge(70);
}

bool draw_model(u32 rec, u32 mat, u32 site) {
  return gx::call3(kModelPacket, site, u32(s32(g::rds16(rec + FLIGHT_MODEL))), rec + FLIGHT_POS, mat);  // model draw
}

namespace {
fr length2(u32 v) {
  fs r = g::rdf(v) * g::rdf(v);
  r = r + g::rdf(v + 4) * g::rdf(v + 4);
  return r + g::rdf(v + 8) * g::rdf(v + 8);
}

// The guard of a root taken in place: a branch-likely past the root with the
// zero moved in its delay slot; each side leaves one of the two words out.
void root_guard() {
  g::charge(2);
  gx::skips(1);
}

// The distance's test of blocks 1a and 1b by its addresses, to the shared
// tail at 0x80071C64 (the root at 0x80071C60, the last word of block 1b).
// Each declares the words of the two blocks that its side leaves out, block
// 1a's 126 and block 1b's 127 words.
void shared_root(bool below, launch_tail t) {
  if (t == TAIL_FIRST) {
    if (below) {
      g::charge(2);        // the branch-likely at 0x80071A58 and its delay slot
      gx::skips(2 + 127);  // the branch to the root and its slot, block 1b
    } else {
      g::charge(1 + 2 + 1);  // the branch-likely, the branch at 0x80071A60 and its slot, the root
      gx::skips(1 + 126);    // the annulled slot, block 1b less its root
    }
  } else if (below) {
    g::charge(4);        // the branches at 0x80071C50 and 0x80071C58 and their slots
    gx::skips(1 + 126);  // the root, block 1a
  } else {
    g::charge(2 + 1);    // the branch at 0x80071C50 and its slot, the root
    gx::skips(2 + 126);  // the branch at 0x80071C58 and its slot, block 1a
  }
}
}  // namespace

// The launch template's words by the addresses its description gives:
// before the elevation's arctangent call 62 words, between the two calls 22,
// after the heading's call 107 (block 2: 125, its speed step the 18 more) up
// to the flight handler's call and 2 after it (the branch to the exit and its
// empty delay slot). Blocks 1a and 1b stop after the heading's call at the
// distance's test (34 words), take it by the addresses given and go on in a
// shared tail of 68 words to the handler's call. The split of each stretch
// between its steps is an estimate: the horizontal length 20 words and its
// root's guard, the elevation's store 6, the distance 10 words more than its
// operations (blocks 1a and 1b: 6 before the test, 2 in the tail); each root
// guard a branch-likely and its delay slot before the root, one word left out
// on either side.
bool launch(u32 rec, const launch_block& b) {
  g::f(20, g::rdf(b.distance));
  g::charge(1);
  // The vector to the destination, then the position, each in 24 bits.
  for (u32 k = 0; k < 3; ++k) {
    const u32 d = g::rd32(rec + FLIGHT_DEST + 4 * k) - g::rd32(rec + FLIGHT_POS + 4 * k);
    g::wrf(rec + FLIGHT_VEL + 4 * k, cvt(low24(d)));
    g::charge(7);
  }
  for (u32 k = 0; k < 3; ++k) {
    g::wrf(rec + FLIGHT_FPOS + 4 * k, cvt(low24(g::rd32(rec + FLIGHT_POS + 4 * k))));
    g::charge(5);
  }
  fs q = g::rdf(rec + FLIGHT_VEL) * g::rdf(rec + FLIGHT_VEL);
  q = q + g::rdf(rec + FLIGHT_VEL + 8) * g::rdf(rec + FLIGHT_VEL + 8);
  const fs h = sqrt0(q);
  g::r(g::S1, u32(b.cap));
  g::charge(7 + 13);
  root_guard();
  u16 a;
  if (!arctan_angle(-g::rdf(rec + FLIGHT_VEL + 4), h, b.elevation, b.elevation_site, &a)) return false;
  g::wr16(rec + FLIGHT_ANGLES, a);
  g::charge(6);
  if (!arctan_angle(g::rdf(rec + FLIGHT_VEL), g::rdf(rec + FLIGHT_VEL + 8), b.heading, b.heading_site, &a))
    return false;
  g::wr16(rec + FLIGHT_HEADING, a);
  g::wr16(rec + FLIGHT_SPIN, 0);
  g::wr16(rec + FLIGHT_FRAMES, u16(b.cap));
  g::charge(4);
  // Flight frames: the distance over the per-frame distance, 1..cap.
  const fs d2 = length2(rec + FLIGHT_VEL);
  g::charge(10);
  const bool below = g::lt(d2, zero());
  if (b.tail == TAIL_OWN) {
    g::charge(10);
    root_guard();
  } else {
    g::charge(6);
    shared_root(below, b.tail);
    g::pc(0x80071C64u);
    g::charge(2);
  }
  const fs r = below ? zero() : fs(fs::sqrt(d2));
  s32 n = fs::trunc(r / g::f(20));
  g::charge(5);
  // Two branch-likely steps, each delay slot run only where it branches.
  g::charge(5);
  if (n < 2) {
    n = 1;
    g::charge(1);
  } else {
    gx::skips(1);  // the annulled n := 1
  }
  if (n < g::rds16(rec + FLIGHT_FRAMES)) {
    g::wr16(rec + FLIGHT_FRAMES, u16(n));
    g::charge(1);
  } else {
    gx::skips(1);  // the annulled store
  }
  for (u32 k = 0; k < 3; ++k) {
    const u32 v = rec + FLIGHT_VEL + 4 * k;
    g::wrf(v, g::rdf(v) / cvt(g::rds16(rec + FLIGHT_FRAMES)));
    g::charge(6);
  }
  // One drift step back: the flight handler adds it at once.
  for (u32 k = 0; k < 3; ++k) {
    const u32 p = g::rd32(rec + FLIGHT_DRIFT), d = rec + FLIGHT_DEST + 4 * k;
    g::wr32(d, g::rd32(d) - g::rd32(p + 4 * k));
    g::charge(5);
  }
  for (u32 k = 0; k < 3; ++k) {
    const u32 p = g::rd32(rec + FLIGHT_DRIFT), f = rec + FLIGHT_FPOS + 4 * k;
    g::wrf(f, g::rdf(f) - cvt(g::rds32(p + 4 * k)));
    g::charge(6);
  }
  if (b.speed) {
    const fs s2 = length2(rec + FLIGHT_VEL);
    g::wrf(rec + FLIGHT_SPEED, sqrt0(s2));
    g::charge(15);
    root_guard();
  }
  g::wr32(rec + REC_HANDLER, b.handler);
  g::r(g::A0, rec);
  g::charge(3);
  if (!g::call(b.handler, b.handler_site)) return false;  // the flight handler's first step
  g::charge(2);                                           // the branch to the exit
  return true;
}

}  // namespace flights
