// Places and draws one part of a multi-part object each frame: links it to the
// part with the same id in a second object, evaluates its key-framed track,
// blends its pose toward the linked part by the object's weight, writes its
// world position and orientation, draws its model, runs its part routine and
// starts a short-lived spawned record on request. Two twins share the code;
// the second adds a hold oscillation and reads its own constants.
#include "guest/multipart_placement/multipart_placement.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"
#include "guest/pose_maths/pose_maths.h"

namespace multipart_placement {

namespace {

struct twin {
  u32 d1;      // address shift of the set-up and the track phase up to the evaluation
  u32 d2;      // address shift from the mirror test on
  u32 consts;  // the block of ten singles
  bool hold;   // hold oscillation after the evaluation
  int wreg;    // FP register of the blend weight (its complement in the other)
  int creg;
};
constexpr twin kPlain{0, 0, 0x802C0778u, false, 22, 20};
constexpr twin kHeld{0x1D5Cu, 0x1DD4u, 0x802C07B4u, true, 20, 22};

// The singles of a twin's block, by role.
enum : u32 {
  C_BASE = 0,        // complement base of the position blend
  C_POS_LIMIT = 4,   // threshold of the position blend
  C_SCALE = 8,       // position scale of the parent matrix
  C_LIMIT = 12,      // threshold of the orientation blend
  C_CLAMP = 16,      // upper clamp of the orientation weight
  C_WBASE = 20,      // complement base of the orientation weight
  C_ROW1 = 24,       // scale of row 1 of the local matrix
  C_ROW2 = 28,       // scale of row 2
  C_ANGLE = 32,      // angle scale of the spawned record's direction
  C_ANGLE_DIV = 36,  // its divisor
};

// The routine's frame.
enum : u32 {
  FRAME = 200,
  F_COUNT = 16,  // s16 frame count from the track open
  F_A = 24,      // rotation of the part's angles
  F_B = 48,      // rotation of the linked part's angles
  F_R = 72,      // local matrix
  F_S0 = 160,
  F_S1 = 164,
  F_S2 = 168,
  F_S3 = 172,
  F_S4 = 176,
  F_RA = 180,
  F_F20 = 184,
  F_F22 = 188,
  F_F24 = 192,
};

enum flow { UNWIND, GO_ON, EXIT };

struct step {
  const twin& t;
  u32 sp;
  u32 part = 0, obj = 0, parent = 0, linked = 0;
  u32 pmat = 0, porg = 0;  // parent matrix and origin
  fs weight{}, rest{};     // t and c - t
  // Guest pcs, given as the plain twin's addresses.
  u32 p1(u32 a) const { return a + t.d1; }
  u32 p3(u32 a) const { return a + t.d2; }
  fs k(u32 role) const { return g::rdf(t.consts + role); }
  // The words from `from`, before the evaluation's return, up to the common
  // exit: in the twin the hold oscillation's among them.
  int to_exit(u32 from) const { return gx::words(from, 0x80062300u) + (t.hold ? kHoldOscillation : 0); }
};

// ---- set-up and link --------------------------------------------------------------------

// Link choice: the part id, or when that finds nothing usable, the id + 128.
// Each search copy holds kSearchWords; the first is followed by the choice's
// 7 words (the tests of its answer, the store and the jump over the second
// search), the second by 5 (the test, the store).
void choose_link(const step& s, u32 first, u32 second) {
  const s32 head = g::rds16(s.obj + MULTIPART_LINKED);
  const s32 id = g::rds16(s.part + PART_NO);
  const s32 r = find_part(first, head, id);
  g::pc(first + 0x100);
  if (r < 0) {
    g::charge(2);
    gx::skips(5);  // the own-index test, the store and the jump
  } else if (r == g::rds16(s.part + REC_INDEX)) {
    g::charge(5);
    gx::skips(2);  // the jump with the store in its slot
  } else {
    g::wr16(s.part + MULTIPART_LINK, u16(r));
    g::charge(7);
    gx::skips(kSearchWords + 5);  // the second search
    return;
  }
  const s32 r2 = find_part(second, g::rds16(s.obj + MULTIPART_LINKED), g::rds16(s.part + PART_NO) + 128);
  g::pc(second + 0x100);
  g::charge(3);
  if (r2 >= 0) {
    g::wr16(s.part + MULTIPART_LINK, u16(r2));
    g::charge(2);
  } else {
    gx::skips(2);  // the store
  }
}

enum entry { OPEN, SEARCH, CHECK };

// Records, first call, flag merge, mode dispatch, reset, link step of mode 1.
flow set_up(step& s, entry& e) {
  g::pc(s.p1(0x80061030u));
  s.part = g::r(g::A0);
  g::r(g::S2, s.part);
  if (!object_pool::part_links(s.part, &s.obj, &s.parent)) {
    g::r(g::V0, 1);  // hangs on nothing: left alone like a released part
    g::charge(gx::words(0x80061030u, 0x80061080u));
    gx::skips(s.to_exit(0x80061084u));  // all up to the common exit
    return EXIT;
  }
  g::r(g::S3, s.obj);
  g::r(g::S4, s.parent);
  g::charge(gx::words(0x80061030u, 0x80061080u));

  g::pc(s.p1(0x80061084u));
  if (g::rds16(s.part + MULTIPART_SAVED_FLAGS) == 0) {
    g::wr16(s.part + MULTIPART_SAVED_FLAGS, u16((g::rd16(s.part + REC_FLAGS) & kShotBits) | 0xFFF9u));
    g::wr16(s.part + MULTIPART_LINK, 0xFFFF);
    g::charge(gx::words(0x80061084u, 0x800610A8u));
  } else {
    g::charge(3);
    gx::skips(7);  // the first call's stores
  }

  // Bits 0-2 and 14 stay the part's; the rest comes from object and parent.
  g::pc(s.p1(0x800610ACu));
  const u32 f = object_pool::merge_part_flags(
      s.part, s.obj, s.parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(gx::words(0x800610ACu, 0x800610D0u) + 2);
  if (f & RECF_RELEASE) {
    g::r(g::V0, 1);
    gx::skips(s.to_exit(0x800610DCu));  // all up to the common exit
    return EXIT;
  }

  g::pc(s.p1(0x800610DCu));
  // The dispatch's 13 words (its split between the ways is an estimate),
  // then the reset's 30 and the link step's 158 that the other ways leave out.
  const s32 m = g::rds16(s.obj + OBJ_FRAME_STATE);
  if (m >= 2 || m < 0) {
    if (m >= 2) {
      g::charge(7);
      gx::skips(6);
    } else {
      g::charge(11);
      gx::skips(2);
    }
    gx::skips(gx::words(0x80061110u, 0x800613FCu));  // the reset and the link step
    e = m == 2 ? SEARCH : CHECK;
    if (e == CHECK)
      gx::skips(gx::words(0x80061400u, 0x800616A8u));  // the track open and the link search
    else
      gx::skips(gx::words(0x80061400u, 0x8006142Cu));  // the track open
    return GO_ON;
  }
  if (m == 0) {
    // Reset: no link, the pose at zero and the reset orientation.
    g::charge(9);
    gx::skips(4);
    g::pc(s.p1(0x80061110u));
    g::wr16(s.part + REC_FLAGS, u16(g::rd16(s.part + REC_FLAGS) & 0xFFF9u));
    g::wr16(s.part + MULTIPART_LINK, 0xFFFF);
    static constexpr u32 kCleared[6] = {PART_OFFSET + 8, PART_OFFSET + 4, PART_OFFSET,
                                        PART_POS + 8,    PART_POS + 4,    PART_POS};
    for (u32 w : kCleared) g::wr32(s.part + w, 0);
    u32 last = 0;
    for (u32 k = 0; k < 9; ++k) {
      last = g::rd16(kRestMatrix + 2 * k);
      g::wr16(s.part + PART_MATRIX + 2 * k, u16(last));
    }
    g::r(g::V0, last);
    g::charge(gx::words(0x80061110u, 0x80061184u));
    gx::skips(s.to_exit(0x80061188u));  // all up to the common exit
    return EXIT;
  }
  // Mode 1: search the link again, then open the track.
  g::charge(4);
  gx::skips(9 + gx::words(0x80061110u, 0x80061184u));  // the other ways and the reset
  g::pc(s.p1(0x80061188u));
  g::wr16(s.part + MULTIPART_LINK, 0xFFFF);
  g::charge(2);
  choose_link(s, s.p1(0x80061190u), s.p1(0x800612CCu));
  e = OPEN;
  return GO_ON;
}

// ---- track phase ------------------------------------------------------------------------

flow track_phase(step& s, entry e) {
  if (e == OPEN) {
    g::pc(s.p1(0x80061400u));
    const s32 id = pose_maths::track_number(s.part, s.obj);
    g::charge(gx::words(0x80061400u, 0x8006141Cu) - 4);
    if (!gx::call4(kTrackOpen, s.p1(0x80061420u), g::rd32(s.obj + OBJ_TRACK_BANK), u32(id), s.part + PART_TRACK_STATE,
                   s.sp + F_COUNT))
      return UNWIND;  // opens the part's track entry
    g::charge(2);
    gx::skips(gx::words(0x80061430u, 0x800616A8u));  // the link search
  }
  bool linked = false;  // mode 2 with a link: straight to the check's second half
  if (e == SEARCH) {
    g::pc(s.p1(0x80061430u));
    g::charge(3);
    // Unlinked (an index outside the pool links nothing): the search.
    linked = object_pool::in_pool(g::rds16(s.part + MULTIPART_LINK));
    if (!linked)
      choose_link(s, s.p1(0x8006143Cu), s.p1(0x80061578u));
    else
      gx::skips(gx::words(0x8006143Cu, 0x800616C4u));  // the searches and the link check's first half
  }

  // Link check: the load and its branch, then the flags' exit
  // (0x800616B8-0x800616C4, its jump at 0x800616C0) or the second half.
  const s32 link = g::rds16(s.part + MULTIPART_LINK);
  if (!linked) {
    g::pc(s.p1(0x800616ACu));
    if (!object_pool::in_pool(link)) {  // no linked record: an index outside the pool
      const u32 f = g::rd16(s.part + REC_FLAGS) & 0xFFF9u;
      g::wr16(s.part + REC_FLAGS, u16(f));
      g::r(g::V0, f);
      g::charge(gx::words(0x800616ACu, 0x800616C4u));
      gx::skips(s.to_exit(0x800616C8u));  // all up to the common exit
      return EXIT;
    }
    g::charge(3);
    gx::skips(4);  // the flags' exit
  }
  g::pc(s.p1(0x800616C8u));
  g::wr16(s.part + REC_FLAGS, u16(g::rd16(s.part + REC_FLAGS) | (g::rd16(s.part + MULTIPART_SAVED_FLAGS) & kShotBits)));
  s.linked = record(link);
  g::r(g::S1, s.linked);
  g::charge(gx::words(0x800616C8u, 0x800616E0u));

  // Weights, then the evaluation at the object's frame.
  g::pc(s.p1(0x800616E4u));
  s.weight = g::rdf(s.obj + MULTIPART_WEIGHT);
  s.rest = s.k(C_BASE) - s.weight;
  g::f(s.t.wreg, s.weight);
  g::f(s.t.creg, s.rest);
  g::charge(gx::words(0x800616E4u, 0x8006171Cu) - 4);
  if (!gx::call4(kTrackEval, s.p1(0x80061720u), u32(g::rds16(s.obj + OBJ_TRACK_FRAME)), s.part + PART_TRACK_STATE,
                 s.part + PART_OFFSET, s.part + PART_ANGLES))
    return UNWIND;  // the track's three words and three halfwords

  if (s.t.hold && !hold_oscillation(s.part, s.obj, 0x80063484u, 0x800634DCu)) return UNWIND;

  // Mirror: x of the position and the turns about y and z change sign.
  const u32 part = s.part;
  g::pc(s.p3(0x80061728u));
  if (pose_maths::mirror_track(part, s.obj)) {
    g::charge(gx::words(0x80061728u, 0x80061758u));
  } else {
    g::charge(5);
    gx::skips(gx::words(0x80061728u, 0x80061758u) - 5);  // the sign changes
  }

  // Position blend toward the linked part's local position.
  g::pc(s.p3(0x8006175Cu));
  if (g::lt(s.weight, s.k(C_POS_LIMIT))) {
    for (u32 w = 0; w < 12; w += 4) {
      const fs own = s.weight * fs::cvt(g::rds32(part + PART_OFFSET + w));
      const fs other = s.rest * fs::cvt(g::rds32(s.linked + PART_OFFSET + w));
      g::wr32(part + PART_OFFSET + w, u32(fs::trunc(own + other)));
    }
    g::charge(gx::words(0x8006175Cu, 0x800617D8u));
  } else {
    g::charge(5);
    gx::skips(gx::words(0x8006175Cu, 0x800617D8u) - 5);  // the blend
  }

  // Parent choice: the object's transform, or the parent part's world pose.
  g::pc(s.p3(0x800617DCu));
  if (s.obj == s.parent) {
    s.porg = s.obj + OBJ_WORLD_POS;
    s.pmat = s.obj + OBJ_WORLD_MATRIX;
  } else {
    s.porg = s.parent + PART_POS;
    s.pmat = s.parent + PART_MATRIX;
  }
  g::r(g::S0, s.pmat);
  g::r(g::V1, s.porg);
  g::f(0, fs::cvt(g::rds16(s.pmat)));
  // Each side sets the two addresses, the object's side in the branch's slot
  // and before its jump (the split is an estimate).
  g::charge(gx::words(0x800617DCu, 0x80061800u) - 2);
  gx::skips(2);  // the other side
  return GO_ON;
}

// ---- world pose -------------------------------------------------------------------------

// The blended orientation: the first two rows of the part's and the linked
// part's rotations mixed by the weight, made orthonormal again into the local
// matrix (or the linked part's rotation when the mix degenerates), then
// turned into the parent's orientation.
flow blend(step& s) {
  const u32 part = s.part, sp = s.sp;
  g::charge(4);  // the weight test, as on the direct path
  // Each call: three angle loads, a3 in the jal's delay slot.
  if (!gx::call_args(kRotYXZ, s.p3(0x8006198Cu), 3, u32(g::rds16(part + PART_ANGLES)),
                     u32(g::rds16(part + PART_ANGLES + 2)), u32(g::rds16(part + PART_ANGLES + 4)), sp + F_A))
    return UNWIND;  // rotation of the part's own angles
  if (!gx::call_args(kRotYXZ, s.p3(0x800619A0u), 3, u32(g::rds16(s.linked + PART_ANGLES)),
                     u32(g::rds16(s.linked + PART_ANGLES + 2)), u32(g::rds16(s.linked + PART_ANGLES + 4)), sp + F_B))
    return UNWIND;  // rotation of the linked part's angles

  g::pc(s.p3(0x800619A8u));
  // The clamp's split is an estimate: the zero's move 1, the upper test 4, its
  // move 1.
  fs u = s.weight;
  int clamp_out;
  if (g::lt(u, zero())) {
    u = zero();
    clamp_out = 5;  // the upper test and its move
  } else if (g::lt(s.k(C_CLAMP), u)) {
    u = s.k(C_CLAMP);
    clamp_out = 1;  // the zero's move
  } else {
    clamp_out = 2;  // both moves
  }
  gx::skips(clamp_out);
  const fs w = s.k(C_WBASE) - u;
  fs b[6];
  for (u32 i = 0; i < 6; ++i) {
    const fs t0 = w * fs::cvt(g::rds16(sp + F_B + 2 * i));
    b[i] = t0 + (u * fs::cvt(g::rds16(sp + F_A + 2 * i)));
  }
  g::charge(gx::words(0x800619A8u, 0x80061A5Cu) - clamp_out);

  // Row 1 normalised; row 2 along the cross product of the blended rows.
  g::pc(s.p3(0x80061A60u));
  const fs t1 = b[3] * b[3];
  const fs t2 = t1 + (b[4] * b[4]);
  const fs q1 = t2 + (b[5] * b[5]);
  // Each length is 0.0 or the root: one word of the two (the split is an
  // estimate).
  const fs l1 = g::lt(q1, zero()) ? zero() : fs::sqrt(q1);
  gx::skips(1);
  bool degenerate = g::le(l1, zero());
  if (!degenerate) {
    const fs k1 = s.k(C_ROW1) / l1;
    for (u32 i = 0; i < 3; ++i) g::wr16(sp + F_R + 6 + 2 * i, u16(fs::trunc(b[3 + i] * k1)));
    const fs t3 = b[1] * b[5];
    const fs cx = t3 - (b[4] * b[2]);
    const fs t4 = b[2] * b[3];
    const fs cy = t4 - (b[5] * b[0]);
    const fs t5 = b[0] * b[4];
    const fs cz = t5 - (b[3] * b[1]);
    const fs t6 = cx * cx;
    const fs t7 = t6 + (cy * cy);
    const fs q2 = t7 + (cz * cz);
    const fs l2 = g::lt(q2, zero()) ? zero() : fs::sqrt(q2);
    gx::skips(1);
    degenerate = g::le(l2, zero());
    g::charge(gx::words(0x80061A60u, 0x80061BECu) - 2);
    if (degenerate) gx::skips(gx::words(0x80061C3Cu, 0x80061CDCu));  // the normal case
    if (!degenerate) {
      gx::skips(gx::words(0x80061BF0u, 0x80061C38u));  // the degenerate copy
      g::pc(s.p3(0x80061C3Cu));
      const fs k = s.k(C_ROW2) / l2;
      g::wr16(sp + F_R + 12, u16(fs::trunc(cx * k)));
      g::wr16(sp + F_R + 14, u16(fs::trunc(cy * k)));
      g::wr16(sp + F_R + 16, u16(fs::trunc(cz * k)));
      // Row 0 = row 1 x row 2, from the halfwords as stored.
      const s32 r10 = g::rds16(sp + F_R + 6), r11 = g::rds16(sp + F_R + 8), r12 = g::rds16(sp + F_R + 10);
      const s32 r20 = g::rds16(sp + F_R + 12), r21 = g::rds16(sp + F_R + 14), r22 = g::rds16(sp + F_R + 16);
      g::wr16(sp + F_R + 0, u16(q14(mul(r11, r22) - mul(r12, r21))));
      g::wr16(sp + F_R + 2, u16(q14(mul(r12, r20) - mul(r10, r22))));
      g::wr16(sp + F_R + 4, u16(q14(mul(r10, r21) - mul(r11, r20))));
      gx::host_multiplies(6);
      g::charge(gx::words(0x80061C3Cu, 0x80061CDCu) + 3 * 6);
    }
  } else {
    g::charge(gx::words(0x80061A60u, 0x80061AACu) - 1);
    gx::skips(gx::words(0x80061AB0u, 0x80061BECu) + gx::words(0x80061C3Cu, 0x80061CDCu));  // row 1 on, the normal case
  }
  if (degenerate) {
    g::pc(s.p3(0x80061BF0u));
    for (u32 i = 0; i < 9; ++i) g::wr16(sp + F_R + 2 * i, g::rd16(sp + F_B + 2 * i));
    g::charge(gx::words(0x80061BF0u, 0x80061C38u));
  }
  // a0 and a1 set before the jal, a2 in its delay slot.
  g::pc(s.p3(0x80061CE0u));
  g::r(g::A0, s.pmat);
  g::r(g::A1, sp + F_R);
  g::r(g::A2, part + PART_MATRIX);
  g::charge(2);
  if (!g::call(kMatrixProduct, s.p3(0x80061CE8u))) return UNWIND;  // local matrix times the parent matrix
  g::charge(2);
  return GO_ON;
}

// World position, then the orientation by the blend or the direct path.
flow place(step& s) {
  const u32 part = s.part;
  // Each axis's words after its place, 0x54 bytes apart from 0x80061808.
  g::pc(s.p3(0x80061804u));
  g::charge(gx::words(0x80061804u, 0x80061804u));
  pose_maths::place_offset({.offset = part + PART_OFFSET,
                            .base = s.pmat,
                            .base_pos = s.porg,
                            .scale = s.t.consts + C_SCALE,
                            .out = part + PART_POS,
                            .charge = gx::words(0x80061808u, 0x80061858u),
                            .axis_pc = s.p3(0x80061808u),
                            .axis_step = 0x54,
                            .counted_loop = false});
  g::charge(gx::words(0x80061904u, 0x8006196Cu));

  g::pc(s.p3(0x80061970u));
  if (g::lt(s.weight, s.k(C_LIMIT))) {
    gx::skips(gx::words(0x80061CF8u, 0x80061F74u));  // the direct path
    return blend(s);
  }
  // Direct path: the part's own angles alone.
  g::charge(4);
  gx::skips(gx::words(0x80061980u, 0x80061CF4u));  // the blend
  g::pc(s.p3(0x80061CF8u));
  pose_maths::compose_rotation(part + PART_ANGLES, s.pmat, part + PART_MATRIX,
                               {.rotation = pose_maths::ROTATION_MADD,
                                .product = {.reads = pose_maths::BASE_READ_PER_ELEMENT, .element_loop = 0}});
  // Straight through its range; the rotation's fourteen products and the
  // product's three per element (the builders count them) take 4 cycles each.
  g::charge(gx::words(0x80061CF8u, 0x80061F74u) + pose_maths::kRotationProductCycles +
            pose_maths::kCompositionProductCycles);
  return GO_ON;
}

// ---- drawing, part routine, spawn ---------------------------------------------------------

// The spawned record's anchor: the object record that OBJ_PARENT_INDEX names, or
// the part record that OBJ_PARENT_PART names when it differs. The tests
// before the ways take 8 words (the first anchor's 3, the second's 5), the
// first way 41 up to the jump over the second, the second 45. Their split is
// an estimate: the first way's record and flag test 12, the handler's test 5,
// the kind's 4, the link 20; the second's records and flag test 21, the
// kind's test 4, the link 20.
void attach(const step& s, u32 rec) {
  constexpr int kWay1 = 41, kWay2 = 45;
  g::pc(s.p3(0x8006218Cu));
  // An index outside the pool is none: no anchor, or the object record itself.
  const s32 a = object_pool::pool_index(g::rds16(s.obj + OBJ_PARENT_INDEX));
  g::charge(3);
  if (a < 0) {
    gx::skips(5 + kWay1 + kWay2);  // the rest of the anchor link
    return;
  }
  const s32 b = object_pool::pool_index(g::rds16(s.obj + OBJ_PARENT_PART));
  u32 anchor;
  s32 index;
  u32 from;
  if (b == a || b < 0) {
    if (b == a) {
      g::charge(3);
      gx::skips(2);  // the second anchor's sign test
    } else {
      g::charge(5);
    }
    g::pc(s.p3(0x800621ACu));
    const u32 r = record(a);
    gx::skips(kWay2);  // the second way
    g::charge(12);
    if (g::rd32(r + OBJ_STATE_FLAGS) & OBJF_REMOVE) return gx::skips(kWay1 - 12);
    g::charge(5);
    if (g::rd32(r + REC_HANDLER) == kDefaultHandler) return gx::skips(kWay1 - 17);
    g::charge(4);
    if (g::rds16(r + REC_KIND) != KIND_OBJECT) return gx::skips(kWay1 - 21);
    anchor = r;
    index = a;
    from = OBJ_WORLD_POS;
  } else {
    g::charge(5);
    gx::skips(kWay1);  // the first way
    g::pc(s.p3(0x80062250u));
    const u32 r2 = record(b), r1 = record(a);
    g::charge(21);
    // The flag word tested is that of the first anchor's record.
    if (g::rd32(r1 + OBJ_STATE_FLAGS) & OBJF_REMOVE) return gx::skips(kWay2 - 21);
    g::charge(4);
    if (g::rds16(r2 + REC_KIND) != KIND_PART) return gx::skips(kWay2 - 25);
    anchor = r2;
    index = b;
    from = PART_POS;
  }
  g::wr16(rec + PIECE_ANCHOR, u16(index));
  g::wr32(rec + REC_HANDLER, kAttachedPiece);
  for (u32 k = 0; k < 12; k += 4)
    g::wr32(rec + PIECE_OFFSET + k, g::rd32(s.part + PART_POS + k) - g::rd32(anchor + from + k));
  g::charge(20);
}

// Starts the spawned record; false when an unwind passes.
bool spawn(const step& s, u32 f) {
  const u32 part = s.part, obj = s.obj;
  g::wr16(part + PART_REQUESTS, u16(f & 0xFFFDu));        // the request is served whatever comes
  if (!g::call(kAlloc, s.p3(0x8006200Cu))) return false;  // takes a free pool record
  g::pc(s.p3(0x80062014u));
  const s32 i = g::rs(g::V0);
  if (!object_pool::in_pool(i)) {
    // No record: the pool is full (or the answer lies outside it).
    g::charge(2);
    gx::skips(gx::words(0x8006201Cu, 0x80062300u));  // the record's set-up
    return true;
  }
  g::charge(gx::words(0x80062014u, 0x80062040u));  // the test and the record's address
  const u32 n = record(i);
  g::r(g::S1, n);
  g::pc(s.p3(0x80062044u));
  g::wr16(n + REC_INDEX, u16(i));
  g::wr16(n + REC_FLAGS, 0x4000);
  g::wr16(n + REC_KIND, KIND_SPAWNED);
  for (u32 k = 14; k <= 20; k += 2) g::wr16(n + k, 0);
  g::wr32(n + REC_HANDLER, kFreePiece);
  g::wr16(n + PIECE_MODEL, u16(g::rd32(part + PART_SPAWN_MODEL)));
  g::wr16(n + PIECE_LIFE, 90);
  const bool alt = (g::rd16(obj + OBJ_DRAW_FLAGS) & DRAWF_ALT_HEIGHT) != 0;
  g::wr32(n + PIECE_FLOOR, g::rd32(obj + (alt ? OBJ_ALT_HEIGHT : OBJ_WORLD_POS + 4)));
  // The usual height's load sits in the bit test's slot; the alternative's
  // load is left out without the bit (an estimate).
  const int floor_out = alt ? 0 : 1;
  gx::skips(floor_out);
  for (u32 k = 0; k < 12; k += 4) g::wr32(n + PIECE_POS + k, g::rd32(part + PART_POS + k));
  g::wr16(n + PIECE_ANGLES, 0xC000);
  g::wr16(n + PIECE_ANGLES + 2, 0);
  g::wr16(n + PIECE_ANGLES + 4, u16((g::rd32(s.parent + PART_POS) & 0xFFFu) + 0x980u));
  g::charge(gx::words(0x80062044u, 0x800620D8u) - floor_out);

  // Horizontal step of length r along (-cos a, sin a).
  g::pc(s.p3(0x800620DCu));
  const s32 r = s32(g::rd32(part + PART_POS + 4) & 31u) + 128;
  g::r(g::S0, u32(r));
  const fs speed = fs::cvt(r);
  const fs k1 = s.k(C_ANGLE), k2 = s.k(C_ANGLE_DIV);
  g::f(20, speed);
  g::f(24, k1);
  g::f(22, k2);
  g::f(12, (fs::cvt(g::rds16(obj + OBJ_WORLD_ANGLE_Y)) * k1) / k2);
  g::charge(gx::words(0x800620DCu, 0x80062100u));
  if (!g::call(kCos, s.p3(0x80062104u))) return false;  // cosine of the spawn angle
  g::pc(s.p3(0x8006210Cu));
  g::wr32(n + PIECE_VEL, u32(fs::trunc((-g::f(0)) * speed)));
  g::f(12, (fs::cvt(g::rds16(obj + OBJ_WORLD_ANGLE_Y)) * k1) / k2);
  g::charge(gx::words(0x8006210Cu, 0x80062138u));
  if (!g::call(kFloatSine, s.p3(0x8006213Cu))) return false;  // sine of the spawn angle
  g::pc(s.p3(0x80062144u));
  g::wr32(n + PIECE_VEL + 8, u32(fs::trunc(g::f(0) * speed)));

  g::wr32(n + PIECE_VEL + 4, (g::rd32(part + PART_POS + 8) & 0x1FFu) + 256u);
  g::wr16(n + PIECE_SPIN, u16(g::rd8(part + PART_POS + 3) + 512u));
  g::wr16(n + PIECE_SPIN + 2, u16(256u - (g::rd32(part + PART_POS) & 31u)));
  g::wr16(n + PIECE_SPIN + 4, 0);
  g::wr16(n + PIECE_ANCHOR, 0xFFFF);
  g::charge(gx::words(0x80062144u, 0x80062188u));
  attach(s, n);
  return true;
}

flow finish(step& s) {
  const u32 part = s.part, obj = s.obj;
  g::pc(s.p3(0x80061F78u));
  // The draw's 23 words up to the part routine: the tests up to the builder's
  // choice 14 (the selector's test 3, the model's 3, the alternative's 6: the
  // selector's sign 2, the load and test 3, the choice 1; an estimate), the
  // choice 3, the second variant's call and its jump over the first's call 4,
  // the first's call 2.
  const s32 sel = g::rds16(obj + OBJ_DRAW_SELECT);
  if (sel < 0) {
    g::charge(3);
    gx::skips(20);  // the rest of the draw
  } else if (s32 m = g::rds16(part + PART_MODEL); m < 128) {
    g::charge(6);
    gx::skips(17);  // the rest of the draw
  } else {
    int unused = 0;  // words of the alternative's test left out
    if (sel > 0) {
      const s32 alt = g::rds16(part + PART_MODEL_ALT);
      if (alt >= 128)
        m = alt;
      else
        unused = 1;  // the choice
    } else {
      unused = 4;  // the alternative's load, test and choice
    }
    gx::skips(unused);
    g::charge(gx::words(0x80061F78u, 0x80061FACu) - unused);
    g::r(g::A0, u32(m));
    g::r(g::A1, part + PART_POS);
    g::r(g::A2, part + PART_MATRIX);
    g::charge(3);  // the choice, a1 and a2; a0 in the call's slot
    if (g::rd16(obj + OBJ_DRAW_FLAGS) & DRAWF_ALT_BUILDER) {
      if (!g::call(kModelPacketAlt, s.p3(0x80061FBCu))) return UNWIND;  // model packet, second variant
      g::charge(2);
      gx::skips(2);  // the first variant's call
    } else {
      gx::skips(4);                                                  // the second variant's call and its jump
      if (!g::call(kModelPacket, s.p3(0x80061FCCu))) return UNWIND;  // model packet
    }
  }

  // The part routine once per request, then the requests as they stand (read
  // again after a request was taken).
  const object_pool::part_routine_flow rf = object_pool::part_routine(part, {.read_pc = s.p3(0x80061FD4u),
                                                                             .test_charge = 3,
                                                                             .idle_charge = 0,
                                                                             .taken_charge = 5,
                                                                             .call_charge = 0,
                                                                             .call_pc = s.p3(0x80061FF4u),
                                                                             .address_mask = ~0u,
                                                                             .v0_copies = false});
  if (rf == object_pool::ROUTINE_UNWIND) return UNWIND;
  if (rf == object_pool::ROUTINE_SERVED) {
    g::pc(s.p3(0x80061FFCu));
    g::charge(1);
  } else {
    gx::skips(1);  // the requests' second read
  }
  const u32 f = g::rd16(part + PART_REQUESTS);

  // The test, the clear's mask in its slot; the clear's store lies in the
  // allocation's slot.
  g::pc(s.p3(0x80062000u));
  g::charge(3);
  if (!(f & PARTREQ_SPAWN)) {
    gx::skips(gx::words(0x8006200Cu, 0x80062300u));  // the spawn
    return EXIT;
  }
  if (!spawn(s, f)) return UNWIND;
  return EXIT;
}

void part_step(const twin& t) {
  g::pc(0x80061008u + t.d1);
  gx::frame fr(FRAME, F_RA);
  step s{t, fr.sp()};
  fr.keep(g::S4, F_S4);
  fr.keep(g::S3, F_S3);
  fr.keep(g::S2, F_S2);
  fr.keep(g::S1, F_S1);
  fr.keep(g::S0, F_S0);
  g::wr32(s.sp + F_F24, g::f(24).bits);
  g::wr32(s.sp + F_F22, g::f(22).bits);
  g::wr32(s.sp + F_F20, g::f(20).bits);
  g::charge(gx::words(0x80061008u, 0x8006102Cu));

  entry e = CHECK;
  flow f = set_up(s, e);
  if (f == GO_ON) f = track_phase(s, e);
  if (f == GO_ON) f = place(s);
  if (f == GO_ON) f = finish(s);
  if (f == UNWIND) return;

  // Common exit.
  g::pc(s.p3(0x80062304u));
  fr.restore(g::S4, F_S4);
  fr.restore(g::S3, F_S3);
  fr.restore(g::S2, F_S2);
  fr.restore(g::S1, F_S1);
  fr.restore(g::S0, F_S0);
  g::f(24, g::rdf(s.sp + F_F24));
  g::f(22, g::rdf(s.sp + F_F22));
  g::f(20, g::rdf(s.sp + F_F20));
  g::charge(gx::words(0x80062304u, 0x80062328u));  // the jr ra and its slot are the caller's
  g::pc(s.p3(0x8006232Cu));
  fr.pop();
  g::ret();
}

}  // namespace

// The part-id search: from the head record, along the chain, the first part
// record with the key as its id before a record that ends the search. The
// split of its kSearchWords is an estimate: the head's kind tests 10 words
// (common 6, each kind's test 2), the object head 4 more, the part head 14
// more (6 up to its key test), a pass of the walk 22, the walk's answers 22.
s32 find_part(u32 at, s32 head, s32 key) {
  constexpr int kWalk = 44;  // the pass and the walk's answers
  g::pc(at);
  u32 r = record(head);
  s32 kind = g::rds16(r + REC_KIND);
  s32 i;
  if (kind == KIND_OBJECT) {
    g::charge(12);
    gx::skips(16);  // the part head's test and way
    if (key == 0) {
      gx::skips(kWalk);
      return head;
    }
    i = object_pool::next_index(r);
  } else if (kind == KIND_PART) {
    const s32 obj = g::rds16(r + PART_OWNER);
    g::charge(16);
    gx::skips(4);  // the object head's way
    if (key == 0) {
      gx::skips(8 + kWalk);
      return obj;
    }
    if (!object_pool::in_pool(obj)) {
      gx::skips(8 + kWalk);
      return -2;  // an owner outside the pool opens no chain
    }
    i = object_pool::next_index(record(obj));
    g::charge(8);
  } else {
    g::charge(10);
    gx::skips(18 + kWalk);  // both heads' ways and the walk
    return -3;
  }
  for (;;) {
    g::pc(at + 0x60);
    r = record(i);
    if (g::rd16(r + REC_FLAGS) & RECF_FINDABLE) {
      gx::pass_end(false, 12, 22);
      gx::skips(kWalk - 12);
      return -2;
    }
    kind = g::rds16(r + REC_KIND);
    if (kind == KIND_PART) {
      if (g::rds16(r + PART_NO) == key) {
        gx::pass_end(false, 18, 22);
        gx::skips(kWalk - 18);
        return i;
      }
    } else if (kind != KIND_OBJECT) {
      gx::pass_end(false, 16, 22);
      gx::skips(kWalk - 16);
      return -3;
    }
    i = object_pool::next_index(r);
    if (i < 0) {
      gx::pass_end(false, 20, 22);
      gx::skips(kWalk - 20);
      return -2;
    }
    gx::loop_pass(22, 22);  // no step limit: the chain ends the walk
  }
}

// The multi-part routine, and its twin with the hold oscillation.
GUEST_ROUTINE(80061008, 80062330) { part_step(kPlain); }
GUEST_ROUTINE(80062D64, 80064104) { part_step(kHeld); }

}  // namespace multipart_placement
