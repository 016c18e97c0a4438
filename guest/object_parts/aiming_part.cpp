// A key-framed part that aims: posed from its track on its parent's frame, it
// picks a target (a player or an object found by id), blends an aim point
// toward it, turns its drawn orientation toward that point by a weight that
// rises while a target is held, draws itself and runs its callback on request.
#include <initializer_list>

#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/part_flags.h"
#include "guest/object_pool/part_routine.h"
#include "guest/target_choice/target_choice.h"

using namespace object_parts;

namespace {

const fs kZero = fs::of_bits(0);

// The words of the phases (0x800D9E0C-0x800DA914, the exit 0x800DA918-
// 0x800DA930): the linked records and flags 38, the pose mode 34, the track
// 23, the position 100, the orientation 160, the set-up 30, the target
// choice 133, the aim point 41, the aim vector and weight 82, the drawn
// orientation 31, the draw 25, the callback 10, the exit 7. The split inside
// a phase is an estimate (said at each phase).
constexpr int kPoseMode = 34, kTrack = 23, kPosition = 100, kOrientation = 160, kSetUp = 30, kChoice = 133,
              kAimPoint = 41, kAimVector = 82, kDrawnOrientation = 31, kDraw = 25, kCallback = 10;
constexpr int kFromSetUp = kSetUp + kChoice + kAimPoint + kAimVector + kDrawnOrientation + kDraw + kCallback;
// The target choice: the aiming bit's test 4, the way with aiming off 4, the
// id's test 3, the object way 30 (the lookup's call 3, its answer's test 3,
// the way without a record 3, the record's flag test 9, the targetable way 9,
// the other 3), the player way 61 (the reads 14, the key's test 3, its
// "none" way 3, the two players' halfwords 2, the tests forming s 20, the
// test of s 4 and its clear 1, the code 1, its test 3, the point's copy 10),
// the code's use 31 (the negative test 2 and way 3, the same-target test 3,
// the weight's test 5, the snap way 10, the other 7, the code's store 1).
constexpr int kObjectWay = 30, kPlayerWay = 61, kCodeUse = 31;

void leave(const gx::frame& fr) {
  g::pc(0x800DA918u);
  fr.restore(g::S2, 96);
  fr.restore(g::S1, 92);
  fr.restore(g::S0, 88);
  g::charge(5);
  fr.pop();
  g::ret();
}

void copy3(u32 to, u32 from) {
  for (u32 i = 0; i < 3; ++i) g::wr32(to + 4 * i, g::rd32(from + 4 * i));
  g::charge(6);
}

void copy_world(u32 part) {
  for (u32 i = 0; i < 9; ++i) g::wr16(part + PART_MATRIX + 2 * i, g::rd16(part + PART_AIM_MATRIX + 2 * i));
  g::charge(18);
}

// Phase 7: the target code, the target point copied where there is one.
// False while an unwind passes.
bool target_code(u32 part, u32 root, s32* code) {
  const s32 id = g::rds16(root + OBJ_TARGET_ID);
  g::charge(3);
  if (id >= 0) {
    gx::skips(kPlayerWay);                                            // the player way
    if (!gx::call1(kFindObject, 0x800DA534u, u32(id))) return false;  // the object with that id
    const s32 n = s16(u16(g::r(g::V0)));
    g::charge(3);
    // An index outside the pool is no record, as a failed lookup is.
    if (!object_pool::in_pool(n)) {
      *code = kNoTarget;
      g::charge(3);
      gx::skips(9 + 9 + 3);  // the record's test and its ways
      return true;
    }
    gx::skips(3);  // the way without a record
    const u32 obj = target_choice::targetable_object(n);
    g::charge(9);
    if (obj != 0) {
      copy3(part + PART_AIM_TARGET, obj + OBJ_WORLD_POS);
      *code = id + 2;
      g::charge(3);
      gx::skips(3);  // the other way
    } else {
      *code = -1;
      g::charge(3);
      gx::skips(9);  // the targetable way
    }
    return true;
  }
  gx::skips(kObjectWay);  // the object way
  // The key "none" sets both players' halfwords to -1, any other key reads them.
  const bool no_key = g::rds16(root + OBJ_BOUND_INDEX) == -1;
  *code = target_choice::admitted_player(root);
  g::charge(14 + 3);
  if (no_key) {
    g::charge(3);
    gx::skips(2);  // the players' halfwords
  } else {
    g::charge(2);
    gx::skips(3);  // the "none" way
  }
  // The tests forming s, its test (its clear when neither player alone
  // qualifies), the code and the code's test.
  g::charge(20 + 4);
  if (*code < 0)
    g::charge(1);
  else
    gx::skips(1);  // the clear of s
  g::charge(1 + 3);
  if (*code == 0 || *code == 1) {
    copy3(part + PART_AIM_TARGET, player_record::record(u32(*code)));
    g::charge(4);
  } else {
    gx::skips(10);  // the point's copy
  }
  return true;
}

}  // namespace

