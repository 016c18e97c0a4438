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

// The angle in radians whose cosine is c, from 0x800DC60C (39 words): three
// special cosines, each its test and its answer (estimates), then the
// general way from 0x800DC660 with its arctangent's jal pair at 0x800DC698
// and 2 words after it. False while an unwind passes.
constexpr int kSpecialTest = 4, kSpecialAnswer = 3, kGeneralLead = 14, kGeneralTail = 2;
constexpr int kGeneral = kGeneralLead + 2 + kGeneralTail;
constexpr int kAngle = 3 * (kSpecialTest + kSpecialAnswer) + kGeneral;
static_assert(kAngle == gx::words(0x800DC60Cu, 0x800DC6A4u) && kGeneral == gx::words(0x800DC660u, 0x800DC6A4u));
bool angle_of_cosine(fs c, fs* a) {
  g::pc(0x800DC60Cu);
  const u32 specials[3] = {kCosA, 0, kCosB};
  for (int i = 0; i < 3; ++i) {
    g::charge(kSpecialTest);
    const fs v = specials[i] ? g::rdf(specials[i]) : fzero();
    if (g::eq(c, v)) {
      *a = i == 0 ? g::rdf(kAngleA) : i == 1 ? g::rdf(kAngleZero) : fzero();
      g::charge(kSpecialAnswer);
      // the later specials and the general way
      gx::skips((2 - i) * (kSpecialTest + kSpecialAnswer) + kGeneral);
      return true;
    }
    gx::skips(kSpecialAnswer);  // this special's answer
  }
  g::pc(0x800DC660u);
  const fs cc = c * c;
  const fs q = g::rdf(kCosB) - cc;
  const fs s = root(q);
  g::f(12, c / s);
  g::charge(kGeneralLead);
  if (!g::call(kAtan, 0x800DC698u)) return false;
  *a = g::rdf(kAtanFrom) - g::f(0);
  g::charge(kGeneralTail);
  return true;
}

// The draw matrix: the reference part's tilted, or the animated one. False
// while an unwind passes.
bool draw_matrix(u32 part) {
  // The reference search's words: the start 39 (0x800DC3A4-0x800DC43C), the
  // walk's pass 30 (0x800DC440-0x800DC4B4). Their split is an estimate: the
  // root's record and kind 15, an object's next index 4, the test for a part
  // 3 and its owner's next index 13, another kind's answer 4; the pass's
  // index test 2, record and stop bit 8, kind 4, part test 2, wrong kind's
  // answer 3, track number 5, next index and branch back 6.
  static const search_words kSearchWords = search_estimates({.start = 15, .part = 13, .track = 5});
  g::pc(0x800DC3A4u);
  const s32 ref = reference_part(part, kReferenceTrack, kSearchWords);
  // The tilt's steps, by their addresses: the aim decision 9 (0x800DC4B8:
  // the weight's test and the reference's, estimates), the lengths 54
  // (0x800DC4DC: the reference row's length and test, the direction's), the
  // cosine 22 (0x800DC5B4), the angle (angle_of_cosine), the tilt angle 29
  // (0x800DC6A8: the conversion 8, its split side 6 or plain side 3, the
  // weighting and the rotation's other moves 12), the aimed matrix 121
  // (0x800DC71C: two moves and the rotation's jal pair to 0x800DC728, the
  // product 117, its rows 38 each and 3 more with its jump past the copy),
  // the unaimed copy 18 (0x800DC900).
  constexpr int kWeightTest = 5, kRefTest = 4, kRow = 34, kDir = 20, kCosine = 22, kCopy = 18;
  constexpr pose_maths::conversion_cost kTiltConversion{.charge = 8, .split_charge = 6, .plain_charge = 3};
  constexpr int kTiltTail = 12, kTilt = 8 + 6 + 3 + kTiltTail, kRotMoves = 2;
  constexpr turn_words kTurnWords{.row = 38, .rest = 3};
  constexpr int kAimed = kRotMoves + 2 + 3 * 38 + 3;
  static_assert(kWeightTest + kRefTest == gx::words(0x800DC4B8u, 0x800DC4D8u));
  static_assert(kRow + kDir == gx::words(0x800DC4DCu, 0x800DC5B0u) && kTilt == gx::words(0x800DC6A8u, 0x800DC718u));
  static_assert(kAimed == gx::words(0x800DC71Cu, 0x800DC8FCu) && kCopy == gx::words(0x800DC900u, 0x800DC944u));
  g::pc(0x800DC4B8u);
  g::charge(kWeightTest);
  const bool weighted = !g::eq(g::rdf(part + PART_AIM_WEIGHT), fzero());
  int left = kRow + kDir + kCosine + kAngle + kTilt + kAimed;  // the aimed way's words not reached
  gx::step_if(weighted, kRefTest);                             // the reference's test
  if (weighted && ref >= 0) {
    g::pc(0x800DC4DCu);
    const u32 q = rec(ref) + PART_MATRIX;
    g::r(g::S1, q);
    g::r(g::S2, part + PART_MATRIX);
    g::f(20, g::rdf(part + PART_AIM_WEIGHT));
    const s32 q0 = g::rds16(q + 6), q1 = g::rds16(q + 8), q2 = g::rds16(q + 10);
    const fs rl = root(fs::cvt(add(add(mul(q0, q0), mul(q1, q1)), mul(q2, q2))));
    g::charge(kRow);
    left -= kRow;
    if (!g::le(rl, g::rdf(kRowMin))) {
      const fs x = g::rdf(part + PART_AIM_DIR), y = g::rdf(part + PART_AIM_DIR + 4),
               z = g::rdf(part + PART_AIM_DIR + 8);
      const fs xx = x * x;
      const fs yy = y * y;
      fs d2 = xx + yy;
      const fs zz = z * z;
      d2 = d2 + zz;
      const fs dl = root(d2);
      g::charge(kDir);
      left -= kDir;
      if (!g::le(dl, g::rdf(kDirMin))) {
        g::pc(0x800DC5B4u);
        fs p = fs::cvt(q0) * x;
        const fs p1 = fs::cvt(q1) * y;
        p = p + p1;
        const fs p2 = fs::cvt(q2) * z;
        p = p + p2;
        const fs lens = dl * rl;
        const fs c = p / lens;
        g::charge(kCosine);
        fs a;
        if (!angle_of_cosine(c, &a)) return false;
        g::pc(0x800DC6A8u);
        const s32 u = attached_poses::angle_of(a, kTiltK, kTiltConversion);
        const fs tw = fs::cvt(u - kTiltBase) * g::f(20);
        const s32 tilt = s16(fs::trunc(tw));
        g::charge(kTiltTail);
        g::pc(0x800DC71Cu);
        g::r(g::A0, u32(tilt));
        g::r(g::A1, 0);
        g::r(g::A2, 0);
        g::r(g::A3, part + PART_MATRIX);
        g::charge(kRotMoves);  // the moves before its jal; the others are in the tilt angle's words
        if (!g::call(prog::kRotXYZ, 0x800DC724u)) return false;
        turn_by(part, q, kTurnWords);
        gx::skips(kCopy);  // the unaimed copy
        return true;
      }
    }
  }
  gx::skips(left);  // the aimed way from the test that left it
  g::pc(0x800DC900u);
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
  g::charge(kCopy);
  return true;
}

