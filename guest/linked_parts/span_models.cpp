// The span model: a second model drawn at the centroid of the three published
// points and, when the longest centroid-to-point span is long enough,
// stretched along it. Two linked parts draw it after their own model (with
// and without the rest pose), each publishing point G first.
#include "guest/linked_parts/linked_parts.h"

using namespace linked_parts;

namespace {

// The words of the span stage's exclusive steps (an estimate, as the split
// of its other steps): the stretch matrix's length 16, its identity 12 or
// its stretch 50; the two sides of the longest span's choice 2 each; the
// unstretched draw 7; the stretch value 10, the orientation 99 and the
// stretched draw 7.
enum : int {
  kMatrixHead = 16,
  kIdentity = 12,
  kStretched = 50,
  kLongestSide = 2,
  kPlainDraw = 7,
  kStretchValue = 10,
  kOrientation = 3 * 33,
  kStretchDraw = 7,
};

// The Q14 stretch matrix along the span d with the stretch value t.
void stretch_matrix(u32 q, const s32 d[3], s32 t, const span_literals& lit) {
  const fs dx = fs::cvt(d[0]), dy = fs::cvt(d[1]), dz = fs::cvt(d[2]);
  const fs t0 = dx * dx;
  const fs t1 = t0 + (dy * dy);
  const fs len2 = guarded_root(t1 + (dz * dz));
  g::charge(kMatrixHead - 4);
  if (g::le(len2, fs::of_bits(0))) {
    for (u32 k = 0; k < 9; ++k) g::wr16(q + 2 * k, (k % 4 == 0) ? 0x4000u : 0u);
    g::charge(kIdentity);
    gx::skips(kStretched);  // the stretch along the span
    return;
  }
  gx::skips(kIdentity);  // the identity
  const fs f = g::rdf(lit.unit) / len2;
  const fs ux = dx * f, uy = dy * f, uz = dz * f;
  const fs gt = fs::cvt(t - 16384);
  const fs e = g::rdf(lit.diagonal);
  const fs gux = gt * ux, guy = gt * uy, guz = gt * uz;
  const s32 q00 = fs::trunc((gux * ux) + e);
  const s32 q01 = fs::trunc(gux * uy);
  const s32 q02 = fs::trunc(gux * uz);
  const s32 q11 = fs::trunc((guy * uy) + e);
  const s32 q12 = fs::trunc(guy * uz);
  const s32 q22 = fs::trunc((guz * uz) + e);
  const s32 v[9] = {q00, q01, q02, q01, q11, q12, q02, q12, q22};
  for (u32 k = 0; k < 9; ++k) g::wr16(q + 2 * k, u16(v[k]));
  g::charge(kStretched);
}

}  // namespace

