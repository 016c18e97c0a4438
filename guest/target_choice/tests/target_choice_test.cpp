// The target choice: the one admitted player (side bits, the active bit, the
// root's pool-index filter and its -1 wildcard, none when both qualify), the
// looked-up object inside the pool and aimable, and the whole choice with
// each routine's answers for a negative lookup, an index outside the pool, an
// object that may not be aimed at and no player, the player's drop, and the
// charges between the steps.
#include <gtest/gtest.h>

#include "guest/target_choice/target_choice.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace object_record;
using player_record::PR_FLAGS;
using player_record::PR_POOL_INDEX;

const u32 kRoot = object_pool::record(20), kPart = object_pool::record(21);
constexpr u32 kPoint = 0x1F0;  // the target point's words in the part

class TargetChoiceTest : public GuestRoutineTest {
 protected:
  void players(u32 f0, u32 f1, s16 k0, s16 k1) {
    poke32(player_record::record(0) + PR_FLAGS, f0);
    poke32(player_record::record(1) + PR_FLAGS, f1);
    poke16(player_record::record(0) + PR_POOL_INDEX, u16(k0));
    poke16(player_record::record(1) + PR_POOL_INDEX, u16(k1));
  }
};

// The charged form takes the same choice and charges a routine's words,
// distinct for every step so that a step charged on the wrong way shows:
// the mask 2, the status words 3, the key test 5, then the keys of any
// player 7 or the players' own 11; player 1's side test 13, in-play test 17,
// key test 19 and match 23 (a failed test leaves out the later ones);
// player 2's 29, 31, 37 and 41; the test for exactly one 43 with its clear
// 47 where none or both matched, the answer's test 53.
constexpr target_choice::player_way kWords{.mask = 2,
                                           .status = 3,
                                           .key_test = 5,
                                           .any_keys = 7,
                                           .own_keys = 11,
                                           .first = {.side = 13, .in_play = 17, .key = 19, .match = 23},
                                           .second = {.side = 29, .in_play = 31, .key = 37, .match = 41},
                                           .sole_test = 43,
                                           .sole_clear = 47,
                                           .answer_test = 53};
static_assert(target_choice::player_way_words(kWords) ==
              2 + 3 + 5 + 7 + 11 + 13 + 17 + 19 + 23 + 29 + 31 + 37 + 41 + 43 + 47 + 53);

TEST_F(TargetChoiceTest, ExactlyOneAdmittedPlayer) {
  // The charged form's figures: its lead with either keys, each player's
  // tests up to the first it fails, the end with or without the clear.
  constexpr s32 kAny = 2 + 3 + 5 + 7, kOwn = 2 + 3 + 5 + 11, kOne = 43 + 53, kNone = 43 + 47 + 53;
  constexpr s32 k1Side = 13, k1Active = 13 + 17, k1Key = 13 + 17 + 19, k1Match = 13 + 17 + 19 + 23;
  constexpr s32 k2Side = 29, k2Active = 29 + 31, k2Key = 29 + 31 + 37, k2Match = 29 + 31 + 37 + 41;
  struct row {
    const char* what;
    u16 draw;
    s16 filter;
    u32 f0, f1;
    s16 k0, k1;
    s32 want, charged;
  };
  const row rows[] = {
      {"side 1 admits player 1", DRAWF_TARGET_1, -1, 0x01008000u, 0, 0, 0, 0, kAny + k1Match + k2Side + kOne},
      {"side 2 admits player 2", DRAWF_TARGET_2, -1, 0x01008000u, 0x02008000u, 0, 0, 1, kAny + k1Side + k2Match + kOne},
      {"both sides: both qualify, none", DRAWF_TARGET_1 | DRAWF_TARGET_2, -1, 0x01008000u, 0x02008000u, 0, 0, -1,
       kAny + k1Match + k2Match + kNone},
      {"not active", DRAWF_TARGET_1, -1, 0x01000000u, 0, 0, 0, -1, kAny + k1Active + k2Side + kNone},
      {"player 2 not active", DRAWF_TARGET_2, -1, 0, 0x02000000u, 0, 0, -1, kAny + k1Side + k2Active + kNone},
      {"active without a side bit", DRAWF_TARGET_1, -1, 0x00008000u, 0x02008000u, 0, 0, -1,
       kAny + k1Side + k2Side + kNone},
      {"no side bit of the root", 0, -1, 0x03008000u, 0x03008000u, 0, 0, -1, kAny + k1Side + k2Side + kNone},
      {"the filter picks player 2", DRAWF_TARGET_1, 7, 0x01008000u, 0x01008000u, 6, 7, 1,
       kOwn + k1Key + k2Match + kOne},
      {"the filter picks player 1", DRAWF_TARGET_1, 6, 0x01008000u, 0x01008000u, 6, 7, 0,
       kOwn + k1Match + k2Key + kOne},
      {"the filter matches both", DRAWF_TARGET_1, 7, 0x01008000u, 0x01008000u, 7, 7, -1,
       kOwn + k1Match + k2Match + kNone},
      {"the filter matches none", DRAWF_TARGET_1, 5, 0x01008000u, 0x01008000u, 6, 7, -1, kOwn + k1Key + k2Key + kNone},
      {"-1 is a wildcard, not a key", DRAWF_TARGET_1, -1, 0x01008000u, 0, 6, -1, 0, kAny + k1Match + k2Side + kOne},
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kRoot + OBJ_DRAW_FLAGS, r.draw);
    poke16(kRoot + OBJ_BOUND_INDEX, u16(r.filter));
    players(r.f0, r.f1, r.k0, r.k1);
    const s32 before = kq_budget;
    EXPECT_EQ(target_choice::admitted_player(kRoot), r.want) << r.what;
    EXPECT_EQ(kq_budget, before) << r.what;
    EXPECT_EQ(target_choice::admitted_player(kRoot, kWords), r.want) << r.what;
    EXPECT_EQ(before - kq_budget, r.charged) << r.what;
    TearDown();
  }
}

