// Fixed scenes: the marker scene's two-phase grid walk, backdrop and sway
// set; the members' step order with their models, selectors and effect
// heights; the row scaling of the phase models; the scrolling floor; the
// segment column.
#include <gtest/gtest.h>

#include <utility>

#include "guest/scenes/tests/scene_test.h"

using namespace scenes;

namespace {

using step = std::pair<u32, u32>;  // routine, a0

// Shared set-up of the fixed scenes: the sine table's entry 0x4000, which serves as the cosine of
// 0, is one in Q14. Both the probe point at heading 0 and the sway of a record at rest depend on
// it.
class FixedScenesTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    sine(0x4000, 0x4000);
  }
  // Reduces the log to routine and first argument, so that a member's order of steps can be
  // compared without its positions and angles.
  std::vector<step> steps() const {
    std::vector<step> v;
    for (const auto& d : log) v.push_back({d.addr, d.a0});
    return v;
  }
  static void add(std::vector<step>& v, u32 addr, std::vector<u32> a0s) {
    for (u32 a : a0s) v.push_back({addr, a});
  }
};

// The marker scene takes no grid argument and reads its grid at this address, so the test data has
// to be written there.
constexpr u32 kMarkerGrid = 0x80142220u;
constexpr u32 kList = 0x80601000u;

TEST_F(FixedScenesTest, MarkerSceneDrawsGridBackdropSwayMarkersAndLastModel) {
  grid(kMarkerGrid, 0, 0, 0x10000, 0x10000, 8, 8, 1700, -1);
  // A cell's index is column x rows + row, so off(1, 0) is cell 8 and off(2, 0) cell 16. The first
  // 0 only moves the walk into its second phase; the next 0 ends it, and off(3, 0) is never
  // reached.
  sector(0, kList, 0, {off(1, 0), 0, off(2, 0), 0, off(3, 0)});
  view(0x8000, 0, -0x18000, 0);
  // The five sway records hold X, Y, Z and, at +12, the rate that is multiplied by the clock.
  // Records whose rate stays 0 rest at angle 0.
  for (u32 i = 0; i < 5; ++i) {
    poke32(0x80232BA4u + 16 * i, 100 * i);
    poke32(0x80232BA4u + 16 * i + 4, u32(-s32(i)));
    poke32(0x80232BA4u + 16 * i + 8, 7);
  }
  poke32(0x80232BA4u + 16 + 12, 0x10);  // record 1 sways
  poke32(kFrameClock, 0x100);
  // Record 1 stands at 0x100 x 0x10 = 0x1000. Its cosine entry, at 0x5000, is -3 and -3 / 4 must
  // give 0, where a plain arithmetic shift would give -1; its sine 0x2000 / 4 gives 0x800.
  sine(0x5000, -3);
  sine(0x1000, 0x2000);
  const u32 mults = kq_n_mults, divides = kq_n_divides;
  ASSERT_TRUE(run(0x80093310u));
  // The two drawn cells' indexes (column x rows) and the five sway records'
  // clock-by-rate products; the probe cell's two divisions by the cell sizes
  // and the first sway record's two by 5 (the others' by 4 are shifts).
  EXPECT_EQ(kq_n_mults - mults, 2u + 5u);
  EXPECT_EQ(kq_n_divides - divides, 2u + 2u);
  // The cells are drawn with models 90 below their hit ids, 1618 against 1708. The first sway
  // record divides by 5, 16384 / 5 = 3276; the resting ones after it divide by 4 and give 0x1000.
  std::vector<drawn> want = {packet(1618),
                             packet(1626),
                             packet(0x25D),
                             {kAngleDraw, 0x811, 0, 0, 7, 3276, 0, 0},
                             {kAngleDraw, 0x811, 100, u32(-1), 7, 0, 0, 0x800}};
  for (u32 i = 2; i < 5; ++i) want.push_back({kAngleDraw, 0x811, 100 * i, u32(-s32(i)), 7, 0x1000, 0, 0});
  want.push_back({kSelect, 4});
  for (u32 i = 0; i < 11; ++i) want.push_back({kMarker, 0x80232BF4u + 16 * i});
  want.push_back({kSelect, 2});
  want.push_back(packet(0x22E));
  // The marker and selector routines take one argument, so what the other argument registers
  // happen to hold at their calls is cleared before comparing.
  for (auto& d : log)
    if (d.addr == kMarker || d.addr == kSelect) d.a1 = d.a2 = d.a3 = 0;
  EXPECT_EQ(log, want);
  EXPECT_EQ(hit_ids(), (std::vector<u16>{1708, 1716}));
  EXPECT_EQ(selectors[3], 7u);  // the sway set draws with the selector found on entry
  EXPECT_EQ(peek32(0x802CEF3Cu), 2u);
}

