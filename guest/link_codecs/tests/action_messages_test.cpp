#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/testing/pool_bounds.h"

namespace {

using namespace link_codecs;

// Object 10 (id 0x8001, remote) followed on the active list by its parts.
class ActionMessagesTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    object(10, 0x8001, 0x80000000u);
    poke16(rec(10) + REC_FLAGS, 1);
    lookups({{0x8001, 10}});
  }
  // Parts after the head: kinds and +88 words; the last one links to `end`.
  void parts(std::vector<std::pair<s16, u32>> ps, s16 end = -1) {
    s32 prev = 10;
    for (size_t k = 0; k < ps.size(); ++k) {
      const s32 i = 20 + s32(k);
      fill(rec(i), object_pool::kRecordSize, 0x5C);
      poke16(rec(i) + REC_FLAGS, ps[k].first == 99 ? 1 : 0);
      poke16(rec(i) + REC_KIND, u16(ps[k].first));
      poke32(rec(i) + PART_ROUTINE, ps[k].second);
      poke16(rec(prev) + REC_NEXT, u16(i));
      prev = i;
    }
    poke16(rec(prev) + REC_NEXT, u16(end));
  }
  bool untouched(s32 i) { return peek16(rec(i) + PART_REQUESTS) == 0x5C5C; }
};

TEST_F(ActionMessagesTest, TheFirstSuitablePartTakesTheAction) {
  struct C {
    std::vector<std::pair<s16, u32>> ps;
    s32 target;
  };
  const std::vector<C> cases = {
      {{{1, 0}, {2, 0}, {2, 7}, {2, 8}}, 22},
      {{{2, 5}}, 20},
      {{}, -1},
      {{{99, 0}, {2, 5}}, -1},  // the next object's head
      {{{1, 0}, {3, 5}, {2, 5}}, -1},
      {{{0, 5}, {2, 5}}, -1},
      {{{1, 0}, {2, 0}}, -1},
  };
  for (const C& c : cases) {
    SetUp();
    parts(c.ps);
    EXPECT_EQ(decode(0x800ADAD0u, 0x2F, {0x80, 0x01, 0x05}), 3);
    for (size_t k = 0; k < c.ps.size(); ++k) {
      const s32 i = 20 + s32(k);
      if (i == c.target) {
        EXPECT_EQ(peek16(rec(i) + PART_REQUESTS), 1);
        EXPECT_EQ(peek32(rec(i) + PART_ORDER_TAG), 0xFF800105u);
        EXPECT_EQ(peek32(rec(i) + PART_ORDER_CODE), 2u);
      } else {
        EXPECT_TRUE(untouched(i)) << i;
      }
    }
    TearDown();
  }
}

TEST_F(ActionMessagesTest, LocalOrUnknownObjectsTakeNothing) {
  parts({{2, 5}});
  poke32(rec(10) + OBJ_STATE_FLAGS, 0x7FFFFFFFu);
  EXPECT_EQ(decode(0x800ADAD0u, 0x2F, {0x80, 0x01, 0x05}), 3);
  EXPECT_EQ(decode(0x800AD8BCu, 0x2F, {0x12, 0x34, 0x05}), 3);
  EXPECT_TRUE(untouched(20));
}

// The lookup's answer on both sides of the pool's end: the pool's last record
// (a copy of object 10, its parts after it) takes the action on both
// decoders; an index past the pool, or below 0 other than -1, names no object
// and nothing takes it, though the record past the pool would.
TEST_F(ActionMessagesTest, LookupIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    for (const u32 decoder : {0x800ADAD0u, 0x800ACE48u}) {
      SetUp();
      parts({{1, 0}, {2, 5}});
      pool_bounds::copy_record(10, 399);
      pool_bounds::copy_record(10, 400);
      fill(rec(10), object_pool::kRecordSize, 0);
      lookups({{0x8001, e.index}});
      if (decoder == 0x800ADAD0u)
        EXPECT_EQ(decode(decoder, 0x2F, {0x80, 0x01, 0x05}), 3);
      else
        EXPECT_EQ(decode(decoder, 0x21, {0x80, 0x01, 0, 0, 5, 0, 0, 6, 0, 0, 7, 1}), 12);
      EXPECT_EQ(untouched(21), !e.in_pool) << std::hex << decoder;
      EXPECT_TRUE(untouched(20));
      TearDown();
    }
  }
}

