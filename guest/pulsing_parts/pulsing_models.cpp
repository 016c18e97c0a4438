// Pulsing camera-facing models on a mount record: two or three elements at
// fixed offsets in the mount frame, turned by the mount's heading in the view
// plane and drawn at a size that rises and falls every 64 frames.
#include "guest/pulsing_parts/pulsing_parts.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using namespace pulsing_parts;
using spinning_parts::frame_of;
using spinning_parts::in_pool;
using spinning_parts::mount_frame;
using spinning_parts::place;
using spinning_parts::rotate_into;

namespace {

constexpr u32 kPairModelA = 0x1437, kPairModelB = 0x1457, kTrioModel3 = 0x1497;

struct element {
  s32 x, y, z;
  u32 scale;
};
constexpr element kPair[2] = {{0x4600, 0x6680, -0x12700, 0x802C1C3Cu}, {-0x4600, 0x6680, -0x12700, 0x802C1C40u}};
constexpr element kTrio[3] = {
    {0x7723, -0x796F, 0x70E0, 0x802C1C50u}, {-0x7723, -0x796F, 0x70E0, 0x802C1C54u}, {0, -0x88D0, 0xD84C, 0x802C1C58u}};
constexpr pulse_consts kPairConsts = {0x802C1C30u, 0x802C1C34u, 0x802C1C38u};
constexpr pulse_consts kTrioConsts = {0x802C1C44u, 0x802C1C48u, 0x802C1C4Cu};

// Frame layout: ra and the five callee-saved registers the routine uses.
constexpr u32 kFrame = 48, kRa = 44, kSaved = 20;

// The words of the steps on the path that runs them (a call's jal pair
// among them). The description gives only the range: the split between the
// steps is an estimate, and the words the steps leave of the range (15 for
// the pair, 30 for the trio) are charged with the matrix. The places (the
// arctangent's call, the elements' placing and draws) are plausible ones,
// laid out by that split from the entry.
constexpr int kHead = 12, kFlags = 12, kDirect = 4, kArctanMoves = 8, kAngle = 60, kSplit = 8, kPlain = 5;
constexpr int kArctanWay = kArctanMoves + 2 + kAngle + kSplit + kPlain, kHeading = kDirect + kArctanWay;
constexpr int kMatrix = 120, kLevel = 44, kFolded = 2, kOffset = 6, kPlace = 3 * 26, kModel = 2, kDraw = 4 + 2;
constexpr int kElement = kOffset + kPlace + kModel + kDraw, kPauseTest = 3, kCount = 3, kWrapTest = 3, kReset = 1;
constexpr int kCounter = kPauseTest + kCount + kWrapTest + kReset, kLeave = 8;
constexpr int steps_words(int n) {
  return kHead + kFlags + kHeading + kMatrix + kLevel + n * kElement + kCounter + kLeave + 2;
}

// One call. `models` are the element model numbers (a1..a3); `always` draws
// every element (the pair), otherwise only model numbers of 128 or more.
void pulse(u32 base, const element* el, int n, const pulse_consts& k, bool always, int range) {
  const int missing = range - steps_words(n);
  const int after_flags = kHeading + kMatrix + missing + kLevel + n * kElement + kCounter;
  gx::frame fr(kFrame, kRa);
  for (int r = 0; r < 5; ++r) fr.keep(g::S0 + r, kSaved + 4 * u32(r));
  auto leave = [&] {
    for (int r = 0; r < 5; ++r) fr.restore(g::S0 + r, kSaved + 4 * u32(r));
    fr.pop();
    g::charge(kLeave);
    g::ret();
  };
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  g::r(g::S1, g::r(g::A1));
  g::r(g::S2, g::r(g::A2));
  g::r(g::S3, g::r(g::A3));
  g::charge(kHead);
  u32 root = 0, mount = 0;
  if (!object_pool::part_links(part, &root, &mount)) {
    gx::skips(kFlags + after_flags);  // hangs on nothing: every step
    return leave();
  }
  // Own bits stored first, then the linked ones read.
  const u32 flags = object_pool::merge_part_flags(
      part, root, mount, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(kFlags);
  if (flags & object_pool::RECF_RELEASE) {
    gx::skips(after_flags);  // every step after the flags
    return leave();
  }

  const mount_frame m = frame_of(root, mount);
  u32 heading;
  if (root == mount) {
    heading = g::rd16(root + OBJ_WORLD_ANGLE_Y);
    g::charge(kDirect);
    gx::skips(kArctanWay);  // the heading from the mount's matrix
  } else {
    gx::skips(kDirect);  // the root's heading
    const u32 at = base + 4u * u32(kHead + kFlags + kDirect), site = at + 4u * u32(kArctanMoves);
    g::pc(at);
    g::f(12, fs::cvt(g::rds16(m.matrix)));
    g::f(14, fs::cvt(g::rds16(m.matrix + 4)));
    g::charge(kArctanMoves);
    if (!g::call(kArctan, site)) return;
    g::pc(site + 8);
    const fs p = g::f(0) * g::rdf(k.mul);
    const fs t = p / g::rdf(k.div);
    g::charge(kAngle);
    heading =
        pose_maths::unsigned_word(t, g::rdf(k.threshold), {.split_charge = kSplit, .plain_charge = kPlain}) & 0xFFFFu;
  }
  g::wr16(part + PART_ANGLES, 0);
  g::wr16(part + PART_ANGLE_Y, 0);
  g::wr16(part + PART_ANGLE_Z, u16(heading));
  rotate_into(g::rd16(part + PART_ANGLES), g::rd16(part + PART_ANGLE_Y), heading, kViewMatrix, part + PART_MATRIX);
  g::charge(missing);

  // The level: t = c below 32, else 63 - c (the fold's words only there).
  const s32 c = g::rds16(part + PULSE_COUNTER);
  const s32 t = c < 32 ? c : 63 - c;
  if (c < 32) gx::skips(kFolded);  // the fold
  const s32 level = (t * 80) / 32;
  g::r(g::S4, u32(level));
  g::charge(c < 32 ? kLevel - kFolded : kLevel);

  for (int e = 0; e < n; ++e) {
    g::wr32(part + PART_OFFSET, u32(el[e].x));
    g::wr32(part + PART_OFFSET + 4, u32(el[e].y));
    g::wr32(part + PART_OFFSET + 8, u32(el[e].z));
    g::charge(kOffset);
    const u32 at = base + 4u * u32(kHead + kFlags + kHeading + kMatrix + missing + kLevel + e * kElement + kOffset);
    g::pc(at);
    place(part, m, el[e].scale);
    const s32 model = g::rs(g::S1 + e);
    g::charge(kModel);
    if (always || model >= 128) {
      if (!gx::call4(kModelPacketParam, at + 4u * u32(kPlace + kModel + 4), u32(model), part + PART_POS,
                     part + PART_MATRIX, g::r(g::S4)))
        return;
    } else {
      gx::skips(kDraw);  // the draw
    }
  }
  g::charge(kPauseTest);
  if (g::rds16(kPause) == 0) {
    g::wr16(part + PULSE_COUNTER, u16(g::rd16(part + PULSE_COUNTER) + 1));
    g::charge(kCount);
  } else {
    gx::skips(kCount);  // the count
  }
  g::charge(kWrapTest);
  if (g::rds16(part + PULSE_COUNTER) >= kPulsePeriod) {
    g::wr16(part + PULSE_COUNTER, 0);
    g::charge(kReset);
  } else {
    gx::skips(kReset);  // the reset
  }
  leave();
}

// An entry routine: a0 passed on, the model numbers loaded, the call at
// base + 0x14; its words end at `last` (the return's delay slot).
void entry(u32 base, u32 last, u32 target, u32 a1, u32 a2, u32 a3) {
  gx::frame fr(24, 16);
  g::r(g::A1, a1);
  g::r(g::A2, a2);
  g::r(g::A3, a3);
  gx::stretch(base, base + 0x10);
  if (!g::call(target, base + 0x14)) return;
  fr.pop();
  gx::exit_stretch(base + 0x1C, last);
  g::ret();
}

}  // namespace

GUEST_ROUTINE(800EE29C, 800EEA50) { pulse(0x800EE29Cu, kPair, 2, kPairConsts, true, 494); }

// The pair, pulsing for as long as the record lives (one routine at two addresses).
GUEST_ROUTINE(800EEA54, 800EEA74) {
  entry(0x800EEA54u, 0x800EEA74u, 0x800EE29Cu, kPairModelA, kPairModelB, g::r(g::A3));
}
GUEST_ROUTINE(800EEAD4, 800EEAF4) {
  entry(0x800EEAD4u, 0x800EEAF4u, 0x800EE29Cu, kPairModelA, kPairModelB, g::r(g::A3));
}

// The pair for one half pulse from counter 30, then the record's end.
GUEST_ROUTINE(800EEA78, 800EEAD0) {
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  // The frame, the copy of a0, the counter's load and its branch; the store
  // of 30 only when the counter is 0 (its constant in the delay slot).
  g::charge(7);
  if (g::rds16(part + PULSE_COUNTER) == 0) {
    g::wr16(part + PULSE_COUNTER, 30);
    g::charge(1);
  }
  if (!gx::call_args(0x800EE29Cu, 0x800EEAA4u, 3, part, kPairModelA, kPairModelB, g::r(g::A3))) return;
  g::charge(3);  // the counter's load and its branch
  if (g::rds16(g::r(g::S0) + PULSE_COUNTER) == 0) {
    g::wr16(g::r(g::S0) + REC_FLAGS, u16(g::rd16(g::r(g::S0) + REC_FLAGS) | object_pool::RECF_RELEASE));
    g::charge(3);
  }
  fr.restore(g::S0, 16);
  fr.pop();
  g::charge(2);
  g::ret();
}

GUEST_ROUTINE(800EEAF8, 800EF458) { pulse(0x800EEAF8u, kTrio, 3, kTrioConsts, false, 601); }

GUEST_ROUTINE(800EF45C, 800EF480) {
  entry(0x800EF45Cu, 0x800EF480u, 0x800EEAF8u, kPairModelA, kPairModelB, kTrioModel3);
}
GUEST_ROUTINE(800EF484, 800EF4A8) {
  entry(0x800EF484u, 0x800EF4A8u, 0x800EEAF8u, 0xFFFFFFFFu, kPairModelB, kTrioModel3);
}
