// Parts posed from their root's mode, transition progress and lean: one
// turns about y (facing back, swinging to the front over the transition, or
// following the lean, with a jitter of its height in one mode); the other
// lifts and tilts, thrusts out along its tilted axis and back, or tilts with
// the lean, and fires its one-shot callback after drawing.
#include "guest/divide_checks.h"
#include "guest/object_pool/part_routine.h"
#include "guest/root_posed_parts/root_posed_parts.h"

using namespace root_posed_parts;

namespace {

struct saved_frame {
  u32 size, ra_slot, s0_slot;  // s0 at s0_slot, s1-s4 above it
};

// The frame with ra and s0-s4 kept.
struct keeper {
  saved_frame sf;
  gx::frame fr;
  explicit keeper(const saved_frame& s) : sf(s), fr(s.size, int(s.ra_slot)) {
    for (int i = 4; i >= 0; --i) fr.keep(g::S0 + i, sf.s0_slot + 4u * u32(i));
    g::charge(7);
  }
  void leave() const {
    for (int i = 4; i >= 0; --i) fr.restore(g::S0 + i, sf.s0_slot + 4u * u32(i));
    g::charge(7);
    fr.pop();
    g::ret();
  }
};

// The root's transition: its length and the frame reached.
struct progress {
  s32 length, frame;
};
progress read_progress(u32 root) {
  g::charge(4);
  return {g::rd8(root + ROOT_MOTION_LENGTH), g::rd8(root + ROOT_MOTION_FRAME)};
}

// The tilt that follows the root's lean: 1024 at -910 and below, falling
// linearly to 512 at 910 and above (768 at 0).
// Its words: the first test 3 and its side 2, the second test 3 and its
// side 2, the divide's side 10.
constexpr int kLeanTiltWords = 3 + 2 + 3 + 2 + 10;
s32 lean_tilt(u32 root) {
  const s32 v = g::rds16(root + ROOT_LEAN);
  g::charge(3);
  if (v >= 911) {
    g::charge(2);
    gx::skips(3 + 2 + 10);  // the second test, its side and the divide
    return 512;
  }
  g::charge(3);
  if (v < -910) {
    g::charge(2);
    gx::skips(2 + 10);  // the first side and the divide
    return 1024;
  }
  gx::skips(2 + 2);  // the two sides
  // The division by 1820: the description names no multiply-high form, so a divide.
  gx::host_divides(1);
  g::charge(10 + 35);
  return 768 + (0 - v * 512) / 1820;
}

// Placement, orientation and the draw: false while an unwind passes. Their
// words: the parent frame 4, the placement 90, the orientation 14 (its
// angles 3, the two calls' moves and pairs), the draw 31. `site` is the
// rotation's jal, 101 words after the step's start: the product's stands 5
// words after it, the draw's first builder 17.
constexpr int kPlaceDrawWords = 4 + 90 + 14 + 31;
bool place_and_draw(u32 part, const links& l, u32 scale, u32 sp, u32 site) {
  const pose f = parent_frame(l);
  place(part + PART_POS, part + PART_OFFSET, f, scale);
  if (!orient(part, f, kRotYXZ, sp + 24, site, site + 4u * (2 + 3))) return false;
  return draw_chosen(part, l.root, 0, site + 4u * (2 + 3 + 2 + 3 + 4 + 3));
}

}  // namespace

