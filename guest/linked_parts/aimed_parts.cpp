// Aimed linked parts: after its pose the part picks a target (a player or an
// object found by id), moves an aim point smoothly toward it, and turns its
// orientation toward the aim point by a weight that rises while a target
// lies ahead and falls otherwise; the aimed orientation is drawn.
#include "guest/linked_parts/linked_parts.h"
#include "guest/target_choice/target_choice.h"

using namespace linked_parts;

namespace {

const fs kZero = fs::of_bits(0);

struct aim_member {
  member m;
  u32 lit;       // the sixteen aim literals
  u32 dir_slot;  // direction to the aim point, then the perpendicular vector
  u32 c_slot;    // cross product
  u32 find_site, turn_site;
};

// The description gives the turn's call site; the steps before it fall
// short of it by 125 words in both routines, an estimate shared among the
// pose's steps. The other calls' sites are set where the steps with their
// shares put them (the draw's laid out below), which is where the turn's
// site stands.
constexpr gx::layout kAimedPose = pose_lay_out(0x8004FE70u, false, true, 125);
constexpr gx::layout kAimed3Pose = pose_lay_out(0x80050C14u, false, true, 125);
constexpr aim_member kAimed = {
    {0x8004FE70u, 112, 108, 104, 100, 96, 16, false, true, kAimLiterals, kPoseOpenSite<kAimedPose>,
     kPoseEvalSite<kAimedPose>, 0, false, &kAimedPose},
    kAimLiterals,
    24,
    40,
    0,
    0x80050B44u,
};
constexpr aim_member kAimed3 = {
    {0x80050C14u, 120, 116, 112, 108, 104, 24, false, true, kAimLiterals3, kPoseOpenSite<kAimed3Pose>,
     kPoseEvalSite<kAimed3Pose>, 0, true, &kAimed3Pose},
    kAimLiterals3,
    32,
    48,
    0,
    0x800518E8u,
};

fs lit(const aim_member& a, u32 role) { return g::rdf(a.lit + role); }

// The words of the aim stage's steps. The split between the steps is an
// estimate: the set-up's test 3 and its body 30; the target choice's flag
// test 4, its "none" stores 2 each, the id's test 3, the lookup 6, the
// lookup's miss 1, the object's test 6 and its point 9, the player's choice
// 33 and its point 10; the change's test 3, the weight's test 4, each side
// of it 6 and the key's store 6; the aim point 8, its limit 1 and its blend
// 40; the direction 30 and its length 8; the forward test 24, the aim ahead
// 5, the turn toward it 40, its length 10 and its direction 24; the weight
// 6, each side 6, its store 2; the aimed orientation's test 3, the turn's
// call 6 and its answer's test 2, the copy of the world orientation 21.
enum : int {
  kSetupTest = 3,
  kSetup = 30,
  kTargetFlags = 4,
  kNone = 2,
  kIdTest = 3,
  kLookup = 6,
  kMiss = 1,
  kObjectTest = 6,
  kObjectPoint = 9,
  kPlayerChoice = 33,
  kPlayerPoint = 10,
  kObjectWords = kLookup + kMiss + kObjectTest + kNone + kObjectPoint,
  kPlayerWords = kPlayerChoice + kNone + kPlayerPoint,
  kChangeTest = 3,
  kWeightTest = 4,
  kChangeSide = 6,
  kKeyStore = 6,
  kChange = kWeightTest + 2 * kChangeSide + kKeyStore,
  kPointStep = 8,
  kPointLimit = 1,
  kPointBlend = 40,
  kDirection = 30,
  kLength = 8,
  kForward = 24,
  kAhead = 5,
  kTurnSquare = 40,
  kTurnLength = 10,
  kTurnDir = 24,
  kTurnWords = kTurnSquare + kTurnLength + kTurnDir,
  kWeight = 6,
  kWeightSide = 6,
  kWeightStore = 2,
  kAimedTest = 3,
  kTurnCall = 6,
  kAnswerTest = 2,
  kCopy = 21,
  kAimWords = kSetupTest + kSetup + kTargetFlags + kNone + kIdTest + kObjectWords + kPlayerWords + kChangeTest +
              kChange + kPointStep + kPointLimit + kPointBlend + kDirection + kLength + kForward + kAhead + kTurnWords +
              kWeight + 2 * kWeightSide + kWeightStore + kAimedTest + kTurnCall + kAnswerTest + kCopy,
};

// The aim stage's words before the lookup's move, on the path that runs them all.
constexpr int kBeforeFind = kSetupTest + kSetup + kTargetFlags + kNone + kIdTest;

// The member with its lookup's and draw's calls where the steps, laid out
// in their order, put them: the lookup's jal past the pose, the aim
// stage's words before it and its move; the draw's past the turn's pair,
// the words after it and the draw's before its jal.
aim_member laid_out(const aim_member& a, u32 pose_end) {
  aim_member x = a;
  x.find_site = pose_end + 4u * u32(kBeforeFind + 1);
  x.m.draw_site = a.turn_site + 8u + 4u * u32(kAnswerTest + kCopy + draw_words_to_call(a.m));
  return x;
}

void copy_world_to_aimed(u32 part) {
  for (u32 k = 0; k < 9; ++k) g::wr16(part + PART_AIM_MATRIX + 2 * k, g::rd16(part + PART_MATRIX + 2 * k));
  g::charge(kCopy);
}

// The target choice: the candidate code, or a negative value when there is
// none (the target code is then already written). False while an unwind
// passes.
bool choose_target(const aim_member& a, u32 part, u32 owner, s32* code) {
  *code = -1;
  const u16 f = g::rd16(owner + OBJ_DRAW_FLAGS);
  g::charge(kTargetFlags);
  if (!(f & DRAWF_TARGETING)) {
    g::wr16(part + PART_TARGET_KEY, 0xFFFFu);
    g::charge(kNone);
    gx::skips(kIdTest + kObjectWords + kPlayerWords);  // the choice
    return true;
  }
  gx::skips(kNone);  // the "none" of no targeting
  const s16 id = g::rds16(owner + OBJ_TARGET_ID);
  g::charge(kIdTest);
  if (id >= 0) {
    gx::skips(kPlayerWords);  // the player's choice
    if (!gx::call1(kFindObject, a.find_site, u32(s32(id)))) return false;
    const s32 n = s16(g::r(g::V0));
    g::charge(kLookup - 3);
    if (n < 0) {
      g::wr16(part + PART_TARGET_KEY, u16(n));
      g::charge(kMiss);
      gx::skips(kObjectTest + kNone + kObjectPoint);  // the object
      return true;
    }
    gx::skips(kMiss);  // the miss
    // An index outside the pool names no record: no target, as below.
    const u32 obj = target_choice::targetable_object(n);
    g::charge(kObjectTest);
    if (obj == 0) {
      g::wr16(part + PART_TARGET_KEY, 0xFFFFu);
      g::charge(kNone);
      gx::skips(kObjectPoint);  // the object's point
      return true;
    }
    gx::skips(kNone);  // the object's "none"
    for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_AIM_TARGET + 4 * k, g::rd32(obj + OBJ_WORLD_POS + 4 * k));
    *code = s32(g::rds16(owner + OBJ_TARGET_ID)) + 2;
    g::charge(kObjectPoint);
    return true;
  }
  gx::skips(kObjectWords);  // the object's lookup
  // A player: eligible by state bits, present (bit 15) and of the owner's key.
  const s32 found = target_choice::admitted_player(owner);
  g::charge(kPlayerChoice);
  if (found < 0) {
    g::wr16(part + PART_TARGET_KEY, 0xFFFFu);
    g::charge(kNone);
    gx::skips(kPlayerPoint);  // the player's point
    return true;
  }
  gx::skips(kNone);  // the player's "none"
  const u32 pl = player_record::record(u32(found));
  g::wr32(part + PART_AIM_TARGET, g::rd32(pl + player_record::PR_POS));
  g::wr32(part + PART_AIM_TARGET + 4, g::rd32(pl + player_record::PR_POS + 4) - 0x1400u);
  g::wr32(part + PART_AIM_TARGET + 8, g::rd32(pl + player_record::PR_POS + 8));
  *code = found;
  g::charge(kPlayerPoint);
  return true;
}

