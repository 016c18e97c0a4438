// The model-draw builders: the exact packet words each one appends to the
// draw queue (register prefix, matrix, position relative to the view origin,
// products, model word), the scratch slot counter's bounds, the model cost
// total, the fixed area of a closed queue, the commit with the packet's end,
// and the stack frames of the angle forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guest/model_draw/model_draw.h"
#include "guest/testing/routine_test.h"

using namespace model_draw;
using Words = std::vector<u16>;

namespace {

// The first four arguments travel in a0-a3 but still own 16 reserved bytes of the caller's stack,
// so the fifth lies at offset 16, the sixth at 20 and so on.
constexpr u32 kCallerArgs = 0x803F0000u + 16;  // the caller's fifth argument (stack top + 16)
constexpr u32 kMatrix = 0x80100000u;           // the caller's nine halfwords
constexpr u32 kPosition = 0x80100040u;         // the caller's three words
constexpr u32 kList = 0x80100080u;
// Starting 0x40 bytes into the queue leaves room below the packet for the guard words that the
// packet test places at kW - 8 and kW - 4.
constexpr u32 kW = render3d::kQueueStart + 0x40;  // the queue write pointer
using render3d::kScratchPacket;

// All nine elements differ and some have the sign bit set, so a swapped, transposed or altered
// element shows up in the compared packet words.
constexpr u16 kM[9] = {0x4000, 0x0123, 0xFEDC, 0x8001, 0x7FFF, 0x0001, 0xC000, 0x1111, 0x2222};
constexpr u16 kAngleM[9] = {0x0A01, 0xF502, 0x0A03, 0x0A04, 0x8A05, 0x0A06, 0x0A07, 0x0A08, 0xFA09};
constexpr u32 kOrigin[3] = {0x00001000u, 0xFFFFFFE0u, 0x12345678u};
// The second difference borrows through zero and the third is negative, which exercises full
// 32-bit wraparound before the result is split into halfwords.
constexpr u32 kPos[3] = {0x00011234u, 0x00000010u, 0x12345600u};
// kPos - kOrigin: 0x00010234, 0x00000030, 0xFFFFFF88.

constexpr u16 kModel = 0x0D93, kModel2 = 0x0456;
// The two costs differ so that a pair packet shows whose cost counts: its cases expect kCost
// alone, and kCost2 must not reach the total.
constexpr u16 kCost = 0x0102, kCost2 = 0x7777;
constexpr u16 kTotal = 0xFFFE;  // the total before the call; wraps

// Words 0-33 of the common packet for matrix m and slot s.
Words head(const u16 (&m)[9], u16 s) {
  // The matrix fills words 2-10 and the relative position words 13-18, high halfword first:
  // 0x00010234 becomes 0x0001, 0x0234. The slot number appears twice, as words 25 and 30.
  Words w = {0x004A, 0x0053};
  w.insert(w.end(), m, m + 9);
  w.insert(w.end(), {0x0057, 0x003D, 0x0001, 0x0234, 0x0000, 0x0030, 0xFFFF, 0xFF88});
  w.insert(w.end(), {0x0814, 0x8000, 0x0053, 0xFFFF, 0x003F, 0x1014, s, 0x0054, 0xFFFF, 0x003D});
  w.insert(w.end(), {0x0004, s, 0x0053, 0xFFFF, 0x0054});
  return w;
}
// The first list is taken by value, so common, angled and offs can be reused in many cases without
// being changed.
Words cat(Words a, const Words& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Fixture for one builder call. SetUp gives a known queue, slot counter, cost table and total;
// args places the arguments; words_at and committed read back what was written and where the
// builder said it ends. The commit and the angle rotation are stubs, so the packet stays at kW for
// comparison.
class BuildersTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // With no action of its own, this stub records the call and leaves the write pointer alone,
    // which lets the tests tell the builder's work from the commit's.
    stub(kCommit);
    // The stub reads angle_matrix when it is called, not when it is installed, so a test may fill
    // the matrix after SetUp. It writes nine halfwords to the address in a3.
    stub(kSelectedRotation, [this](u32) {
      for (u32 i = 0; i < 9; ++i) g::wr16(g::r(g::A3) + 2 * i, angle_matrix[i]);
    });
    for (u32 i = 0; i < 9; ++i) poke16(kMatrix + 2 * i, kM[i]);
    for (u32 k = 0; k < 3; ++k) {
      poke32(kCameraOrigin + 4 * k, kOrigin[k]);
      poke32(kPosition + 4 * k, kPos[k]);
    }
    // Costs are halfwords indexed by model number, hence the factor of 2. Models 0 and 0x123 get
    // costs of their own for the list cases.
    rom16(kModelValues + 2 * kModel, kCost);
    rom16(kModelValues + 2 * kModel2, kCost2);
    rom16(kModelValues, 0x0030);  // model 0
    rom16(kModelValues + 2 * 0x123, 0x0500);
    open_queue(kW, 7);
    poke16(kModelSum, kTotal);
    // Each s-register gets a distinct pattern, so the tests can check both that it is restored and
    // in which stack word it was saved.
    for (int i = 0; i < 8; ++i) g::r(g::S0 + i, 0x5A000000u + u32(i));
  }
  // Mode 1 is the open queue; the closed-queue test passes other values. Tests call this after
  // SetUp to replace the default slot 7.
  void open_queue(u32 wp, u16 slot, s16 mode = 1) {
    poke16(render3d::kQueueMode, u16(mode));
    poke32(render3d::kWritePointer, wp);
    poke16(kMatrixSlot, slot);
  }
  // a0, a1, ... in registers and the caller's stack.
  void args(const std::vector<u32>& a) {
    for (size_t i = 0; i < a.size(); ++i) {
      if (i < 4)
        g::r(g::A0 + int(i), a[i]);
      else
        poke32(kCallerArgs + 4 * u32(i - 4), a[i]);
    }
  }
  Words words_at(u32 at, size_t n) {
    Words w;
    for (size_t i = 0; i < n; ++i) w.push_back(peek16(at + 2 * u32(i)));
    return w;
  }
  // The commit's argument: the packet's end.
  u32 committed() const {
    // Returns the first commit's argument, or 0 when the builder never committed, a value that no
    // expected packet end equals.
    for (const auto& c : calls())
      if (c.addr == kCommit) return c.a[0];
    return 0;
  }

