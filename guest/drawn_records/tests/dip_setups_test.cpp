// The DIP-switch set-ups: the two rescaling factors of each member, the
// model sequence chosen by switch bit 0x0040, and the steady handler
// installed before it runs once.
#include "guest/drawn_records/tests/drawn_test.h"

using namespace drawn_test;

namespace {
class DipSetupsTest : public DrawnTest {};

struct Member {
  u32 routine;
  s32 mul1, sh1;  // m0..m5; mul 0: unchanged
  s32 mul2, sh2;  // m6..m8
  u32 handler;
};
const Member kMembers[] = {
    {0x80085F1Cu, 21, 5, 0, 0, kSequenceDraw}, {0x80086020u, 21, 5, 0, 0, kFollower},
    {0x80086124u, 13, 6, 1, 2, kFollower},     {0x8008624Cu, 1, 2, 13, 4, kParentWatch},
    {0x80086344u, 3, 5, 1, 3, kFollower},      {0x8008643Cu, 3, 2, 3, 2, kFollower},
    {0x8008654Cu, 1, 1, 1, 1, kFollower},
};
s16 scaled(s16 x, s32 mul, s32 sh) { return mul == 0 ? x : s16((s32(x) * mul) >> sh); }
}  // namespace

TEST_F(DipSetupsTest, RescaleInstallAndRunTheSteadyHandler) {
  const mat9 m{16384, -1, 1, -3, 32767, -32768, -16384, 1000, -1};
  for (const auto& mb : kMembers) {
    SetUp();
    u32 handler_at_call = 0;
    mat9 seen{};
    stub(mb.handler, [&](u32) {
      handler_at_call = g::rd32(g::r(g::A0) + REC_HANDLER);
      for (u32 i = 0; i < 9; ++i) seen[i] = g::rds16(g::r(g::A0) + SEQ_MATRIX + 2 * i);
    });
    put_matrix(kRec + SEQ_MATRIX, m);
    poke16(kRec + SEQ_MATRIX - 2, 0x7777);
    poke16(kRec + SEQ_MATRIX + 18, 0x8888);
    poke32(kRec + SEQ_TABLE, 0x80123456u);
    handle(mb.routine);
    mat9 want;
    for (u32 i = 0; i < 9; ++i) want[i] = i < 6 ? scaled(m[i], mb.mul1, mb.sh1) : scaled(m[i], mb.mul2, mb.sh2);
    EXPECT_EQ(seen, want) << std::hex << mb.routine;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{mb.handler}));
    EXPECT_EQ(calls().at(0).a[0], kRec);
    EXPECT_EQ(handler_at_call, mb.handler);
    EXPECT_EQ(peek32(kRec + REC_HANDLER), mb.handler);
    EXPECT_EQ(peek16(kRec + SEQ_MATRIX - 2), 0x7777u);
    EXPECT_EQ(peek16(kRec + SEQ_MATRIX + 18), 0x8888u);
    EXPECT_EQ(peek32(kRec + SEQ_TABLE), 0x80123456u);
    EXPECT_EQ(reads_of(kDipSwitches), 0);  // read only for the one sequence
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(DipSetupsTest, SwitchBitChoosesTheModelSequence) {
  // The worked examples: 16384 -> 3328 and -16384 -> -4096; -1 stays -1.
  struct Case {
    u32 routine;
    u32 sequence;
    u32 dsw;
    u32 sequence_after;
  } cases[] = {
      {0x80086124u, kDipSeqDefault, 0x00FF, kDipSeqDefault},
      {0x80086124u, kDipSeqDefault, 0x00BF, kDipSeqAlternate},
      {0x80085F1Cu, kDipSeqDefault, 0x04BF, kDipSeqAlternate},
      {0x8008654Cu, kDipSeqAlternate, 0x0000, kDipSeqAlternate},
  };
  for (const auto& c : cases) {
    SetUp();
    for (const auto& mb : kMembers) stub(mb.handler);
    poke32(kRec + SEQ_TABLE, c.sequence);
    put_matrix(kRec + SEQ_MATRIX, {16384, -1, 0, 0, 0, 0, -16384, 0, 0});
    script_read(kDipSwitches, {c.dsw});
    handle(c.routine);
    EXPECT_EQ(peek32(kRec + SEQ_TABLE), c.sequence_after) << std::hex << c.routine << " " << c.dsw;
    EXPECT_EQ(reads_of(kDipSwitches), c.sequence == kDipSeqDefault ? 1 : 0);
    if (c.routine == 0x80086124u) {
      EXPECT_EQ(s16(peek16(kRec + SEQ_MATRIX)), 3328);
      EXPECT_EQ(s16(peek16(kRec + SEQ_MATRIX + 12)), -4096);
    }
    if (c.routine == 0x80085F1Cu) {
      EXPECT_EQ(s16(peek16(kRec + SEQ_MATRIX + 2)), -1);
    }
    TearDown();
  }
}

TEST_F(DipSetupsTest, TheRescalingIsChargedAsItsShiftsAndAdds) {
  // Every factor is formed by shifts and adds (no multiply): the path that
  // takes the alternate sequence runs every instruction of a member, 23 and
  // its rescaling: 7 an element for x 13 and x 21, 5 for x 3, 3 for a shift
  // alone, none for an element left unchanged.
  struct Count {
    u32 routine;
    s32 words;
  } counts[] = {
      {0x80085F1Cu, 23 + 6 * 7},         {0x80086020u, 23 + 6 * 7},         {0x80086124u, 23 + 6 * 7 + 3 * 3},
      {0x8008624Cu, 23 + 6 * 3 + 3 * 7}, {0x80086344u, 23 + 6 * 5 + 3 * 3}, {0x8008643Cu, 23 + 9 * 5},
      {0x8008654Cu, 23 + 9 * 3},
  };
  for (const auto& c : counts) {
    SetUp();
    for (const auto& mb : kMembers) stub(mb.handler);
    poke32(kRec + SEQ_TABLE, kDipSeqDefault);
    put_matrix(kRec + SEQ_MATRIX, {16384, -1, 3, -3, 32767, -32768, -16384, 1000, -1});
    script_read(kDipSwitches, {0x00BF});
    const u32 mults = kq_n_mults;
    g::r(g::A0, kRec);
    EXPECT_EQ(spent(c.routine), cost(c.words, 1)) << std::hex << c.routine;
    EXPECT_EQ(kq_n_mults, mults) << std::hex << c.routine;
    TearDown();
  }
}
