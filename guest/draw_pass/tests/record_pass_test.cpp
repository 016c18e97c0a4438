// The record draw pass (its slots, lists, clock and viewer-centred model),
// the nearest-hit search over the lists it built, and the view-state save
// and restore.
#include <gtest/gtest.h>

#include <map>
#include <utility>

#include "guest/draw_pass/draw_pass.h"
#include "guest/scenes/tests/scene_test.h"

using namespace draw_pass;

namespace {

// Drives the record pass with its scene routines, tile grids and hook replaced by recorders, then
// the ray search over hand-written lists, then the view-state save and restore. The first two
// parts meet in the hit-id list: halfwords from kHitIds closed by 0xFFFF, with kHitIdPtr moving
// along them. Table-driven tests call SetUp and TearDown around each case, so every case starts
// from the fixture's values.
constexpr u32 kRec = 0x80620000u;
constexpr u32 kSceneA = 0x80092944u;  // two scene routines, stubbed
constexpr u32 kSceneB = 0x80092A1Cu;
constexpr u32 kGridA = 0x80600000u, kGridB = 0x80600100u;

class RecordPassTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    logged(kTileGrid);
    logged(kClearOverlay);
    // The pass keeps the V0 of its opening hook call and hands it back as the closing call's
    // argument. Returning all ones makes that value recognisable in the log, apart from the
    // opening call's 0.
    stub(kEmptyHook, [this](u32) {
      log.push_back({kEmptyHook, g::r(g::A0)});
      g::r(g::V0, 0xFFFFFFFFu);
    });
    for (u32 a : {kSceneA, kSceneB}) logged(a);
    for (u32 k = 0; k < 5; ++k) poke16(kModelChoice + 2 * k, u16(0x700 + k));
    // Entry 3 becomes -1 when read as signed, the "no model" choice; the other entries stay 0x700
    // to 0x704 by index.
    poke16(kModelChoice + 6, 0xFFFF);
    view(10, 20, 30, 0);
    slots(kNone, kNone, kNone, kNone);
    // Index 2 selects model 0x702, and the offset -5 below moves the view's Y from 20 to 15.
    poke16(kRec + PR_BLOCK_56, 2);
    poke32(kRec + PR_BLOCK_60, u32(-5));
    // Bit 15 is set so that a sign-extended load would show: the clock must become 0x0000FFF0, not
    // 0xFFFFFFF0.
    poke16(kLinkFrameCounter, 0xFFF0);
    // This and the next three values differ from what the pass stores, so an omitted store is
    // noticed.
    poke32(kFrameClock, 7);
    poke16(kDrawnModelEnd, 0x1234);
    poke16(kViewMarker, 2);
    poke32(kDrawPassWord, 0);
  }
  // Routines come first, then grids. A slot's grid is considered only while its routine is kNone.
  void slots(u32 r1, u32 r2, u32 g1, u32 g2) {
    poke32(kRec + PR_FRAME_ROUTINE_A, r1);
    poke32(kRec + PR_FRAME_ROUTINE_B, r2);
    poke32(kRec + PR_BLOCK_40, g1);
    poke32(kRec + PR_BLOCK_48, g2);
  }
  // A failed ASSERT returns from this helper alone; the calling test still goes on to its own
  // checks.
  void pass() {
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x80094D58u));
  }
};