  u16 angle_matrix[9] = {};
};

// One row of the packet table: the arguments in call order, the words expected at kW, and the
// figures needed to check the total and the stack frame.
struct Case {
  std::string name;
  u32 routine;
  std::vector<u32> args;
  Words packet;  // for slot 7
  u16 cost;      // added to the total
  u32 frame;     // the angle forms' frame, 0 for the others
};

// A position given either way, a matrix given either way, angles whose
// words carry high bits, operands wider than 16 bits.
constexpr u32 kAngleWords[3] = {0x00011234u, 0xFFFF8000u, 0x0001C000u};
// Only the low halfword of each angle word counts, sign-extended: 0x00011234 gives 0x1234,
// 0xFFFF8000 gives -32768 and 0x0001C000 gives -16384.
constexpr s32 kAngles[3] = {0x1234, -32768, -16384};

std::vector<Case> builder_cases() {
  const Words common = head(kM, 7), angled = head(kAngleM, 7);
  // The slot is written twice after the model number. With the 34 common words this makes the
  // plain packet 38 words, or 76 bytes.
  const Words model = {0x8003, kModel, 7, 7};
  const u32 px = kPos[0], py = kPos[1], pz = kPos[2];
  const u32 a5 = kAngleWords[0], a6 = kAngleWords[1], a7 = kAngleWords[2];
  // These are also the words expected from the wide operand 0x0001000F, which is cut to its low
  // halfword 0x000F.
  const Words offs = {0x4201, 0x000F, 0x4301, 0x060E};
  const Words offs6 = {0x4201, 0x000F, 0x4301, 0x060E, 0x4601, 0x007F};
  // Each list model gets its own four-word group after a single shared transform, and two 0xC000
  // words close the packet. The middle model is 0, which must be drawn and not taken as the end.
  const Words list_tail = {0x8003, kModel, 7, 7, 0x8003, 0, 7, 7, 0x8003, 0x0123, 7, 7, 0xC000, 0xC000};
  // Every model drawn from the list is charged: 0x0102 + 0x0030 + 0x0500 = 0x0632.
  const u16 list_cost = u16(kCost + 0x30 + 0x500);
  // In the pair packets the second weight is 0x4000 minus the first, kept to 16 bits: 0x4001 gives
  // 0xFFFF, 0x2000 gives 0x2000 and 0x5000 gives 0xF000.
  return {
      {"values", 0x80004300u, {kModel, px, py, pz, kMatrix}, cat(common, model), kCost, 0},
      {"pointers", 0x8000453Cu, {kModel, kPosition, kMatrix}, cat(common, model), kCost, 0},
      {"angles", 0x800047A8u, {kModel, px, py, pz, a5, a6, a7}, cat(angled, model), kCost, 64},

      {"offsets values",
       0x80004A24u,
       {kModel, px, py, pz, kMatrix, 0x00012345u, 0xFFFFFFFFu},
       cat(cat({0x4201, 0x2345, 0x4301, 0xFFFF}, common), {0x8203, kModel, 7, 7}),
       kCost,
       0},
      {"offsets pointers",
       0x80004C90u,
       {kModel, kPosition, kMatrix, 0x0001000Fu, 0x060E},
       cat(cat(offs, common), {0x8203, kModel, 7, 7}),
       kCost,
       0},
      {"offsets angles",
       0x80004F28u,
       {kModel, px, py, pz, a5, a6, a7, 0, 1},
       cat(cat({0x4201, 0, 0x4301, 1}, angled), {0x8203, kModel, 7, 7}),
       kCost,
       72},

      {"pair values",
       0x800051E4u,
       {kModel, kModel2, px, py, pz, kMatrix, 0x4001},
       cat(cat({0x4401, 0x4001, 0x4501, 0xFFFF}, common), {0x8104, kModel, kModel2, 7, 7}),
       kCost,
       0},
      {"pair pointers",
       0x80005464u,
       {kModel, kModel2, kPosition, kMatrix, 0x00012000u},
       cat(cat({0x4401, 0x2000, 0x4501, 0x2000}, common), {0x8104, kModel, kModel2, 7, 7}),
       kCost,
       0},
      {"pair angles",
       0x80005710u,
       {kModel, kModel2, px, py, pz, a5, a6, a7, 0x5000},
       cat(cat({0x4401, 0x5000, 0x4501, 0xF000}, angled), {0x8104, kModel, kModel2, 7, 7}),
       kCost,
       72},

      {"scaled values",
       0x800059DCu,
       {kModel, px, py, pz, kMatrix, 0x2000},
       cat(cat({0x4401, 0x2000}, common), {0x8083, kModel, 7, 7}),
       kCost,
       0},
      {"scaled pointers",
       0x80006064u,
       {kModel, kPosition, kMatrix, 0xFFFFFFFFu},
       cat(cat({0x4401, 0xFFFF}, common), {0x8083, kModel, 7, 7}),
       kCost,
       0},
      {"scaled angles",
       0x800062E4u,
       {kModel, px, py, pz, a5, a6, a7, 0x00016000u},
       cat(cat({0x4401, 0x6000}, angled), {0x8083, kModel, 7, 7}),
       kCost,
       64},

      {"offsets and register 6 values",
       0x80006580u,
       {kModel, px, py, pz, kMatrix, 15, 0x060E},
       cat(cat(offs6, common), {0x8C03, kModel, 7, 7}),
       kCost,
       0},
      {"offsets and register 6 pointers",
       0x80006804u,
       {kModel, kPosition, kMatrix, 15, 0x060E},
       cat(cat(offs6, common), {0x8C03, kModel, 7, 7}),
       kCost,
       0},
      {"offsets and register 6 angles",
       0x80006AB4u,
       {kModel, px, py, pz, a5, a6, a7, 15, 0x060E},
       cat(cat(offs6, angled), {0x8C03, kModel, 7, 7}),
       kCost,
       72},

      {"register 6 7E values",
       0x80006D88u,
       {kModel, px, py, pz, kMatrix},
       cat(cat({0x4601, 0x007E}, common), {0x8803, kModel, 7, 7}),
       kCost,
       0},
      {"register 6 7E pointers",
       0x80006FDCu,
       {kModel, kPosition, kMatrix},
       cat(cat({0x4601, 0x007E}, common), {0x8803, kModel, 7, 7}),
       kCost,
       0},
      {"register 6 7E angles",
       0x80007260u,
       {kModel, px, py, pz, a5, a6, a7},
       cat(cat({0x4601, 0x007E}, angled), {0x8803, kModel, 7, 7}),
       kCost,
       64},
      {"register 6 7D values",
       0x800074F4u,
       {kModel, px, py, pz, kMatrix},
       cat(cat({0x4601, 0x007D}, common), {0x8803, kModel, 7, 7}),
       kCost,
       0},
      {"register 6 7D pointers",
       0x80007748u,
       {kModel, kPosition, kMatrix},
       cat(cat({0x4601, 0x007D}, common), {0x8803, kModel, 7, 7}),
       kCost,
       0},
      {"register 6 7D angles",
       0x800079CCu,
       {kModel, px, py, pz, a5, a6, a7},
       cat(cat({0x4601, 0x007D}, angled), {0x8803, kModel, 7, 7}),
       kCost,
       64},

      {"list values", 0x80007C60u, {kList, px, py, pz, kMatrix}, cat(common, list_tail), list_cost, 0},
      {"list pointers", 0x80007ED8u, {kList, kPosition, kMatrix, 0xDEAD}, cat(common, list_tail), list_cost, 0},
      {"list angles", 0x80008180u, {kList, px, py, pz, a5, a6, a7}, cat(angled, list_tail), list_cost, 64},
  };
}

}  // namespace

