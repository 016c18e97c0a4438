// The variant entries: first-call set-up (counter, hit callback, byte reset),
// the shared routine run with the entry's byte, its result stored back.
#include <gtest/gtest.h>

#include "guest/marked_parts/marked_parts.h"
#include "guest/testing/routine_test.h"

using namespace marked_parts;

namespace {

class VariantEntriesTest : public GuestRoutineTest {};

constexpr u32 kRecord = 0x802F4DB0u + 696u * 7u;

TEST_F(VariantEntriesTest, FirstCallSetsUpThenEveryCallRunsTheSharedRoutine) {
  struct entry_case {
    u32 k;
    s16 counter;
    u8 byte;
    u32 result;
    u32 a1_seen;   // the byte the shared routine is given
    u32 callback;  // word +628 afterwards
    u16 counter_after;
  };
  const entry_case cases[] = {
      {0, 0, 0x5A, 0x0103, 0x00, 0x800FAE44u, 1},  // first call: byte cleared, low byte stored
      {15, 0, 0xFF, 0x0000, 0x00, 0x800FB0D8u, 1},        {6, 0, 0x11, 0x0080, 0x00, 0x800FAF4Cu, 1},
      {6, 1, 0x11, 0x0091, 0x11, 0xCAFEF00Du, 1},        // run before: byte used, no callback
      {9, -1, 0x80, 0x0081, 0x80, 0xCAFEF00Du, 0xFFFF},  // any non-zero counter
      {3, 0x100, 0x04, 0x0004, 0x04, 0xCAFEF00Du, 0x100},
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 k = 0; k < 16; ++k) poke8(variant_byte(k), u8(0xE0 + k));
    poke8(variant_byte(c.k), c.byte);
    poke16(kRecord + MARKED_COUNTER, u16(c.counter));
    poke32(kRecord + OBJ_HIT_TEST, 0xCAFEF00Du);
    const u32 result = c.result;
    stub(kAttachedObject, [result](u32) { g::r(g::V0, result); });
    g::r(g::A0, kRecord);
    g::r(g::S0, 0x5050u);
    ASSERT_TRUE(run(kFirstVariantEntry + kVariantEntryStep * c.k));
    ASSERT_EQ(count(kAttachedObject), 1) << c.k;
    EXPECT_EQ(calls()[0].a[0], kRecord);
    EXPECT_EQ(calls()[0].a[1], c.a1_seen) << c.k;
    EXPECT_EQ(peek8(variant_byte(c.k)), u8(c.result)) << c.k;
    EXPECT_EQ(peek32(kRecord + OBJ_HIT_TEST), c.callback) << c.k;
    EXPECT_EQ(peek16(kRecord + MARKED_COUNTER), c.counter_after) << c.k;
    EXPECT_EQ(g::r(g::V0), c.result);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    for (u32 k = 0; k < 16; ++k)
      if (k != c.k) {
        EXPECT_EQ(peek8(variant_byte(k)), u8(0xE0 + k)) << k;
      }
    TearDown();
  }
}

// Each of the sixteen entries on a record's first call (its longest path,
// all 23 words): its own callback and its own state byte, no other.
TEST_F(VariantEntriesTest, EveryEntryOnAFirstCallInstallsItsOwnCallbackAndByte) {
  const struct {
    u32 entry, callback, byte;
  } members[] = {
      {0x800FC350u, 0x800FAE44u, 0x802F4000u}, {0x800FC3ACu, 0x800FAE70u, 0x802F4001u},
      {0x800FC408u, 0x800FAE9Cu, 0x802F4002u}, {0x800FC464u, 0x800FAEC8u, 0x802F4003u},
      {0x800FC4C0u, 0x800FAEF4u, 0x802F4004u}, {0x800FC51Cu, 0x800FAF20u, 0x802F4005u},
      {0x800FC578u, 0x800FAF4Cu, 0x802F4006u}, {0x800FC5D4u, 0x800FAF78u, 0x802F4007u},
      {0x800FC630u, 0x800FAFA4u, 0x802F4008u}, {0x800FC68Cu, 0x800FAFD0u, 0x802F4009u},
      {0x800FC6E8u, 0x800FAFFCu, 0x802F400Au}, {0x800FC744u, 0x800FB028u, 0x802F400Bu},
      {0x800FC7A0u, 0x800FB054u, 0x802F400Cu}, {0x800FC7FCu, 0x800FB080u, 0x802F400Du},
      {0x800FC858u, 0x800FB0ACu, 0x802F400Eu}, {0x800FC8B4u, 0x800FB0D8u, 0x802F400Fu},
  };
  for (const auto& m : members) {
    SetUp();
    for (u32 k = 0; k < 16; ++k) poke8(0x802F4000u + k, u8(0xE0 + k));
    poke16(kRecord + MARKED_COUNTER, 0);
    poke32(kRecord + OBJ_HIT_TEST, 0xCAFEF00Du);
    stub(kAttachedObject, [](u32) { g::r(g::V0, 0x0142u); });
    g::r(g::A0, kRecord);
    EXPECT_EQ(spent(m.entry), cost(23, 1)) << std::hex << m.entry;
    ASSERT_EQ(count(kAttachedObject), 1) << std::hex << m.entry;
    EXPECT_EQ(calls()[0].a[1], 0u) << std::hex << m.entry;  // the byte just cleared
    EXPECT_EQ(peek16(kRecord + MARKED_COUNTER), 1u) << std::hex << m.entry;
    EXPECT_EQ(peek32(kRecord + OBJ_HIT_TEST), m.callback) << std::hex << m.entry;
    for (u32 k = 0; k < 16; ++k) {
      const u32 at = 0x802F4000u + k;
      EXPECT_EQ(peek8(at), at == m.byte ? 0x42u : 0xE0u + k) << std::hex << m.entry << " " << at;
    }
    EXPECT_EQ(g::r(g::V0), 0x0142u);
    TearDown();
  }
}

}  // namespace