// The aim state and the aimed orientation of the posed part. False while an
// unwind passes.
bool aim(const aim_member& a, u32 sp) {
  const u32 part = g::r(g::S0), owner = g::r(g::S1);

  // Set-up.
  g::charge(kSetupTest);
  const bool set_up = g::rds16(part + PART_AIM_SETUP) != 0;
  if (set_up) gx::skips(kSetup);  // the set-up
  if (!set_up) {
    g::wr16(part + PART_AIM_SETUP, 1);
    g::wr16(part + PART_TARGET_KEY, 0xFFFFu);
    g::wrf(part + PART_AIM_BLEND, lit(a, AIM_T_SETUP));
    for (u32 k = 0; k < 3; ++k) {
      g::wr32(part + PART_AIM_TARGET + 4 * k, 0);
      g::wr32(part + PART_AIM_FROM + 4 * k, 0);
    }
    g::wr32(part + PART_AIM_WEIGHT, 0);
    for (u32 k = 0; k < 3; ++k) g::wrf(part + PART_AIM_DIR + 4 * k, fs::cvt(g::rds16(part + PART_MATRIX + 12 + 2 * k)));
    g::charge(kSetup);
  }

  // Target choice and change.
  s32 code = -1;
  if (!choose_target(a, part, owner, &code)) return false;
  if (code >= 0) {
    g::charge(kChangeTest);
    if (s32(g::rds16(part + PART_TARGET_KEY)) != code) {
      g::charge(kWeightTest);
      if (g::eq(g::rdf(part + PART_AIM_WEIGHT), kZero)) {
        for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_AIM_FROM + 4 * k, g::rd32(part + PART_AIM_TARGET + 4 * k));
        g::wrf(part + PART_AIM_BLEND, lit(a, AIM_T_NEW));
      } else {
        for (u32 k = 0; k < 3; ++k) g::wr32(part + PART_AIM_FROM + 4 * k, g::rd32(part + PART_AIM_POINT + 4 * k));
        g::wr32(part + PART_AIM_BLEND, 0);
      }
      g::wr16(part + PART_TARGET_KEY, u16(code));
      g::charge(kChangeSide + kKeyStore);
      gx::skips(kChangeSide);  // the other start point
    } else {
      gx::skips(kChange);  // the change
    }
  } else {
    gx::skips(kChangeTest + kChange);  // the change
  }

  // Aim point: from the start point toward the target point.
  fs t = g::rdf(part + PART_AIM_BLEND) + lit(a, AIM_T_STEP);
  const fs t_max = lit(a, AIM_T_MAX);
  g::charge(kPointStep);
  if (g::lt(t_max, t)) {
    t = t_max;
    g::charge(kPointLimit);
  } else {
    gx::skips(kPointLimit);  // the limit
  }
  g::wrf(part + PART_AIM_BLEND, t);
  const fs u = lit(a, AIM_T_BASE) - t;
  for (u32 k = 0; k < 3; ++k) {
    const fs t0 = u * fs::cvt(g::rds32(part + PART_AIM_FROM + 4 * k));
    const fs p = t0 + (t * fs::cvt(g::rds32(part + PART_AIM_TARGET + 4 * k)));
    g::wr32(part + PART_AIM_POINT + 4 * k, u32(fs::trunc(p)));
  }
  g::charge(kPointBlend);

  // Aim direction and whether the aim point lies ahead.
  const fs f0 = fs::cvt(g::rds16(part + PART_MATRIX + 12)), f1 = fs::cvt(g::rds16(part + PART_MATRIX + 14)),
           f2 = fs::cvt(g::rds16(part + PART_MATRIX + 16));
  fs d[3];
  for (u32 k = 0; k < 3; ++k) {
    d[k] = fs::cvt(s32(g::rd32(part + PART_AIM_POINT + 4 * k) - g::rd32(part + PART_POS + 4 * k)));
    g::wrf(sp + a.dir_slot + 4 * k, d[k]);
  }
  g::charge(kDirection);
  const fs t1 = d[0] * d[0];
  const fs t2 = t1 + (d[1] * d[1]);
  const fs len = guarded_root(t2 + (d[2] * d[2]));
  g::charge(kLength - 4);
  bool ahead = false;
  if (g::le(len, kZero)) gx::skips(kForward + kAhead + kTurnWords);  // the direction's turn
  if (!g::le(len, kZero)) {
    const fs r = lit(a, AIM_INV) / len;
    const fs t3 = f0 * d[0];
    const fs t4 = t3 + (f1 * d[1]);
    const fs cg = ((t4 + (f2 * d[2])) * r) * lit(a, AIM_COS);
    const fs rd = r * lit(a, AIM_DIR);
    const fs e[3] = {d[0] * rd, d[1] * rd, d[2] * rd};
    g::charge(kForward);
    if (g::lt(lit(a, AIM_COS_MIN), cg)) {
      for (u32 k = 0; k < 3; ++k) g::wrf(part + PART_AIM_DIR + 4 * k, e[k]);
      ahead = true;
      g::charge(kAhead);
      gx::skips(kTurnWords);  // the turn toward the aim point
    } else {
      gx::skips(kAhead);  // the aim ahead
      // Turn the forward axis toward the aim point: the part of the
      // direction square to it, added to it.
      const fs t5 = f1 * e[2];
      const fs t6 = t5 - (e[1] * f2);
      const fs t7 = f2 * e[0];
      const fs t8 = t7 - (e[2] * f0);
      const fs t9 = f0 * e[1];
      const fs c[3] = {t6, t8, t9 - (e[0] * f1)};
      for (u32 k = 0; k < 3; ++k) g::wrf(sp + a.c_slot + 4 * k, c[k]);
      const fs t10 = c[1] * f2;
      const fs t11 = t10 - (f1 * c[2]);
      const fs t12 = c[2] * f0;
      const fs t13 = t12 - (f2 * c[0]);
      const fs t14 = c[0] * f1;
      fs pv[3] = {t11, t13, t14 - (f0 * c[1])};
      for (u32 k = 0; k < 3; ++k) g::wrf(sp + a.dir_slot + 4 * k, pv[k]);
      g::charge(kTurnSquare);
      const fs t15 = pv[0] * pv[0];
      const fs t16 = t15 + (pv[1] * pv[1]);
      const fs m = guarded_root(t16 + (pv[2] * pv[2])) * lit(a, AIM_PERP);
      g::charge(kTurnLength - 4);
      if (g::le(m, kZero)) gx::skips(kTurnDir);  // the turned direction
      if (!g::le(m, kZero)) {
        const fs s = lit(a, AIM_PERP_INV) / m;
        const fs fw[3] = {f0, f1, f2};
        const fs turn = lit(a, AIM_TURN);
        for (u32 k = 0; k < 3; ++k) g::wrf(part + PART_AIM_DIR + 4 * k, ((pv[k] * s) + fw[k]) * turn);
        g::charge(kTurnDir);
        ahead = !g::lt(cg, kZero);
      }
    }
  }

  // Aim weight.
  fs w = g::rdf(part + PART_AIM_WEIGHT);
  g::charge(kWeight);
  gx::skips(kWeightSide);  // the other side
  if (ahead && g::rds16(part + PART_TARGET_KEY) >= 0) {
    w = w + lit(a, AIM_W_UP);
    const fs w_max = lit(a, AIM_W_MAX);
    g::charge(kWeightSide);
    if (g::lt(w_max, w)) w = w_max;
  } else {
    w = w - lit(a, AIM_W_DOWN);
    g::charge(kWeightSide);
    if (g::lt(w, kZero)) w = kZero;
  }
  g::wrf(part + PART_AIM_WEIGHT, w);
  g::charge(kWeightStore);

  // Aimed orientation.
  g::charge(kAimedTest);
  if (g::eq(w, kZero)) {
    gx::skips(kTurnCall + kAnswerTest);  // the turn
    copy_world_to_aimed(part);
    return true;
  }
  if (!gx::call4(kTurnToward, a.turn_site, part + PART_MATRIX, part + PART_AIM_DIR, w.bits, part + PART_AIM_MATRIX))
    return false;
  const u32 p2 = g::r(g::S0);
  g::charge(kAnswerTest);
  if (g::r(g::V0) == 0)
    copy_world_to_aimed(p2);
  else
    gx::skips(kCopy);  // the copy of the world orientation
  return true;
}

