// The two-target part handler: a part of a multi-part model aims midway
// between up to two targets (players or objects its owner names), inside a
// cone about its owner's forward axis, and turns in two stages: about its
// parent's up axis here, about its own side axis for the parts below it.
#include "guest/linked_part_aim/linked_part_aim.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/object_pool/part_flags.h"

using namespace linked_part_aim;

namespace {

// Frame layout (192 bytes).
enum : u32 {
  FRAME_SIZE = 192,
  SLOT_COUNT = 16,
  SLOT_OWNER_AXIS = 40,
  SLOT_S0 = 160,
  SLOT_RA = 180,
  SLOT_F20 = 184,
  SLOT_F22 = 188,
};

constexpr u32 kScale = 0x802C0698u, kSetupBlend = 0x802C069Cu;
// Aim tracking literals.
constexpr u32 kChangeBlend = 0x802C06A0u, kStep = 0x802C06A4u, kLimit = 0x802C06A8u, kOne = 0x802C06ACu,
              kOriginOffset = 0x802C06B0u, kDirScale = 0x802C06B4u, kFacing = 0x802C06B8u, kAimScale = 0x802C06BCu,
              kCone = 0x802C06C0u, kEdgeLength = 0x802C06C4u, kEdgeNum = 0x802C06C8u, kEdgeScale = 0x802C06CCu,
              kRise = 0x802C06D0u, kWeightLimit = 0x802C06D4u, kFall = 0x802C06D8u;
// Aim turn literals.
constexpr u32 kBiasY = 0x802C06DCu, kBiasBase = 0x802C06E0u, kBias = 0x802C06E4u, kBiasMirror = 0x802C06E8u,
              kTurn1Factor = 0x802C06ECu, kTurn1Div = 0x802C06F0u, kTurn1Wrap = 0x802C06F4u, kTurn1Axis = 0x802C06F8u,
              kTurn1Whole = 0x802C06FCu, kTurn2Factor = 0x802C0730u, kTurn2Div = 0x802C0734u, kTurn2Wrap = 0x802C0738u,
              kTurn2Axis = 0x802C073Cu, kTurn2Whole = 0x802C0740u;
// The six literals of an angle measurement: Hi, Zero, Lo, Neg, One, Off.
constexpr u32 kAngleOwner = 0x802C0700u, kAngleAim = 0x802C0718u;

struct target {
  s32 key;
  s32 pt[3];
};

// The first frame's set-up: its test two words, its stores 29 (estimates).
void setup(u32 part) {
  constexpr int kSetupTest = 2, kStores = 29;
  static_assert(kSetupTest + kStores == gx::words(0x8005DE98u, 0x8005DF10u));
  g::charge(kSetupTest);
  if (g::rds16(part + PART_AIM_SETUP) != 0) {
    gx::skips(kStores);
    return;
  }
  g::wr16(part + PART_AIM_SETUP, 1);
  g::wr16(part + PART_TARGET_KEY, 0xFFFF);
  g::wr16(part + TWO_TARGET_KEY_B, 0xFFFF);
  g::wr32(part + PART_AIM_BLEND, g::rd32(kSetupBlend));
  for (u32 i = 0; i < 3; ++i) {
    g::wr32(part + PART_AIM_TARGET + 4 * i, 0);
    g::wr32(part + PART_AIM_FROM + 4 * i, 0);
  }
  g::wr32(part + PART_AIM_WEIGHT, 0);
  for (u32 i = 0; i < 3; ++i) g::wrf(part + PART_AIM_DIR + 4 * i, cvt16(part + PART_MATRIX + 12 + 2 * i));
  g::charge(kStores);
}

// The target acquisition's steps (estimates), each holding its share of
// the acquisition's words that no step names: the flags' reads ten; each
// target's branch 108, its read and test five, the player's side 69 (the
// choice 55, of which the player selection's 32, the copy 14), the
// object's 34 (the call three, the lookup's test six, the record's 11, the
// copy 14).
constexpr int kAcquireHead = 10, kBranchTest = 5, kChoice = 55, kCopy = 14, kPlayerSide = kChoice + kCopy;
constexpr int kLookupTest = 6, kRecordTest = 11, kObjectSide = 3 + kLookupTest + kRecordTest + kCopy;
constexpr int kBranch = kBranchTest + kPlayerSide + kObjectSide;
static_assert(kAcquireHead + 2 * kBranch == gx::words(0x8005DF14u, 0x8005E298u));
// The lookups' calls, whose sites are not given, stand where the branches'
// words put them: after the branch's test, the player's side and the id's move.
constexpr u32 kFindSiteA = 0x8005DF14u + 4u * (kAcquireHead + kBranchTest + kPlayerSide + 1);
constexpr u32 kFindSiteB = kFindSiteA + 4u * (kObjectSide - 1 + kBranchTest + kPlayerSide + 1);

// An object target by id: false while an unwind passes.
bool object_target(u32 id, s32 key, u32 site, target* t) {
  if (!gx::call1(prog::kFindObject, site, id)) return false;
  const s32 n = s16(g::r(g::V0));
  g::charge(kLookupTest);
  if (n < 0) {
    t->key = n;
    gx::skips(kRecordTest + kCopy);  // the record's test, the copy
    return true;
  }
  const u32 r = rec(n);
  g::charge(kRecordTest);
  if ((g::rd32(r + OBJ_STATE_FLAGS) & OBJF_TARGETABLE) == 0) {
    t->key = -1;
    gx::skips(kCopy);  // the copy
    return true;
  }
  for (u32 i = 0; i < 3; ++i) t->pt[i] = g::rds32(r + OBJ_WORLD_POS + 4 * i);
  t->key = key;
  g::charge(kCopy);
  return true;
}
void player_target(s32 p, target* t) {
  const u32 pl = player_record::record(u32(p));
  for (u32 i = 0; i < 3; ++i) t->pt[i] = g::rds32(pl + player_record::PR_POS + 4 * i);
  t->key = p;
  g::charge(kCopy);
}
// The player selection and the choice's words beyond it.
s32 choose_player(u32 owner) {
  const s32 p = select_player(owner);
  g::charge(kChoice - 32);
  return p;
}

// Targets A and B; false while an unwind passes. `asked` is false when
// neither is asked for.
bool acquire(u32 owner, target* a, target* b, bool* asked) {
  g::pc(0x8005DF14u);
  const u32 pf = g::rd16(owner + OBJ_DRAW_FLAGS);
  const u32 sel = g::rd16(owner + TURNING_SELECT);
  g::charge(kAcquireHead);
  *asked = (pf & DRAWF_AIMING) != 0 || (sel & 1) != 0;
  if (!*asked) {
    gx::skips(2 * kBranch);               // both branches
    gx::skips(0x8005E29Cu, 0x8005E3A0u);  // the aim target's step
    return true;
  }
  a->key = -1;
  if (pf & DRAWF_AIMING) {
    const s32 id = g::rds16(owner + OBJ_TARGET_ID);
    g::charge(kBranchTest);
    if (id < 0) {
      gx::skips(kObjectSide);  // the object's side
      s32 p = choose_player(owner);
      if (p >= 0) {
        if (g::rds16(owner + TURNING_SELECT) < 0) p = 1 - p;
        player_target(p, a);
      } else {
        gx::skips(kCopy);  // the copy
      }
    } else {
      gx::skips(kPlayerSide);  // the player's side
      if (!object_target(u32(id), 0, kFindSiteA, a)) return false;
      if (a->key >= 0) a->key = add(g::rds16(owner + OBJ_TARGET_ID), 2);
    }
  } else {
    gx::skips(kBranch);
  }
  b->key = -1;
  const u32 sel2 = g::rd16(owner + TURNING_SELECT);
  g::charge(kBranchTest);
  if (sel2 & 1) {
    const u32 s = sel2 & 0x7FFF;
    if (s == 32766 || s == 32767) {
      gx::skips(kObjectSide);  // the object's side
      s32 p = choose_player(owner);
      if (p >= 0) {
        if (s == 32767) p = 1 - p;
        if (g::rd16(owner + TURNING_SELECT) & TURNING_SELECT_OTHER) p = 1 - p;
        player_target(p, b);
      } else {
        gx::skips(kCopy);  // the copy
      }
    } else {
      gx::skips(kPlayerSide);  // the player's side
      if (!object_target(s, s32(s) + 2, kFindSiteB, b)) return false;
    }
  } else {
    gx::skips(kPlayerSide + kObjectSide);
  }
  return true;
}

// Aim tracking: aim target, target change, aim point, aim direction, weight.
// The estimates of the two steps hold their shares of the steps' words that
// no step names.
void track(u32 part, u32 owner, target a, target b, bool asked, u32 sp) {
  // The aim target's step: the test four and the aim target 25, the
  // change's test five, the weight's test three and its two sides ten each
  // (the copy six), the keys nine.
  constexpr int kTargetTest = 4, kAimTarget = 25, kChangeTest = 5, kChangeWeightTest = 3, kChangeSide = 10, kKeys = 9;
  static_assert(kTargetTest + kAimTarget + kChangeTest + kChangeWeightTest + 2 * kChangeSide + kKeys ==
                gx::words(0x8005E29Cu, 0x8005E3A0u));
  // The aim step opens with the keys' clearing, six words.
  constexpr int kKeysClear = 6;
  g::pc(0x8005E29Cu);
  if (asked && (a.key >= 0 || b.key >= 0)) {
    if (a.key < 0)
      for (u32 i = 0; i < 3; ++i) a.pt[i] = b.pt[i];
    if (b.key < 0)
      for (u32 i = 0; i < 3; ++i) b.pt[i] = a.pt[i];
    for (u32 i = 0; i < 3; ++i) g::wr32(part + PART_AIM_TARGET + 4 * i, u32(add(a.pt[i], b.pt[i]) >> 1));
    g::charge(kTargetTest + kAimTarget + kChangeTest);
    if (g::rds16(part + PART_TARGET_KEY) != a.key || g::rds16(part + TWO_TARGET_KEY_B) != b.key) {
      g::charge(kChangeWeightTest);
      if (g::eq(g::rdf(part + PART_AIM_WEIGHT), fzero())) {
        copy3(part + PART_AIM_FROM, part + PART_AIM_TARGET);
        g::wr32(part + PART_AIM_BLEND, g::rd32(kChangeBlend));
      } else {
        copy3(part + PART_AIM_FROM, part + PART_AIM_POINT);
        g::wr32(part + PART_AIM_BLEND, 0);
      }
      g::charge(kChangeSide - 6);  // beside the copy's six
      gx::skips(kChangeSide);      // the other side
    } else {
      gx::skips(kChangeWeightTest + 2 * kChangeSide);
    }
    g::wr16(part + PART_TARGET_KEY, u16(a.key));
    g::wr16(part + TWO_TARGET_KEY_B, u16(b.key));
    g::charge(kKeys);
    gx::skips(kKeysClear);  // the keys' clearing
  } else {
    if (asked) {
      g::charge(kTargetTest);
      gx::skips(kAimTarget + kChangeTest + kChangeWeightTest + 2 * kChangeSide + kKeys);  // the rest of its step
    }
    g::pc(0x8005E3A4u);
    g::wr16(part + PART_TARGET_KEY, 0xFFFF);
    g::wr16(part + TWO_TARGET_KEY_B, 0xFFFF);
    g::charge(kKeysClear);
  }
  constexpr int kBlend = 55;
  blend_aim_point(part, kStep, kLimit, kOne, {.advance = kBlend, .clamp = 0, .point = 0});
  // Aim origin: a point on the part's own row-1 axis; with the distance 69
  // words.
  constexpr int kOrigin = 69;
  s32 o[3];
  for (u32 i = 0; i < 3; ++i) {
    const fs t0 = fs::cvt(g::rds32(part + PART_POS + 4 * i));
    const fs v = t0 + cvt16(part + PART_MATRIX + 6 + 2 * i) * g::rdf(kOriginOffset);
    o[i] = fs::trunc(v);
    g::wr32(sp + 24 + 4 * i, u32(o[i]));
  }
  fs d[3];
  for (u32 i = 0; i < 3; ++i) d[i] = fs::cvt(sub(g::rds32(part + PART_AIM_POINT + 4 * i), o[i]));
  const fs t1 = d[0] * d[0];
  const fs t2 = t1 + d[1] * d[1];
  const fs dist = root(t2 + d[2] * d[2]);
  g::charge(kOrigin);
  // The direction 56, the cone's store five, the edge 69 and its store 42.
  constexpr int kDirection = 56, kConeStore = 5, kEdge = 69, kEdgeStore = 42;
  bool aimed = false;
  const bool at_point = g::le(dist, fzero());
  if (at_point) gx::skips(kDirection + kConeStore + kEdge + kEdgeStore);  // the direction, the cone and the edge
  if (!at_point) {
    const fs m[3] = {cvt16(owner + OBJ_WORLD_MATRIX + 12), cvt16(owner + OBJ_WORLD_MATRIX + 14),
                     cvt16(owner + OBJ_WORLD_MATRIX + 16)};
    const fs f = g::rdf(kDirScale) / dist;
    const fs t3 = m[0] * d[0];
    const fs t4 = t3 + m[1] * d[1];
    const fs q = ((t4 + m[2] * d[2]) * f) * g::rdf(kFacing);
    const fs gg = f * g::rdf(kAimScale);
    const fs n[3] = {d[0] * gg, d[1] * gg, d[2] * gg};
    g::charge(kDirection);
    if (g::lt(g::rdf(kCone), q)) {
      for (u32 i = 0; i < 3; ++i) g::wrf(part + PART_AIM_DIR + 4 * i, n[i]);
      aimed = true;
      g::charge(kConeStore);
      gx::skips(kEdge + kEdgeStore);  // the edge
    } else {
      gx::skips(kConeStore);  // the cone's store
      const fs t5 = m[1] * n[2];
      const fs t6 = t5 - n[1] * m[2];
      const fs t7 = m[2] * n[0];
      const fs t8 = t7 - n[2] * m[0];
      const fs t9 = m[0] * n[1];
      const fs w[3] = {t6, t8, t9 - n[0] * m[1]};
      const fs t10 = w[1] * m[2];
      const fs t11 = t10 - m[1] * w[2];
      const fs t12 = w[2] * m[0];
      const fs t13 = t12 - m[2] * w[0];
      const fs t14 = w[0] * m[1];
      const fs e[3] = {t11, t13, t14 - m[0] * w[1]};
      const fs t15 = e[0] * e[0];
      const fs t16 = t15 + e[1] * e[1];
      const fs h = root(t16 + e[2] * e[2]) * g::rdf(kEdgeLength);
      g::charge(kEdge);
      if (!g::le(h, fzero())) {
        const fs k = g::rdf(kEdgeNum) / h;
        for (u32 i = 0; i < 3; ++i) g::wrf(part + PART_AIM_DIR + 4 * i, (e[i] * k + m[i]) * g::rdf(kEdgeScale));
        aimed = !g::lt(q, fzero());
        g::charge(kEdgeStore);
      } else {
        gx::skips(kEdgeStore);  // the edge's store
      }
    }
  }
  const bool up = aimed && (g::rds16(part + PART_TARGET_KEY) >= 0 || g::rds16(part + TWO_TARGET_KEY_B) >= 0);
  // The weight's test eight and its step 17.
  constexpr int kWeightTest = 8, kWeightStep = 17;
  static_assert(kKeysClear + kBlend + kOrigin + kDirection + kConeStore + kEdge + kEdgeStore + kWeightTest +
                    kWeightStep ==
                gx::words(0x8005E3A4u, 0x8005E8BCu));
  g::charge(kWeightTest);
  step_weight(part, up, kRise, kWeightLimit, kFall,
              {.both = kWeightStep, .rise = 0, .rise_clamp = 0, .fall = 0, .fall_clamp = 0});
}

// The turns' 709 words, their steps' estimates holding their share of the
// words no step names: the weight's test four, the identity's store 12, the
// owner's axis 18, the two plane angles five each, the bias and the first
// angle 42, each angle's conversion 11, each axis matrix (its length 19,
// the identity 14, the rotation 97) and its store 12, the three rows 42
// each, each angle between 86, the second angle 19.
constexpr int kTurnWords = gx::words(0x8005E8C0u, 0x8005F3D0u);
constexpr int kTurnTest = 4, kMatrixStore = 12, kOwnerAxis = 18, kBiasWords = 42, kAngleWords = 11, kRowWords = 42,
              kBetweenWords = 86, kSecondAngle = 19;
constexpr axis_words kTurnAxis{.length = 19, .identity = 14, .rotation = 97};
constexpr int kAxisWords = kTurnAxis.length + kTurnAxis.identity + kTurnAxis.rotation;
static_assert(kTurnTest + kMatrixStore + kOwnerAxis + 5 + 5 + kBiasWords +
                  2 * (kAngleWords + kAxisWords + kMatrixStore) + 3 * kRowWords + 2 * kBetweenWords + kSecondAngle ==
              kTurnWords);
// An angle between ends with the arc tangent's call pair and its result's
// three words (below).
constexpr int kAtanResult = 3;
// The plane angles' calls stand at their given sites; the arc tangents',
// whose sites are not given, where the turns' words before them put them.
static_assert(0x8005E8C0u + 4u * (kTurnTest + kOwnerAxis + 3) == 0x8005E924u);
constexpr u32 kAtanSiteA = 0x8005E940u + 4u * (kBiasWords + kAngleWords + kAxisWords + kMatrixStore + 3 * kRowWords +
                                               kBetweenWords - 2 - kAtanResult);
constexpr u32 kAtanSiteB = kAtanSiteA + 4u * kBetweenWords;
static_assert(kAtanSiteB + 4u * (2 + kAtanResult + kSecondAngle + kAngleWords + kAxisWords + 2 * kMatrixStore) ==
              0x8005F3D4u);

// A 16-bit turn angle from a float, the threshold `wrap` subtracted (and
// bit 31 set) at or above it.
s32 angle16(fs v, u32 wrap) {
  g::charge(kAngleWords);
  return s16(pose_maths::unsigned_word(v, g::rdf(wrap), {.split_charge = 0, .plain_charge = 0}));
}

// The angle between the float vector p and the halfword vector at q, from
// six literals at `lit`; false while an unwind passes.
bool angle_between(const fs p[3], u32 q, u32 lit, u32 site, fs* out) {
  // Its words: the first length 17, the second 19, the cosine and its tests
  // 17, each of the five exits' stores three, the arc tangent's 18 (its
  // set-up 13, the call's pair, the result).
  constexpr int kFirstLength = 17, kSecondLength = 19, kCosine = 17, kExitStore = 3, kAtanSetUp = 13;
  static_assert(kFirstLength + kSecondLength + kCosine + 5 * kExitStore + kAtanSetUp + 2 + kAtanResult ==
                kBetweenWords);
  const fs t0 = p[0] * p[0];
  const fs t1 = t0 + p[1] * p[1];
  const fs lp = root(t1 + p[2] * p[2]);
  // An exit leaves out what it does not run.
  const auto leaves = [](int ran) {
    g::charge(kExitStore);
    gx::skips(kBetweenWords - ran - kExitStore);
    return true;
  };
  g::charge(kFirstLength);
  if (g::le(lp, fzero())) {
    *out = g::rdf(lit + 4);
    return leaves(kFirstLength);
  }
  const fs qx = cvt16(q), qy = cvt16(q + 2), qz = cvt16(q + 4);
  const fs t2 = qx * qx;
  const fs t3 = t2 + qy * qy;
  const fs lq = root(t3 + qz * qz);
  g::charge(kSecondLength);
  if (g::le(lq, fzero())) {
    *out = g::rdf(lit + 4);
    return leaves(kFirstLength + kSecondLength);
  }
  const fs t4 = p[0] * qx;
  const fs t5 = t4 + p[1] * qy;
  const fs t6 = t5 + p[2] * qz;
  const fs c = t6 / (lp * lq);
  g::charge(kCosine);
  if (g::le(g::rdf(lit), c)) {
    *out = fzero();
    return leaves(kFirstLength + kSecondLength + kCosine);
  }
  if (g::eq(c, fzero())) {
    *out = g::rdf(lit + 4);
    return leaves(kFirstLength + kSecondLength + kCosine);
  }
  if (g::le(c, g::rdf(lit + 8))) {
    *out = g::rdf(lit + 12);
    return leaves(kFirstLength + kSecondLength + kCosine);
  }
  gx::skips(5 * kExitStore);  // the exits' stores
  const fs d = root(g::rdf(lit + 16) - c * c);
  g::f(12, c / d);
  g::charge(kAtanSetUp);
  if (!g::call(kAtan, site)) return false;
  *out = g::rdf(lit + 20) - g::f(0);
  g::charge(kAtanResult);
  return true;
}

void store_matrix(u32 at, const s16 m[9]) {
  for (u32 i = 0; i < 9; ++i) g::wr16(at + 2 * i, u16(m[i]));
  g::charge(kMatrixStore);
}

// The two aim turns; false while an unwind passes.
bool turn(u32 part, u32 owner, u32 parent, u32 sp) {
  g::pc(0x8005E8C0u);
  const fs w0 = g::rdf(part + PART_AIM_WEIGHT);
  g::charge(kTurnTest);
  if (!g::lt(fzero(), w0)) {
    static const s16 kIdentity[9] = {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000};
    store_matrix(part + PART_AIM_MATRIX, kIdentity);
    gx::skips(kTurnWords - kTurnTest - kMatrixStore);  // the turns
    return true;
  }
  gx::skips(kMatrixStore);  // the identity's store
  fs o[3];
  for (u32 i = 0; i < 3; ++i) {
    o[i] = cvt16(owner + OBJ_WORLD_MATRIX + 12 + 2 * i);
    g::wrf(sp + SLOT_OWNER_AXIS + 4 * i, o[i]);
  }
  g::charge(kOwnerAxis);
  if (!gx::call3(kPlaneAngle, 0x8005E924u, sp + SLOT_OWNER_AXIS, parent + PART_MATRIX + 12, parent + PART_MATRIX))
    return false;
  const fs a_owner = g::f(0);
  g::f(20, a_owner);
  if (!gx::call3(kPlaneAngle, 0x8005E938u, part + PART_AIM_DIR, parent + PART_MATRIX + 12, parent + PART_MATRIX))
    return false;
  fs a_aim = g::f(0);
  fs h = g::rdf(part + PART_AIM_DIR + 4) * g::rdf(kBiasY);
  h = h.abs();
  h = g::rdf(kBiasBase) - h;
  h = h * g::rdf((g::rd16(owner + OBJ_PART_CONTROL) & PARTC_MIRRORED) ? kBiasMirror : kBias);
  a_aim = a_aim + h;
  const s32 a1[3] = {g::rds16(parent + PART_MATRIX + 6), g::rds16(parent + PART_MATRIX + 8),
                     g::rds16(parent + PART_MATRIX + 10)};
  fs g1 = ((a_aim - a_owner) * g::rdf(part + PART_AIM_WEIGHT)) * g::rdf(kTurn1Factor);
  g1 = g1 / g::rdf(kTurn1Div);
  g::charge(kBiasWords);
  s16 tm[9];
  axis_matrix(tm, a1, angle16(g1, kTurn1Wrap), kTurn1Axis, kTurn1Whole, kTurnAxis);
  store_matrix(part + PART_TURN_MATRIX, tm);
  s32 m[9];
  for (u32 k = 0; k < 9; ++k) m[k] = g::rds16(part + PART_TURN_MATRIX + 2 * k);
  for (u32 i = 0; i < 3; ++i) {
    const u32 row = part + PART_MATRIX + 6 * i;
    const s32 r0 = g::rds16(row), r1 = g::rds16(row + 2), r2 = g::rds16(row + 4);
    const s32 e0 = add(add(mul(r0, m[0]), mul(r1, m[3])), mul(r2, m[6])) >> 14;
    const s32 e1 = add(add(mul(r0, m[1]), mul(r1, m[4])), mul(r2, m[7])) >> 14;
    const s32 e2 = add(add(mul(r0, m[2]), mul(r1, m[5])), mul(r2, m[8])) >> 14;
    g::wr16(row + 4, u16(e2));
    g::wr16(row, u16(e0));
    g::wr16(row + 2, u16(e1));
    g::charge(kRowWords);
  }
  fs b_owner, b_aim;
  if (!angle_between(o, part + PART_MATRIX + 6, kAngleOwner, kAtanSiteA, &b_owner)) return false;
  g::f(22, b_owner);
  const fs ad[3] = {g::rdf(part + PART_AIM_DIR), g::rdf(part + PART_AIM_DIR + 4), g::rdf(part + PART_AIM_DIR + 8)};
  if (!angle_between(ad, part + PART_MATRIX + 6, kAngleAim, kAtanSiteB, &b_aim)) return false;
  const s32 a2[3] = {g::rds16(part + PART_MATRIX), g::rds16(part + PART_MATRIX + 2), g::rds16(part + PART_MATRIX + 4)};
  fs g2 = ((b_aim - b_owner) * g::rdf(part + PART_AIM_WEIGHT)) * g::rdf(kTurn2Factor);
  g2 = g2 / g::rdf(kTurn2Div);
  g::charge(kSecondAngle);
  s16 lm[9];
  axis_matrix(lm, a2, angle16(g2, kTurn2Wrap), kTurn2Axis, kTurn2Whole, kTurnAxis);
  store_matrix(part + PART_AIM_MATRIX, lm);
  return true;
}

}  // namespace