TEST_F(BuildersTest, EachBuilderAppendsItsExactPacketAndCommitsItsEnd) {
  for (const Case& c : builder_cases()) {
    SCOPED_TRACE(c.name);
    // Every case needs the starting state again: the previous builder left the slot counter at 8
    // and the total raised, and both enter the expectations below.
    SetUp();
    std::copy(kAngleM, kAngleM + 9, angle_matrix);
    // The entry 0x8000 has bit 15 set and ends the list. The model after it must appear neither in
    // the packet nor in the total.
    const u16 list[] = {kModel, 0, 0x0123, 0x8000, 0x0456};
    for (u32 i = 0; i < 5; ++i) poke16(kList + 2 * i, list[i]);
    const u32 bytes = 2 * u32(c.packet.size());
    // The fill covers the packet and 8 guard bytes on either side, so a word written too early or
    // too late is caught by the four checks below.
    fill(kW - 8, bytes + 16, 0xA5);
    args(c.args);

    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(words_at(kW, c.packet.size()), c.packet);
    EXPECT_EQ(peek32(kW - 8), 0xA5A5A5A5u);
    EXPECT_EQ(peek32(kW - 4), 0xA5A5A5A5u);
    EXPECT_EQ(peek32(kW + bytes), 0xA5A5A5A5u);
    EXPECT_EQ(peek32(kW + bytes + 4), 0xA5A5A5A5u);
    EXPECT_EQ(peek16(kMatrixSlot), 8u);
    // The total is a halfword and wraps: 0xFFFE + 0x0102 leaves 0x0100.
    EXPECT_EQ(peek16(kModelSum), u16(kTotal + c.cost));
    EXPECT_EQ(peek32(render3d::kWritePointer), kW);  // only the commit moves it

    // Calls: the angle matrix into the frame first (angle forms), the commit last.
    const auto& cl = calls();
    ASSERT_EQ(cl.size(), c.frame ? 2u : 1u);
    EXPECT_EQ(cl.back().addr, kCommit);
    EXPECT_EQ(cl.back().a[0], kW + bytes);
    EXPECT_EQ(cl.back().sp, kStackTop - (c.frame ? c.frame : 24));
    if (c.frame) {
      EXPECT_EQ(cl[0].addr, kSelectedRotation);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(cl[0].a[k], u32(kAngles[k])) << k;
      // The matrix is built in the builder's own frame at sp + 16, just above the 16 bytes
      // reserved for the callee's register arguments.
      EXPECT_EQ(cl[0].a[3], cl[0].sp + 16);
      // The caller's s-registers saved from sp + 40 on, ra right after them.
      const u32 sp = cl[0].sp;
      // The number of saved s-registers decides where ra lies: six put it at sp + 64 in the
      // 72-byte frame, five at sp + 60 and four at sp + 56 in the 64-byte one.
      const u32 saved = (c.frame == 72 ? 6 : c.name == "scaled angles" ? 5 : 4);
      for (u32 i = 0; i < saved; ++i) EXPECT_EQ(peek32(sp + 40 + 4 * i), 0x5A000000u + i) << i;
      EXPECT_EQ(peek32(sp + 40 + 4 * saved), kHostSite + 8);
    }
    for (int i = 0; i < 8; ++i) EXPECT_EQ(g::r(g::S0 + i), 0x5A000000u + u32(i));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    EXPECT_EQ(g::r(g::RA), kHostSite + 8);
    TearDown();
  }
}