TEST_F(RecordPassTest, SlotsRunRoutinesOrTileGrids) {
  struct slot_case {
    const char* name;
    u32 r1, r2, g1, g2;
    std::vector<drawn> middle;
  };
  // The second slot is compared with the first slot's field, not with what actually ran. With
  // kSceneA in the first slot and kGridA in both grid fields, the first grid is passed over for
  // the routine, and the second is still dropped as a duplicate.
  const std::vector<slot_case> cases = {
      {"nothing", kNone, kNone, kNone, kNone, {}},
      {"two routines", kSceneA, kSceneB, kGridA, kGridB, {{kSceneA, kRec}, {kSceneB, kRec}}},
      {"same routine once", kSceneA, kSceneA, kNone, kNone, {{kSceneA, kRec}}},
      {"two grids", kNone, kNone, kGridA, kGridB, {{kTileGrid, kGridA, 56}, {kTileGrid, kGridB, 56}}},
      {"second grid equal to a skipped first", kSceneA, kNone, kGridA, kGridA, {{kSceneA, kRec}}},
      {"grid then routine", kNone, kSceneB, kGridA, kGridB, {{kTileGrid, kGridA, 56}, {kSceneB, kRec}}},
      {"same grid once", kNone, kNone, kGridA, kGridA, {{kTileGrid, kGridA, 56}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    slots(c.r1, c.r2, c.g1, c.g2);
    pass();
    std::vector<drawn> want = {{kClearOverlay, 0}, {kEmptyHook, 0}};
    want.insert(want.end(), c.middle.begin(), c.middle.end());
    want.push_back({kAngleDraw, 0x702, 10, 15, 30, 0, 0, 0});
    want.push_back({kEmptyHook, 0xFFFFFFFFu});
    // Argument registers that a call does not set hold leftovers, so they are zeroed before
    // comparing. The angle draw and the grids keep theirs, as their arguments are under test.
    for (auto& d : log)
      if (d.addr != kAngleDraw && d.addr != kTileGrid) d.a1 = d.a2 = d.a3 = 0;
    for (auto& d : log)
      if (d.addr == kClearOverlay) d.a0 = 0;
    EXPECT_EQ(log, want);
    EXPECT_EQ(peek16(kHitIds), 0xFFFF);
    EXPECT_EQ(s16(peek16(kDrawnModelEnd)), -1);
    EXPECT_EQ(peek16(kViewMarker), 0);
    EXPECT_EQ(peek32(kFrameClock), 0xFFF0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(RecordPassTest, SceneRoutinesShapeTheListsAndTheCentredModel) {
  slots(kSceneA, kNone, kNone, kNone);
  // The pass sets the list pointer, kDrawPassWord and the marker before calling the routine, so
  // the routine's changes last: clearing the word cancels the centred model, and the marker stays
  // 2.
  stub(kSceneA, [](u32) {
    // The scene routine appends a hit id as the program's scene routines do
    // (written here without the routine's own charge, which is its own).
    const u32 p = g::rd32(kHitIdPtr);
    g::wr16(p, 0x321);
    g::wr32(kHitIdPtr, p + 2);
    g::wr32(kDrawPassWord, 0);
    g::wr16(kViewMarker, 2);
  });
  poke16(kPause, 1);
  pass();
  EXPECT_EQ(hit_ids(), std::vector<u16>{0x321});
  // The end mark is written through the advanced pointer, hence one halfword after the appended
  // id.
  EXPECT_EQ(peek16(kHitIds + 2), 0xFFFF);
  EXPECT_TRUE(of(kAngleDraw).empty());
  EXPECT_EQ(peek16(kViewMarker), 2);
  EXPECT_EQ(peek32(kFrameClock), 7u);  // paused: the clock stands
}

// The centred model is the choice block's entry at the record's index, read
// from the copy taken at the start of the pass; a negative entry draws none.
TEST_F(RecordPassTest, CentredModelByChoiceIndex) {
  // Index 4 reaches the halfword that the pass copies on its own after two words.
  for (const auto& [index, model] : std::vector<std::pair<s16, s32>>{{0, 0x700}, {1, 0x701}, {3, -1}, {4, 0x704}}) {
    SCOPED_TRACE(index);
    SetUp();
    poke16(kRec + PR_BLOCK_56, u16(index));
    pass();
    const std::vector<drawn> drawn_models = of(kAngleDraw);
    if (model < 0) {
      EXPECT_TRUE(drawn_models.empty());
    } else {
      EXPECT_EQ(drawn_models, (std::vector<drawn>{{kAngleDraw, u32(model), 10, 15, 30, 0, 0, 0}}));
    }
    TearDown();
  }
  // The loop has torn down its last case, so this leaves a fixture for the framework's final
  // TearDown.
  SetUp();
}

class HitSearchTest : public SceneTest {
 protected:
  static constexpr u32 kStart = 0x80630000u, kVec = 0x80630010u, kResult = 0x80630020u;
  std::map<u32, std::pair<u32, s32>> hits;  // model -> (code, distance)
  std::vector<std::pair<u32, u32>> tested;  // model, position address
  void SetUp() override {
    SceneTest::SetUp();
    hits.clear();
    tested.clear();
    // Answers each ray test from `hits`. The fifth and sixth arguments lie on the stack at +16 and
    // +20: the vector and the address of a four-word candidate. The first three words are derived
    // from the model, so the final result shows whose candidate was kept; the fourth is the
    // distance.
    stub(kModelRayTest, [this](u32) {
      const u32 sp = g::r(g::SP), m = g::r(g::A0);
      EXPECT_EQ(g::r(g::A3), kStart);
      EXPECT_EQ(g::rd32(sp + 16), kVec);
      tested.push_back({m, g::r(g::A1)});
      const u32 cand = g::rd32(sp + 20);
      u32 code = 0;
      if (auto it = hits.find(m); it != hits.end()) {
        code = it->second.first;
        g::wr32(cand, m);
        g::wr32(cand + 4, m + 1);
        g::wr32(cand + 8, m + 2);
        g::wr32(cand + 12, u32(it->second.second));
      } else {
        g::wr32(cand + 12, 0);
      }
      g::r(g::V0, code);
    });
    // The filler proves that the zeros expected after a search without hits are written by the
    // search.
    for (u32 k = 0; k < 16; k += 4) poke32(kResult + k, 0xCCCCCCCC);
  }
  // The two lists end differently: ids with a 0xFFFF halfword, drawn models with 0x8000 at +18 of
  // a 32-byte entry.
  void lists(std::vector<u16> ids, std::vector<u16> models) {
    for (size_t i = 0; i < ids.size(); ++i) poke16(kHitIds + 2 * u32(i), ids[i]);
    poke16(kHitIds + 2 * u32(ids.size()), 0xFFFF);
    for (size_t i = 0; i < models.size(); ++i) poke16(kDrawnModels + 32 * u32(i) + 18, models[i]);
    poke16(kDrawnModels + 32 * u32(models.size()) + 18, 0x8000);
    // A meaningless pointer shows that the search restarts from kHitIds by itself.
    poke32(kHitIdPtr, 0x12345678);
  }
  // EXPECT is used because ASSERT cannot appear in a function that returns a value.
  u32 search() {
    g::r(g::A0, kStart);
    g::r(g::A1, kVec);
    g::r(g::A2, kResult);
    EXPECT_TRUE(run(0x80094EE0u));
    return g::r(g::V0);
  }
  std::vector<u32> result() {
    return {peek32(kResult), peek32(kResult + 4), peek32(kResult + 8), peek32(kResult + 12)};
  }
};

TEST_F(HitSearchTest, KeepsTheNearestHitAndItsCode) {
  struct hit_case {
    const char* name;
    std::vector<u16> ids, models;
    std::map<u32, std::pair<u32, s32>> hits;
    u32 v0;
    std::vector<u32> result;
  };
  // A later candidate replaces the kept one only when strictly nearer: 400 against 400 keeps the
  // hit id, 399 wins. A code counts by its low half, so 0x8000 is a hit while 0x10000 is a miss
  // even at distance 1.
  const std::vector<hit_case> cases = {
      {"empty lists", {}, {}, {}, 0, {0, 0, 0, 0}},
      {"no hit", {5, 6}, {7}, {}, 0, {0, 0, 0, 0}},
      {"nearest wins",
       {5, 6},
       {7},
       {{5, {0x18001, 900}}, {6, {0x8000, 300}}, {7, {0x8002, 400}}},
       0x8000,
       {6, 7, 8, 300}},
      {"equal: hit-id list first", {5}, {7}, {{5, {0x8005, 400}}, {7, {0x8007, 400}}}, 0x8005, {5, 6, 7, 400}},
      {"drawn model nearer", {5}, {7, 9}, {{5, {0x8005, 400}}, {9, {0x8009, 399}}}, 0x8009, {9, 10, 11, 399}},
      {"zero low half does not count", {5}, {}, {{5, {0x10000, 1}}}, 0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    hits = c.hits;
    lists(c.ids, c.models);
    EXPECT_EQ(search(), c.v0);
    EXPECT_EQ(result(), c.result);
    // A hit does not stop the search; every entry is still tested once.
    EXPECT_EQ(tested.size(), c.ids.size() + c.models.size());
    // The pointer finishes on the end mark, so two ids leave it at kHitIds + 4.
    EXPECT_EQ(peek32(kHitIdPtr), kHitIds + 2 * u32(c.ids.size()));
    TearDown();
  }
}

TEST_F(HitSearchTest, PlacementsOfBothLists) {
  lists({0x8123 & 0x7FFF}, {0x222});
  search();
  // Hit ids share the one position at kFixedPos, while a drawn model is tested at the position in
  // its own entry, at +20.
  EXPECT_EQ(tested, (std::vector<std::pair<u32, u32>>{{0x123, kFixedPos}, {0x222, kDrawnModels + 20}}));
}

TEST_F(HitSearchTest, ListsWithoutEndMarksStopAtTheirRoom) {
  for (u32 p = kHitIds; p <= kHitIdLast; p += 2) poke16(p, 0x10);
  for (u32 r = kDrawnModels; r <= kDrawnModelLast; r += 32) poke16(r + 18, 0x20);
  // This halfword just past the last id is not an end mark either, so reading one slot too far
  // would add a test to the count.
  poke16(kHitIdLast + 2, 0x30);
  search();
  EXPECT_EQ(tested.size(), 152u + 100u);
}

class ViewStateTest : public SceneTest {};

TEST_F(ViewStateTest, SaveOnlyAfterTheViewRoutineRestoreOnlyASavedOne) {
  constexpr u32 kSaved = 0x80640000u;
  struct state_case {
    u32 routine;
    s16 marker, record_marker;
    bool called;
    u16 record_after;
  };
  // 0x800950A8 saves only when the view marker is 2 and otherwise zeroes the record's marker, even
  // one already at 2. 0x800950D8 looks at the record's marker alone and leaves it unchanged; 0x200
  // shows that the whole halfword is compared.
  for (const auto& c : std::vector<state_case>{{0x800950A8u, 2, 0x55, true, 0x55},
                                               {0x800950A8u, 0, 0x55, false, 0},
                                               {0x800950A8u, 1, 2, false, 0},
                                               {0x800950D8u, 0, 2, true, 2},
                                               {0x800950D8u, 2, 1, false, 1},
                                               {0x800950D8u, 2, -1, false, 0xFFFF},
                                               {0x800950D8u, 2, 0x200, false, 0x200}}) {
    SetUp();
    logged(kSaveBlock);
    logged(kRestoreBlock);
    poke16(kViewMarker, u16(c.marker));
    poke16(kSaved, u16(c.record_marker));
    // This neighbour must survive, which shows that clearing the marker touches one halfword only.
    poke16(kSaved + 2, 0x7777);
    g::r(g::A0, kSaved);
    ASSERT_TRUE(run(c.routine));
    const u32 callee = c.routine == 0x800950A8u ? kSaveBlock : kRestoreBlock;
    EXPECT_EQ(log.size(), c.called ? 1u : 0u) << std::hex << c.routine << " " << c.marker;
    if (c.called) {
      EXPECT_EQ(log[0], (drawn{callee, kSaved}));
    }
    EXPECT_EQ(peek16(kSaved), c.record_after);
    EXPECT_EQ(peek16(kSaved + 2), 0x7777);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