// Two-target part: frame, set-up, targets, aim tracking, aim turns, drawing.
GUEST_ROUTINE(8005D8E0, 8005F458) {
  const u32 part = g::r(g::A0);
  gx::frame fr(FRAME_SIZE, SLOT_RA);
  for (int i = 0; i < 5; ++i) fr.keep(g::S0 + i, SLOT_S0 + 4u * u32(i));
  keep_f(fr.sp(), 20, SLOT_F20);
  keep_f(fr.sp(), 22, SLOT_F22);
  g::charge(gx::words(0x8005D8E0u, 0x8005D900u));  // the frame and its saves
  g::pc(0x8005D904u);
  // A part that hangs on nothing is left alone, like a released one. The
  // links' estimate nine words; the frame sequence's calls, whose sites are
  // not given, stand where the words of its steps before them put them: the
  // merge ten, the mode's test three, the rest pose 26, the entry's choice
  // five and moves four before the open; its pair, the set-up flag's test
  // three and store one and the evaluation's moves five before the
  // evaluation; the frame's world matrix takes 11 words an element.
  constexpr int kLinks = 9;
  constexpr u32 kOpenSite = 0x8005D904u + 4u * (kLinks + 10 + 3 + 26 + 5 + 4),
                kEvalSite = kOpenSite + 4u * (2 + 3 + 1 + 5);
  constexpr frame_sites kFrame{.open = kOpenSite, .eval = kEvalSite, .matrix_lead = 80, .matrix_element = 11};
  static_assert(kLinks + frame_sequence_words(kFrame) == gx::words(0x8005D904u, 0x8005DE94u));
  // After the evaluation's pair: the mirror 12, the parent's choice six, the
  // position 90, the matrix.
  static_assert(kEvalSite + 4u * (2 + 12 + 6 + 90 + 80 + 9 * 11) == 0x8005DE98u);
  u32 owner = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &owner, &parent);
  g::charge(kLinks);
  if (!linked) gx::skips(frame_sequence_words(kFrame));
  const frame_result fres =
      linked ? frame_sequence(part, owner, parent, fr.sp() + SLOT_COUNT, kScale, kFrame) : FRAME_DONE;
  if (fres == FRAME_UNWIND) return;
  if (fres == FRAME_DONE) gx::skips(0x8005DE98u, 0x8005F42Cu);  // the phases after the frame sequence
  if (fres == FRAME_POSED) {
    g::pc(0x8005DE98u);
    setup(part);
    target a{-1, {0, 0, 0}}, b{-1, {0, 0, 0}};
    bool asked = false;
    if (!acquire(owner, &a, &b, &asked)) return;
    track(part, owner, a, b, asked, fr.sp());
    if (!turn(part, owner, parent, fr.sp())) return;
    g::pc(0x8005F3D4u);
    constexpr draw_sites kDraw = plain_draw_sites(0x8005F3D4u, 0x8005F42Cu);
    if (!draw_part(part, owner, part, kDraw)) return;
  }
  g::pc(0x8005F430u);
  for (int i = 0; i < 5; ++i) fr.restore(g::S0 + i, SLOT_S0 + 4u * u32(i));
  restore_f(fr.sp(), 20, SLOT_F20);
  restore_f(fr.sp(), 22, SLOT_F22);
  fr.pop();
  g::charge(gx::words(0x8005F430u, 0x8005F458u) - 2);  // the return less its jr pair, which the caller charges
  g::ret();
}