void aimed_part(const aim_member& given, u32 pose_end) {
  const aim_member a = laid_out(given, pose_end);
  const member& m = a.m;
  const u32 part = g::r(g::A0);
  gx::frame fr(m.frame, int(m.ra_slot));
  fr.keep(g::S2, m.s2_slot);
  fr.keep(g::S1, m.s1_slot);
  fr.keep(g::S0, m.s0_slot);
  g::r(g::S0, part);
  g::charge(kPosePrologue);
  const pose_result res = pose(m, fr.sp());
  if (res == POSE_UNWIND) return;
  if (res == POSE_ON) {
    if (!aim(a, fr.sp())) return;
    bool drawn = false;
    if (!draw_part(m, g::r(g::S0) + PART_AIM_MATRIX, &drawn)) return;
  } else {
    gx::skips(kAimWords + draw_words(m));  // the aim and the draw
  }
  finish(m, fr);
}

}  // namespace

// a0 = the part record: posed, aimed and drawn aimed.
GUEST_ROUTINE(8004FE70, 80050C10) { aimed_part(kAimed, kPoseEnd<kAimedPose>); }

// a0 = the part record: the same, with its own literals and a third draw
// form (the world orientation with two fixed values).
GUEST_ROUTINE(80050C14, 800519E4) { aimed_part(kAimed3, kPoseEnd<kAimed3Pose>); }
