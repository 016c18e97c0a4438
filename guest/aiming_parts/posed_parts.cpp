// A multi-part model part that follows its track without aiming: after its
// pose its matrix takes one more turn, by the turn matrix its grandparent
// record keeps (the second turn of an aiming parent), and its model is
// drawn.
#include "guest/aiming_parts/aiming_parts.h"

using namespace aiming_parts;

namespace {

constexpr pose_layout kPose = {
    {88, 80, {{g::S3, 76, false}, {g::S2, 72, false}, {g::S1, 68, false}, {g::S0, 64, false}}, 4},
    g::S0,
    g::S3,
    g::S2,
    g::S1,
    16,
    0x802C0440u,
    false,
    0x800531F0u,
    0x8005320Cu,
    0x8005325Cu,
    0x80053280u,
    0x800532B0u,
    0x800532CCu,
    0x80053330u,
    0x80053350u,
    0,
    0x80053358u,
    0x80053364u,
    0x8005336Cu,
    0x800533A0u,
    0x800533B8u,
    0x80053530u,
    0x800535C0u,
    0x800537B0u,
    0x800539D4u,
    0x800539F0u,
    14,
    27};

constexpr draw_sites kDrawSites = {0x800539ACu, 0x800539BCu, 0, 0x800539CCu};

// W := W x G, row by row: the three reads of a row come before its stores.
// Elements 0 and 1 of a row are summed by MTLO and MADD into HI:LO (the sum
// taken from LO), element 2 by plain products and sums, so HI and LO are
// left as element 1 of the last row leaves them.
void extra_turn(u32 part, u32 grand) {
  const u32 w = part + PART_MATRIX, gm = grand + PART_AIM_MATRIX;
  for (u32 i = 0; i < 3; ++i) {
    g::pc(0x800537B0u + 0x98 * i);
    const s32 w0 = elem(w, i, 0), w1 = elem(w, i, 1), w2 = elem(w, i, 2);
    s32 e[3];
    for (u32 j = 0; j < 2; ++j) e[j] = q14(gx::mad_lo(mul(elem(gm, 0, j), w0), elem(gm, 1, j), w1, elem(gm, 2, j), w2));
    e[2] = q14(mul(elem(gm, 0, 2), w0) + mul(elem(gm, 1, 2), w1) + mul(elem(gm, 2, 2), w2));
    g::wr16(w + 2 * (3 * i + 2), u16(e[2]));
    g::wr16(w + 2 * (3 * i), u16(e[0]));
    g::wr16(w + 2 * (3 * i + 1), u16(e[1]));
    gx::host_multiplies(5);  // the row's five products; mad_lo counts its four multiply-adds
    g::charge(38 + 3 * 9);
  }
}

}  // namespace

// a0 = part record.
GUEST_ROUTINE(800531F0, 800539F0) {
  records rec{g::r(g::A0), 0, 0};
  const gx::frame fr = enter(kPose.frame, kPose.part_reg, kPose.start, kPose.records);
  const flow f = pose(kPose, rec, fr.sp());
  if (f == UNWIND) return;
  if (f == GO_ON) {
    world_transform(kPose, rec);
    extra_turn(rec.part, g::r(g::S1));
    const s32 m = choose_model(rec, 0x80053978u, kDrawSites.draw_call + 8);
    if (m >= 0 && !draw_part(kDrawSites, rec, m, fr.sp())) return;
  }
  leave(kPose.frame, fr, kPose.ret, kPose.last);
}