namespace linked_parts {

// The span stage's words: the centroid 27, the spans 45, the longest span's
// choice 7, its copy 6, the length's test 7, and its exclusive steps.
int span_words() {
  return 27 + 45 + 3 + 2 * kLongestSide + 6 + 7 + kPlainDraw + kStretchValue + kMatrixHead + kIdentity + kStretched +
         kOrientation + kStretchDraw;
}

// The steps laid out in their order: the unstretched draw's jal past the
// centroid, the spans, the choice, the copy, the length's test and its
// three moves; the stretched draw's past the unstretched one's pair, the
// stretch and its three moves.
span_sites span_sites_from(u32 at) {
  const u32 plain = at + 4u * (27 + 45 + 3 + 2 * kLongestSide + 6 + 7 + kPlainDraw - 2);
  return {.plain = plain,
          .stretched = plain + 8u +
                       4u * (kStretchValue + kMatrixHead + kIdentity + kStretched + kOrientation + kStretchDraw - 2)};
}

bool span_stage(u32 sp, const span_frame& lay, const span_literals& lit, s32 model, u32 base, const span_sites& sites) {
  // Centroid: each axis summed in 32 bits and divided by 3 toward zero.
  for (u32 c = 0; c < 3; ++c) {
    const u32 sum = g::rd32(kPointSlot1 + 4 * c) + g::rd32(kPointSlot3 + 4 * c) + g::rd32(kPointSlot2 + 4 * c);
    g::mult(sum, 0x55555556u);
    g::wr32(sp + lay.centre + 4 * c, g::hi() - u32(s32(sum) >> 31));
    g::charge(12);
  }
  // Spans from the centroid, and their squared lengths.
  const u32 spans[3] = {lay.span_a, lay.span_g, lay.span_b};
  const u32 points[3] = {kPointSlot1, kPointSlot2, kPointSlot3};
  fs n[3];
  for (u32 s = 0; s < 3; ++s) {
    u32 sq = 0;
    for (u32 c = 0; c < 3; ++c) {
      const u32 v = g::rd32(points[s] + 4 * c) - g::rd32(sp + lay.centre + 4 * c);
      g::wr32(sp + spans[s] + 4 * c, v);
      sq += v * v;
    }
    n[s] = fs::cvt(s32(sq));
    gx::host_multiplies(3);
    g::charge(24);
  }
  // Longest span: A before G before B on ties.
  u32 chosen = lay.span_b;
  fs len_sq = n[2];
  g::charge(3);
  gx::skips(kLongestSide);  // the other side of the choice
  if (g::le(n[1], n[0])) {
    g::charge(kLongestSide);
    if (g::le(n[2], n[0])) {
      chosen = lay.span_a;
      len_sq = n[0];
    }
  } else {
    g::charge(kLongestSide);
    if (g::le(n[2], n[1])) {
      chosen = lay.span_g;
      len_sq = n[1];
    }
  }
  s32 d[3];
  for (u32 c = 0; c < 3; ++c) {
    d[c] = g::rds32(sp + chosen + 4 * c);
    g::wr32(sp + lay.span_b + 4 * c, u32(d[c]));
  }
  g::charge(6);

  const fs len = guarded_root(len_sq);
  const fs limit = g::rdf(lit.limit);
  g::charge(3);
  if (!g::lt(limit, len)) {
    gx::skips(kStretchValue + kMatrixHead + kIdentity + kStretched + kOrientation + kStretchDraw);  // the stretch
    g::charge(kPlainDraw - 5);
    return gx::call3(kModelPacket, sites.plain, u32(model), sp + lay.centre, base);
  }
  gx::skips(kPlainDraw);  // the unstretched draw
  // Stretch value, clamped to +/-32767.
  s32 t = fs::trunc((len * g::rdf(lit.stretch)) / limit);
  g::charge(kStretchValue);
  if (t > 32767) t = 32767;
  if (t < -32767) t = -32767;

  const u32 q = sp + lay.stretch;
  stretch_matrix(q, d, t, lit);

  // Orientation: the base orientation, then the stretch; column by column
  // over the stretch matrix in place.
  for (u32 j = 0; j < 3; ++j) {
    const s32 q0 = g::rds16(q + 2 * j), q1 = g::rds16(q + 6 + 2 * j), q2 = g::rds16(q + 12 + 2 * j);
    for (u32 i = 0; i < 3; ++i) {
      const u32 sum = u32(s32(g::rds16(base + 6 * i))) * u32(q0) + u32(s32(g::rds16(base + 6 * i + 2))) * u32(q1) +
                      u32(s32(g::rds16(base + 6 * i + 4))) * u32(q2);
      g::wr16(q + 6 * i + 2 * j, u16(sra14(sum)));
    }
    gx::host_multiplies(9);
    g::charge(kOrientation / 3 + 9 * 3);
  }
  g::charge(kStretchDraw - 5);
  return gx::call3(kModelPacket, sites.stretched, u32(model), sp + lay.centre, q);
}

}  // namespace linked_parts