TEST_F(FixedScenesTest, MarkerSceneWalkPhasesAndBackdrop) {
  struct walk_case {
    std::vector<u16> list;
    s32 view_z;
    size_t cells;
    u32 backdrop;
  };
  // Here the 0 is entry 56, already in the second phase, so it ends the walk and the ten entries
  // behind it stay undrawn.
  std::vector<u16> l56(56, off(0, 1)), l100(100, off(0, 1));
  l56.push_back(0);
  l56.insert(l56.end(), 10, off(0, 1));
  // A 0 as the 56th entry comes at k = 55, still in phase 1: passed over,
  // and the ten entries after it are visited up to the next 0.
  std::vector<u16> l55(55, off(0, 1));
  l55.push_back(0);
  l55.insert(l55.end(), 10, off(0, 1));
  l55.push_back(0);
  // A list of 100 entries stops at 80 visits, and {0, 0} still draws the probe cell. Column 127
  // lies outside the grid's 8 columns, which leaves just the backdrop and the last model. The
  // backdrop changes at view Z 0x30000 and again at 0x80000.
  const std::vector<walk_case> cases = {
      {l56, -0x20000, 56, 0x25D},
      {l55, -0x20000, 65, 0x25D},
      {l100, -0x20000, 80, 0x25D},
      {{0, 0}, -0x20000, 1, 0x25D},
      {{off(127, 0), 0}, 0x2FFFF, 0, 0x25D},
      {{off(127, 0), 0}, 0x30000, 0, 0x25E},
      {{off(127, 0), 0}, 0x7FFFF, 0, 0x25E},
      {{off(127, 0), 0}, 0x80000, 0, 0x25F},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.view_z);
    SetUp();
    // The grid starts 256 rows before Z 0 and has 512 rows, so that the probe row stays inside for
    // all the view depths tested.
    grid(kMarkerGrid, 0, -0x1000000, 0x10000, 0x10000, 8, 0x200, 1700, -1);
    sector(0, kList, 0, c.list);
    view(0x8000, 0, c.view_z, 0);
    ASSERT_TRUE(run(0x80093310u));
    const std::vector<u32> m = models(kPacketDraw);
    // Two packets follow the cells, the backdrop and then the closing model, so the backdrop's
    // index equals the number of cells.
    ASSERT_EQ(m.size(), c.cells + 2);
    EXPECT_EQ(m[c.cells], c.backdrop);
    TearDown();
  }
}

// The selector left behind is 2 after a closed marker run, 4 when the run is left open, and the
// fixture's 7 when the member makes no selector call.
struct member_case {
  u32 routine;
  std::vector<step> want;
  u32 selector_after;
};

