// The posed part's extra turn: its world matrix times the turn matrix of
// its grandparent record (the record its parent hangs from), on the right.
#include "guest/aiming_parts/tests/aim_test.h"

using namespace aim_test;

namespace {

constexpr u32 kRoutine = 0x800531F0u;
constexpr s32 kGrandIndex = 11;
const u32 kGrand = rec(kGrandIndex);

class PosedPartsTest : public AimTest {};

TEST_F(PosedPartsTest, ExtraTurnByTheGrandparentMatrix) {
  struct turn_case {
    mat9 g;
    mat9 want;
  };
  const turn_case cases[] = {
      // Twice a quarter turn about z: a half turn.
      {kTurnZ, {-0x4000, 0, 0, 0, -0x4000, 0, 0, 0, 0x4000}},
      // Column 0 of G zero: element 0 of every row becomes 0.
      {{0, 0x1000, 0x2000, 0, 0x4000, 0, 0, 0, 0x4000}, {0, 0x4000, 0, 0, -0x1000, -0x2000, 0, 0, 0x4000}},
      // A result of 0x8000 keeps its low 16 bits.
      {{-0x8000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000}, {0, 0x4000, 0, -0x8000, 0, 0, 0, 0, 0x4000}},
  };
  for (const turn_case& c : cases) {
    SetUp();
    fill(kGrand, 696, 0);
    poke16(kParent + PART_PARENT, kGrandIndex);
    set_mat(kGrand + PART_AIM_MATRIX, c.g);
    const u32 mults = kq_n_mults;
    run_part(kRoutine);
    // The local rotation's 14 products, the parent product's 27 and the
    // extra turn's 27.
    EXPECT_EQ(kq_n_mults - mults, 14u + 27u + 27u);
    EXPECT_EQ(part_mat(), c.want);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].mat, c.want);
  }
}

// Elements 0 and 1 of each row of W x G are summed by MTLO and MADD, element
// 2 by plain sums: HI takes the carries of the six MADD sums, LO keeps the
// last one's (row 2, element 1), and the draw and the return find them so.
// The pose is still (the rotation's MADD rows add products of 0, leaving HI
// as it is), so W is the parent's full matrix; G has no 0, 1 or symmetric
// pair, and a carry out of LO reaches HI.
TEST_F(PosedPartsTest, ExtraTurnLeavesHiLoAsItsLastMaddSum) {
  const fixture::q14_matrix& w = fixture::kFrameA;
  const fixture::q14_matrix grand = {-7013, 10009, -3019, -6029, 2017, 12011, 11027, -5011, 4019};
  fill(kGrand, 696, 0);
  set_mat(kParent + PART_MATRIX, w);
  poke16(kParent + PART_PARENT, kGrandIndex);
  fixture::put(kGrand + PART_AIM_MATRIX, grand);
  gx::mthi(0x2468ACE1u);
  gx::mtlo(0x0BADF00Du);
  run_part(kRoutine);
  EXPECT_EQ(part_mat(), fixture::q14_product(w, grand));
  fixture::hi_lo acc{0x2468ACE1u, 0};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 2; ++j) {
      acc.mtlo(s64(grand[j]) * w[3 * i]);
      acc.madd(grand[3 + j], w[3 * i + 1]);
      acc.madd(grand[6 + j], w[3 * i + 2]);
    }
  EXPECT_EQ(acc.lo, u32(s32(grand[1]) * w[6] + s32(grand[4]) * w[7] + s32(grand[7]) * w[8]));
  EXPECT_EQ(acc.hi, 0x2468ACE2u);
  ASSERT_EQ(packets.size(), 1u);
  EXPECT_EQ(packets[0].hi, acc.hi);
  EXPECT_EQ(packets[0].lo, acc.lo);
  EXPECT_EQ(g::hi(), acc.hi);
  EXPECT_EQ(g::lo(), acc.lo);
}

TEST_F(PosedPartsTest, GrandparentOfAPartOnTheObject) {
  // With the part on the object, the grandparent is the record named by the
  // object's own +98.
  fill(kGrand, 696, 0);
  on_object();
  poke16(kObject + PART_PARENT, kGrandIndex);
  set_mat(kGrand + PART_AIM_MATRIX, kTurnZ);
  run_part(kRoutine);
  EXPECT_EQ(part_mat(), kTurnZ);
}

// The extra turn on a pose turned on every axis, by a grandparent matrix
// with no 0, 1 or symmetric pair, on either frame: every element of W x G
// shows.
TEST_F(PosedPartsTest, ExtraTurnOnAFullPoseByAFullMatrix) {
  const fixture::q14_matrix grand = {7013, 10009, -3019, -6029, 2017, 12011, 11027, -5011, 4019};
  const fixture::part_pose_layout L = {
      kPart,         kObject,          kParent,  kScales[1],  PART_PARENT, s16(kObjectIndex), OBJ_PART_CONTROL,
      OBJ_WORLD_POS, OBJ_WORLD_MATRIX, PART_POS, PART_MATRIX, kSineTable,  PART_POS,          PART_MATRIX};
  for (bool on_root : {false, true}) {
    for (bool mirrored : {false, true}) {
      SetUp();
      stub(kTrackEval, [](u32) { fixture::write_track_pose(); });
      set_pos(kObject + OBJ_WORLD_POS, {fixture::kDecoyPos[0], fixture::kDecoyPos[1], fixture::kDecoyPos[2]});
      set_pos(kParent + PART_POS, {fixture::kFramePos[0], fixture::kFramePos[1], fixture::kFramePos[2]});
      fill(kGrand, 696, 0);
      fixture::put(kGrand + PART_AIM_MATRIX, grand);
      poke16(kParent + PART_PARENT, kGrandIndex);
      poke16(kObject + PART_PARENT, kGrandIndex);
      fixture::prepare_part_pose(L, on_root, mirrored);
      run_part(kRoutine);
      const auto want =
          fixture::expected_part_pose(mirrored, on_root ? fixture::kFrameB : fixture::kFrameA,
                                      on_root ? fixture::kDecoyPos : fixture::kFramePos, fixture::kPartScale);
      EXPECT_EQ(fixture::words3(kPart + PART_POS), want.pos) << on_root << mirrored;
      EXPECT_EQ(part_mat(), fixture::q14_product(want.matrix, grand)) << on_root << mirrored;
      TearDown();
    }
  }
}

// The two early ends, each a branch to the epilogue (0x800539D4-0x800539F0,
// 8 words): a released part from 0x800532A8 (its delay slot 0x800532AC
// ends phase 1, 48 words); object state 0 through the dispatch's branch at
// 0x800532B4 (0x800532B0-0x800532B8) and the reset 0x800532CC-0x8005332C,
// which ends with the branch at 0x80053328 and its delay slot.
TEST_F(PosedPartsTest, EarlyEndsRunTheirWordsAndTheEpilogue) {
  const struct {
    bool released;
    s32 words;
  } rows[] = {{true, 48 + 8}, {false, 48 + 3 + 25 + 8}};
  for (const auto& r : rows) {
    SetUp();
    fill(kGrand, 696, 0);
    poke16(kParent + PART_PARENT, kGrandIndex);
    if (r.released) poke16(kObject + REC_FLAGS, 0x8000);
    poke16(kObject + OBJ_FRAME_STATE, 0);
    g::r(g::A0, kPart);
    EXPECT_EQ(spent(kRoutine), cost(r.words)) << r.released;
    EXPECT_TRUE(calls().empty());
    TearDown();
  }
}

}  // namespace
