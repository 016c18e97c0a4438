// A key-framed part that can run a hook once or come off its object: posed
// from its track on its parent's frame and drawn; on a detach request a
// falling piece takes over at the part's place with angles taken from the
// part's world matrix, and the part hides.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using namespace object_parts;

namespace {

const fs kZero = fs::of_bits(0);

// The words of the detach phase's blocks, from the addresses of the
// description: the id and allocation (6), the set-up and pointers (35), the
// special case (41), the y angle (43), the z angle (39), the x angle (102),
// the velocity and spin (12), the part's finish (7). Around each
// arctangent's jal the words follow from its address; the split of the rest
// of a block between its ways is an estimate, and so are the words of the
// angle conversion after each arctangent: the product, the quotient, the
// threshold's load and compare (8), the threshold's side 5, the plain side
// 4, then the store (1) and one word more (the special case's branch to the
// velocity and its slot instead).
constexpr int kAllocWords = 6, kSetUp = 35, kSpecial = 41, kYAngle = 43, kZAngle = 39, kXAngle = 102, kSpin = 12,
              kFinish = 7;
constexpr int kConversion = 8, kSplit = 5, kPlain = 4, kAfterAngle = kConversion + kSplit + kPlain + 2;
constexpr int kSpecialTest = 5, kSpecialArgs = 14, kYArgs = 22, kZTest = 5, kZSign = 3, kZZero = 3, kZArgs = 7;
constexpr int kXFirst = 58, kXSecond = 17, kXThird = 6;
static_assert(kSpecialTest + kSpecialArgs + 2 + kAfterAngle + 1 == kSpecial);
static_assert(kYArgs + 2 + kAfterAngle == kYAngle && kZTest + kZSign + kZZero + kZArgs + 2 + kAfterAngle == kZAngle);
static_assert(kXFirst + kXSecond + kXThird + 2 + kAfterAngle == kXAngle);
constexpr int kDetachWords = kAllocWords + kSetUp + kSpecial + kYAngle + kZAngle + kXAngle + kSpin + kFinish;

// An arctangent result turned into a 16-bit angle: (f0 x K1) / K2, the
// unsigned conversion against K3.
u16 angle_of(fs f0, u32 lit) {
  return u16(pose_maths::angle_word(f0, lit, {.charge = kConversion, .split_charge = kSplit, .plain_charge = kPlain}));
}

// f0 := atan2(y, x), the arctangent called at `site`.
using pose_maths::arctan;

// The root of a value not below 0, else 0; the root's word left out then.
fs guarded_root(fs v) {
  if (g::lt(v, kZero)) {
    gx::skips(1);  // the root
    return kZero;
  }
  g::charge(1);
  return fs::sqrt(v);
}

// The detach: a falling piece at the part's pose. False while an unwind passes.
bool detach(u32 part, u32 root) {
  g::pc(0x800D6DE8u);
  const s32 id = g::rds16(root + REC_ID);
  g::r(g::S2, u32(id));
  g::charge(1);                                     // the id's load, the one word before the allocation's jal
  if (!g::call(kAlloc, 0x800D6DECu)) return false;  // a pool record from the free list
  g::pc(0x800D6DF4u);
  const s32 index = g::rs(g::V0);
  g::charge(kAllocWords - 3);         // the answer's move and its test
  if (object_pool::in_pool(index)) {  // else a full pool (or an answer outside it)
    const u32 n = kPool + kRecordSize * u32(index);
    g::r(g::S1, n);
    g::wr16(n + REC_INDEX, u16(index));
    g::wr16(n + REC_FLAGS, 0x4000);
    g::wr16(n + REC_KIND, 4);
    for (u32 i = 0; i < 3; ++i) g::wr16(n + 0x0E + 2 * i, 0);
    g::wr16(n + PIECE_OWNER, u16(id));
    g::wr32(n + REC_HANDLER, kFallingPiece);
    g::wr16(n + PIECE_MODEL, u16(kPieceModel));
    for (u32 i = 0; i < 3; ++i) g::wr32(n + PIECE_POS + 4 * i, g::rd32(part + PART_POS + 4 * i));
    g::r(g::S6, n + PIECE_ANGLES);
    g::r(g::S5, n + PIECE_ANGLES + 2);
    g::r(g::S4, n + PIECE_ANGLES + 4);
    g::r(g::S2, part + PART_MATRIX);
    g::r(g::S3, part + PART_MATRIX + 6);
    g::wr16(n + PIECE_ANGLES, 0);
    g::charge(kSetUp);
    const u32 w = part + PART_MATRIX;
    const s32 w00 = g::rds16(w), w01 = g::rds16(w + 2), w02 = g::rds16(w + 4);
    const s32 w10 = g::rds16(w + 6), w11 = g::rds16(w + 8), w12 = g::rds16(w + 10);
    g::charge(kSpecialTest);
    bool general = true;
    if ((w00 | w01) == 0) {
      g::wr16(n + PIECE_ANGLES + 2, w02 < 0 ? 0x4000 : 0xC000);
      const fs y = -fs::cvt(g::rds16(w + 14));
      const fs x = -fs::cvt(g::rds16(w + 12));
      g::charge(kSpecialArgs - 2);
      if (!arctan(y, x, 0x800D6ED8u)) return false;
      g::pc(0x800D6EE0u);
      g::wr16(n + PIECE_ANGLES + 4, angle_of(g::f(0), kDetachTurnZ0));
      g::charge(3);                            // the store, the branch to the velocity and its slot
      gx::skips(kYAngle + kZAngle + kXAngle);  // the three angles of the general case
      general = false;
    } else {
      gx::skips(kSpecial - kSpecialTest);  // the special case
    }
    if (general) {
      // y angle.
      g::pc(0x800D6F30u);
      const fs f01 = fs::cvt(w01), f00 = fs::cvt(w00);
      fs e = f01 * f01;
      const fs gg = f00 * f00;
      e = e + gg;
      const fs d = guarded_root(e);
      g::charge(kYArgs - 1 - 2);
      if (!arctan(-fs::cvt(w02), d, 0x800D6F88u)) return false;
      g::pc(0x800D6F90u);
      g::wr16(n + PIECE_ANGLES + 2, angle_of(g::f(0), kDetachTurnY));
      g::charge(2);  // the store and one word more
      // z angle.
      g::charge(kZTest);
      const bool level = (w10 | w12) == 0;
      if (level) g::charge(kZSign);
      if (level && w11 > 0) {
        g::wr16(n + PIECE_ANGLES + 4, 0);
        g::charge(kZZero);
        // the z angle's arctangent, the x angle
        gx::skips(kZArgs + 2 + kAfterAngle + kXAngle);
        general = false;
      } else {
        if (!level) gx::skips(kZSign);  // the sign's test
        gx::skips(kZZero);              // the zero angle
        const fs y = fs::cvt(w01);
        g::charge(kZArgs - 2);
        if (!arctan(y, fs::cvt(w00), 0x800D7024u)) return false;
        g::pc(0x800D702Cu);
        g::wr16(n + PIECE_ANGLES + 4, angle_of(g::f(0), kDetachTurnZ));
        g::charge(2);  // the store and one word more
      }
    }
    if (general) {
      // x angle.
      g::pc(0x800D7078u);
      const u32 p1 = (0u - u32(w00)) * u32(w02);
      const u32 p2 = u32(w02) * (0u - u32(w01));
      const u32 p3 = u32(w01) * u32(w01) + u32(w00) * u32(w00);
      gx::host_multiplies(4);
      g::charge(3 * 4);
      const fs ea = fs::cvt(s32(0u - u32(w01))), eb = fs::cvt(w00);
      const fs pa = fs::cvt(s32(p1)), pb = fs::cvt(s32(p2)), pc = fs::cvt(s32(p3));
      const fs m0 = fs::cvt(w10), m1 = fs::cvt(w11), m2 = fs::cvt(w12);
      fs cx = ea * m0;
      const fs c1 = eb * m1;
      cx = cx + c1;
      const fs c2 = m2 * kZero;
      cx = cx + c2;
      fs sx = pa * m0;
      const fs s1 = pb * m1;
      sx = sx + s1;
      const fs pm = pc * m2;
      fs la = ea * ea;
      const fs l1 = eb * eb;
      la = la + l1;
      la = la + kZero;
      sx = sx + pm;
      g::charge(kXFirst);
      bool go = !g::le(la, kZero);
      if (go) {
        cx = cx / guarded_root(la);
        fs lb = pa * pa;
        const fs b1 = pb * pb;
        lb = lb + b1;
        const fs b2 = pc * pc;
        lb = lb + b2;
        g::charge(kXSecond - 1);
        go = !g::le(lb, kZero);
        if (go) {
          sx = sx / guarded_root(lb);
          g::charge(kXThird - 1 - 2);
          if (!arctan(sx, cx, 0x800D71BCu)) return false;
          g::pc(0x800D71C4u);
          g::wr16(n + PIECE_ANGLES, angle_of(g::f(0), kDetachTurnX));
          g::charge(2);  // the store and one word more
        } else {
          gx::skips(kXThird + 2 + kAfterAngle);  // the sine's root and the arctangent
        }
      } else {
        gx::skips(kXSecond + kXThird + 2 + kAfterAngle);  // the roots and the arctangent
      }
    }
    // Velocity and spin.
    g::pc(0x800D7210u);
    for (u32 i = 0; i < 3; ++i) g::wr32(n + PIECE_VEL + 4 * i, 0);
    g::wr16(n + PIECE_SPIN, u16(u32(g::rd8(part + PART_POS + 3)) + 512u));
    g::wr16(n + PIECE_SPIN + 2, u16(256u - (g::rd32(part + PART_POS) & 0x1Fu)));
    g::wr16(n + PIECE_SPIN + 4, 0);
    g::charge(kSpin);
  } else {
    gx::skips(kDetachWords - kAllocWords - kFinish);  // the piece's record
  }
  // The part is finished.
  g::pc(0x800D7240u);
  g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) & 0xFFF9u));
  g::wr16(part + PART_MODEL, 0xFFFE);
  g::wr16(part + DETACH_FINISHED, u16(kFinished));
  g::charge(kFinish);
  return true;
}

}  // namespace

