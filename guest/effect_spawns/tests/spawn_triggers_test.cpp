// Effect spawn and trigger routines: the sound by event kind and sound-set
// switch, the record each member makes with its sequence and rotation
// routine, the random angle, a full pool; the trigger's tests of kind,
// player, flags and distance before the callback, and the spawn call after.
#include <gtest/gtest.h>

#include "guest/effect_spawns/effect_spawns.h"
#include "guest/testing/routine_test.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/stale_records.h"

using namespace effect_spawns;

namespace {

constexpr u32 kSrc = 0x80200000u, kSet = 0x80200100u;
constexpr u32 kBuilders[3] = {0x80123400u, 0x80123500u, 0x80123600u};  // routines named by the three words
constexpr s32 kIndex = 23;
const u32 kRec = object_pool::record(kIndex);

struct member {
  u32 spawn, trigger, seq, sound, builder, a0, a2, limit;
  s32 test_kind;
};
constexpr u32 kP = 0x4000, kM = 0xFFFFC000u;
const member kMembers[] = {
    {0x8007AF9Cu, 0x8007B114u, 0x8014CCACu, 0x41, 0, 0, kM, 0x802C0E60u, 6},
    {0x8007B230u, 0x8007B3A8u, 0x8014CCACu, 0x41, 0, 0, kP, 0x802C0E64u, 6},
    {0x8007B4C4u, 0x8007B63Cu, 0x8014CCACu, 0x41, 1, kP, 0, 0x802C0E68u, 6},
    {0x8007B758u, 0x8007B8D0u, 0x8014CCACu, 0x41, 1, kM, 0, 0x802C0E6Cu, 6},
    {0x8007B9ECu, 0x8007BB64u, 0x8014CCD8u, 0x3C, 2, 0, 0, 0x802C0E70u, 6},
    {0x8007BC80u, 0x8007BDF8u, 0x8014CCD8u, 0x3C, 0, 0, kM, 0x802C0E74u, 6},
    {0x8007BF14u, 0x8007C08Cu, 0x8014CCD8u, 0x3C, 0, 0, kP, 0x802C0E78u, 6},
    {0x8007C1A8u, 0x8007C320u, 0x8014CCD8u, 0x3C, 1, kP, 0, 0x802C0E7Cu, 6},
    {0x8007C43Cu, 0x8007C5B4u, 0x8014CCD8u, 0x3C, 1, kM, 0, 0x802C0E80u, 6},
    {0x8007C6D0u, 0, 0x8014CCD8u, 0x3C, 2, 0, 0, 0, 0},
};

class SpawnTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    stub_ret(kRandomByte, 0x80);
    stub_ret(kSoundCodePick, 0x1234FFF0u);
    stub(kSoundRequest);
    stub_ret(kAlloc, kIndex);
    for (u32 i = 0; i < 3; ++i) {
      poke32(0x8011B510u + 8 * i, kBuilders[i]);
      stub(kBuilders[i]);
    }
    poke32(prog::kSoundSet, kSet);
    poke16(kSet + 4, 1);
    poke32(kSrc + ARRIVAL_POS, 0x11111111u);
    poke32(kSrc + ARRIVAL_POS + 4, 0xFFFFFF00u);
    poke32(kSrc + ARRIVAL_POS + 8, 77);
    poke32(kSrc + ARRIVAL_KIND, 3);
    fill(kRec, object_pool::kRecordSize, 0xEE);
    g::r(g::S0, 0xA0A0);
  }
  bool spawn(u32 addr) {
    g::r(g::A0, kSrc);
    return run(addr);
  }
};

