// The per-frame routine of a hanging object that is drawn only when the view
// can see it: after the placement it tests twelve reference points of the
// object against the view's position and direction.
#include "guest/hanging_objects/hanging_objects.h"

using namespace hanging_objects;
using g::fs;

namespace {

constexpr routine_data kData{
    0x802C1B68u,
    0x800E5DDCu,
    0x800E5E2Cu,
    {0x800E6018u, 0x800E65E8u},
    {{0x800E6080u, 0x800E60D4u, 0x800E61A0u, 0x800E6338u}, {0x800E6650u, 0x800E66C8u, 0x800E679Cu, 0x800E6934u}}};

constexpr u32 kViewFactor = 0x802C1BD0u;  // single: factor of W's elements in the view offset
constexpr u32 kNear = 0x802C1BD4u;        // single: a point this close is seen
constexpr u32 kFar = 0x802C1BD8u;         // single: beyond it the cosine limit applies
constexpr u32 kCosLimit = 0x802C1BDCu;    // single
constexpr u32 kPoints = 0x80135E00u;      // twelve points of three s32, in the object's axes
constexpr u32 kPointCount = 12;
// The object's box around its position, in its own axes (bounds included).
constexpr s32 kBoxX = 33011, kBoxYLow = -12823, kBoxYHigh = 66521, kBoxZLow = -214888, kBoxZHigh = 48016;
// Scratch of the test in the frame: the transpose of W and the product.
constexpr u32 kTransposeSlot = 40, kProductSlot = 64;

s32 sx24(u32 v) { return s32(v << 8) >> 8; }

// The visibility test and the draw, as the call sites give them: 148 words
// from the roll's last copy up to the direction's product, 120 from the
// product up to the draw's call. The split between the steps is an
// estimate, said at each step.
constexpr int kUpToProduct = 148, kUpToDraw = 120;

// A root of a value not below zero, else zero: the compare and its branch,
// the root or the zero.
constexpr int kRootWords = 3 + 1 + 1;
fs sqrt_or_zero(fs v) {
  g::charge(3);
  if (g::lt(v, fs::of_bits(0))) {
    g::charge(1);
    gx::skips(1);  // the root
    return fs::of_bits(0);
  }
  g::charge(1);
  gx::skips(1);  // the zero
  return fs::sqrt(v);
}

// The test's steps after the direction's product, which a view inside the
// box leaves out with the product: the direction 13 and its root, the
// loop's set-up 2, a pass 89 (below), the mark of none seen 2.
constexpr int kProductWords = 3 + 2;  // the direction's product: three moves and the jal pair
constexpr int kDirectionWords = 13, kLoopSetUpWords = 2, kPassWords = 89, kNoneSeenWords = 2;
constexpr int kTailWords = kDirectionWords + kRootWords + kLoopSetUpWords + kPassWords + kNoneSeenWords;

// Step 10: +658 := 0 when a point can be seen (or the view is inside the
// box), -1 otherwise. False while an unwind passes.
bool visibility(u32 rec, u32 sp) {
  g::wr16(rec + OBJ_DRAW_SELECT, 0);
  const s32 d[3] = {sx24(g::rd32(prog::kCameraOrigin) - g::rd32(rec + OBJ_WORLD_POS)),
                    sx24(g::rd32(prog::kCameraOrigin + 4) - g::rd32(rec + OBJ_WORLD_POS + 4)),
                    sx24(g::rd32(prog::kCameraOrigin + 8) - g::rd32(rec + OBJ_WORLD_POS + 8))};
  // The offset 17, the transpose 30, each row of the offset 30, the box
  // test 11: the words up to the direction's product.
  constexpr int kOffsetWords = 17, kTransposeWords = 30, kRowWords = 30, kBoxWords = 11;
  static_assert(kOffsetWords + kTransposeWords + 3 * kRowWords + kBoxWords == kUpToProduct);
  g::charge(kOffsetWords);
  const u32 wm = rec + OBJ_WORLD_MATRIX, tm = sp + kTransposeSlot, rm = sp + kProductSlot;
  for (u32 i = 0; i < 3; ++i)
    for (u32 j = 0; j < 3; ++j) g::wr16(tm + 6 * i + 2 * j, g::rd16(wm + 6 * j + 2 * i));
  g::charge(kTransposeWords);
  s32 e[3];
  for (u32 i = 0; i < 3; ++i) {
    const fs a = fs::cvt(g::rds16(wm + 6 * i)) * g::rdf(kViewFactor);
    const fs b = fs::cvt(g::rds16(wm + 6 * i + 2)) * g::rdf(kViewFactor);
    const fs c = fs::cvt(g::rds16(wm + 6 * i + 4)) * g::rdf(kViewFactor);
    const fs t0 = fs::cvt(d[0]) * a;
    const fs t1 = t0 + fs::cvt(d[1]) * b;
    const fs t2 = t1 + fs::cvt(d[2]) * c;
    e[i] = fs::trunc(t2);
    g::charge(kRowWords);
  }
  g::charge(kBoxWords);
  if (e[0] >= -kBoxX && e[0] <= kBoxX && e[1] >= kBoxYLow && e[1] <= kBoxYHigh && e[2] >= kBoxZLow &&
      e[2] <= kBoxZHigh) {
    gx::skips(kProductWords + kTailWords);  // inside the box: the direction and the points
    return true;
  }
  if (!gx::call3(prog::kMatrixProduct, 0x800E6C58u, tm, prog::kViewMatrix, rm)) return false;
  const fs wx = fs::cvt(s32(0u - u32(g::rds16(rm + 12))));
  const fs wy = fs::cvt(s32(0u - u32(g::rds16(rm + 14))));
  const fs wz = fs::cvt(s32(0u - u32(g::rds16(rm + 16))));
  const fs l0 = wx * wx;
  const fs l1 = l0 + wy * wy;
  const fs wlen = sqrt_or_zero(l1 + wz * wz);
  g::charge(kDirectionWords + kLoopSetUpWords);
  // A point seen leaves the loop: the rest of its pass and the mark of none
  // seen left out.
  auto seen = [](int rest) {
    gx::skips(rest + kNoneSeenWords);
    return true;
  };
  // A pass: the point's difference, its distance and the near test 55 with
  // its root, the product and its test 5, the cosine and the far test 12,
  // the cosine's limit 4 or its sign 4, the branch back 4.
  constexpr int kDistanceWords = 55, kScaleWords = 5, kCosineWords = 12, kLimitWords = 4, kSignWords = 4,
                kBackWords = 4;
  static_assert(kDistanceWords + kRootWords + kScaleWords + kCosineWords + kLimitWords + kSignWords + kBackWords ==
                kPassWords);
  for (u32 i = 0; i < kPointCount; ++i) {
    const u32 pt = kPoints + 12 * i;
    const fs qx = fs::cvt(sx24(g::rd32(pt) - u32(e[0])));
    const fs qy = fs::cvt(sx24(g::rd32(pt + 4) - u32(e[1])));
    const fs qz = fs::cvt(sx24(g::rd32(pt + 8) - u32(e[2])));
    const fs s0 = qx * qx;
    const fs s1 = s0 + qy * qy;
    const fs dist = sqrt_or_zero(s1 + qz * qz);
    g::charge(kDistanceWords);
    if (g::le(dist, g::rdf(kNear))) return seen(kScaleWords + kCosineWords + kLimitWords + kSignWords + kBackWords);
    const fs s = dist * wlen;
    g::charge(kScaleWords);
    if (g::le(s, fs::of_bits(0))) return seen(kCosineWords + kLimitWords + kSignWords + kBackWords);
    const fs c0 = qx * wx;
    const fs c1 = c0 + qy * wy;
    const fs c2 = c1 + qz * wz;
    const fs c = c2 / s;
    g::charge(kCosineWords);
    if (g::lt(g::rdf(kFar), dist)) {
      g::charge(kLimitWords);
      if (g::le(g::rdf(kCosLimit), c)) return seen(kSignWords + kBackWords);
      gx::skips(kSignWords);  // the sign's test
    } else {
      g::charge(kSignWords);
      if (g::le(fs::of_bits(0), c)) return seen(kLimitWords + kBackWords);
      gx::skips(kLimitWords);  // the limit's test
    }
    gx::pass_end(i + 1 < kPointCount, kBackWords, kPassWords);
  }
  g::wr16(rec + OBJ_DRAW_SELECT, 0xFFFF);
  g::charge(kNoneSeenWords);
  return true;
}

}  // namespace

