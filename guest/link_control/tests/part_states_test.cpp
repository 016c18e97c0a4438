#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/link_control/link_control.h"
#include "guest/testing/pool_bounds.h"

namespace {

using namespace link_control;

constexpr u32 kEncode = 0x800B099Cu, kDecode = 0x800B0DC8u;
constexpr u32 kStateRecs = 0x80620000u;  // part state records of the table

class PartStatesTest : public LinkCodecTest {
 protected:
  // A kind-1 object at 10 with parts: 11 (kind 2, slot 3), 12 (kind 1,
  // passed over), 13 (kind 2, slot 2), 14 (kind 2, slot 5), then 15 (the
  // next object's head). A kind-2 object at 30 whose slot 0 is record 31,
  // with part 32 (slot 1) after 31.
  void SetUp() override {
    LinkCodecTest::SetUp();
    part(10, 1, 0, 11, 1);
    part(11, 2, 3, 12);
    part(12, 1, 2, 13);
    part(13, 2, 2, 14);
    part(14, 2, 5, 15);
    part(15, 2, 1, -1, 1);
    part(30, 2, 0, 33, 1);
    poke16(rec(30) + PART_OWNER, 31);
    part(31, 2, 9, 32);
    part(32, 2, 1, -1);
    lookups({{0x4010, 10}, {0x4030, 30}});
    for (u32 v = 0; v < 16; ++v) {
      const u32 e = kStateRecs + 32 * v;
      poke32(kPartStates + 4 * v, e);
      poke16(e, u16(0x100 + v));
      poke16(e + 2, v == 4 ? 0x8000 : u16(0x200 + v));
      poke32(e + 16, 0xA0000000u + v);
      poke32(e + 20, 0xB0000000u + v);
    }
  }
  void part(s32 i, u16 kind, u16 slot, s16 next, u16 flags = 0) {
    fill(rec(i), kRecordSize, 0x5C);
    poke16(rec(i) + REC_KIND, kind);
    poke16(rec(i) + PART_NO, slot);
    poke16(rec(i) + REC_NEXT, u16(next));
    poke16(rec(i) + REC_FLAGS, flags);
    poke16(rec(i) + PART_PRESET, u16(0x40 + i));
    poke16(rec(i) + PART_MODEL, u16(0x1000 + i));
    poke16(rec(i) + OBJ_MODEL, u16(0x2000 + i));
  }
  void masks(s32 i, u16 id, u32 a, u32 b) {
    poke16(block(i) + in_block(REC_ID), id);
    poke32(block(i) + in_block(OBJ_PRESET_PARTS), a);
    poke32(block(i) + in_block(OBJ_VALUE_PARTS), b);
  }
  static std::vector<u8> head(u16 id, u32 a, u32 b) {
    return {u8(id >> 8), u8(id),      u8(a >> 24), u8(a >> 16), u8(a >> 8),
            u8(a),       u8(b >> 24), u8(b >> 16), u8(b >> 8),  u8(b)};
  }
  static void add(std::vector<u8>& v, std::vector<u16> hs) {
    for (u16 h : hs) v.insert(v.end(), {u8(h >> 8), u8(h)});
  }
};

TEST_F(PartStatesTest, PartLookupFollowsTheActiveList) {
  struct C {
    s32 i;
    u32 slot;
    s32 want;
  };
  const std::vector<C> cases = {
      {10, 0, 10},      {10, 3, 11}, {10, 2, 13}, {10, 5, 14},      {10, 1, kNoPart},  // the next head record ends the walk
      {10, 7, kNoPart}, {30, 0, 31}, {30, 1, 32}, {30, 9, kNoPart}, {-1, 0, kNoPart}, {400, 1, kNoPart},
  };
  for (const C& c : cases) EXPECT_EQ(part_of(c.i, c.slot), c.want) << c.i << " " << c.slot;
  poke16(rec(30) + PART_OWNER, 0xFFF0);
  EXPECT_EQ(part_of(30, 0), -16);
  EXPECT_EQ(part_of(30, 1), kNoPart);
  // The owner index on both sides of the pool's end.
  for (const s32 owner : {399, 400, 500}) {
    poke16(rec(30) + PART_OWNER, u16(owner));
    EXPECT_EQ(part_of(30, 0), owner == 399 ? 399 : kNoPart) << owner;
    if (owner != 399) {
      EXPECT_EQ(part_of(30, 1), kNoPart) << owner;
    }
  }
  poke16(rec(12) + REC_KIND, 7);
  EXPECT_EQ(part_of(10, 2), kOtherKind);
  poke16(rec(10) + REC_KIND, 3);
  EXPECT_EQ(part_of(10, 0), kOtherKind);
  // A damaged list: a cycle, and an index past the pool.
  part(10, 1, 0, 11, 1);
  part(12, 1, 2, 11);
  EXPECT_EQ(part_of(10, 2), kNoPart);
  poke16(rec(12) + REC_NEXT, 900);
  EXPECT_EQ(part_of(10, 2), kNoPart);
}

// A next index on both sides of the pool's end: the pool's last record, part
// 7, is found; an index past the pool, or below 0 other than -1, ends the
// walk as the end marker does, though the record past the pool is part 7 too.
TEST_F(PartStatesTest, PartLookupEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    part(399, 2, 7, -1);
    pool_bounds::copy_record(399, 400);
    poke16(rec(14) + REC_NEXT, u16(e.index));
    EXPECT_EQ(part_of(10, 7), e.in_pool ? 399 : kNoPart);
    TearDown();
  }
}