TEST_F(SpawnTest, EachMemberMakesItsRecord) {
  for (const auto& m : kMembers) {
    SetUp();
    fixture::stale_record(kIndex);
    fixture::record_image want(kIndex);
    ASSERT_TRUE(spawn(m.spawn));
    EXPECT_EQ(g::r(g::V0), 1u);
    EXPECT_EQ(called_addrs(),
              (std::vector<u32>{kRandomByte, kSoundCodePick, kSoundRequest, kAlloc, kBuilders[m.builder]}));
    EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], m.sound);
    const auto req = calls_of(kSoundRequest)[0];
    EXPECT_EQ(req.a[0], 0xFFFFFFF0u);  // the variant, sign-extended from 16 bits
    EXPECT_EQ(req.a[1], kSrc);
    EXPECT_EQ(req.a[2], 0u);
    EXPECT_EQ(req.a[3], 0u);
    const auto b = calls_of(kBuilders[m.builder])[0];
    EXPECT_EQ(b.a[0], m.a0);
    EXPECT_EQ(b.a[1], 0xFFFF8000u);
    EXPECT_EQ(b.a[2], m.a2);
    EXPECT_EQ(b.a[3], kRec + 76);
    // Every field the member stores, zeros included; the builder (a stub
    // here) owns the angles at +76, so they and the rest keep the leftovers.
    want.w32(0, kSequenceDraw).w16(8, 0x4000).w16(10, 5).w16(12, kIndex);
    for (u32 i = 0; i < 4; ++i) want.w16(14 + 2 * i, 0);
    want.w16(26, 0).w32(28, m.seq);
    want.w32(48, 0x11111111u).w32(52, 0xFFFFFF00u).w32(56, 77u);
    want.check();
    EXPECT_EQ(g::r(g::S0), 0xA0A0u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(SpawnTest, EventKindAndSoundSetChooseTheSound) {
  struct kind_case {
    s32 kind;
    bool switch_on;
    s32 sound;  // -1: none requested
    u32 v0;
  } cases[] = {
      {9, true, -1, 0},   {-1, true, -1, 1},  {7, true, 0x30, 1},  {8, true, 0x30, 1}, {-2, true, 0x3C, 1},
      {0, true, 0x3C, 1}, {6, true, 0x3C, 1}, {10, true, 0x3C, 1}, {6, false, -1, 1},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(kSrc + ARRIVAL_KIND, u32(c.kind));
    poke16(kSet + 4, c.switch_on ? 0x8000 : 0);
    ASSERT_TRUE(spawn(0x8007B9ECu));
    EXPECT_EQ(g::r(g::V0), c.v0) << c.kind;
    EXPECT_EQ(count(kRandomByte), 1) << c.kind;
    EXPECT_EQ(count(kSoundRequest), c.sound < 0 ? 0 : 1) << c.kind;
    if (c.sound >= 0) {
      ASSERT_EQ(count(kSoundCodePick), 1) << c.kind;
      EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], u32(c.sound));
    }
    EXPECT_EQ(count(kAlloc), c.kind == 9 ? 0 : 1) << c.kind;
  }
}

