// An aiming part that tilts about the x axis: it plays its track below its
// parent, aims at a player or an object its root names, and, while its aim
// weight is above 0, takes its reference part's matrix tilted by the
// weighted angle between that matrix's row 1 and the aim direction; then it
// is drawn and serves its one-shot routine when asked.
#include "guest/aim_model_parts/aim_model_parts.h"
#include "guest/attached_poses/attached_poses.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"

using namespace aim_model_parts;

namespace {

constexpr u32 kFrame = 120, kSlotLength = 24, kSlotVec = 32;
constexpr u32 kSlotS0 = 88, kSlotRa = 104, kSlotF20 = 112;
constexpr u32 kScale = 0x802C1858u;  // single: scale of the parent matrix's elements
constexpr u32 kAimK = 0x802C185Cu;   // the aim state's constants
constexpr s32 kReferenceTrack = 10;
// Words: the whole range, the entry (frame, saves, s0), the exit (reloads,
// return), and from the aim state to the exit (0x800DBF34-0x800DC9D0).
constexpr int kRange = 1046, kEntry = 8, kExit = 9, kRest = 680;
// Singles of the tilt angle.
constexpr u32 kRowMin = 0x802C1880u;     // minimum length of the reference row
constexpr u32 kDirMin = 0x802C1884u;     // minimum length of the aim direction
constexpr u32 kCosA = 0x802C1888u;       // first special cosine ...
constexpr u32 kAngleA = 0x802C188Cu;     // ... and its angle
constexpr u32 kAngleZero = 0x802C1890u;  // angle of a cosine of 0
constexpr u32 kCosB = 0x802C1894u;       // cosine of angle 0; minuend of c x c
constexpr u32 kAtanFrom = 0x802C1898u;   // minuend of the arctangent
constexpr u32 kTiltK = 0x802C189Cu;      // (multiplier, divisor, threshold)
constexpr s32 kTiltBase = 0x4300;

// The angle in radians whose cosine is c. False while an unwind passes.
bool angle_of_cosine(fs c, fs* a) {
  g::pc(0x800DC60Cu);
  g::charge(4);
  if (g::eq(c, g::rdf(kCosA))) {
    *a = g::rdf(kAngleA);
    return true;
  }
  g::charge(3);
  if (g::eq(c, fzero())) {
    *a = g::rdf(kAngleZero);
    return true;
  }
  g::charge(3);
  if (g::eq(c, g::rdf(kCosB))) {
    *a = fzero();
    return true;
  }
  g::pc(0x800DC660u);
  const fs cc = c * c;
  const fs q = g::rdf(kCosB) - cc;
  const fs s = root(q);
  g::f(12, c / s);
  g::charge(10);
  if (!g::call(kAtan, 0x800DC698u)) return false;
  *a = g::rdf(kAtanFrom) - g::f(0);
  g::charge(2);
  return true;
}

// The draw matrix: the reference part's tilted, or the animated one. False
// while an unwind passes.
bool draw_matrix(u32 part) {
  g::pc(0x800DC3A4u);
  const s32 ref = reference_part(part, kReferenceTrack);
  g::pc(0x800DC4B8u);
  g::charge(5);
  bool aimed = !g::eq(g::rdf(part + PART_AIM_WEIGHT), fzero()) && ref >= 0;
  u32 q = 0;
  if (aimed) {
    g::pc(0x800DC4DCu);
    q = rec(ref) + PART_MATRIX;
    g::r(g::S1, q);
    g::r(g::S2, part + PART_MATRIX);
    g::f(20, g::rdf(part + PART_AIM_WEIGHT));
    const s32 q0 = g::rds16(q + 6), q1 = g::rds16(q + 8), q2 = g::rds16(q + 10);
    const fs rl = root(fs::cvt(add(add(mul(q0, q0), mul(q1, q1)), mul(q2, q2))));
    g::charge(20);
    aimed = !g::le(rl, g::rdf(kRowMin));
    if (aimed) {
      const fs x = g::rdf(part + PART_AIM_DIR), y = g::rdf(part + PART_AIM_DIR + 4),
               z = g::rdf(part + PART_AIM_DIR + 8);
      const fs xx = x * x;
      const fs yy = y * y;
      fs d2 = xx + yy;
      const fs zz = z * z;
      d2 = d2 + zz;
      const fs dl = root(d2);
      g::charge(14);
      aimed = !g::le(dl, g::rdf(kDirMin));
      if (aimed) {
        g::pc(0x800DC5B4u);
        fs p = fs::cvt(q0) * x;
        const fs p1 = fs::cvt(q1) * y;
        p = p + p1;
        const fs p2 = fs::cvt(q2) * z;
        p = p + p2;
        const fs lens = dl * rl;
        const fs c = p / lens;
        g::charge(16);
        fs a;
        if (!angle_of_cosine(c, &a)) return false;
        g::pc(0x800DC6A8u);
        const s32 u = attached_poses::angle_of(a, kTiltK);
        const fs tw = fs::cvt(u - kTiltBase) * g::f(20);
        const s32 tilt = s16(fs::trunc(tw));
        g::charge(8);
        g::pc(0x800DC71Cu);
        if (!gx::call4(prog::kRotXYZ, 0x800DC724u, u32(tilt), 0, 0, part + PART_MATRIX)) return false;
        turn_by(part, q);
        return true;
      }
    }
  }
  g::pc(0x800DC900u);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
  g::charge(20);
  return true;
}

bool body(u32 part, u32 sp) {
  g::pc(0x800DB9C0u);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    gx::skips(kRange - kEntry - kExit);  // hangs on nothing: left alone, every step between the frame's ends
    return true;
  }
  g::r(g::S3, root);
  g::r(g::S1, parent);
  g::charge(20);
  g::pc(0x800DBA10u);
  switch (animated_pose(part, root, parent, {0x800DBAC0u, 0x800DBAE8u, kScale, sp + kSlotLength, kRest})) {
    case FRAME_UNWIND:
      return false;
    case FRAME_DONE:
      return true;
    case FRAME_POSED:
      break;
  }
  g::pc(0x800DBF34u);
  if (!aim_state(part, root, kAimK, 0x800DC0D0u, sp + kSlotVec)) return false;
  if (!draw_matrix(part)) return false;
  g::pc(0x800DC948u);
  if (!draw(part, root, {0x800DC95Cu, 0x800DC98Cu, 0x800DC9A4u})) return false;
  return object_pool::part_routine(part, {.read_pc = 0x800DC9ACu,
                                          .test_charge = 3,
                                          .idle_charge = 0,
                                          .taken_charge = 4,
                                          .call_charge = 0,
                                          .call_pc = 0x800DC9CCu,
                                          .address_mask = ~0u,
                                          .v0_copies = false}) != object_pool::ROUTINE_UNWIND;
}

}  // namespace

// a0 = the part record.
GUEST_ROUTINE(800DB9A0, 800DC9F4) {
  gx::frame fr(kFrame, int(kSlotRa));
  for (int i = 0; i < 4; ++i) fr.keep(g::S0 + i, kSlotS0 + 4u * u32(i));
  keep_f(fr.sp(), 20, kSlotF20);
  g::charge(8);  // the sp move, six stores and s0 := a0
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  if (!body(part, fr.sp())) return;
  g::pc(0x800DC9D4u);
  for (int i = 0; i < 4; ++i) fr.restore(g::S0 + i, kSlotS0 + 4u * u32(i));
  restore_f(fr.sp(), 20, kSlotF20);
  fr.pop();
  g::charge(7);  // six reloads and the sp move
  g::ret();
}