TEST_F(PartStatesTest, EncoderWritesOneValuePerSetBit) {
  poke16(rec(13) + PART_PRESET, 7);
  poke16(rec(11) + PART_PRESET, 16);
  struct C {
    s32 i;
    u16 id;
    u32 a, b;
    std::vector<u16> values;
  };
  const std::vector<C> cases = {
      {10, 0x4010, 0x00000005, 0, {0xFFFC, 7}},
      // Slot 3 holds state 16 (sent as -1); slot 7 has no part (-2); the
      // second mask: own +640, then slot 5's +100.
      {10, 0x4010, 0x00000088, 0x00000021, {0xFFFF, 0xFFFE, 0x200A, 0x100E}},
      {30, 0x4030, 0, 0x00000003, {0x201F, 0x1020}},
      {10, 0x4010, 0, 0, {}},
  };
  for (const C& c : cases) {
    masks(c.i, c.id, c.a, c.b);
    std::vector<u8> want = {0x56};
    const std::vector<u8> h = head(c.id, c.a, c.b);
    want.insert(want.end(), h.begin(), h.end());
    add(want, c.values);
    add(want, {0xFFFE});
    EXPECT_EQ(encode(kEncode, block(c.i)), want) << std::hex << c.a << " " << c.b;
  }
  // A kind-2 object whose slot 0 is negative sends that index.
  poke16(rec(30) + PART_OWNER, 0xFFF0);
  masks(30, 0x4030, 0, 1);
  const std::vector<u8> out = encode(kEncode, block(30));
  EXPECT_EQ(std::vector<u8>(out.begin() + 11, out.end()), (std::vector<u8>{0xFF, 0xF0, 0xFF, 0xFE}));
}

// A part state is sent when it lies in 1-15: 15 and 1 travel, 0 goes as -1
// (16 is in the case above).
TEST_F(PartStatesTest, EncoderSendsStatesOneToFifteen) {
  poke16(rec(13) + PART_PRESET, 15);
  poke16(rec(11) + PART_PRESET, 0);
  poke16(rec(14) + PART_PRESET, 1);
  masks(10, 0x4010, 0x0000002C, 0);
  const std::vector<u8> out = encode(kEncode, block(10));
  EXPECT_EQ(std::vector<u8>(out.begin() + 11, out.end()),
            (std::vector<u8>{0x00, 0x0F, 0xFF, 0xFF, 0x00, 0x01, 0xFF, 0xFE}));
}