TEST_F(BuildersTest, AnEmptyListStillWritesTheTransformFlushesAndCommits) {
  for (u32 routine : {0x80007C60u, 0x80007ED8u}) {
    SetUp();
    // 0xFFFF in first place ends the list at once. What remains is the 34 common words and the two
    // closing words, 72 bytes; the slot is used up although no model is charged.
    poke16(kList, 0xFFFF);
    args(routine == 0x80007C60u ? std::vector<u32>{kList, kPos[0], kPos[1], kPos[2], kMatrix}
                                : std::vector<u32>{kList, kPosition, kMatrix});
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(words_at(kW, 36), cat(head(kM, 7), {0xC000, 0xC000}));
    EXPECT_EQ(committed(), kW + 72);
    EXPECT_EQ(peek16(kModelSum), kTotal);
    EXPECT_EQ(peek16(kMatrixSlot), 8u);
    TearDown();
  }
}

TEST_F(BuildersTest, TheSlotCounterGoesBackTo2At61WithoutAndAt60WithRegisterWords) {
  struct Case {
    u32 routine;
    std::vector<u32> args;
    u16 before, after;
  };
  const std::vector<u32> basic = {kModel, kPosition, kMatrix};
  const std::vector<u32> list = {kList, kPosition, kMatrix};
  const std::vector<u32> view = {kModel, 1, 2, 3, 0, 0, 0, 0x4000};
  // The counter is raised first and then compared as a signed halfword. A plain builder keeps 60
  // (59 + 1) and turns 61 into 2; one with register words before its transform already turns 60
  // into 2.
  const Case cases[] = {
      {0x8000453Cu, basic, 2, 3},
      {0x8000453Cu, basic, 59, 60},
      {0x8000453Cu, basic, 60, 2},
      {0x8000453Cu, basic, 61, 2},
      {0x8000453Cu, basic, 0, 1},
      {0x8000453Cu, basic, 0x7FFF, 0x8000},  // a sum that reads negative is below the bound
      {0x80006FDCu, basic, 2, 3},
      {0x80006FDCu, basic, 58, 59},
      {0x80006FDCu, basic, 59, 2},
      {0x80006FDCu, basic, 60, 2},
      {0x80007ED8u, list, 59, 60},
      {0x80007ED8u, list, 60, 2},
      {0x80005C30u, view, 59, 2},
      {0x80005C30u, view, 60, 2},
      {0x80005E54u, view, 59, 60},
      {0x80005E54u, view, 60, 2},
  };
  for (const Case& c : cases) {
    SetUp();
    open_queue(kW, c.before);
    poke16(kList, kModel);
    poke16(kList + 2, 0xFFFF);
    args(c.args);
    ASSERT_TRUE(run(c.routine));
    const u32 end = committed();
    // The packet's last halfword names the slot the counter held.
    const u32 last_slot = end - (c.routine == 0x80007ED8u ? 6 : 2);
    // The packet must use the slot from before the increment. In a list packet the two closing
    // words follow the last slot, so it lies 6 bytes before the end and not 2.
    EXPECT_EQ(peek16(last_slot), c.before) << std::hex << c.routine << " " << c.before;
    EXPECT_EQ(peek16(kMatrixSlot), c.after) << std::hex << c.routine << " " << c.before;
    TearDown();
  }
}