TEST_F(SpawnTest, FullPoolKeepsTheSoundAndMakesNoRecord) {
  stub_ret(kAlloc, 0xFFFFFFFFu);
  ASSERT_TRUE(spawn(0x8007AF9Cu));
  EXPECT_EQ(g::r(g::V0), 0u);
  EXPECT_EQ(count(kSoundRequest), 1);
  EXPECT_EQ(count(kBuilders[0]), 0);
  EXPECT_EQ(peek32(kRec), 0xEEEEEEEEu);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(SpawnTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(spawn(0x8007AF9Cu));
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

TEST_F(SpawnTest, RandomByteBecomesAHalfTurnSignedAngle) {
  for (auto [r, angle] :
       std::vector<std::pair<u32, u32>>{{0, 0}, {0x7F, 0x7F00}, {0x80, 0xFFFF8000u}, {0xFF, 0xFFFFFF00u}}) {
    SetUp();
    stub_ret(kRandomByte, r);
    ASSERT_TRUE(spawn(0x8007C6D0u));
    EXPECT_EQ(calls_of(kBuilders[2])[0].a[1], angle) << r;
  }
}

// ---- trigger routines ------------------------------------------------------------------------------
class TriggerTest : public GuestRoutineTest {
 protected:
  u32 player = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    for (const auto& m : kMembers) stub_ret(m.spawn, 0x77);
    stub_ret(kBallisticSpawn, 0x66);
    stub(kRegisterCallback);
    poke32(player_record::kLocalIndex, 1);
    player = player_record::record(1);
    poke32(player + 0, u32(-100));
    poke32(player + 4, 50);
    poke32(player + 8, 7);
    poke32(player + 92, 1);
    poke32(kSrc + ARRIVAL_POS, u32(-97));  // dx = 3, dy = 4, dz = 12: squared distance 169
    poke32(kSrc + ARRIVAL_POS + 4, 54);
    poke32(kSrc + ARRIVAL_POS + 8, 19);
    poke32(kSrc + ARRIVAL_KIND, 6);
    poke32(kSrc + ARRIVAL_PLAYER, 1);
    for (const auto& m : kMembers)
      if (m.limit) pokef(m.limit, 180.0f);
    pokef(0x802C0E9Cu, 180.0f);
  }
  bool trigger(u32 addr) {
    g::r(g::A0, kSrc);
    return run(addr);
  }
};

TEST_F(TriggerTest, NearEventOfThisPlayerRegistersTheCallbackThenSpawns) {
  for (const auto& m : kMembers) {
    if (!m.trigger) continue;
    SetUp();
    // Every other member's limit lies below the squared distance 169: a
    // member that read another's would not find the event near.
    for (const auto& o : kMembers)
      if (o.limit) pokef(o.limit, 168.5f);
    pokef(0x802C0E9Cu, 168.5f);
    pokef(m.limit, 169.5f);
    ASSERT_TRUE(trigger(m.trigger));
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kRegisterCallback, m.spawn})) << std::hex << m.trigger;
    ASSERT_EQ(count(kRegisterCallback), 1) << std::hex << m.trigger;
    EXPECT_EQ(calls_of(kRegisterCallback)[0].a[0], kFiveStepShake);
    EXPECT_EQ(calls_of(kRegisterCallback)[0].a[1], 6u);
    EXPECT_EQ(calls_of(m.spawn)[0].a[0], kSrc);
    EXPECT_EQ(g::r(g::V0), 0x77u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(TriggerTest, AnyFailedTestOnlySpawns) {
  struct fail_case {
    const char* what;
    u32 addr, field;
    u32 value;
  } cases[] = {
      {"other kind", kSrc + ARRIVAL_KIND, 0, 11},
      {"other player", kSrc + ARRIVAL_PLAYER, 0, 0},
      {"bit 0 clear", 0, 92, 0xFFFFFFFEu},
      {"bit 0x40 set", 0, 880, 0x40},
      {"distance equal to the limit", 0x802C0E60u, 0, f32_bits(169.0f)},
      {"NaN limit", 0x802C0E60u, 0, 0x7FC00000u},
  };
  for (const auto& c : cases) {
    SetUp();
    poke32(c.addr ? c.addr : player + c.field, c.value);
    ASSERT_TRUE(trigger(0x8007B114u)) << c.what;
    EXPECT_EQ(called_addrs(), (std::vector<u32>{0x8007AF9Cu})) << c.what;
    EXPECT_EQ(g::r(g::V0), 0x77u);
  }
}

TEST_F(TriggerTest, BallisticTriggerTestsKindEleven) {
  ASSERT_TRUE(trigger(0x8007CC80u));  // kind 6
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kBallisticSpawn}));
  EXPECT_EQ(g::r(g::V0), 0x66u);

  SetUp();
  poke32(kSrc + ARRIVAL_KIND, 11);
  for (const auto& o : kMembers)
    if (o.limit) pokef(o.limit, 168.5f);  // its own limit is the one that counts
  ASSERT_TRUE(trigger(0x8007CC80u));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kRegisterCallback, kBallisticSpawn}));

  // Differences beyond the 32-bit range wrap before the conversion.
  SetUp();
  poke32(kSrc + ARRIVAL_KIND, 11);
  poke32(kSrc + ARRIVAL_POS, 0x7FFFFFFFu);
  poke32(player, 0x80000002u);  // dx wraps to -3
  ASSERT_TRUE(trigger(0x8007CC80u));
  EXPECT_EQ(count(kRegisterCallback), 1);
}

}  // namespace