TEST_F(PartStatesTest, EncoderStopsAfterTwentyFourValues) {
  masks(10, 0x4010, 0x3FFFFFFF, 0xFFFFFFFF);
  const std::vector<u8> out = encode(kEncode, block(10));
  ASSERT_EQ(out.size(), 13u + 48);
  EXPECT_EQ(std::vector<u8>(out.begin() + 3, out.begin() + 11),
            (std::vector<u8>{0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_EQ(out[out.size() - 2], 0xFF);
  EXPECT_EQ(out[out.size() - 1], 0xFE);
}

TEST_F(PartStatesTest, DecoderAppliesPartStatesAndValuePairs) {
  std::vector<u8> ops = head(0x4010, 0x0000002D, 0x00000021);
  // Bits 0 (ignored), 2 (state 3), 3 (state 4: its +2 is negative), 5 (0,
  // ignored); then own value pair, slot 5's value pair.
  add(ops, {0x0003, 0x0003, 0x0004, 0x0000, 0x9ABC, 0xFFFE, 0xFFFE});
  EXPECT_EQ(decode(kDecode, 0x56, ops), s32(ops.size()));
  EXPECT_EQ(peek16(rec(13) + PART_MODEL), 0x103);
  EXPECT_EQ(peek16(rec(13) + PART_MODEL_ALT), 0x203);
  EXPECT_EQ(peek32(rec(13) + PART_ROUTINE), 0xA0000003u);
  EXPECT_EQ(peek32(rec(13) + PART_POINT_TABLE), 0xB0000003u);
  EXPECT_EQ(peek16(rec(13) + PART_PRESET), 3);
  EXPECT_EQ(peek16(rec(11) + PART_MODEL), 0x104);
  EXPECT_EQ(peek16(rec(11) + PART_MODEL_ALT), 0x104);
  EXPECT_EQ(peek16(rec(11) + PART_PRESET), 4);
  EXPECT_EQ(peek16(rec(10) + PART_PRESET), 0x40 + 10);
  EXPECT_EQ(peek16(rec(14) + PART_PRESET), 0x40 + 14);
  EXPECT_EQ(peek16(rec(10) + OBJ_MODEL), 0x9ABC);
  EXPECT_EQ(peek16(rec(10) + OBJ_MODEL_LAST), 0x9ABC);
  // A value of 0xFFFE inside the list is a value, not the list's end.
  EXPECT_EQ(peek16(rec(14) + PART_MODEL), 0xFFFE);
  EXPECT_EQ(peek16(rec(14) + PART_MODEL_ALT), 0xFFFE);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// A second-mask slot that the object lacks (slot 4: the walk meets the next
// object's head) takes its value and changes nothing; the next slot still
// gets its own value.
TEST_F(PartStatesTest, DecoderStepsOverASecondMaskSlotWithoutAPart) {
  std::vector<u8> ops = head(0x4010, 0, 0x00000030);
  add(ops, {0x1111, 0x2222, 0xFFFE});
  EXPECT_EQ(decode(kDecode, 0x56, ops), s32(ops.size()));
  EXPECT_EQ(peek16(rec(14) + PART_MODEL), 0x2222);
  EXPECT_EQ(peek16(rec(14) + PART_MODEL_ALT), 0x2222);
  for (s32 i : {10, 11, 12, 13, 15}) EXPECT_EQ(peek16(rec(i) + PART_MODEL), 0x1000 + i) << i;
  EXPECT_EQ(peek16(rec(10) + OBJ_MODEL), 0x2000 + 10);
}

// States 1-15 apply and 16 does not; a state record whose +2 is 0 (not
// negative) gives the second model 0.
TEST_F(PartStatesTest, DecoderAppliesStatesUpToFifteen) {
  poke16(kStateRecs + 32 * 5 + 2, 0);
  std::vector<u8> ops = head(0x4010, 0x0000002C, 0);
  add(ops, {15, 16, 5, 0xFFFE});
  EXPECT_EQ(decode(kDecode, 0x56, ops), s32(ops.size()));
  EXPECT_EQ(peek16(rec(13) + PART_MODEL), 0x10F);
  EXPECT_EQ(peek16(rec(13) + PART_MODEL_ALT), 0x20F);
  EXPECT_EQ(peek16(rec(13) + PART_PRESET), 15);
  EXPECT_EQ(peek16(rec(11) + PART_PRESET), 0x40 + 11);
  EXPECT_EQ(peek16(rec(11) + PART_MODEL), 0x1000 + 11);
  EXPECT_EQ(peek16(rec(14) + PART_MODEL), 0x105);
  EXPECT_EQ(peek16(rec(14) + PART_MODEL_ALT), 0);
  EXPECT_EQ(peek16(rec(14) + PART_PRESET), 5);
}

// The object at pool index 0 is found like any other.
TEST_F(PartStatesTest, DecoderAppliesToTheObjectAtIndexZero) {
  part(0, 1, 0, 1, 1);
  part(1, 2, 2, -1);
  lookups({{0x4010, 10}, {0x4030, 30}, {0x4000, 0}});
  std::vector<u8> ops = head(0x4000, 0x00000004, 0);
  add(ops, {3, 0xFFFE});
  EXPECT_EQ(decode(kDecode, 0x56, ops), s32(ops.size()));
  EXPECT_EQ(peek16(rec(1) + PART_PRESET), 3);
  EXPECT_EQ(peek16(rec(1) + PART_MODEL), 0x103);
}

TEST_F(PartStatesTest, DecoderConsumesWhatItDoesNotApply) {
  struct C {
    std::vector<u8> ops;
  };
  std::vector<C> cases;
  // An unknown id.
  cases.push_back({head(0x4011, 4, 0)});
  add(cases.back().ops, {3, 0xFFFE});
  // Empty masks.
  cases.push_back({head(0x4010, 0, 0)});
  add(cases.back().ops, {0xFFFE});
  // More values than the masks announce: skipped to the terminator.
  cases.push_back({head(0x4010, 4, 0)});
  add(cases.back().ops, {3, 5, 6, 0xFFFE});
  for (const C& c : cases) {
    SetUp();
    EXPECT_EQ(decode(kDecode, 0x56, c.ops), s32(c.ops.size()));
    EXPECT_EQ(peek16(rec(13) + PART_PRESET), 0x40 + 13);
    TearDown();
  }
}

TEST_F(PartStatesTest, DecoderReadsNothingPastTheIncomingFrame) {
  // The masks announce 24 values, but the frame ends first.
  std::vector<u8> ops = head(0x4010, 0xFFFFFFFF, 0);
  add(ops, {3, 3, 3});
  const u32 at = kInEnd - u32(ops.size());
  EXPECT_EQ(decode(kDecode, 0x56, ops, at), s32(ops.size()));
  // A list without a terminator up to the frame's end.
  SetUp();
  ops = head(0x4010, 1, 0);
  add(ops, {3, 3, 3, 3});
  EXPECT_EQ(decode(kDecode, 0x56, ops, kInEnd - u32(ops.size())), s32(ops.size()));
  EXPECT_EQ(peek16(rec(13) + PART_PRESET), 0x40 + 13);
}

}  // namespace