// a0 = the object record.
GUEST_ROUTINE(800E5D80, 800E6E78) {
  saved sv(168, 124);
  const u32 rec = g::r(g::A0);
  const steps_end e = frame_steps(rec, kData);
  if (e == steps_end::unwound) return;
  if (e == steps_end::place) {
    if (!visibility(rec, sv.fr.sp())) return;
    const s32 model = g::rds16(rec + OBJ_MODEL);
    // The draw's tests 3 and 3, its call's moves and pair.
    constexpr int kSelectTestWords = 3, kModelTestWords = 3, kDrawWords = 3 + 2;
    static_assert(kTailWords + kSelectTestWords + kModelTestWords + kDrawWords - 2 == kUpToDraw);
    g::charge(kSelectTestWords);
    if (g::rds16(rec + OBJ_DRAW_SELECT) < 0) {
      gx::skips(kModelTestWords + kDrawWords);  // none seen: the model's test and the draw
    } else {
      g::charge(kModelTestWords);
      if (model < kDrawLimit) {
        gx::skips(kDrawWords);  // not drawn
      } else if (!gx::call3(prog::kModelPacket, 0x800E6E40u, u32(model), rec + OBJ_WORLD_POS, rec + OBJ_WORLD_MATRIX)) {
        return;
      }
    }
  } else {
    // Ending: the visibility test and the draw, the draw's call pair with them.
    gx::skips(kUpToProduct + kProductWords + kUpToDraw + 2);
  }
  sv.leave();
}