GUEST_ROUTINE(800D67CC, 800D7298) {
  // The routine's steps, from the addresses of the description: the
  // prologue (12), the links and flags (32), the pose mode (34: its test 3,
  // the rest pose 17, the test of mode 1 3, the entry's choice 6 and the
  // open's three moves before its jal), the evaluation (5: three moves and
  // the jal), the mirror (13: its test 3), the base pose and the position
  // (7 + 94: each frame's way 2 words of its own), the rotation and the
  // matrix (160), the draw (7: the model's test 4), the hook (20: the two
  // tests 3 each, the clear 2, the hook's test 3, its jal, the finish 7),
  // the detach test (7: the request's test 4), the detach, the clear (3)
  // and the epilogue (13). The split inside a step is an estimate.
  constexpr int kPrologue = 12, kLinks = 32, kModeTest = 3, kRest = 17, kOpenTest = 3, kChoice = 6,
                kOpen = kChoice + 3 + 2;
  constexpr int kEval = 3 + 2, kMirror = 13, kPosition = 7 + 94, kMatrix = 160, kModelTest = 4, kDraw = 7;
  constexpr int kHookTest = 3, kFinishedTest = 3, kClear = 2, kHookWord = 3, kHookFinish = 7, kHook = 20;
  constexpr int kDetachTest = 4, kDetachGate = 7, kClearRequest = 3, kEpilogue = 13;
  constexpr int kRun =
      kEval + kMirror + kPosition + kMatrix + kDraw + kHook + kDetachGate + kDetachWords + kClearRequest;
  static_assert(kModeTest + kRest + kOpenTest + kOpen == 34 &&
                kHookTest + kFinishedTest + kClear + kHookWord + 2 + kHookFinish == kHook);
  gx::frame fr(104, 92);
  for (int r = g::S6; r >= g::S0; --r) fr.keep(r, 64 + 4 * u32(r - g::S0));
  g::wrf(fr.sp() + 100, g::f(22));
  g::wrf(fr.sp() + 96, g::f(20));
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::charge(kPrologue);
  g::pc(0x800D67FCu);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &root, &parent);
  g::r(g::S2, root);
  g::r(g::S1, parent);
  const u16 flags =
      linked ? object_pool::merge_part_flags(
                   part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : u16(RECF_RELEASE);
  g::charge(kLinks);
  bool requests = false;
  if ((flags & RECF_RELEASE) != 0) {
    gx::skips(kModeTest + kRest + kOpenTest + kOpen + kRun);  // every step after the flags
  } else {
    const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
    g::charge(kModeTest);
    if (mode == 0) {
      rest_pose(part, kRest);
      gx::skips(kOpenTest + kOpen + kRun);  // the track, the pose, the draw and the requests
    } else {
      gx::skips(kRest);  // the rest pose
      g::charge(kOpenTest);
      if (mode == 1) {
        // The open's fourth move stands in its jal's slot.
        if (!open_track(part, root, fr.sp() + 16, 0x800D68FCu, kChoice - 1)) return;
      } else {
        gx::skips(kOpen);  // the track's opening
      }
      if (!pose_from_track(0x800D6910u,
                           {.position_pc = 0x800D6968u,
                            .orient_pc = 0x800D6AE0u,
                            .scale = kDetachScale,
                            .out = PART_MATRIX,
                            .charge = 7,
                            .position_rest = 94 - 3 * 30,
                            .rotation = pose_maths::ROTATION_MADD,
                            .other_way = 2},
                           {.test = 3, .negations = kMirror - 3}, part, root, parent, kEval - 2))
        return;
      g::pc(0x800D6D60u);
      const s32 model = g::rds16(part + PART_MODEL);
      g::charge(kModelTest);
      if (model >= kFirstDrawnModel) {
        g::r(g::A0, u32(model));
        g::r(g::A1, part + PART_POS);
        g::r(g::A2, part + PART_MATRIX);  // in the jal's slot
        g::charge(kDraw - kModelTest - 2);
        if (!g::call(kModelPacket, 0x800D6D74u)) return;  // the part's model
      } else {
        gx::skips(kDraw - kModelTest);  // the draw
      }
      // The hook request.
      g::pc(0x800D6D7Cu);
      const u16 q = g::rd16(part + PART_REQUESTS);
      g::charge(kHookTest);
      if ((q & PARTREQ_ROUTINE) == 0) {
        gx::skips(kHook - kHookTest);  // the hook
      } else {
        g::charge(kFinishedTest);
        if (g::rds16(part + DETACH_FINISHED) == kFinished) {
          gx::skips(kHook - kHookTest - kFinishedTest);  // the hook
        } else {
          g::wr16(part + PART_REQUESTS, u16(q & ~PARTREQ_ROUTINE));
          const u32 hook = g::rd32(part + PART_ROUTINE);
          g::charge(kClear + kHookWord);
          if (hook != 0) {
            g::r(g::A0, part);  // in the jal's slot
            g::pc(0x800D6DA8u);
            if (!g::call_ptr(hook)) return;  // the part's hook
            g::pc(0x800D6DB0u);
            g::wr16(part + REC_FLAGS, u16(g::rd16(part + REC_FLAGS) & 0xFFF9u));
            g::wr16(part + PART_MODEL, 0xFFFE);
            g::wr16(part + DETACH_FINISHED, u16(kFinished));
            g::charge(kHookFinish);
          } else {
            gx::skips(2 + kHookFinish);  // the hook's call and the finish
          }
        }
      }
      requests = true;
    }
  }
  if (requests) {
    // The detach request.
    g::pc(0x800D6DCCu);
    g::charge(kDetachTest);
    if ((g::rd16(part + PART_REQUESTS) & PARTREQ_SPAWN) == 0) {
      gx::skips(kDetachGate - kDetachTest + kDetachWords);  // the finish's test and the detach
    } else {
      g::charge(kDetachGate - kDetachTest);
      if (g::rds16(part + DETACH_FINISHED) == kFinished) {
        gx::skips(kDetachWords);  // the detach
      } else if (!detach(part, root)) {
        return;
      }
    }
    g::pc(0x800D725Cu);
    g::wr16(part + PART_REQUESTS, u16(g::rd16(part + PART_REQUESTS) & ~PARTREQ_SPAWN));
    g::charge(kClearRequest);
  }
  g::pc(0x800D7268u);
  for (int r = g::S6; r >= g::S0; --r) fr.restore(r, 64 + 4 * u32(r - g::S0));
  g::f(22, g::rdf(fr.sp() + 100));
  g::f(20, g::rdf(fr.sp() + 96));
  g::charge(kEpilogue - 2);  // the return is charged with the call
  fr.pop();
  g::ret();
}