TEST_F(TargetChoiceTest, TargetableObjectOnlyInsideThePool) {
  struct row {
    s32 index;
    u32 flags;
    bool found;
  };
  const row rows[] = {{0, OBJF_TARGETABLE, true},    {399, OBJF_TARGETABLE, true},     {399, 0x3F | 0x80, false},
                      {400, OBJF_TARGETABLE, false}, {0x7FFF, OBJF_TARGETABLE, false}, {-1, OBJF_TARGETABLE, false}};
  for (const row& r : rows) {
    SetUp();
    pool_bounds::fill_past_pool();  // record 400's state word 0x01010101: no target bit, but nonzero
    poke32(object_pool::record(400) + OBJ_STATE_FLAGS, 0xFFFFFFFFu);
    if (object_pool::in_pool(r.index)) poke32(object_pool::record(r.index) + OBJ_STATE_FLAGS, r.flags);
    EXPECT_EQ(target_choice::targetable_object(r.index), r.found ? object_pool::record(r.index) : 0u) << r.index;
    TearDown();
  }
}

// The three forms the aiming routines use: a lookup answer kept as it is or
// read as -1, "none" -1 or the routine's own code, a player dropped or not.
constexpr target_choice::choice kKeeps{0x800F1440u, 4, 1, 3, 5, 10, 26, 12, kPoint, 5120, -1, true};
constexpr target_choice::choice kOwnNone{0x800F7D9Cu, 0, 2, 3, 5, 14, 30, 10, kPoint, 0, -255, false};

TEST_F(TargetChoiceTest, ObjectByIdAndEachRoutinesAnswers) {
  struct row {
    const char* what;
    const target_choice::choice* c;
    u32 lookup;  // the lookup's v0
    u32 flags;   // the found record's state
    s32 code;
    s32 charge;  // besides the call
    bool point;
    s16 id = 33;  // the root's target id
  };
  const row rows[] = {
      {"found and aimable", &kKeeps, 399, OBJF_TARGETABLE, 33 + 2, 4 + 1 + 3 + 5 + 10, true},
      {"found and aimable, own none", &kOwnNone, 12, OBJF_TARGETABLE, 33 + 2, 2 + 3 + 5 + 14, true},
      {"the lookup's -2 kept", &kKeeps, 0xFFFEu, OBJF_TARGETABLE, -2, 4 + 1 + 3, false},
      {"the lookup's -2 read as -1", &kOwnNone, 0xFFFEu, OBJF_TARGETABLE, -1, 2 + 3, false},
      {"400 is the lookup's -1", &kKeeps, 400, OBJF_TARGETABLE, -1, 4 + 1 + 3, false},
      {"0x7FFF is the lookup's -1", &kOwnNone, 0x7FFF, OBJF_TARGETABLE, -1, 2 + 3, false},
      {"only the low halfword of v0", &kKeeps, 0x00010000u + 12, OBJF_TARGETABLE, 33 + 2, 4 + 1 + 3 + 5 + 10, true},
      {"not aimable: -1", &kKeeps, 12, 0x3F, -1, 4 + 1 + 3 + 5, false},
      {"not aimable: the routine's own none", &kOwnNone, 12, 0x3F, -255, 2 + 3 + 5, false},
      {"id 0 names an object", &kKeeps, 12, OBJF_TARGETABLE, 0 + 2, 4 + 1 + 3 + 5 + 10, true, 0},
  };
  for (const row& r : rows) {
    SetUp();
    pool_bounds::fill_past_pool();
    poke16(kRoot + OBJ_TARGET_ID, u16(r.id));
    const s32 index = s16(u16(r.lookup));
    if (object_pool::in_pool(index)) {
      const u32 t = object_pool::record(index);
      poke32(t + OBJ_STATE_FLAGS, r.flags);
      for (u32 j = 0; j < 3; ++j) poke32(t + OBJ_WORLD_POS + 4 * j, 0x1000u * (j + 1) + 7);
    }
    fill(kPart + kPoint, 12, 0xCC);
    u32 ra = 0;
    stub(prog::kFindObject, [&](u32) {
      ra = g::r(g::RA);
      g::r(g::V0, r.lookup);
    });
    s32 code = 0x5555;
    u32 found = 0;
    const s32 before = kq_budget;
    ASSERT_TRUE(target_choice::choose(*r.c, kPart, kRoot, &code, &found)) << r.what;
    EXPECT_EQ(code, r.code) << r.what;
    EXPECT_EQ(before - kq_budget, r.charge + 4) << r.what;  // the call and the stub's return
    ASSERT_EQ(calls_of(prog::kFindObject).size(), 1u) << r.what;
    EXPECT_EQ(ra, r.c->find_site + 8) << r.what;
    EXPECT_EQ(calls_of(prog::kFindObject)[0].a[0], u32(r.id)) << r.what;
    EXPECT_EQ(found, r.point ? object_pool::record(index) : 0u) << r.what;
    for (u32 j = 0; j < 3; ++j)
      EXPECT_EQ(peek32(kPart + kPoint + 4 * j), r.point ? 0x1000u * (j + 1) + 7 : 0xCCCCCCCCu) << r.what << " " << j;
    TearDown();
  }
}