TEST_F(BuildersTest, AClosedQueueSendsThePacketToTheFixedAreaWithoutReadingThePointer) {
  struct Case {
    u32 routine;
    std::vector<u32> args;
    u32 end;
    s16 mode;
  };
  // Each end less its packet's size gives the same start: 0x802CF9FC - 76 = 0x802CF9B0, and
  // 0x802CFA08 - 88 too. The modes show that only the whole halfword 1 opens the queue: 0x0101 and
  // -1 count as closed.
  const Case cases[] = {
      {0x80004300u, {kModel, kPos[0], kPos[1], kPos[2], kMatrix}, 0x802CF9FCu, 0},
      {0x80006804u, {kModel, kPosition, kMatrix, 15, 0x060E}, 0x802CFA08u, 2},
      {0x80005464u, {kModel, kModel2, kPosition, kMatrix, 0x4000}, 0x802CFA06u, -1},
      {0x80006D88u, {kModel, kPos[0], kPos[1], kPos[2], kMatrix}, 0x802CFA00u, 0x0101},
      {0x80005C30u, {kModel, 0, 0, 0, 0, 0, 0, 0x0800}, 0x802CF9ECu, 2},
      {0x80005E54u, {kModel, 0, 0, 0, 0, 0, 0}, 0x802CF9E8u, 0},
  };
  for (const Case& c : cases) {
    SetUp();
    open_queue(kW, 7, c.mode);
    fill(kW, 96, 0xA5);
    args(c.args);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(committed(), c.end) << std::hex << c.routine;
    EXPECT_EQ(peek32(kW), 0xA5A5A5A5u);
    EXPECT_EQ(peek16(kMatrixSlot), 8u);                 // still advanced ...
    EXPECT_EQ(peek16(kModelSum), u16(kTotal + kCost));  // ... and costed
    TearDown();
  }
}