// A next index on both sides of the pool's end ends the search for the action
// record as the end marker does: the pool's last record, a suitable part,
// takes the action; past the pool, or below 0 other than -1, nothing does,
// though the record past the pool would.
TEST_F(ActionMessagesTest, NextIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    fill(rec(399), object_pool::kRecordSize, 0x5C);
    poke16(rec(399) + REC_FLAGS, 0);
    poke16(rec(399) + REC_KIND, KIND_PART);
    poke32(rec(399) + PART_ROUTINE, 5);
    poke16(rec(399) + REC_NEXT, 0xFFFF);
    pool_bounds::copy_record(399, 400);
    parts({{1, 0}}, e.index);
    EXPECT_EQ(decode(0x800ADAD0u, 0x2F, {0x80, 0x01, 0x05}), 3);
    EXPECT_EQ(untouched(399), !e.in_pool);
    EXPECT_TRUE(untouched(400));
    EXPECT_TRUE(untouched(20));
    TearDown();
  }
}

TEST_F(ActionMessagesTest, ActionCodeEncodersAndCodes) {
  poke8(kActionOpcodesA, 0x30);
  poke8(kActionOpcodesA + 1, 0x31);
  poke8(kActionOpcodesB, 0x32);
  poke8(kActionOpcodesB + 1, 0x33);
  poke16(kArgs + 4, 0x1234);
  poke8(kArgs + 6, 0xAB);
  struct C {
    u32 enc;
    u32 selector;
    u8 op;
  };
  for (const C& c : std::vector<C>{{0x800AD874u, 3, 0x30},
                                   {0x800AD874u, 4, 0x31},
                                   {0x800AD874u, 0, 0x31},
                                   {0x800ADCA4u, 7, 0x32},
                                   {0x800ADCA4u, 2, 0x33},
                                   {0x800ADA9Cu, 3, 0x2F}}) {
    poke32(kArgs, c.selector);
    EXPECT_EQ(encode(c.enc), (std::vector<u8>{c.op, 0x12, 0x34, 0xAB})) << std::hex << c.enc << " " << c.selector;
  }
  struct D {
    u32 dec;
    u8 op;
    u32 code;
  };
  for (const D& d : std::vector<D>{{0x800AD8BCu, 0x30, 3}, {0x800ADCECu, 0x33, 4}, {0x800ADCECu, 0x2E, 0xFFFFFFFFu}}) {
    SetUp();
    parts({{2, 5}});
    EXPECT_EQ(decode(d.dec, d.op, {0x80, 0x01, 0x07}), 3);
    EXPECT_EQ(peek32(rec(20) + PART_ORDER_CODE), d.code);
    EXPECT_EQ(peek32(rec(20) + PART_ORDER_TAG), 0xFF800107u);
    TearDown();
  }
}

TEST_F(ActionMessagesTest, ShortPartActionRoundTrip) {
  poke8(kShortOpcodes + 2, 0x23);
  poke32(kArgs, 2);
  poke32(kArgs + 4, 0x01000005u);
  poke32(kArgs + 8, 0x00800000u);
  poke32(kArgs + 12, 0xFFFFFFFEu);
  poke16(kArgs + 16, 0x0107);
  poke16(kArgs + 18, 0x8001);
  const std::vector<u8> msg = encode(0x800ACDA8u);
  EXPECT_EQ(msg, (std::vector<u8>{0x23, 0x80, 0x01, 0x00, 0x00, 0x05, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0xFE, 0x07}));
  for (u32 k = 0; k < kSelectorCount; ++k) poke32(kRequestRoutines + 4 * k, 0xA000 + k);
  struct C {
    u8 sel;
    u32 word;
  };
  for (const C& c : std::vector<C>{{7, 0xA007}, {46, 0xA000 + 46}, {0, 0xA000}, {47, 0xA000}, {255, 0xA000}}) {
    parts({{1, 0}, {2, 9}});
    std::vector<u8> ops(msg.begin() + 1, msg.end());
    ops.back() = c.sel;
    EXPECT_EQ(decode(0x800ACE48u, msg[0], ops), 12);
    const u32 r = rec(21);
    EXPECT_EQ(peek16(r + PART_REQUESTS), 1);
    EXPECT_EQ(peek32(r + PART_ORDER_CODE), 2u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT), 5u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT + 4), 0xFF800000u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT + 8), 0xFFFFFFFEu);
    EXPECT_EQ(peek32(r + PART_ORDER_WORD), c.word) << int(c.sel);
    EXPECT_EQ(peek32(r + PART_ORDER_TAG), 0x5C5C5C5Cu);
  }
}