TEST_F(FixedScenesTest, MembersRunTheirStepsInOrder) {
  std::vector<member_case> cases;
  auto sway = [](std::vector<step>& v, u32 builder, int n) { add(v, builder, std::vector<u32>(size_t(n), 0x813)); };
  // Mirrors marker_run: selector 4, the 16-byte marker records in table order, then selector 2
  // only when the run is closed.
  auto markers = [](std::vector<step>& v, u32 table, int n, bool close) {
    v.push_back({kSelect, 4});
    for (int i = 0; i < n; ++i) v.push_back({kMarker, table + 16u * u32(i)});
    if (close) v.push_back({kSelect, 2});
  };
  {
    std::vector<step> v;
    sway(v, kAngleDraw, 3);
    markers(v, 0x80232CD4u, 4, true);
    add(v, kPacketDraw, {0x807, 0x804, 0x80E});
    cases.push_back({0x8009388Cu, v, 2});
  }
  // These two members share sway set, marker table and phase model, and differ in the first fixed
  // model. At clock 0x100 the phase is 256 / 4 = 64, and 64 mod 15 = 4 gives 0x832 + 4 = 0x836.
  for (auto [routine, first] : {std::pair<u32, u32>{0x800939F0u, 0x808}, {0x80093C78u, 0x80A}}) {
    std::vector<step> v;
    sway(v, kScaledDraw, 4);
    markers(v, 0x80232D54u, 18, true);
    v.push_back({kRotYXZ, 0});
    v.push_back({kValueDraw, 0x836});
    add(v, kPacketDraw, {first, 0x80F, 0x804});
    cases.push_back({routine, v, 2});
  }
  cases.push_back(
      {0x80093F68u,
       {{kPacketDraw, 0x809}, {kPacketDraw, 0x810}, {kPacketDraw, 0x806}, {kRotYXZ, 0}, {kValueDraw, 0x854}},
       7});
  // The effect height is set before the particles are drawn. The particle pass is logged with the
  // same value because the height is still in A0.
  cases.push_back({0x80094048u,
                   {{kPacketDraw, 0x809},
                    {kPacketDraw, 0x810},
                    {kPacketDraw, 0x804},
                    {kRotYXZ, 0},
                    {kValueDraw, 0x854},
                    {kEffectHeight, 0xFFFECE00u},
                    {kParticlePass, 0xFFFECE00u}},
                   7});
  cases.push_back(
      {0x80094264u,
       {{kPacketDraw, 0x809}, {kPacketDraw, 0x810}, {kPacketDraw, 0x804}, {kRotYXZ, 0}, {kValueDraw, 0x836}},
       7});
  cases.push_back(
      {0x800943E8u, {{kPacketDraw, 0x80B}, {kPacketDraw, 0x810}, {kPacketDraw, 0x806}, {kAngleDraw, 0x836}}, 7});
  {
    std::vector<step> v = {{kTileGrid, 0x8014223Cu}, {kTileGrid, 0x80142258u}};
    markers(v, 0x80232B94u, 1, false);
    cases.push_back({0x800944C0u, v, 4});
  }
  // This member's phase model is drawn under selector 4 and the fixed model under 2. Its clock is
  // divided by 3: 256 / 3 = 85, and 85 mod 30 = 25 gives 0x850 + 25 = 0x869.
  cases.push_back(
      {0x80094544u, {{kSelect, 4}, {kRotYXZ, 0}, {kValueDraw, 0x869}, {kSelect, 2}, {kPacketDraw, 0x804}}, 2});
  cases.push_back(
      {0x80094740u,
       {{kAngleDraw, 0x854}, {kPacketDraw, 0x804}, {kEffectHeight, 0xFFFEC780u}, {kParticlePass, 0xFFFEC780u}},
       7});
  for (u32 r : {0x800947F8u, 0x8009489Cu, 0x80094940u})
    cases.push_back({r, {{kAngleDraw, 0x854}, {kPacketDraw, 0x804}}, 7});
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.routine);
    SetUp();
    logged(kTileGrid);
    poke32(kFrameClock, 0x100);
    // Marks in two kept registers; a member that uses them must restore them, just as it must
    // restore SP.
    g::r(g::S0, 0x50);
    g::r(g::S2, 0x52);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(steps(), c.want);
    EXPECT_EQ(peek32(0x802CEF3Cu), c.selector_after);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::S0), 0x50u);
    EXPECT_EQ(g::r(g::S2), 0x52u);
    // None of these members enters a model in the hit-id list, so its write pointer still stands
    // at the start.
    EXPECT_EQ(peek32(kHitIdPtr), kHitIds);
    TearDown();
  }
}