TEST_F(BuildersTest, ModelsWithBit15ReadTheirCostBelowTheTable) {
  struct Case {
    u16 model;
    // The model number indexes the table as a signed halfword: 0xFFFE is -2, so its cost lies 4
    // bytes below model 0's, and 0x8000 lies 0x10000 bytes below.
    u32 cost_at;
  } cases[] = {{0xFFFE, 0xA8017FFCu}, {0x8000, 0xA8008000u}, {0, 0xA8018000u}};
  for (const auto& c : cases) {
    SetUp();
    rom16(c.cost_at, 0x0203);
    args({c.model, kPosition, kMatrix});
    ASSERT_TRUE(run(0x8000453Cu));
    // Byte 70 is word 35: 34 common words and the 0x8003 word come before the model number.
    EXPECT_EQ(peek16(kW + 70), c.model);  // written unchanged
    EXPECT_EQ(peek16(kModelSum), u16(kTotal + 0x0203)) << std::hex << c.model;
    TearDown();
  }
}

// The view-space builders load the angle matrix and the position straight
// into slot S; the view origin and matrix 84 play no part.
TEST_F(BuildersTest, ViewSpaceBuildersWriteTheShortPacket) {
  struct Case {
    u32 routine;
    std::vector<u32> args;
    u16 m[9];
    s32 angles[3];  // the angle halfwords, sign-extended, to the rotation
    Words packet;
  };
  // Both routines negate the depth, as in 0xFFFFFCFC to 0x00000304. Only 0x80005E54 also negates
  // the matrix's third row, as in 0x0E0F to 0xF1F1; 0x80005C30 writes that row as built.
  const Case cases[] = {
      // The frame end's model: scale prefix, depth 772 in front of the camera.
      {0x80005C30u,
       {kModel, 0x00012345u, 0xFFFFFC60u, 0xFFFFFCFCu, 0x00011111u, 0xFFFF8000u, 0x00012222u, 0x00010800u},
       {0x0A01, 0xF502, 0x0A03, 0x0A04, 0x8A05, 0x0A06, 0x0A07, 0x0A08, 0xFA09},
       {0x1111, -32768, 0x2222},
       {0x4401, 0x0800, 0x004A, 7,      0x0A01, 0xF502, 0x0A03, 0x0A04, 0x8A05, 0x0A06,
        0x0A07, 0x0A08, 0xFA09, 0x0057, 7,      0x0001, 0x2345, 0xFFFF, 0xFC60, 0x0000,
        0x0304, 0x0814, 0x8000, 7,      0xFFFF, 0x003F, 0x8083, kModel, 7,      7}},
      // The title's position; the third row negated (0x10000 - each element).
      {0x80005E54u,
       {kModel, 0, 0x00FFE000u, 0x00FE8000u, 0, 0x100, 0},
       {0x4000, 0, 0, 0, 0x4000, 0, 0, 0, 0x4000},
       {0, 0x100, 0},
       {0x004A, 7,      0x4000, 0,      0,      0,      0x4000, 0, 0x0000, 0x0000, 0xC000, 0x0057, 7, 0x0000,
        0x0000, 0x00FF, 0xE000, 0xFF01, 0x8000, 0x0814, 0x8000, 7, 0xFFFF, 0x003F, 0x8003, kModel, 7, 7}},
      // A matrix with no zero in the row, x to the left of the camera.
      {0x80005E54u,
       {kModel, 0xFFFF0010u, 0x00FFE000u, 0x00FE8000u, 0x0123, 0x100, 0xFFFFFF00u},
       {0x1203, 0xE405, 0x0607, 0xF809, 0x0A0B, 0xDC0D, 0x0E0F, 0xF011, 0x3213},
       {0x0123, 0x100, -256},
       {0x004A, 7,      0x1203, 0xE405, 0x0607, 0xF809, 0x0A0B, 0xDC0D, 0xF1F1, 0x0FEF, 0xCDED, 0x0057, 7, 0xFFFF,
        0x0010, 0x00FF, 0xE000, 0xFF01, 0x8000, 0x0814, 0x8000, 7,      0xFFFF, 0x003F, 0x8003, kModel, 7, 7}},
  };
  for (const Case& c : cases) {
    SetUp();
    std::copy(c.m, c.m + 9, angle_matrix);
    args(c.args);
    ASSERT_TRUE(run(c.routine));
    EXPECT_EQ(words_at(kW, c.packet.size()), c.packet) << std::hex << c.routine;
    EXPECT_EQ(committed(), kW + 2 * u32(c.packet.size()));
    EXPECT_EQ(peek16(kModelSum), u16(kTotal + kCost));
    EXPECT_EQ(calls()[0].sp, kStackTop - 64);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(calls()[0].a[k], u32(c.angles[k])) << k;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // The same arguments under another view origin give the same packet.
  SetUp();
  std::copy(kAngleM, kAngleM + 9, angle_matrix);
  args(cases[0].args);
  ASSERT_TRUE(run(0x80005C30u));
  const Words first = words_at(kW, 30);
  for (u32 k = 0; k < 3; ++k) poke32(kCameraOrigin + 4 * k, 0x01020304u * (k + 1));
  // The first run advanced the slot to 8, and the slot is part of the packet. Without this reset
  // the two packets would differ for a reason unrelated to the origin.
  open_queue(kW, 7);
  args(cases[0].args);
  ASSERT_TRUE(run(0x80005C30u));
  EXPECT_EQ(words_at(kW, 30), first);
}

TEST_F(BuildersTest, AnUnwindThroughTheAngleCallLeavesNoPacket) {
  // A guest return past the builder (as an error recovery does) passes
  // through: the builder writes nothing after the call it was in.
  stop_at(kSelectedRotation);
  fill(kW, 80, 0xA5);
  args({kModel, 1, 2, 3, 0, 0, 0});
  run(0x800047A8u);
  EXPECT_EQ(peek32(kW), 0xA5A5A5A5u);
  // The slot still being 7 shows that the counter advances only after the angle call returns.
  EXPECT_EQ(peek16(kMatrixSlot), 7u);
  EXPECT_EQ(called_addrs(), std::vector<u32>{kSelectedRotation});
}
