// The stages before a carried object is placed: the frame's update (held
// off, without a behaviour, or called with the record's block), the state
// flags' bit 16 and the hold-off cleared, the removal test and the release
// mark; the local matrix's call with the angles sign-extended; the choice
// of the carrier on both sides of the pool's end for either index, a
// removed parent, a part record of another kind, the free and let-go copies,
// and each way's charges and pcs.
#include <gtest/gtest.h>

#include "guest/object_pool/object_pool.h"
#include "guest/pose_maths/pose_maths.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

namespace {

using namespace object_record;
using pose_maths::carrier_path;

constexpr s32 kRec = 7, kParent = 11, kPart = 13;
constexpr u32 kSite = 0x80107010u;
constexpr s32 kCall = 1 + 2 + 2;  // the argument move, the call, the stub's return

u32 rec(s32 i) { return object_pool::record(i); }

// The words a way declares left out, told on to the charge check.
int g_declared = 0;
void (*g_check_seen)(int, u32, u32) = nullptr;
void declared_seen(int words, u32 first, u32 last) {
  g_declared += words;
  if (g_check_seen) g_check_seen(words, first, last);
}
struct declared_count {
  declared_count() {
    g_declared = 0;
    g_check_seen = gx::left_out_seen;
    gx::left_out_seen = declared_seen;
  }
  ~declared_count() { gx::left_out_seen = g_check_seen; }
};

class CarriedStagesTest : public GuestRoutineTest {
 protected:
  u32 r = rec(kRec);
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub(prog::kObjectUpdate);
    stub(prog::kAngleMatrix);
  }
  // Local and world poses that differ in every word.
  void poses(u32 at) {
    for (u32 i = 0; i < 3; ++i) {
      poke32(at + OBJ_LOCAL_POS + 4 * i, 100 + i);
      poke32(at + OBJ_WORLD_POS + 4 * i, 200 + i);
      poke16(at + OBJ_LOCAL_ANGLES + 2 * i, u16(300 + i));
      poke16(at + OBJ_WORLD_ANGLES + 2 * i, u16(400 + i));
    }
    for (u32 i = 0; i < 9; ++i) {
      poke16(at + OBJ_LOCAL_MATRIX + 2 * i, u16(500 + i));
      poke16(at + OBJ_WORLD_MATRIX + 2 * i, u16(600 + i));
    }
  }
  pose_maths::stage_flow update(const pose_maths::update_stage& u) { return pose_maths::update_and_removal(r, u); }
};

TEST_F(CarriedStagesTest, UpdateRunsUnlessHeldOffOrWithoutBehaviour) {
  struct row {
    s16 skip;
    u32 descriptor;
    bool called;
  } rows[] = {{0, 0x80200000u, true}, {1, 0x80200000u, false}, {-1, 0x80200000u, false}, {0, 0, false}};
  for (const row& w : rows) {
    SCOPED_TRACE(testing::Message() << w.skip << " " << w.descriptor);
    SetUp();
    poke16(r + OBJ_SKIP_UPDATE, u16(w.skip));
    poke32(r + REC_DESCRIPTOR, w.descriptor);
    poke32(r + OBJ_STATE_FLAGS, 0xF7FFFFFFu);  // every bit but the removal bit
    poke16(r + REC_FLAGS, 0x1234);
    const s32 before = kq_budget;
    {
      const declared_count seen;
      EXPECT_EQ(update({.pc = 0x80107000u, .site = kSite, .test_charge = 3, .charge = 17, .release_charge = 1000}),
                pose_maths::STAGE_ON);
      // Not ending: the release mark left out, and the call when not made.
      EXPECT_EQ(g_declared, 1000 + (w.called ? 0 : 1 + 2));
    }
    EXPECT_EQ(before - kq_budget, 3 + 17 + (w.called ? kCall : 0));
    ASSERT_EQ(count(prog::kObjectUpdate), w.called ? 1 : 0);
    if (w.called) {
      EXPECT_EQ(calls()[0].a[0], r + REC_BLOCK);
      EXPECT_EQ(g::r(g::RA), kSite + 8);
    } else {
      EXPECT_EQ(kq_pc, 0x80107000u);
    }
    EXPECT_EQ(peek32(r + OBJ_STATE_FLAGS), 0xF7FEFFFFu);  // only bit 16 cleared
    EXPECT_EQ(peek16(r + OBJ_SKIP_UPDATE), 0u);
    EXPECT_EQ(peek16(r + REC_FLAGS), 0x1234u);
    TearDown();
  }
}