namespace {

constexpr span_frame kSpanLayout = {24, 40, 56, 72, 88};

// The span model's gates (the owner's model and draw flag) 3 each.
enum : int {
  kModelGate = 3,
  kDrawGate = 3,
};

// The steps fall short of the ranges by 61 words (without the rest pose)
// and 85 (with it): an estimate, shared among the pose's steps; the calls
// stand where the steps with their shares put them (the draw's and the span
// stage's of the member without the rest pose laid out below from its
// steps).
constexpr gx::layout kSpanPose = pose_lay_out(0x8004D12Cu, false, false, 61);
constexpr gx::layout kRestSpanPose = pose_lay_out(0x8004E3F0u, true, false, 85);
constexpr member kSpanMember = {0x8004D12Cu,
                                176,
                                172,
                                168,
                                164,
                                160,
                                16,
                                false,
                                false,
                                kScaleGSpan,
                                kPoseOpenSite<kSpanPose>,
                                kPoseEvalSite<kSpanPose>,
                                0,
                                false,
                                &kSpanPose};
constexpr member kRestSpanMember = {
    0x8004E3F0u, 176,         172,         168,   164,
    160,         16,          true,        false, kScaleRestSpan,
    0x8004E4CCu, 0x8004E550u, 0x8004EB2Cu, false, &kRestSpanPose,
};

// The member with its draw's and span stage's calls where its steps, laid
// out in their order, put them: the draw's jal past the pose and the draw's
// words before it; the span stage's after the draw, the point and the gates.
struct laid_member {
  member m;
  span_sites span;
};
laid_member laid_out() {
  member m = kSpanMember;
  m.draw_site = kPoseEnd<kSpanPose> + 4u * u32(draw_words_to_call(m));
  return {m, span_sites_from(m.draw_site + 8u + 4u * (kPublishWords + kModelGate + kDrawGate))};
}

// The whole routine of a span member: pose, draw, point G, span model.
void span_part(const member& m, const span_literals& lit, const span_sites& span_site) {
  const u32 part = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra_slot));
  fr.keep(g::S2, m.s2_slot);
  fr.keep(g::S1, m.s1_slot);
  fr.keep(g::S0, m.s0_slot);
  g::r(g::S0, part);
  g::charge(6);
  const pose_result res = pose(m, fr.sp());
  if (res == POSE_UNWIND) return;
  if (res == POSE_ON) {
    bool drawn = false;
    if (!draw_part(m, part + PART_MATRIX, &drawn)) return;
    if (drawn) {
      const u32 owner = g::r(g::S1);
      publish(kPointSlot2, g::r(g::S0), owner);
      const s32 model = g::rds16(owner + OBJ_MODEL);
      g::charge(kModelGate);
      if (model >= 128) {
        g::charge(kDrawGate);
        if (!(g::rd16(owner + OBJ_DRAW_FLAGS) & DRAWF_NO_PART_DRAW)) {
          if (!span_stage(fr.sp(), kSpanLayout, lit, model, owner + OBJ_WORLD_MATRIX, span_site)) return;
        } else {
          gx::skips(span_words());  // the span model
        }
      } else {
        gx::skips(kDrawGate + span_words());  // the span model
      }
    } else {
      gx::skips(kPublishWords + kModelGate + kDrawGate + span_words());  // the point and the span model
    }
  } else {
    gx::skips(draw_words(m) + kPublishWords + kModelGate + kDrawGate + span_words());  // the draw and the span model
  }
  finish(m, fr);
}

}  // namespace

// a0 = the part record: posed without rest pose, drawn, G published, span
// model drawn.
GUEST_ROUTINE(8004D12C, 8004DCAC) {
  const laid_member x = laid_out();
  span_part(x.m, kSpanG, x.span);
}

// a0 = the part record: the same with the rest pose.
GUEST_ROUTINE(8004E3F0, 8004F070) { span_part(kRestSpanMember, kSpanRest, {0x8004F01Cu, 0x8004F02Cu}); }