TEST_F(ActionMessagesTest, LongPartActionRoundTrip) {
  for (u32 k = 0; k < 4; ++k) poke8(kLongOpcodes + k, u8(0x40 + k));
  struct K {
    s32 kind;
    u8 op;
  };
  for (const K& k :
       std::vector<K>{{2, 0x40}, {3, 0x41}, {4, 0x42}, {1, 0x43}, {0, 0x42}, {9, 0x2D}, {5, 0x2E}, {10, 0x2E}}) {
    poke32(kArgs, u32(k.kind));
    EXPECT_EQ(encode(0x800AD114u)[0], k.op) << k.kind;
  }
  poke32(kArgs, 9);
  for (u32 j = 1; j <= 4; ++j) poke32(kArgs + 4 * j, 0x11000000u * j + 0x00800000u * (j & 1) + j);
  poke16(kArgs + 20, 0xAA01);
  poke16(kArgs + 22, 0xBB02);
  poke16(kArgs + 24, 0x8001);
  poke8(kArgs + 26, 0x22);
  const std::vector<u8> msg = encode(0x800AD114u);
  ASSERT_EQ(msg.size(), 18u);
  for (const auto& [dec, code] : std::vector<std::pair<u32, u32>>{{0x800AD214u, 5}, {0x800AD544u, 9}}) {
    SetUp();
    parts({{2, 1}});
    EXPECT_EQ(decode(dec, msg[0], std::vector<u8>(msg.begin() + 1, msg.end())), 17);
    const u32 r = rec(20);
    EXPECT_EQ(peek16(r + PART_REQUESTS), 1);
    EXPECT_EQ(peek32(r + PART_ORDER_CODE), code);
    EXPECT_EQ(peek32(r + PART_ORDER_TAG), 0xFF800122u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT), 0xFF800001u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT + 4), 0x00000002u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT + 8), 0xFF800003u);
    EXPECT_EQ(peek32(r + PART_ORDER_POINT + 12), 0x00000004u);
    EXPECT_EQ(peek16(r + PART_ORDER_CODE_A), 0x0001);
    EXPECT_EQ(peek16(r + PART_ORDER_CODE_B), 0x0002);
    EXPECT_EQ(peek32(r + PART_ORDER_WORD), 0x5C5C5C5Cu);
    TearDown();
  }
}

// What the search for the action record charges, from its steps: 3 after the
// head's next index; on each pass 4 once the index is in the pool, 3 after
// the kind is read, 2 more before a part's routine word is tested, and 3 when
// the pass goes on to the next index.
TEST_F(ActionMessagesTest, ActionRecordSearchChargesEachStep) {
  struct C {
    const char* what;
    std::vector<std::pair<s16, u32>> ps;
    s32 target, charged;
  };
  const std::vector<C> cases = {
      {"the third record", {{1, 0}, {2, 0}, {2, 7}}, 22, 3 + (4 + 3 + 3) + (4 + 3 + 2 + 3) + (4 + 3 + 2)},
      {"the first record", {{2, 0x10000u}}, 20, 3 + (4 + 3 + 2)},
      {"no record after the head", {}, -1, 3},
      {"the next object's head", {{99, 0}, {2, 5}}, -1, 3 + 4},
      {"another kind", {{1, 0}, {3, 5}, {2, 5}}, -1, 3 + (4 + 3 + 3) + (4 + 3)},
      {"no routine: the end marker", {{1, 0}, {2, 0}}, -1, 3 + (4 + 3 + 3) + (4 + 3 + 2 + 3)},
  };
  for (const C& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    parts(c.ps);
    kq_budget = 1 << 20;
    EXPECT_EQ(action_record(10), c.target < 0 ? 0u : rec(c.target));
    EXPECT_EQ((1 << 20) - kq_budget, c.charged);
    TearDown();
  }
}

// The incoming frame comes from the other cabinet: a record whose operands
// would run past the end of the incoming stream is not applied (no lookup,
// nothing written) and ends the walk at the stream's end; one that ends on
// the stream's end is read and applied as any other. (Read as the program
// reads it, such a record would take its last operands from the bytes past
// the stream.)
TEST_F(ActionMessagesTest, RecordsRunningPastTheStreamAreNotApplied) {
  struct C {
    u32 addr, length;
  };
  const std::vector<C> cases = {{0x800ACE48u, 12}, {0x800AD214u, 17}, {0x800AD544u, 17}};
  for (const C& c : cases) {
    for (const bool fits : {false, true}) {
      SetUp();
      lookups({});
      const u32 a0 = kInEnd - c.length + (fits ? 0 : 1);
      poke8(a0 - 1, 0x29);
      g::r(g::A0, a0);
      ASSERT_TRUE(run(c.addr));
      EXPECT_EQ(g::r(g::V0), fits ? a0 + c.length : kInEnd) << std::hex << c.addr << " " << fits;
      EXPECT_EQ(calls().empty(), !fits) << std::hex << c.addr << " " << fits;
      TearDown();
    }
  }
}

}  // namespace
