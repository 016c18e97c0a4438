// The target choice and aim point blend of the aiming handlers: which player
// or object becomes the target, the key it leaves, the blend restart on a
// change of key (from the target at weight 0.0, from the aim point
// otherwise) and the blend itself with its clamp.
#include "guest/aiming_parts/tests/aim_test.h"

using namespace aim_test;

namespace {

struct variant {
  u32 routine;
  u32 new_blend, step, max, one;
  u32 lookup_site;
};
constexpr variant kVariants[] = {
    {0x80051B34u, 0x802C03A8u, 0x802C03ACu, 0x802C03B0u, 0x802C03B4u, 0x80052288u},
    {0x80054140u, 0x802C0464u, 0x802C0468u, 0x802C046Cu, 0x802C0470u, 0x800548A8u},
    {0x8005550Cu, 0x802C04A4u, 0x802C04A8u, 0x802C04ACu, 0x802C04B0u, 0x80055C70u},
};

constexpr u32 kPlayer0 = 0x802F4060u, kPlayer1 = 0x802F44D4u;
constexpr s32 kTargetIndex = 12;
const u32 kTargetRec = rec(kTargetIndex);

class AimTargetTest : public AimTest {
 protected:
  void SetUp() override {
    AimTest::SetUp();
    for (const variant& v : kVariants) {
      pokef(v.new_blend, 0.5f);
      pokef(v.step, 0.25f);
      pokef(v.one, 1.0f);
    }
    fill(kPlayer0, 1140, 0);
    fill(kPlayer1, 1140, 0);
    set_pos(kPlayer0, {11, 12, 13});
    set_pos(kPlayer1, {21, 22, 23});
    fill(kTargetRec, 696, 0);
    set_pos(kTargetRec + OBJ_WORLD_POS, {31, 32, 33});
    for (u32 d : {0x802C03ECu, 0x802C0430u}) pokef(d, 1.0f);  // the two-turn aimer's angle divisors
    stub(kPlaneAngle, [](u32) { g::f(0, fs::of_bits(0)); });
    stub(kAtan, [](u32) { g::f(0, fs::of_bits(0)); });
    poke16(kObject + OBJ_DRAW_SELECT, 0xFFFF);
  }
  // The constants of the other handlers hold other values.
  void use(const variant& v) {
    for (const variant& o : kVariants) {
      if (o.routine == v.routine) continue;
      pokef(o.new_blend, 7.0f);
      pokef(o.step, 3.0f);
      pokef(o.max, -1.0f);
      pokef(o.one, 5.0f);
    }
  }
  void players(u32 f0, u16 id0, u32 f1, u16 id1) {
    poke32(kPlayer0 + PR_FLAGS, f0);
    poke16(kPlayer0 + PR_POOL_INDEX, id0);
    poke32(kPlayer1 + PR_FLAGS, f1);
    poke16(kPlayer1 + PR_POOL_INDEX, id1);
  }
};

TEST_F(AimTargetTest, ChoiceOfTheTarget) {
  struct target_case {
    u16 aim;
    s16 id, filter;
    u32 f0;
    u16 id0;
    u32 f1;
    u16 id1;
    s32 found;  // lookup result
    u32 status;
    s16 key;
    vec3 target;
  };
  constexpr vec3 kOld = {-1, -2, -3};
  const target_case cases[] = {
      {0x0004, -1, -1, 0x01008000, 0, 0x02008000, 0, 0, 0, -1, kOld},              // aiming off
      {0x0084, -1, -1, 0x01008000, 0xFFFF, 0x02008000, 0, 0, 0, 0, {11, 12, 13}},  // player 0 only admitted
      {0x0088, -1, -1, 0x01008000, 0, 0x02008000, 0, 0, 0, 1, {21, 22, 23}},       // player 1 only admitted
      {0x008C, -1, -1, 0x01008000, 0, 0x02008000, 0, 0, 0, -1, kOld},              // both qualify: none
      {0x008C, -1, 5, 0x01008000, 5, 0x02008000, 6, 0, 0, 0, {11, 12, 13}},        // the filter picks player 0
      {0x008C, -1, 5, 0x01008000, 4, 0x02008000, 6, 0, 0, -1, kOld},               // no id matches
      {0x008C, -1, -1, 0x01000000, 0, 0x03008000, 0, 0, 0, 1, {21, 22, 23}},       // player 0 not active
      {0x0080, 7, -1, 0, 0, 0, 0, kTargetIndex, 0x40, 9, {31, 32, 33}},            // object found
      {0x0080, 7, -1, 0, 0, 0, 0, kTargetIndex, 0x3F, -1, kOld},                   // found, not aimable
      {0x0080, 7, -1, 0, 0, 0, 0, -1, 0x40, -1, kOld},                             // not found
  };
  for (const variant& v : kVariants) {
    for (const target_case& c : cases) {
      SetUp();
      use(v);
      on_object();
      poke16(kObject + OBJ_DRAW_FLAGS, c.aim);
      poke16(kObject + OBJ_TARGET_ID, u16(c.id));
      poke16(kObject + OBJ_BOUND_INDEX, u16(c.filter));
      players(c.f0, c.id0, c.f1, c.id1);
      poke32(kTargetRec + OBJ_STATE_FLAGS, c.status);
      stub(kFindObject, [this, &c](u32) {
        note(kFindObject);
        g::r(g::V0, u32(c.found));
      });
      set_pos(kPart + PART_AIM_TARGET, kOld);
      run_part(v.routine);
      const std::string what =
          "routine " + std::to_string(v.routine) + " aim " + std::to_string(c.aim) + " key " + std::to_string(c.key);
      EXPECT_EQ(s16(peek16(kPart + PART_TARGET_KEY)), c.key) << what;
      EXPECT_EQ(get_pos(kPart + PART_AIM_TARGET), c.target) << what;
      const auto looks = calls_of(kFindObject);
      if (c.id >= 0 && (c.aim & DRAWF_AIMING)) {
        ASSERT_EQ(looks.size(), 1u) << what;
        EXPECT_EQ(looks[0].a[0], u32(c.id));
        EXPECT_EQ(ras_of(kFindObject), std::vector<u32>{v.lookup_site + 8});
      } else {
        EXPECT_TRUE(looks.empty()) << what;
      }
    }
  }
}

TEST_F(AimTargetTest, BlendRestartsOnANewKey) {
  struct restart_case {
    s16 stored_key, id;
    float weight, blend;
    vec3 start;
    float blend_after;
    vec3 aim_after;
  };
  const restart_case cases[] = {
      // New key at weight 0.0: the blend starts at the target itself.
      {-1, 7, 0.0f, 0.9f, {31, 32, 33}, 0.75f, {31, 32, 33}},
      // New key at another weight: from the aim point, t from 0.0.
      {-1, 7, 0.5f, 0.9f, {100, 200, 300}, 0.25f, {82, 158, 233}},
      // Same key: the blend goes on.
      {9, 7, 0.5f, 0.5f, {-8, -8, -8}, 0.75f, {21, 22, 22}},
      // The key of id 32767 does not fit: a change on every call.
      {-32767, 32767, 0.0f, 0.9f, {31, 32, 33}, 0.75f, {31, 32, 33}},
  };
  for (const variant& v : kVariants) {
    for (const restart_case& c : cases) {
      SetUp();
      use(v);
      on_object();
      poke16(kObject + OBJ_DRAW_FLAGS, DRAWF_AIMING);
      poke16(kObject + OBJ_TARGET_ID, u16(c.id));
      poke32(kTargetRec + OBJ_STATE_FLAGS, 0x40);
      stub_ret(kFindObject, kTargetIndex);
      poke16(kPart + PART_TARGET_KEY, u16(c.stored_key));
      pokef(kPart + PART_AIM_WEIGHT, c.weight);
      pokef(kPart + PART_AIM_BLEND, c.blend);
      set_pos(kPart + PART_AIM_FROM, {-8, -8, -8});
      set_pos(kPart + PART_AIM_POINT, {100, 200, 300});
      run_part(v.routine);
      EXPECT_EQ(get_pos(kPart + PART_AIM_FROM), c.start) << c.stored_key;
      EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), c.blend_after) << c.stored_key;
      EXPECT_EQ(get_pos(kPart + PART_AIM_POINT), c.aim_after) << c.stored_key;
      EXPECT_EQ(s16(peek16(kPart + PART_TARGET_KEY)), s16(c.id + 2));
    }
  }
}

TEST_F(AimTargetTest, BlendParameterClampsAtItsMaximum) {
  struct clamp_case {
    float blend, max, after;
  };
  const clamp_case cases[] = {{0.5f, 0.75f, 0.75f}, {0.6f, 0.75f, 0.75f}, {0.25f, 0.75f, 0.5f}};
  for (const variant& v : kVariants) {
    for (const clamp_case& c : cases) {
      SetUp();
      use(v);
      on_object();
      pokef(v.max, c.max);
      pokef(kPart + PART_AIM_BLEND, c.blend);
      set_pos(kPart + PART_AIM_FROM, {0, 0, 0});
      set_pos(kPart + PART_AIM_TARGET, {400, -400, 8});
      run_part(v.routine);
      EXPECT_EQ(peekf(kPart + PART_AIM_BLEND), c.after);
      EXPECT_EQ(get_pos(kPart + PART_AIM_POINT), (vec3{s32(400 * c.after), s32(-400 * c.after), s32(8 * c.after)}));
    }
  }
}

}  // namespace
