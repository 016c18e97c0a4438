#include <utility>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/link_control/link_control.h"

namespace {

using namespace link_control;

class FadesAndTablesTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    fill(0x8033A764u, 12, 0xB9);
    for (u32 k = 0; k < 3; ++k) poke8(0x80135AC0u + k, u8(0x6C + k));
    for (u32 k = 0; k < 16; ++k) poke32(0x80240CA4u + 4 * k, 0x00100000u * k + 0x77);
    poke32(kLocalIndex, 1);
  }
};

TEST_F(FadesAndTablesTest, EncodersWriteTheirMessages) {
  poke16(block(6) + 130, 0x8765);
  poke16(block(6) + 308, 0x4321);
  EXPECT_EQ(encode(0x800B1CC4u, block(6)), (std::vector<u8>{0x67, 0x87, 0x65, 0x43, 0x21}));
  poke32(kArgs, 0x02ABCDEFu);  // the flag bit does not travel
  poke8(kArgs + 4, 200);
  poke8(kArgs + 5, 30);
  EXPECT_EQ(encode(0x800B1DA0u), (std::vector<u8>{0x68, 0xAB, 0xCD, 0xEF, 200}));
  EXPECT_EQ(encode(0x800B1E5Cu), (std::vector<u8>{0x69, 0xAB, 0xCD, 0xEF, 200}));
  EXPECT_EQ(encode(0x800B1F18u), (std::vector<u8>{0x6A, 0xAB, 0xCD, 0xEF, 200, 30}));
  EXPECT_EQ(encode(0x800B1FECu), (std::vector<u8>{0x6B, 0xAB, 0xCD, 0xEF, 200, 30}));
  poke8(kArgs + 6, 0x2A);
  for (u32 k = 0; k < 3; ++k) {
    poke32(kArgs, k);
    EXPECT_EQ(encode(0x800B20C0u), (std::vector<u8>{u8(0x6C + k), 200, 30, 0x2A}));
  }
}

TEST_F(FadesAndTablesTest, ObjectHalfwordOnlyForKnownObjects) {
  object(6, 0x0102, 0);
  lookups({{0x0102, 6}});
  EXPECT_EQ(decode(0x800B1D04u, 0x67, {0x01, 0x02, 0xBE, 0xEF}), 4);
  EXPECT_EQ(peek16(block(6) + 308), 0xBEEF);
  EXPECT_EQ(decode(0x800B1D04u, 0x67, {0x01, 0x03, 0x12, 0x34}), 4);
  EXPECT_EQ(peek16(block(6) + 308), 0xBEEF);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The index the id lookup gives, on both sides of each end of the pool: 0
// and 399 are objects, -2 and 400 are none.
TEST_F(FadesAndTablesTest, ObjectHalfwordAtThePoolsEnds) {
  const std::pair<s32, bool> cases[] = {{0, true}, {399, true}, {400, false}, {-2, false}};
  for (const auto& [index, stored] : cases) {
    SetUp();
    poke16(rec(index) + OBJ_TURN, 0x5C5C);
    lookups({{0x0102, index}});
    EXPECT_EQ(decode(0x800B1D04u, 0x67, {0x01, 0x02, 0xBE, 0xEF}), 4);
    EXPECT_EQ(peek16(rec(index) + OBJ_TURN), stored ? 0xBEEF : 0x5C5C) << index;
    TearDown();
  }
}

TEST_F(FadesAndTablesTest, FadesTakeTheColourWithoutSignAndTheLimitThird) {
  struct C {
    u32 addr;
    u8 op;
    std::vector<u8> ops;
    u32 fade;
    std::vector<u32> args;
  };
  const std::vector<C> cases = {
      {0x800B1DDCu, 0x68, {0xAB, 0xCD, 0xEF, 30}, 0x80091600u, {0x00ABCDEFu, 30}},
      {0x800B1E98u, 0x69, {0x80, 0x00, 0x01, 0}, 0x800916F4u, {0x00800001u, 0}},
      {0x800B1F60u, 0x6A, {0x12, 0x34, 0x56, 200, 30}, 0x800917E0u, {0x00123456u, 30, 200}},
      {0x800B2034u, 0x6B, {0xFF, 0xFF, 0xFF, 255, 1}, 0x8009186Cu, {0x00FFFFFFu, 1, 255}},
  };
  for (const C& c : cases) {
    SetUp();
    stub(c.fade);
    EXPECT_EQ(decode(c.addr, c.op, c.ops), s32(c.ops.size()));
    ASSERT_EQ(called_addrs(), std::vector<u32>{c.fade});
    const auto call = calls_of(c.fade)[0];
    for (u32 k = 0; k < c.args.size(); ++k) EXPECT_EQ(call.a[k], c.args[k]) << std::hex << c.addr;
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(FadesAndTablesTest, ParameterSetsStoredAndTheOneInForceApplied) {
  struct C {
    u8 op;
    bool second;
    bool first_stored, second_stored, applied;
  };
  const std::vector<C> cases = {
      {0x6C, false, true, false, true}, {0x6C, true, true, false, false}, {0x6D, false, false, true, false},
      {0x6D, true, false, true, true},  {0x6E, false, true, true, true},  {0x6E, true, true, true, true},
  };
  for (const C& c : cases) {
    SetUp();
    fill(0x8033A767u, 6, 0xB9);
    poke32(kRecord1 + PR_FLAGS, c.second ? 0x02u : 0xFFFFFFFDu);
    stub(0x8009842Cu);
    EXPECT_EQ(decode(0x800B2100u, c.op, {0x3A, 0x90, 0xF1}), 3);
    EXPECT_EQ(peek16(0x8033A768u), c.first_stored ? 0x3A90 : 0xB9B9) << int(c.op);
    EXPECT_EQ(peek16(0x8033A76Au), c.second_stored ? 0x3A90 : 0xB9B9) << int(c.op);
    EXPECT_EQ(peek8(0x8033A767u), 0xB9);
    EXPECT_EQ(peek8(0x8033A76Cu), 0xB9);
    if (c.applied) {
      ASSERT_EQ(count(0x8009842Cu), 1) << int(c.op);
      const auto call = calls_of(0x8009842Cu)[0];
      EXPECT_EQ(call.a[0], 10u);
      EXPECT_EQ(call.a[1], 0x90u);
      EXPECT_EQ(call.a[2], 0x00300077u);
      EXPECT_EQ(call.a[3], 0xF1u);
    } else {
      EXPECT_EQ(count(0x8009842Cu), 0) << int(c.op);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