// a0 = the part record. 72 bytes: ra at sp + 68, s4-s0 at sp + 64..48, the
// local rotation at sp + 24. The split of its words between the steps is an
// estimate: the frame 7, the links and flag merge 24, the release's branch to
// the epilogue 2, the pose's stores and the mode's tests 20, the mode 0
// block 3, the mode 1 block 29 (the progress 4, the divide and its checks
// 11, the swing 14), the other modes' block 22 (the mode 2 test 3, the mode
// 2 block 15: the progress 4, its frame test 3, the call's pair and the
// jitter 8; the lean's store 4), then the placement, orientation and draw,
// the epilogue 7 and the return. The places stand where these words put
// them.
GUEST_ROUTINE(8010D5E4, 8010D9DC) {
  constexpr int kPose = 20, kMode0 = 3, kMode1 = 4 + gx::kCheckedQuotientWords + 14, kMode2 = 4 + 3 + 2 + 6;
  constexpr int kOther = 3 + kMode2 + 4;
  const u32 part = g::r(g::A0);
  const keeper k({72, 68, 48});
  g::r(g::S0, part);
  g::pc(0x8010D600u);
  links l;
  if (!take_over(part, l)) {
    g::charge(2);
    gx::skips(kPose + kMode0 + kMode1 + kOther + kPlaceDrawWords);  // the pose, placement and draw
    return k.leave();
  }
  gx::skips(2);  // the release's branch
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);

  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 4, 51200);
  g::wr32(part + PART_OFFSET + 8, u32(-119680));
  g::wr16(part + PART_ANGLES, 0);
  g::wr16(part + PART_ANGLES + 4, 0);
  const s32 mode = g::rds16(l.root + OBJ_TRACK_SELECT);
  g::charge(kPose);
  if (mode == 0) {
    g::wr16(part + PART_ANGLES + 2, 0x8000);  // facing back
    g::charge(kMode0);
    gx::skips(kMode1 + kOther);  // the other blocks
  } else if (mode == 1) {
    gx::skips(kMode0 + kOther);  // the other blocks
    // From facing back to facing front along a half cosine over the transition.
    const progress p = read_progress(l.root);
    const s32 q = gx::checked_quotient(u32(p.frame) << 15, s32(p.length), 0x8010D6D4u, 36, 0x8010D6F0u);
    const s32 w = (0x4000 - cosine(u32(q))) >> 1;
    g::wr16(part + PART_ANGLES + 2, u16(u32(-32768 + ((0 - (w << 15)) >> 14))));
    g::charge(14);
  } else {
    gx::skips(kMode0 + kMode1);  // the other blocks
    g::charge(3);
    if (mode == 2) {
      const progress p = read_progress(l.root);
      g::charge(3);
      if (p.frame < 30) {
        if (!g::call(kRandomByte, 0x8010D760u)) return;
        const s32 r = s32(g::r(g::V0) & 0xFFu);
        g::wr32(part + PART_OFFSET + 4, u32(51200 + 2 * (r - 128)));
        g::charge(6);
      } else {
        gx::skips(2 + 6);  // the jitter
      }
    } else {
      gx::skips(kMode2);  // the mode 2 block
    }
    g::wr16(part + PART_ANGLES + 2, g::rd16(l.root + ROOT_LEAN));
    g::charge(4);
  }
  g::pc(0x8010D790u);
  if (!place_and_draw(part, l, kYawScale, k.fr.sp(), 0x8010D924u)) return;
  k.leave();
}