// What each member forms in the guest's multiplier and divider on one call
// (builders, markers and tile grids stubbed), by its steps: a sway record's
// clock times its rate is a product, its angles' divisions by 4 shifts; the
// phase's F / 4 a shift, its remainder and its F / 3 divisions; the row
// scaling by 1/2 shifts, by 85/100, 90/100 or 3/10 a product and a division
// per element (six); the floor's 853 x F a product; the column's H / 96000 a
// division, its H / 2 a shift.
TEST_F(FixedScenesTest, MembersMultiplyAndDivideAsTheirStepsGive) {
  struct count_case {
    u32 routine, mults, divides;
  };
  // The sums keep the steps apart: 4 + 6 is four sway products and six scaled elements, and 2 + 6
  // is the division by 3, its remainder and six scaled elements.
  const count_case cases[] = {
      {0x8009388Cu, 3, 0},     {0x800939F0u, 4, 1}, {0x80093C78u, 4 + 6, 1 + 6}, {0x80093F68u, 0, 1},
      {0x80094048u, 6, 1 + 6}, {0x80094264u, 0, 1}, {0x800943E8u, 0, 1},         {0x800944C0u, 0, 0},
      {0x80094544u, 6, 2 + 6}, {0x80094740u, 0, 1}, {0x800947F8u, 0, 1},         {0x8009489Cu, 0, 1},
      {0x80094940u, 0, 1},     {0x800949E4u, 1, 1}, {0x80094BF4u, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.routine);
    SetUp();
    logged(kTileGrid);
    poke32(kFrameClock, 0x100);
    // 200000 / 96000 = 2, so the column draws segments 1 to 4. The divide count must still be 1,
    // since the height is divided once and not per segment.
    poke32(kMoverPosition, 200000);
    g::r(g::A0, 0x80620000u);  // a scene draw record (only the column reads it)
    // The counters run on across cases, so each case compares the difference from its own start.
    const u32 mults = kq_n_mults, divides = kq_n_divides;
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(kq_n_mults - mults, c.mults);
    EXPECT_EQ(kq_n_divides - divides, c.divides);
    TearDown();
  }
}

