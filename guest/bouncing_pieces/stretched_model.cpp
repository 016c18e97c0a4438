// A model drawn at the centre of three points that the game keeps in fixed
// globals, turned by the caller's matrix; when the farthest point lies beyond
// the stretch radius, the matrix is first stretched along the direction of
// that point by a factor that grows with its distance.
#include "guest/bouncing_pieces/bouncing_pieces.h"

using namespace bouncing_pieces;

namespace {

constexpr u32 kCentre = 0x10, kStretchAt = 0x1C;  // frame offsets

// The sum of three words divided by 3 toward zero, as the compiler forms it:
// the high word of the product with 0x55555556, plus 1 for a negative sum.
s32 third(u32 sum) {
  const s32 hi = s32(u64(s64(s32(sum)) * 0x55555556LL) >> 32);
  gx::host_multiplies(1);
  return hi - (s32(sum) >> 31);
}

}  // namespace

// a0 = the caller's Q14 matrix, a1 = the model number.
// The words a path leaves out follow from the paths' cycles less the
// multiplies' (12 before the threshold, 27 in the product): the stretch 193
// words (414 - 140 - 81), the stretch matrix 43 words more than the identity;
// the split of the rest is an estimate: the farthest point's sides 5 (point
// 1) and 7 (point 2), the zero radius 1, each bound 1, and the identity the
// 20 words those leave of the range's 337.
GUEST_ROUTINE(800474DC, 80047A1C) {
  constexpr int kSide1 = 5, kSide2 = 7, kZeroRadius = 1, kBound = 1, kStretch = 414 - 140 - 3 * 27;
  constexpr int kIdentity = 20, kStretchMatrix = kIdentity + (414 - 371);
  const u32 mat = g::r(g::A0);
  const s32 model = s16(g::r(g::A1));
  gx::frame fr(56, 0x34);
  const u32 centre = fr.sp() + kCentre, stretch = fr.sp() + kStretchAt;
  const u32 points[3] = {kPoint1, kPoint2, kPoint3};
  g::pc(0x800474ECu);

  for (u32 c = 0; c < 3; ++c) {
    const u32 sum = g::rd32(kPoint1 + 4 * c) + g::rd32(kPoint2 + 4 * c) + g::rd32(kPoint3 + 4 * c);
    g::wr32(centre + 4 * c, u32(third(sum)));
  }
  s32 off[3][3];
  fs d[3];
  for (u32 n = 0; n < 3; ++n) {
    u32 sq = 0;
    for (u32 c = 0; c < 3; ++c) {
      off[n][c] = s32(g::rd32(points[n] + 4 * c) - g::rd32(centre + 4 * c));
      sq += u32(off[n][c]) * u32(off[n][c]);
    }
    d[n] = fs::cvt(s32(sq));
    gx::host_multiplies(3);
  }
  int far;
  if (g::le(d[1], d[0]))
    far = g::le(d[2], d[0]) ? 0 : 2;
  else
    far = g::le(d[2], d[1]) ? 1 : 2;
  gx::skips(far == 0 ? kSide2 : far == 1 ? kSide1 : kSide1 + kSide2);  // the other points' sides
  // Cycles up to the call (the multiplies at 4 each), by path: 140
  // unstretched with point 3 the farthest; 5 more for point 1, 7 more for
  // point 2, 1 more for a negative largest squared distance.
  int cost = 140 + (far == 0 ? 5 : far == 1 ? 7 : 0);
  const fs zero = fs::of_bits(0);
  fs r = zero;
  if (g::lt(d[far], zero)) {
    cost += 1;
  } else {
    r = fs::sqrt(d[far]);
    gx::skips(kZeroRadius);  // the zero radius
  }

  u32 drawn = mat;
  if (g::lt(g::rdf(kStretchRadius), r)) {
    s32 s = fs::trunc((r * g::rdf(kStretchGain)) / g::rdf(kStretchRadius));
    if (s > 32767) {
      s = 32767, cost += 1;
      gx::skips(kBound);  // the lower bound
    } else if (s < -32767) {
      s = -32767, cost += 1;
      gx::skips(kBound);  // the upper bound
    } else {
      gx::skips(2 * kBound);  // both bounds
    }
    const fs a = fs::cvt(s - 16384);
    const fs fx = fs::cvt(off[far][0]), fy = fs::cvt(off[far][1]), fz = fs::cvt(off[far][2]);
    const fs xx = fx * fx;
    const fs yy = fy * fy;
    fs l2 = xx + yy;
    const fs zz = fz * fz;
    l2 = l2 + zz;
    const fs len = fs::sqrt(l2);
    if (g::le(len, zero)) {
      static const u16 kIdentity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
      for (u32 i = 0; i < 9; ++i) g::wr16(stretch + 2 * i, kIdentity[i]);
      cost += 371 - 140;
      gx::skips(kStretchMatrix);  // the stretch matrix
    } else {
      gx::skips(kIdentity);  // the identity
      const fs k = g::rdf(kStretchScale) / len;
      const fs ux = fx * k, uy = fy * k, uz = fz * k;
      const fs p = a * ux, q = a * uy, w = a * uz;
      auto put = [stretch](u32 i, u32 j, fs v) { g::wr16(stretch + 6 * i + 2 * j, u16(fs::trunc(v))); };
      auto copy = [stretch](u32 i, u32 j, u32 from_i, u32 from_j) {
        g::wr16(stretch + 6 * i + 2 * j, g::rd16(stretch + 6 * from_i + 2 * from_j));
      };
      put(0, 0, p * ux + g::rdf(kStretchDiagonal));
      put(0, 1, p * uy);
      put(0, 2, p * uz);
      copy(1, 0, 0, 1);
      put(1, 1, q * uy + g::rdf(kStretchDiagonal));
      put(1, 2, q * uz);
      copy(2, 0, 0, 2);
      copy(2, 1, 1, 2);
      put(2, 2, w * uz + g::rdf(kStretchDiagonal));
      cost += 414 - 140;
    }
    // R = A x M, written over M column by column.
    for (u32 j = 0; j < 3; ++j) {
      s32 col[3];
      for (u32 i = 0; i < 3; ++i) {
        u32 sum = 0;
        for (u32 k = 0; k < 3; ++k)
          sum += u32(s32(g::rds16(mat + 6 * i + 2 * k)) * s32(g::rds16(stretch + 6 * k + 2 * j)));
        col[i] = s32(sum) >> 14;
        gx::host_multiplies(3);
      }
      for (u32 i = 0; i < 3; ++i) g::wr16(stretch + 6 * i + 2 * j, u16(col[i]));
    }
    drawn = stretch;
  } else {
    gx::skips(kStretch + 2 * kBound + kIdentity);  // the stretch
  }
  g::charge(cost - 2);
  g::r(g::A0, u32(model));
  g::r(g::A1, centre);
  g::r(g::A2, drawn);
  if (!g::call(kModelPacket, 0x80047A00u)) return;
  g::pc(0x80047A08u);
  g::charge(3);
  fr.pop();
  g::ret();
}