// a0 = the part record. 88 bytes: ra at sp + 84, s4-s0 at sp + 80..64, the
// local rotation at sp + 24. The split of its words between the steps is an
// estimate: the frame 7, the links and flag merge 24, the release's branch to
// the epilogue 2, the pose's stores and the mode's tests 30, the mode 0
// block 5, the mode 1 block 71 (the progress and the quarter 9, the first
// phase 33 and the second 29, each with its divide and checks 11), the other
// modes' block 126 (the mode 2 test 3, the thrust 99: the progress and its
// test 7, the rise 8 or the fall 14, the reach 8, the lean tilt 20, the
// rotation's moves and pair 6, the offsets 36; the lean's block 24), then
// the placement, orientation and draw, the callback 12, the epilogue 7 and
// the return. The places stand where these words put them.
GUEST_ROUTINE(8010D9E0, 8010E080) {
  constexpr int kPose = 30, kMode0 = 5, kPhase1 = gx::kCheckedQuotientWords + 22,
                kPhase2 = gx::kCheckedQuotientWords + 18, kMode1 = 9 + kPhase1 + kPhase2;
  constexpr int kRise = 8, kFall = gx::kCheckedQuotientWords + 3;
  constexpr int kThrust = 7 + kRise + kFall + 8 + kLeanTiltWords + 6 + 36, kLean = 4 + kLeanTiltWords;
  constexpr int kOther = 3 + kThrust + kLean, kCallback = 4 + 6 + 2;
  const u32 part = g::r(g::A0);
  const keeper k({88, 84, 64});
  const u32 sp = k.fr.sp();
  g::r(g::S0, part);
  g::pc(0x8010D9FCu);
  links l;
  if (!take_over(part, l)) {
    g::charge(2);
    gx::skips(kPose + kMode0 + kMode1 + kOther + kPlaceDrawWords + kCallback);  // all but the epilogue
    return k.leave();
  }
  gx::skips(2);  // the release's branch
  g::r(g::S1, l.root);
  g::r(g::S2, l.parent);

  g::wr32(part + PART_OFFSET, 0);
  g::wr32(part + PART_OFFSET + 8, 1280);
  g::wr16(part + PART_ANGLES + 2, 0);
  g::wr16(part + PART_ANGLES + 4, 0);
  const s32 mode = g::rds16(l.root + OBJ_TRACK_SELECT);
  g::charge(kPose);
  if (mode == 0) {
    g::wr32(part + PART_OFFSET + 4, u32(-7680));
    g::wr16(part + PART_ANGLES, 0xC000);  // a quarter turn back
    g::charge(kMode0);
    gx::skips(kMode1 + kOther);  // the other blocks
  } else if (mode == 1) {
    gx::skips(kMode0 + kOther);  // the other blocks
    const progress p = read_progress(l.root);
    const s32 q4 = (p.length + 1) >> 2;
    g::charge(5);
    if (p.frame < q4) {
      gx::skips(kPhase2);  // the second phase
      // First phase: along y.
      const s32 q = gx::checked_quotient(u32(p.frame) << 14, q4, 0x8010DB14u, 36, 0x8010DB30u);
      const s32 u = 0x4000 - cosine(u32(q));
      g::pc(0x8010DB40u);
      const fs k1 = g::rdf(kLiftTravel);
      const fs lift = fs::cvt(u) * k1;
      const s32 shifted = fs::trunc(lift) >> 14;
      const fs k2 = g::rdf(kLiftStart);
      const fs y = fs::cvt(shifted) + k2;
      g::wr32(part + PART_OFFSET + 4, u32(fs::trunc(y)));
      g::wr16(part + PART_ANGLES, 0xC000);
      g::charge(22);
    } else {
      gx::skips(kPhase1);  // the first phase
      // Second phase: the tilt, over three quarters of the transition.
      g::wr32(part + PART_OFFSET + 4, 7680);
      const s32 t = gx::checked_quotient(u32(p.frame - q4) << 15, 3 * q4, 0x8010DBB8u, 36, 0x8010DBD4u);
      const s32 w = (0x4000 - cosine(u32(t))) >> 1;
      g::wr16(part + PART_ANGLES, u16(u32(((67 * w) >> 6) - 0x4000)));
      g::charge(18);
    }
  } else {
    gx::skips(kMode0 + kMode1);  // the other blocks
    g::charge(3);
    if (mode == 2) {
      gx::skips(kLean);  // the lean's block
      // The thrust: out over the first six frames, back by the end.
      const progress p = read_progress(l.root);
      s32 a;
      g::charge(3);
      if (p.frame < 6) {
        gx::skips(kFall);  // the fall
        a = ((p.frame + 1) << 14) / 6;
        gx::host_divides(1);  // by 6: the description names no multiply-high form
        g::charge(kRise + 35);
      } else {
        gx::skips(kRise);  // the rise
        a = gx::checked_quotient(u32(p.frame - 6) << 14, p.length - 6, 0x8010DC54u, 36, 0x8010DC70u) + 0x4000;
        g::charge(3);
      }
      const s32 e = sine(u32(a));
      g::pc(0x8010DC8Cu);
      const fs k3 = g::rdf(kThrustReach);
      const fs reach = fs::cvt(e) * k3;
      const s32 s = fs::trunc(reach) >> 14;
      g::wr16(part + PART_ANGLES, u16(u32(lean_tilt(l.root))));
      g::charge(8);
      if (!gx::call4(kRotYXZ, 0x8010DD0Cu, half(g::rd16(part + PART_ANGLES)), half(g::rd16(part + PART_ANGLES + 2)),
                     half(g::rd16(part + PART_ANGLES + 4)), sp + 24))
        return;
      const s32 m6 = g::rds16(sp + 24 + 12), m7 = g::rds16(sp + 24 + 14), m8 = g::rds16(sp + 24 + 16);
      g::wr32(part + PART_OFFSET, u32((m6 * s) >> 14));
      const fs k4 = g::rdf(kThrustY);
      const fs y = fs::cvt((m7 * s) >> 14) + k4;
      g::wr32(part + PART_OFFSET + 4, u32(fs::trunc(y)));
      const fs k5 = g::rdf(kThrustZ);
      const fs z = fs::cvt((m8 * s) >> 14) + k5;
      gx::host_multiplies(3);
      g::charge(3 * 3);
      g::wr32(part + PART_OFFSET + 8, u32(fs::trunc(z)));
      g::charge(36);
    } else {
      gx::skips(kThrust);  // the thrust
      g::wr32(part + PART_OFFSET + 4, 7680);
      g::wr16(part + PART_ANGLES, u16(u32(lean_tilt(l.root))));
      g::charge(4);
    }
  }
  g::pc(0x8010DE04u);
  if (!place_and_draw(part, l, kTiltScale, sp, 0x8010DF98u)) return;

  // The one-shot callback, once per request.
  if (object_pool::part_routine(part, {.read_pc = 0,
                                       .test_charge = 4,
                                       .idle_charge = 0,
                                       .taken_charge = 6,
                                       .call_charge = 0,
                                       .call_pc = 0x8010E058u,
                                       .address_mask = ~0u,
                                       .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  k.leave();
}