TEST_F(TargetChoiceTest, PlayerTargetsAndTheDrop) {
  // Player 0 at (0x30000, 0x40000, -0x20000), player 1 at (0x10000,
  // 0x20000, -0x10000); the root's side bit admits one of them (both are in
  // play) or none.
  struct row {
    const target_choice::choice* c;
    u16 draw;
    u32 f0, f1;
    s32 code;
    u32 x, y, z;
    s32 charge;
  };
  constexpr u32 kNo = 0xCCCCCCCCu;
  const row rows[] = {
      {&kKeeps, DRAWF_TARGET_2, 0x01008000u, 0x02008000u, 1, 0x00010000u, 0x00020000u - 5120, 0xFFFF0000u, 4 + 26 + 12},
      {&kOwnNone, DRAWF_TARGET_2, 0x01008000u, 0x02008000u, 1, 0x00010000u, 0x00020000u, 0xFFFF0000u, 30 + 10},
      {&kKeeps, DRAWF_TARGET_1, 0x01008000u, 0x02008000u, 0, 0x00030000u, 0x00040000u - 5120, 0xFFFE0000u, 4 + 26 + 12},
      {&kOwnNone, DRAWF_TARGET_1, 0x01008000u, 0x02008000u, 0, 0x00030000u, 0x00040000u, 0xFFFE0000u, 30 + 10},
      {&kKeeps, DRAWF_TARGET_2, 0x02000000u, 0, -1, kNo, kNo, kNo, 4 + 26},
      {&kOwnNone, DRAWF_TARGET_2, 0x02000000u, 0, -255, kNo, kNo, kNo, 30},
  };
  for (const row& r : rows) {
    SetUp();
    poke16(kRoot + OBJ_TARGET_ID, 0xFFFF);
    poke16(kRoot + OBJ_DRAW_FLAGS, r.draw);
    poke16(kRoot + OBJ_BOUND_INDEX, 0xFFFF);
    players(r.f0, r.f1, 0, 0);
    const u32 pl0 = player_record::record(0), pl1 = player_record::record(1);
    poke32(pl0, 0x00030000u);
    poke32(pl0 + 4, 0x00040000u);
    poke32(pl0 + 8, 0xFFFE0000u);
    poke32(pl1, 0x00010000u);
    poke32(pl1 + 4, 0x00020000u);
    poke32(pl1 + 8, 0xFFFF0000u);
    fill(kPart + kPoint, 12, 0xCC);
    s32 code = 0x5555;
    const s32 before = kq_budget;
    ASSERT_TRUE(target_choice::choose(*r.c, kPart, kRoot, &code));
    EXPECT_EQ(code, r.code) << r.draw;
    EXPECT_EQ(before - kq_budget, r.charge) << r.draw;
    EXPECT_EQ(peek32(kPart + kPoint), r.x) << r.draw;
    EXPECT_EQ(peek32(kPart + kPoint + 4), r.y) << r.draw;
    EXPECT_EQ(peek32(kPart + kPoint + 8), r.z) << r.draw;
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