TEST_F(CarriedStagesTest, RemovalBitAfterTheUpdateMarksTheRecordForRelease) {
  // The update itself sets the removal bit: the test reads the flags after it.
  poke32(r + REC_DESCRIPTOR, 0x80200000u);
  poke32(r + OBJ_STATE_FLAGS, 0x00010001u);
  poke16(r + REC_FLAGS, 0x0042);
  stub(prog::kObjectUpdate, [this](u32) { poke32(r + OBJ_STATE_FLAGS, peek32(r + OBJ_STATE_FLAGS) | OBJF_REMOVE); });
  const s32 before = kq_budget;
  const pose_maths::update_stage u{.pc = 0, .site = kSite, .test_charge = 3, .charge = 17, .release_charge = 1000};
  {
    const declared_count seen;
    EXPECT_EQ(update(u), pose_maths::STAGE_REMOVED);
    EXPECT_EQ(g_declared, 0);
  }
  EXPECT_EQ(before - kq_budget, 3 + kCall + 17 + 1000);
  EXPECT_EQ(pose_maths::update_stage_words(u), 3 + 1 + 2 + 17 + 1000);  // the move and the jal pair with the rest
  EXPECT_EQ(peek32(r + OBJ_STATE_FLAGS), 0x08000001u);
  EXPECT_EQ(peek16(r + REC_FLAGS), 0x8042u);
}

TEST_F(CarriedStagesTest, LocalMatrixTakesTheAnglesSignExtended) {
  poke16(r + OBJ_LOCAL_ANGLES, 0x8001);
  poke16(r + OBJ_LOCAL_ANGLES + 2, 0x7FFF);
  poke16(r + OBJ_LOCAL_ANGLES + 4, 0xC000);
  ASSERT_TRUE(pose_maths::local_matrix(r, kSite));
  ASSERT_EQ(count(prog::kAngleMatrix), 1);
  const auto& c = calls()[0];
  EXPECT_EQ(c.a[0], 0xFFFF8001u);
  EXPECT_EQ(c.a[1], 0x00007FFFu);
  EXPECT_EQ(c.a[2], 0xFFFFC000u);
  EXPECT_EQ(c.a[3], r + OBJ_LOCAL_MATRIX);
  EXPECT_EQ(g::r(g::RA), kSite + 8);
}