GUEST_ROUTINE(800D9E0C, 800DA930) {
  gx::frame fr(104, 100);
  fr.keep(g::S2, 96);
  fr.keep(g::S1, 92);
  fr.keep(g::S0, 88);
  const u32 sp = fr.sp();
  const u32 part = g::r(g::A0);
  g::r(g::S0, part);
  u32 root, parent;
  if (!object_pool::part_links(part, &root, &parent)) {
    gx::skips(38 + kPoseMode + kTrack + kPosition + kOrientation + kFromSetUp);  // every phase
    return leave(fr);                                                            // hangs on nothing: left alone
  }
  g::r(g::S2, root);
  g::r(g::S1, parent);
  const u16 flags = object_pool::merge_part_flags(
      part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS});
  g::charge(38);
  if (flags & RECF_RELEASE) {
    gx::skips(kPoseMode + kTrack + kPosition + kOrientation + kFromSetUp);  // every phase after the flags
    return leave(fr);
  }

  // Pose mode: the mode's test 3, the reset 18 (its branch to the exit in
  // it), the open's test 3, the open 10 (the entry's choice 4).
  const s32 mode = g::rds16(root + OBJ_FRAME_STATE);
  g::charge(3);
  if (mode == 0) {
    rest_pose(part, 18);
    gx::skips(3 + 10 + kTrack + kPosition + kOrientation + kFromSetUp);  // the open and every phase after it
    return leave(fr);
  }
  gx::skips(18);  // the reset
  g::charge(3);
  if (mode == 1) {
    if (!open_track(part, root, sp + 24, 0x800D9F24u, 4)) return;
    g::pc(0x800D9F2Cu);
  } else {
    gx::skips(10);  // the open
  }
  // The track: the format's test 3, the model's 3, the evaluation's two
  // moves before its jal and its pair, the mirror's test 3 and its
  // negations 10 (its site leaves 8 words before the jal and 13 after it).
  g::charge(3);
  bool gate = g::rds16(part + PART_TRACK_STATE) != 0;
  if (gate) {
    g::charge(3);
    gate = g::rds16(part + PART_MODEL) >= kFirstDrawnModel;
  } else {
    gx::skips(3);  // the model's test
  }
  if (gate) {
    // The position: the frame's choice 6 and the scale's load 4 before the
    // three axes.
    if (!pose_from_track(0x800D9F4Cu,
                         {.position_pc = 0x800D9F88u,
                          .orient_pc = 0x800DA118u,
                          .scale = AIM_SCALE,
                          .out = PART_AIM_MATRIX,
                          .charge = 0,
                          .position_rest = kPosition - 3 * 30,
                          .rotation = pose_maths::ROTATION_MADD,
                          .other_way = 0},
                         {.test = 3, .negations = 10}, part, root, parent, 2))
      return;
  } else {
    gx::skips(kTrack - 6 + kPosition + kOrientation);  // the rest of the track, the position, the orientation
  }

  // Set-up on first use: the test 3, the set-up 27.
  g::pc(0x800DA398u);
  g::charge(3);
  if (g::rds16(part + PART_AIM_SETUP) == 0) {
    g::wr16(part + PART_AIM_SETUP, 1);
    g::wr16(part + PART_TARGET_KEY, u16(kNoTarget));
    g::wr32(part + PART_AIM_BLEND, g::rd32(AIM_T_SETUP));
    for (u32 o : std::initializer_list<u32>{PART_AIM_TARGET, PART_AIM_FROM, PART_AIM_TARGET + 4, PART_AIM_FROM + 4,
                                            PART_AIM_TARGET + 8, PART_AIM_FROM + 8, PART_AIM_WEIGHT})
      g::wr32(part + o, 0);
    for (u32 i = 0; i < 3; ++i)
      g::wrf(part + PART_AIM_DIR + 4 * i, fs::cvt(g::rds16(part + PART_AIM_MATRIX + 12 + 2 * i)));
    g::charge(27);
  } else {
    gx::skips(27);  // the set-up
  }

  // Target choice.
  g::pc(0x800DA410u);
  g::charge(4);
  if ((g::rd16(root + OBJ_DRAW_FLAGS) & DRAWF_AIMING) == 0) {
    g::wr16(part + PART_TARGET_KEY, u16(kNoTarget));
    g::charge(4);
    gx::skips(kChoice - 8);  // the choice
  } else {
    gx::skips(4);  // the way with aiming off
    s32 code;
    if (!target_code(part, root, &code)) return;
    g::charge(2);
    if (code < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(code));
      g::charge(3);
      gx::skips(kCodeUse - 5);  // the tests of a new target and its ways
    } else {
      gx::skips(3);  // the negative way
      g::charge(3);
      if (g::rds16(part + PART_TARGET_KEY) == code) {
        gx::skips(5 + 10 + 7 + 1);  // the new target's ways
      } else {
        g::charge(5);
        if (g::eq(g::rdf(part + PART_AIM_WEIGHT), kZero)) {
          copy3(part + PART_AIM_FROM, part + PART_AIM_TARGET);
          g::wr32(part + PART_AIM_BLEND, g::rd32(AIM_T_SNAP));
          g::charge(4);
          gx::skips(7);  // the other way
        } else {
          copy3(part + PART_AIM_FROM, part + PART_AIM_POINT);
          g::wr32(part + PART_AIM_BLEND, 0);
          g::charge(1);
          gx::skips(10);  // the snap way
        }
        g::wr16(part + PART_TARGET_KEY, u16(code));
        g::charge(1);
      }
    }
  }

  // Aim point: the blend and its limit 10 (the limit's move 1 more), each
  // coordinate 10.
  g::pc(0x800DA624u);
  {
    fs t = g::rdf(part + PART_AIM_BLEND) + g::rdf(AIM_T_STEP);
    const fs lim = g::rdf(AIM_T_MAX);
    g::charge(10);
    if (g::lt(lim, t)) {
      t = lim;
      g::charge(1);
    } else {
      gx::skips(1);  // the limit's move
    }
    g::wrf(part + PART_AIM_BLEND, t);
    const fs u = g::rdf(AIM_UNIT) - t;
    for (u32 i = 0; i < 3; ++i) {
      const fs a = u * fs::cvt(g::rds32(part + PART_AIM_FROM + 4 * i));
      const fs b = g::rdf(part + PART_AIM_BLEND) * fs::cvt(g::rds32(part + PART_AIM_TARGET + 4 * i));
      g::wr32(part + PART_AIM_POINT + 4 * i, u32(fs::trunc(a + b)));
      g::charge(10);
    }
  }

  // Aim vector and weight: the differences 29, the squared length 5, its
  // sign's test 4, the zero way 3 or the root 1, the length's test 3, the
  // vector 12, the weight's tests 2 and 4, the rise 10 or the fall 8 (each
  // with its limit's move 1), the weight's store 1.
  g::pc(0x800DA6C8u);
  {
    const fs dx = fs::cvt(s32(g::rd32(part + PART_POS) - g::rd32(part + PART_AIM_POINT)));
    const fs dy = fs::cvt(s32(g::rd32(part + PART_POS + 4) - (g::rd32(part + PART_AIM_POINT + 4) - u32(kAimLift))));
    const fs dz = fs::cvt(s32(g::rd32(part + PART_POS + 8) - g::rd32(part + PART_AIM_POINT + 8)));
    g::wrf(sp + 32, dx);
    g::wrf(sp + 36, dy);
    g::wrf(sp + 40, dz);
    const fs xx = dx * dx;
    const fs yy = dy * dy;
    const fs xy = xx + yy;
    const fs zz = dz * dz;
    const fs q = xy + zz;
    g::charge(29 + 5 + 4);
    fs len = kZero;
    if (g::lt(q, kZero)) {
      g::charge(3);
      gx::skips(1);  // the root
    } else {
      len = fs::sqrt(q);
      g::charge(1);
      gx::skips(3);  // the zero way
    }
    bool ok = false;
    g::charge(3);
    if (!g::le(len, kZero)) {
      const fs s = g::rdf(AIM_LENGTH) / len;
      g::wrf(part + PART_AIM_DIR, g::rdf(sp + 32) * s);
      g::wrf(part + PART_AIM_DIR + 4, g::rdf(sp + 36) * s);
      g::wrf(part + PART_AIM_DIR + 8, g::rdf(sp + 40) * s);
      ok = true;
      g::charge(12);
    } else {
      gx::skips(12);  // the vector
    }
    g::charge(2);
    bool up = ok;
    if (ok) {
      g::charge(4);
      up = g::rds16(part + PART_TARGET_KEY) != kNoTarget;
    } else {
      gx::skips(4);  // the key's test
    }
    fs w;
    if (up) {
      w = g::rdf(part + PART_AIM_WEIGHT) + g::rdf(AIM_W_UP);
      const fs lim = g::rdf(AIM_W_MAX);
      g::charge(9);
      if (g::lt(lim, w)) {
        w = lim;
        g::charge(1);
      } else {
        gx::skips(1);  // the limit's move
      }
      gx::skips(8);  // the fall
    } else {
      w = g::rdf(part + PART_AIM_WEIGHT) - g::rdf(AIM_W_DOWN);
      g::charge(7);
      if (g::lt(w, kZero)) {
        w = kZero;
        g::charge(1);
      } else {
        gx::skips(1);  // the limit's move
      }
      gx::skips(10);  // the rise
    }
    g::wrf(part + PART_AIM_WEIGHT, w);
    g::charge(1);
  }

  // Drawn orientation: the weight's test 5, the turn's call 6 and its
  // answer's test 2, the copy of W 18 (both ways share it).
  g::pc(0x800DA810u);
  g::charge(5);
  if (g::eq(g::rdf(part + PART_AIM_WEIGHT), kZero)) {
    gx::skips(6 + 2);  // the turn
    copy_world(part);
  } else {
    if (!gx::call4(kTurnToward, 0x800DA834u, part + PART_AIM_MATRIX, part + PART_AIM_DIR,
                   g::rd32(part + PART_AIM_WEIGHT), part + PART_MATRIX))
      return;  // turn toward the aim
    g::charge(2);
    if (g::r(g::V0) == 0)
      copy_world(part);
    else
      gx::skips(18);  // the copy
  }

  // Draw, laid out by the builders' sites: the model, the three moves they
  // share and the first flag's test 5 before the second builder's jal, its
  // jump past the others 2; the second flag's test 4, the fifth argument 2
  // and a3 1 and one more word (8) before the third builder's jal, its jump
  // 2; the plain builder's 2 words before its jal. The split of the words
  // between the sites is an estimate.
  constexpr int kThirdWords = 8, kPlainWords = 2;
  g::pc(0x800DA88Cu);
  g::r(g::A0, u32(s32(g::rds16(part + PART_MODEL))));
  g::r(g::A1, part + PART_POS);
  g::r(g::A2, part + PART_MATRIX);
  g::charge(5);
  if (g::rd16(root + OBJ_DRAW_FLAGS) & 0x200) {
    gx::skips(kThirdWords + 2 + 2 + kPlainWords + 2);  // the third and the plain builder
    if (!g::call(kModelPacketAlt, 0x800DA8A0u)) return;
    g::charge(2);
  } else {
    gx::skips(2 + 2);  // the second builder's jal pair and jump
    g::charge(4);
    if (g::rd16(root + OBJ_TRACK_SELECT) & TRACKSEL_THIRD_BUILDER) {
      gx::skips(kPlainWords + 2);  // the plain builder
      g::wr32(sp + 16, 0x060E);
      g::r(g::A3, 15);
      g::charge(kThirdWords - 4);
      if (!g::call(kModelPacketThird, 0x800DA8D0u)) return;
      g::charge(2);
    } else {
      gx::skips(kThirdWords - 4 + 2 + 2);  // the third builder's words, jal pair and jump
      g::charge(kPlainWords);
      if (!g::call(kModelPacket, 0x800DA8E8u)) return;
    }
  }

  // Callback.
  if (object_pool::part_routine(part, {.read_pc = 0x800DA8F0u,
                                       .test_charge = 3,
                                       .idle_charge = 0,
                                       .taken_charge = 4,
                                       .call_charge = 1,
                                       .call_pc = 0x800DA910u,
                                       .address_mask = ~0u,
                                       .v0_copies = false}) == object_pool::ROUTINE_UNWIND)
    return;
  leave(fr);
}
