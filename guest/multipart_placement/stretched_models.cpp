// Handlers of part records that run a multi-part model step, publish their
// part's point into the middle point slot and draw an effect model at the
// centroid of the three point slots, stretched toward the farthest point
// when the points spread farther than a threshold.
#include "guest/multipart_placement/multipart_placement.h"

namespace multipart_placement {

namespace {

// The frame: centroid +16, offsets +32/+48/+64 (the chosen one at +64), the
// stretch matrix and then its product at +80, s0 +112, ra +116.
enum : u32 { FRAME = 120, F_CENTRE = 16, F_OFFSETS = 32, F_CHOSEN = 64, F_MATRIX = 80, F_S0 = 112, F_RA = 116 };
// The four singles: threshold, stretch factor, numerator, diagonal addend.
enum : u32 { C_LIMIT = 0, C_STRETCH = 4, C_NUM = 8, C_DIAG = 12 };

// The stretch matrix I + (s / 0x4000 - 1) n n^T at the frame, in Q14.
// True where the offset has no length and the matrix is the identity.
bool stretch_matrix(u32 sp, u32 consts, s32 s) {
  const s32 dx = g::rds32(sp + F_CHOSEN), dy = g::rds32(sp + F_CHOSEN + 4), dz = g::rds32(sp + F_CHOSEN + 8);
  const fs fx = fs::cvt(dx), fy = fs::cvt(dy), fz = fs::cvt(dz);
  const fs t0 = fx * fx;
  const fs t1 = t0 + (fy * fy);
  const fs w = t1 + (fz * fz);
  const fs len = g::lt(w, zero()) ? zero() : fs::sqrt(w);
  s32 m[6];  // (0,0), (0,1), (0,2), (1,1), (1,2), (2,2)
  if (g::le(len, zero())) {
    m[0] = m[3] = m[5] = 0x4000;
    m[1] = m[2] = m[4] = 0;
  } else {
    const fs u = g::rdf(consts + C_NUM) / len;
    const fs nx = fx * u, ny = fy * u, nz = fz * u;
    const fs k = fs::cvt(s - 0x4000);
    const fs kx = k * nx, ky = k * ny, kz = k * nz;
    const fs e = g::rdf(consts + C_DIAG);
    m[0] = fs::trunc((kx * nx) + e);
    m[1] = fs::trunc(kx * ny);
    m[2] = fs::trunc(kx * nz);
    m[3] = fs::trunc((ky * ny) + e);
    m[4] = fs::trunc(ky * nz);
    m[5] = fs::trunc((kz * nz) + e);
  }
  static constexpr int kAt[9] = {0, 1, 2, 1, 3, 4, 2, 4, 5};
  for (u32 i = 0; i < 9; ++i) g::wr16(sp + F_MATRIX + 2 * i, u16(m[kAt[i]]));
  return g::le(len, zero());
}

// The object's orientation times the stretch matrix, column by column in place.
void turn_stretch(u32 sp, u32 rot) {
  for (u32 c = 0; c < 3; ++c) {
    const s32 m0 = g::rds16(sp + F_MATRIX + 2 * c), m1 = g::rds16(sp + F_MATRIX + 6 + 2 * c),
              m2 = g::rds16(sp + F_MATRIX + 12 + 2 * c);
    for (u32 r = 0; r < 3; ++r) {
      const u32 sum =
          mul(g::rds16(rot + 6 * r), m0) + mul(g::rds16(rot + 6 * r + 2), m1) + mul(g::rds16(rot + 6 * r + 4), m2);
      g::wr16(sp + F_MATRIX + 6 * r + 2 * c, u16(q14(sum)));
    }
  }
}

struct stretched_wrapper {
  gx::required<u32> start, last, step_routine, consts;
  gx::required<bool> second;
  // Products in the guest's multiplier: the three squared offsets', and
  // the stretch matrix turned by the object's orientation.
  gx::required<u32> square_products, turn_products;
  // Signed divisions in the guest's divider: the centroid's, one per axis.
  gx::required<u32> centroid_divides;
};
// The split of the words between the steps is an estimate: the frame 3 up
// to the step's call; the object record's address 11; the point's copies 6,
// the flag's test 4, the other height 2; the tests 3, 4, 4, 4 (the second
// record's: 3, 5, its address and model test 15, 4); the centroid 28, the
// offsets and their squares 60, the farthest point's compares 3 and 3 on
// either side, its copy 7 (none for the third point), the distance's test
// 3, its root 2 or its zero 1; the stretch's test 4, the plain draw's matrix
// 3; the stretch value 14, each clamp's test 3 and store 1, the length 16,
// its test 3, the identity 10 or the direction's matrix 42, the product with
// the orientation 115; the model's three arguments; s0 and ra back 2. The
// twins' ranges differ by the second record's tests.
enum : int {
  kOwnerAddress = 11,
  kPublish = 6 + 4 + 2,
  kPick = 3 + 3 + 3 + 7,
  kDistance = 3 + 2 + 1,
  kChoice = 28 + 60 + kPick + kDistance,
  kPlain = 3,
  kIdentity = 10,
  kDirection = 42,
  kStretch = 14 + 4 + 4 + 16 + 3 + kIdentity + kDirection + 115,
  kModelCall = 3 + 2,
  kEffect = kChoice + 4 + kPlain + kStretch + kModelCall,
};
void stretched(const stretched_wrapper& w) {
  const u32 start = w.start, last = w.last, step_routine = w.step_routine, consts = w.consts;
  const bool second = w.second;
  const int tests = second ? 3 + 5 + 15 + 4 : 3 + 4 + 4 + 4;
  gx::frame fr(FRAME, F_RA);
  fr.keep(g::S0, F_S0);
  const u32 sp = fr.sp();
  g::r(g::S0, g::r(g::A0));
  g::charge(3);
  if (!g::call(step_routine, start + 0x0Cu)) return;  // multi-part step of the part
  g::pc(start + 0x14u);
  const u32 part = g::r(g::S0);
  u32 obj = 0;
  const auto leave = [&] {
    g::pc(last - 0x0Cu);
    fr.restore(g::S0, F_S0);
    g::charge(2);
    fr.pop();
    g::ret();
  };
  g::charge(kOwnerAddress);
  if (!part_owner(part, &obj)) {  // the part hangs on no record: no point, no model
    gx::skips(kPublish + tests + kEffect);
    leave();
    return;
  }
  g::wr32(kPointSlot2, g::rd32(part + PART_POS));
  g::wr32(kPointSlot2 + 4, g::rd32(obj + OBJ_WORLD_POS + 4));
  g::wr32(kPointSlot2 + 8, g::rd32(part + PART_POS + 8));
  g::charge(6 + 4);
  if (g::rd16(obj + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) {
    g::wr32(kPointSlot2 + 4, g::rd32(obj + OBJ_ALT_HEIGHT));
    g::charge(2);
  } else {
    gx::skips(2);  // the other height
  }

  u32 src = obj;  // gives the model number and the flag that suppresses it
  int tested = 0;
  // One test of step 5, its words charged; false where it refuses the effect.
  auto test = [&](int words, bool pass) {
    g::charge(words);
    tested += words;
    return pass;
  };
  bool draw;
  s32 model = 0;
  if (!second) {
    draw = test(3, g::rds16(obj + OBJ_DRAW_SELECT) >= 0) && test(4, g::rds16(part + PART_MODEL) >= 128);
    if (draw) {
      model = g::rds16(src + OBJ_MODEL);
      draw = test(4, model >= 128);
    }
  } else {
    // Drawn only for an object record in the pool that carries no part of
    // another (an index outside the pool is none).
    const s32 x = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_INDEX));
    draw = test(3, x >= 0);
    if (draw) {
      const s32 y = object_pool::pool_index(g::rds16(obj + OBJ_PARENT_PART));
      draw = test(5, y == x || y < 0);
    }
    if (draw) {
      src = record(x);
      model = g::rds16(src + OBJ_MODEL);
      draw = test(15, model >= 128);
    }
  }
  draw = draw && test(4, !(g::rd16(src + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW));

  if (draw) {
    // Centroid of the three points and the offsets from it.
    static constexpr u32 kSlots[3] = {kPointSlot1, kPointSlot2, kPointSlot3};
    fs q[3];
    for (u32 a = 0; a < 3; ++a) {
      const u32 sum = g::rd32(kPointSlot1 + 4 * a) + g::rd32(kPointSlot2 + 4 * a) + g::rd32(kPointSlot3 + 4 * a);
      g::wr32(sp + F_CENTRE + 4 * a, u32(s32(sum) / 3));
    }
    for (u32 p = 0; p < 3; ++p) {
      u32 sq = 0;
      for (u32 a = 0; a < 3; ++a) {
        const u32 d = g::rd32(kSlots[p] + 4 * a) - g::rd32(sp + F_CENTRE + 4 * a);
        g::wr32(sp + F_OFFSETS + 16 * p + 4 * a, d);
        sq += mul(s32(d), s32(d));
      }
      q[p] = fs::cvt(s32(sq));
    }
    gx::host_multiplies(w.square_products);
    gx::host_divides(w.centroid_divides);
    g::charge(28 + 60 + 3 * int(w.square_products) + 35 * int(w.centroid_divides));
    // The farthest point; point 1 wins every tie, point 2 a tie with point 3.
    u32 pick;
    if (g::le(q[1], q[0]))
      pick = g::le(q[2], q[0]) ? 0 : 2;
    else
      pick = g::le(q[2], q[1]) ? 1 : 2;
    g::charge(3 + 3);
    gx::skips(3);  // the other side's compare
    if (pick != 2) {
      for (u32 a = 0; a < 3; ++a) g::wr32(sp + F_CHOSEN + 4 * a, g::rd32(sp + F_OFFSETS + 16 * pick + 4 * a));
      g::charge(7);
    } else {
      gx::skips(7);  // the third offset is in place already
    }
    g::charge(3);
    const bool negative = g::lt(q[pick], zero());
    const fs dist = negative ? zero() : fs::sqrt(q[pick]);
    if (negative) {
      g::charge(1);
      gx::skips(2);  // the root
    } else {
      g::charge(2);
      gx::skips(1);  // the zero
    }

    u32 matrix = obj + OBJ_WORLD_MATRIX;
    const fs limit = g::rdf(consts + C_LIMIT);
    g::charge(4);
    if (g::lt(limit, dist)) {
      gx::skips(kPlain);  // the plain draw's matrix
      s32 s = fs::trunc((dist * g::rdf(consts + C_STRETCH)) / limit);
      g::charge(14 + 3);
      if (s > 32767) {
        s = 32767;
        g::charge(1);
      } else {
        gx::skips(1);  // the upper bound
      }
      g::charge(3);
      if (s < -32767) {
        s = -32767;
        g::charge(1);
      } else {
        gx::skips(1);  // the lower bound
      }
      const bool identity = stretch_matrix(sp, consts, s);
      g::charge(16 + 3);
      if (identity) {
        g::charge(kIdentity);
        gx::skips(kDirection);  // the direction's matrix
      } else {
        g::charge(kDirection);
        gx::skips(kIdentity);  // the identity
      }
      turn_stretch(sp, obj + OBJ_WORLD_MATRIX);
      matrix = sp + F_MATRIX;
      gx::host_multiplies(w.turn_products);
      g::charge(115 + 3 * int(w.turn_products));
    } else {
      g::charge(kPlain);
      gx::skips(kStretch);  // the stretch
    }
    if (!gx::call3(kModelPacket, last - 0x14u, u32(model), sp + F_CENTRE, matrix)) return;  // model packet
  } else {
    gx::skips(tests - tested + kEffect);  // the tests not reached and the effect
  }
  leave();
}

}  // namespace

GUEST_ROUTINE(80062780, 80062D60) {
  stretched({.start = 0x80062780u,
             .last = 0x80062D60u,
             .step_routine = kPartStep,
             .consts = 0x802C07A4u,
             .second = false,
             .square_products = 9,
             .turn_products = 27,
             .centroid_divides = 3});
}
GUEST_ROUTINE(800609F4, 80061004) {
  stretched({.start = 0x800609F4u,
             .last = 0x80061004u,
             .step_routine = kBlendedPart,
             .consts = 0x802C0768u,
             .second = true,
             .square_products = 9,
             .turn_products = 27,
             .centroid_divides = 3});
}

}  // namespace multipart_placement