TEST_F(CarriedStagesTest, CarrierChoiceOnBothSidesOfThePoolAndEachWay) {
  constexpr pose_maths::carrier_choice kChoice = {
      .pcs = {.choice = 0x80107100u,
              .parent_test = 0x80107110u,
              .part_test = 0x80107120u,
              .free = 0x80107130u,
              .let_go = 0x80107140u},
      .charge = {.choice = 2, .parent = 30, .part = 500, .free = 7000, .let_go = 90000, .attached = 400000},
      .matrix = pose_maths::POSE_WITH_MATRIX};
  constexpr s32 kLast = object_pool::kRecords - 1;
  struct row {
    const char* name;
    s16 parent, part;
    bool parent_removed;
    s16 part_kind;
    carrier_path want;
    s32 charge;
    u32 pc;
  } rows[] = {
      {"no parent", -1, kPart, false, KIND_PART, pose_maths::PATH_FREE, 2 + 7000, 0x80107130u},
      {"parent past the pool", object_pool::kRecords, kPart, false, KIND_PART, pose_maths::PATH_FREE, 2 + 7000,
       0x80107130u},
      {"parent large", 0x7FFF, -1, false, KIND_PART, pose_maths::PATH_FREE, 2 + 7000, 0x80107130u},
      {"parent itself", kParent, kParent, false, KIND_PART, pose_maths::PATH_PARENT, 2 + 400000 + 30, 0x80107110u},
      {"parent, no part", kParent, -1, false, KIND_PART, pose_maths::PATH_PARENT, 2 + 400000 + 30, 0x80107110u},
      {"parent, part past the pool", kParent, object_pool::kRecords, false, KIND_PART, pose_maths::PATH_PARENT,
       2 + 400000 + 30, 0x80107110u},
      {"last record as parent", kLast, -1, false, KIND_PART, pose_maths::PATH_PARENT, 2 + 400000 + 30, 0x80107110u},
      {"first record as parent", 0, -1, false, KIND_PART, pose_maths::PATH_PARENT, 2 + 400000 + 30, 0x80107110u},
      {"parent removed", kParent, -1, true, KIND_PART, pose_maths::PATH_LET_GO, 2 + 400000 + 30 + 90000, 0x80107140u},
      {"part", kParent, kPart, false, KIND_PART, pose_maths::PATH_PART, 2 + 400000 + 500, 0x80107120u},
      {"last record as part", kParent, kLast, false, KIND_PART, pose_maths::PATH_PART, 2 + 400000 + 500, 0x80107120u},
      {"first record as part", kParent, 0, false, KIND_PART, pose_maths::PATH_PART, 2 + 400000 + 500, 0x80107120u},
      {"part of kind 1", kParent, kPart, false, 1, pose_maths::PATH_LET_GO, 2 + 400000 + 500 + 90000, 0x80107140u},
      {"part of kind 3", kParent, kPart, false, 3, pose_maths::PATH_LET_GO, 2 + 400000 + 500 + 90000, 0x80107140u},
      {"part, parent removed", kParent, kPart, true, KIND_PART, pose_maths::PATH_LET_GO, 2 + 400000 + 500 + 90000,
       0x80107140u},
  };
  for (const row& w : rows) {
    SCOPED_TRACE(w.name);
    SetUp();
    pool_bounds::fill_past_pool();  // a record read past the end would carry (kind 0x0101, no removal bit)
    poses(r);
    poke16(r + OBJ_PARENT_INDEX, u16(w.parent));
    poke16(r + OBJ_PARENT_PART, u16(w.part));
    if (object_pool::in_pool(w.parent))
      poke32(rec(w.parent) + OBJ_STATE_FLAGS, w.parent_removed ? 0xFFFFFFFFu : 0xF7FFFFFFu);
    if (object_pool::in_pool(w.part) && w.part != w.parent) {
      poke16(rec(w.part) + REC_KIND, u16(w.part_kind));
      poke32(rec(w.part) + OBJ_STATE_FLAGS, 0xFFFFFFFFu);  // a part's own removal bit does not count
    }
    u32 parent = 0, part = 0;
    const s32 before = kq_budget;
    {
      const declared_count seen;
      EXPECT_EQ(pose_maths::choose_carrier(r, kChoice, &parent, &part), w.want);
      // Every way accounts for the whole choice: 2 + 400000 + 30 + 500 + 7000
      // + 90000, the attached ways' common words once.
      EXPECT_EQ(w.charge + g_declared, 497532);
    }
    EXPECT_EQ(pose_maths::carrier_choice_words(kChoice), 497532);
    EXPECT_EQ(before - kq_budget, w.charge);
    EXPECT_EQ(kq_pc, w.pc);
    if (w.want == pose_maths::PATH_PARENT || w.want == pose_maths::PATH_PART) {
      EXPECT_EQ(parent, rec(w.parent));
    }
    if (w.want == pose_maths::PATH_PART) {
      EXPECT_EQ(part, rec(w.part));
    }
    // Free: the local pose copied into the world one; let go: the world pose
    // kept as the local one and both indices -1; carried: both untouched.
    const bool free = w.want == pose_maths::PATH_FREE, let_go = w.want == pose_maths::PATH_LET_GO;
    for (u32 i = 0; i < 3; ++i) {
      EXPECT_EQ(peek32(r + OBJ_LOCAL_POS + 4 * i), let_go ? 200 + i : 100 + i);
      EXPECT_EQ(peek32(r + OBJ_WORLD_POS + 4 * i), free ? 100 + i : 200 + i);
      EXPECT_EQ(peek16(r + OBJ_LOCAL_ANGLES + 2 * i), let_go ? 400 + i : 300 + i);
      EXPECT_EQ(peek16(r + OBJ_WORLD_ANGLES + 2 * i), free ? 300 + i : 400 + i);
    }
    for (u32 i = 0; i < 9; ++i) {
      EXPECT_EQ(peek16(r + OBJ_LOCAL_MATRIX + 2 * i), let_go ? 600 + i : 500 + i);
      EXPECT_EQ(peek16(r + OBJ_WORLD_MATRIX + 2 * i), free ? 500 + i : 600 + i);
    }
    EXPECT_EQ(peek16(r + OBJ_PARENT_INDEX), let_go ? 0xFFFFu : u16(w.parent));
    EXPECT_EQ(peek16(r + OBJ_PARENT_PART), let_go ? 0xFFFFu : u16(w.part));
    TearDown();
  }
}

}  // namespace