TEST_F(FixedScenesTest, PhaseModelsAndTheirPlacement) {
  struct phase_case {
    u32 routine;
    u32 clock;
    u32 model, yaw;
    s32 x, z;
    std::vector<s16> rows;  // rows 0 and 2 after scaling
  };
  // The six halfwords of rows 0 and 2 as the stubbed turn writes them, expected unchanged where a
  // member does not scale.
  const std::vector<s16> built = {0x4000, -1, -16384, 3, 4, -3};
  // Clocks 59 and 60 straddle the wrap of the 15-step phase: 59 / 4 = 14 gives 0x840, 60 / 4 = 15
  // wraps to 0x832. Scaling truncates toward zero: half of -1 is 0 and half of -3 is -1, while
  // 16384 x 85 / 100 gives 13926.
  const std::vector<phase_case> cases = {
      {0x800939F0u, 59, 0x840, 0x1DDE, 0x79E00, 0x5AA00, {8192, 0, -8192, 1, 2, -1}},
      {0x800939F0u, 60, 0x832, 0x1DDE, 0x79E00, 0x5AA00, {8192, 0, -8192, 1, 2, -1}},
      {0x80093C78u, 65535, 0x835, 0xE39, -0x92E00, -0x13EC00, {13926, 0, -13926, 2, 3, -2}},
      {0x80093F68u, 119, 0x86D, 0x18E4, 0x128E00, 0x138800, built},
      {0x80094048u, 120, 0x850, 0x1C72, 0x64000, 0x2BC00, {14745, 0, -14745, 2, 3, -2}},
      {0x80094264u, 0, 0x832, 0xAAA, 0x5DC00, 0x83400, {8192, 0, -8192, 1, 2, -1}},
      {0x80094544u, 89, 0x86D, 0x2123, -14080, -47360, {4915, 0, -4915, 0, 1, 0}},
      {0x80094544u, 65535, 0x855, 0x2123, -14080, -47360, {4915, 0, -4915, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.routine << " " << c.clock);
    SetUp();
    std::vector<u32> yaw;
    // Stands in for the turn: it notes the yaw from A1 and writes a known matrix at the address in
    // A3, whose small odd values expose the rounding of the scaling that follows.
    stub(kRotYXZ, [&](u32) {
      yaw.push_back(g::r(g::A1));
      const u32 m = g::r(g::A3);
      const s16 v[9] = {0x4000, -1, -16384, 5, 6, 7, 3, 4, -3};
      for (u32 k = 0; k < 9; ++k) g::wr16(m + 2 * k, u16(v[k]));
    });
    std::vector<s16> rows;
    // The matrix is read during the call, through its address at SP + 16. Elements 3 and 5 belong
    // to the middle row, which the scaling must leave at 5 and 7.
    stub(kValueDraw, [&](u32) {
      const u32 sp = g::r(g::SP), m = g::rd32(sp + 16);
      EXPECT_EQ(g::r(g::A0), c.model);
      EXPECT_EQ(g::r(g::A1), u32(c.x));
      EXPECT_EQ(g::r(g::A2), 0u);
      EXPECT_EQ(g::r(g::A3), u32(c.z));
      for (u32 k : {0u, 1u, 2u, 6u, 7u, 8u}) rows.push_back(s16(g::rd16(m + 2 * k)));
      EXPECT_EQ(g::rd16(m + 6), 5);
      EXPECT_EQ(g::rd16(m + 10), 7);
    });
    poke32(kFrameClock, c.clock);
    ASSERT_TRUE(run(c.routine));
    // Comparing the whole list also proves that the member builds its turn exactly once.
    EXPECT_EQ(yaw, std::vector<u32>{c.yaw});
    EXPECT_EQ(rows, c.rows);
    TearDown();
  }
}

TEST_F(FixedScenesTest, PhaseModelsDrawnByAnglesUseTheirPlaces) {
  struct angles_case {
    u32 routine, model, yaw;
    s32 x, z;
  };
  // At clock 65535 the phase is 65535 / 4 = 16383, which leaves 3 both mod 15 and mod 30, hence
  // the base plus 3 in each row.
  for (const auto& c : std::vector<angles_case>{{0x800943E8u, 0x832 + 3, 0xE38, 0x16A800, 0xBB800},
                                                {0x80094740u, 0x853, 0x27D2, -145920, -266240},
                                                {0x800947F8u, 0x853, 0x2AAA, -142720, -355840},
                                                {0x8009489Cu, 0x853, 0x1111, 304640, -189440},
                                                {0x80094940u, 0x853, 0x0666, -51200, -291840}}) {
    SCOPED_TRACE(testing::Message() << std::hex << c.routine);
    SetUp();
    poke32(kFrameClock, 65535);
    ASSERT_TRUE(run(c.routine));
    // Stops the test before index 0 is read from an empty list.
    ASSERT_FALSE(of(kAngleDraw).empty());
    EXPECT_EQ(of(kAngleDraw)[0], (drawn{kAngleDraw, c.model, u32(c.x), 0, u32(c.z), 0, c.yaw, 0}));
    TearDown();
  }
}

TEST_F(FixedScenesTest, ScrollingFloorFollowsViewerAndClock) {
  struct floor_case {
    u32 clock;
    s32 vx, vz;
    u32 xs, zs;
    u32 ax00, ax01;
  };
  // View X and Z round down to 0x20000 steps, so -1 becomes -0x20000 and xs is -0xA0000. The
  // scroll wraps between the last two clocks: 853 x 153 = 130509, while 853 x 154 = 131362 passes
  // 0x20000 and leaves 290. At clock 32 tile (0, 1) turns by (9 - 64) & 0x7F = 73 steps of 0x200,
  // or 0x9200, passed sign-extended.
  for (const auto& c : std::vector<floor_case>{{0, 0x1FFFF, 0x20005, u32(-0x80000), 0xA0000, 0, 0x1200},
                                               {32, -1, 0, u32(-0xA0000), 0x80000 + 27296, 0xFFFF8000u, 0xFFFF9200u},
                                               {153, 0, 0, u32(-0x80000), 0x80000 + 130509, 0x6400, 0xFFFFAE00u},
                                               {154, 0, 0, u32(-0x80000), 0x80000 + 290, 0x6800, 0xFFFFAA00u}}) {
    SCOPED_TRACE(c.clock);
    SetUp();
    view(c.vx, 0, c.vz, 0x8765);
    poke32(kFrameClock, c.clock);
    ASSERT_TRUE(run(0x800949E4u));
    const u32 phase = 0x850 + (c.clock / 4) % 30;
    // Two fixed models, the selector, 8 x 8 tiles and the closing selector make 68 calls, so tile
    // (i, j) is found at log[3 + 8 * i + j].
    ASSERT_EQ(log.size(), 2u + 1 + 64 + 1);
    EXPECT_EQ(log[0], packet(phase));
    EXPECT_EQ(log[1], packet(0x806));
    EXPECT_EQ(log[2], (drawn{kSelect, 4}));
    EXPECT_EQ(log[3], (drawn{kScaledDraw, 0x88C, c.xs, u32(-80000), c.zs, c.ax00, 0xFFFF8765u, 0, 0x2000}));
    EXPECT_EQ(log[4], (drawn{kScaledDraw, 0x88D, c.xs + 0x20000, u32(-80000), c.zs, c.ax01, 0xFFFF8765u, 0, 0x2000}));
    EXPECT_EQ(log[3 + 9].a0, 0x88Cu);  // row 1, column 1
    EXPECT_EQ(log[3 + 9].a3, c.zs - 0x20000);
    EXPECT_EQ(log[3 + 63].a1, c.xs + 7 * 0x20000);
    EXPECT_EQ(log[3 + 63].a3, c.zs - 7 * 0x20000);
    EXPECT_EQ(log.back(), (drawn{kSelect, 2}));
    TearDown();
  }
}

TEST_F(FixedScenesTest, SegmentColumnFollowsTheSceneHeight) {
  constexpr u32 kRec = 0x80620000u;
  struct column_case {
    s32 h;
    std::vector<u32> segments;
    s32 backdrop_y;
  };
  // With n = H / 96000 truncated toward zero, segments run from max(n - 1, 0) up to but not
  // including min(n + 3, 11). So -95999 still counts as n = 0, -96000 leaves two segments, and
  // 1152000 gives n = 12 and an empty range. The backdrop lies at 1000 + 50 - H / 2, and -3 / 2 =
  // -1 makes that 1051.
  const std::vector<column_case> cases = {
      {0, {0, 1, 2}, 1000 + 50},
      {96000, {0, 1, 2, 3}, 1050 - 48000},
      {191999, {0, 1, 2, 3}, 1050 - 95999},
      {192000, {1, 2, 3, 4}, 1050 - 96000},
      {768000, {7, 8, 9, 10}, 1050 - 384000},
      {864000, {8, 9, 10}, 1050 - 432000},  // n + 3 = 11, then 12
      {960000, {9, 10}, 1050 - 480000},
      {1056000, {10}, 1050 - 528000},
      {1152000, {}, 1050 - 576000},
      {-95999, {0, 1, 2}, 1050 + 47999},
      {-96000, {0, 1}, 1050 + 48000},
      {-288000, {}, 1050 + 144000},
      {-3, {0, 1, 2}, 1051},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.h);
    SetUp();
    poke32(kRec + PR_BLOCK_60, 1000);
    view(77, 50, 99, 0);
    poke32(kMoverPosition, u32(c.h));
    // Starts non-zero so that the check after the run shows the scene clears it.
    poke32(kDrawPassWord, 1);
    poke32(kFrameClock, 0x3F);
    g::r(g::A0, kRec);
    ASSERT_TRUE(run(0x80094BF4u));
    std::vector<drawn> want = {packet(0x79F)};
    // Segments are drawn at minus the full scene height, whereas the backdrop moves by only half
    // of it.
    for (u32 k : c.segments) want.push_back({kValueDraw, 0x230 + k, 0, u32(-c.h), 0, kFixedMatrix});
    want.push_back({kAngleDraw, 0x801, 77, u32(c.backdrop_y), 99, 0, 0, 0});
    want.push_back(packet(0x796));
    EXPECT_EQ(log, want);
    EXPECT_EQ(hit_ids(), std::vector<u16>{0x79F});
    EXPECT_EQ(peek32(kDrawPassWord), 0u);
    TearDown();
  }
}

TEST_F(FixedScenesTest, SegmentColumnBlinksUnlessPaused) {
  struct blink_case {
    u32 clock;
    s16 pause;
    u32 model;
  };
  // Bit 0x40 of the clock switches the form every 64 frames: 63 gives 0x796, 64 gives 0x795 and
  // 128 is back at 0x796. Any non-zero pause value, -1 included, holds 0x795 even at clock 0,
  // where the bit is clear.
  for (const auto& c : std::vector<blink_case>{
           {0, 0, 0x796}, {63, 0, 0x796}, {64, 0, 0x795}, {128, 0, 0x796}, {0, 1, 0x795}, {0, -1, 0x795}}) {
    SetUp();
    poke32(kFrameClock, c.clock);
    poke16(kPause, u16(c.pause));
    g::r(g::A0, 0x80620000u);
    ASSERT_TRUE(run(0x80094BF4u));
    EXPECT_EQ(log.back(), packet(c.model)) << c.clock << " " << c.pause;
    TearDown();
  }
}

}  // namespace