// The draw (0x800DC948-0x800DC9A8), its builders' calls at their given sites.
constexpr gx::layout kTiltDraw = gx::lay_out({.first = 0x800DC948u, .last = 0x800DC9A8u}, kDrawSteps);
static_assert(gx::laid<kTiltDraw>::at("alt_call") == 0x800DC95Cu &&
              gx::laid<kTiltDraw>::at("lit_call") == 0x800DC98Cu &&
              gx::laid<kTiltDraw>::at("plain_call") == 0x800DC9A4u);

bool body(u32 part, u32 sp) {
  g::pc(0x800DB9C0u);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    // hangs on nothing: left alone, every step between the frame's ends
    gx::skips(gx::words(0x800DB9C0u, 0x800DC9D0u));
    return true;
  }
  g::r(g::S3, root);
  g::r(g::S1, parent);
  g::charge(20);
  g::pc(0x800DBA10u);
  // The animated pose leaves, on a frame it ends, the words from the aim
  // state to the exit.
  constexpr int kRest = gx::words(0x800DBF34u, 0x800DC9D0u);
  switch (animated_pose(part, root, parent, {0x800DBAC0u, 0x800DBAE8u, kScale, sp + kSlotLength, kRest})) {
    case FRAME_UNWIND:
      return false;
    case FRAME_DONE:
      return true;
    case FRAME_POSED:
      break;
  }
  // The aim state's words (0x800DBF34-0x800DC3A0), by the steps' addresses:
  // the first call 30 (its test 3), the aiming bit's test 4 and the id's 2,
  // the players' way 66 (0x800DBFC4-0x800DC0C8: the mask 9, the status words
  // 4, the key test 4 with the keys of any player 2 or the players' own 4,
  // each player's tests 10, the test for exactly one 3 with its clear in a
  // branch-likely's slot, the answer's test 3, the point and key 16), the
  // lookup's argument (0x800DC0CC) and jal pair, the object target 25
  // (0x800DC0D8-0x800DC138: its answer 4 to 0x800DC0E4, the point and key 8
  // from 0x800DC11C), the key's tests and the restart 28 (0x800DC13C-
  // 0x800DC1A8), the key's store 2 (0x800DC1AC), the aiming-off store 1
  // (0x800DC1B4), the blend 41 (0x800DC1B8-0x800DC258: its advance and limit
  // 9), the aim vector 42 to 0x800DC300 and the direction 18 from
  // 0x800DC304, the weight 22 (its tests 5 to 0x800DC35C, the rise 7 from
  // 0x800DC360, the fall 10 from 0x800DC37C). Estimates inside these: each
  // player's tests 3 + 3 + 4 (the second's match in a branch-likely's slot);
  // the record's test 11 and the none's jump 2; the key's tests 5, the
  // weight's test 5, the start from the target 10 or from the aim point 8;
  // the blend's limit store 1; the weight's tests 2 + 3 and each clamp's
  // store 1.
  constexpr aim_words kAimWords = aim_estimates({.object_done = 8, .key_store = 2, .off_store = 1});
  static_assert(aim_state_words(kAimWords) == (0x800DC3A4u - 0x800DBF34u) / 4);
  g::pc(0x800DBF34u);
  if (!aim_state(part, root, kAimK, 0x800DC0D0u, sp + kSlotVec, kAimWords)) return false;
  if (!draw_matrix(part)) return false;
  g::pc(kTiltDraw.first);
  if (!draw(part, root, gx::laid<kTiltDraw>{})) return false;
  // The one-shot routine's step, 10 words (0x800DC9AC-0x800DC9D0) with its
  // jalr pair; the split of the other 8 is an estimate.
  return object_pool::part_routine(part, {.read_pc = 0x800DC9ACu,
                                          .test_charge = 3,
                                          .idle_charge = 0,
                                          .taken_charge = 4,
                                          .call_charge = 1,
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
