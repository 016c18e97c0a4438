// Start routines, the update family's parameter words and the lifetime
// countdown.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {

constexpr u32 kE = 0x802D1B20u + 40 * 4;
constexpr s16 kCode = 0x21;

class SoundKindsTest : public SoundTest {
 protected:
  s32 m = 0, p = 0;
  void SetUp() override {
    SoundTest::SetUp();
    stub(kParamWrite);
    stub(kChannelStop);
    stub(kPositional, [this](u32) {
      g::wr32(g::r(g::A1), u32(m));
      g::wr32(g::r(g::A2), u32(p));
    });
    record(kCode, 7, 0x123, 0x40, 5, 0);
    poke16(kE + RQ_CODE, u16(kCode));
    poke16(kE + RQ_BASE, 0x40);
    poke16(kE + RQ_CHANNEL, 7);
    poke32(kE + RQ_LIFE, 15);
  }
  std::vector<std::vector<u32>> writes() const { return args_of(kParamWrite); }
  void update(u32 routine) {
    routine_test::writes.clear();
    g::r(g::A0, kE);
    ASSERT_TRUE(run(routine));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

using W = std::vector<std::vector<u32>>;

}  // namespace

TEST_F(SoundKindsTest, StartRoutinesCopyTheRecordOfTheCodeOrOfItsVariant) {
  record(0x30, 12, 0x0777, -3, 2, 0);
  stub_ret(kVariant, 0x30);
  for (u32 start : {0x8009E1DCu, 0x8009E24Cu, 0x8009E2E4u}) {
    poke16(kE + RQ_CODE, u16(kCode));
    g::r(g::A0, kE);
    ASSERT_TRUE(run(start));
    const bool varied = start != 0x8009E1DCu;
    EXPECT_EQ(peek16(kE + RQ_CHANNEL), varied ? 12 : 7);
    EXPECT_EQ(peek16(kE + RQ_SOUND), varied ? 0x0777 : 0x123);
    EXPECT_EQ(peek16(kE + RQ_BASE), varied ? 0xFFFD : 0x40);
    EXPECT_EQ(peek16(kE + RQ_CODE), start == 0x8009E2E4u ? 0x8C : varied ? 0x30 : kCode);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  EXPECT_EQ(args_of(kVariant, 1), (W{{u32(kCode)}, {u32(kCode)}}));
}

TEST_F(SoundKindsTest, ExplicitValuesSkipASecondWordOfZero) {
  g::r(g::A0, kE);
  g::r(g::A1, 5);
  g::r(g::A2, 0);
  g::r(g::A3, 7);
  ASSERT_TRUE(run(0x8009E384u));
  EXPECT_EQ(writes(), (W{{0x40, 5}, {0x42, 7}}));
}

TEST_F(SoundKindsTest, TheMembersWriteTheirWordsInOrder) {
  struct Case {
    u32 routine;
    s16 value;
    s32 extra;
    W want;
  };
  m = 100;
  p = -9;
  const u32 pn = u32(-9);
  const std::vector<Case> cases = {
      {0x8009E5C0u, 0, 0, {{0x40, 0}, {0x42, 0}}},
      {0x8009E630u, 5, 0, {{0x40, 0x20}, {0x41, 5}, {0x42, 0}}},
      {0x8009E6A0u, 5, 0, {{0x40, 0x40}, {0x41, 5}, {0x42, 0}}},
      {0x8009E710u, 5, 0, {{0x40, 100}, {0x41, 5}, {0x42, pn}}},
      {0x8009E79Cu, 0, 0, {{0x40, 132}, {0x42, pn}}},
      {0x8009E844u, 0, 0, {{0x40, 0}, {0x42, pn}}},
      {0x8009E8D0u, 0, 0, {{0x40, 100}, {0x42, pn}}},
      {0x8009E9A0u, 0, 0, {{0x40, 0}, {0x41, 0x3000}, {0x42, 0}}},
      {0x8009EA30u, 9, 0, {{0x40, 0x20}, {0x41, 0x3000}, {0x42, 0}}},
      {0x8009EAC0u, 0, 0, {{0x40, 100}, {0x42, pn}}},
      {0x8009EAC0u, 0, 0x7FFF, {{0x40, 100}, {0x41, 2047}, {0x42, pn}}},
      {0x8009EAC0u, 3, -20, {{0x40, 100}, {0x41, 2}, {0x42, pn}}},
      {0x8009ED44u, 0, 0x7FFF, {{0x40, 100}, {0x42, pn}, {0x45, pn}}},
      {0x8009ED44u, 4, 32, {{0x40, 100}, {0x41, 6}, {0x42, pn}, {0x45, pn}}},
  };
  for (const Case& c : cases) {
    SetUp();
    m = 100;
    p = -9;
    record(kCode, 7, 0x123, 0x40, 5, c.value);
    poke32(kE + RQ_EXTRA, u32(c.extra));
    update(c.routine);
    EXPECT_EQ(writes(), c.want) << std::hex << c.routine;
    TearDown();
  }
}

TEST_F(SoundKindsTest, RaisedAttenuationIsCappedAt240) {
  // m + 32 of 241 or more becomes 240: 239 and 240 pass, 241 and 252 are cut.
  const std::pair<s32, u32> cases[] = {{200, 232u}, {207, 239u}, {208, 240u}, {209, 240u}, {220, 240u}};
  for (const auto& [mm, want] : cases) {
    m = mm;
    update(0x8009E79Cu);
    EXPECT_EQ(calls_of(kParamWrite).back().a[1], 0u);  // balance p = 0
    EXPECT_EQ(calls_of(kParamWrite)[calls_of(kParamWrite).size() - 2].a[1], want) << mm;
  }
}

TEST_F(SoundKindsTest, TwoBalanceMembers) {
  poke32(kE + RQ_OWNER, 0x77);
  poke32(kNearestOwnerA, 0x77);
  m = 10;
  p = 60;
  update(0x8009EC04u);
  EXPECT_EQ(writes(), (W{{0x40, 10}, {0x42, 44}, {0x45, 64}}));
  SetUp();
  poke32(kE + RQ_OWNER, 0x77);
  poke32(kNearestOwnerB, 0x77);
  m = 10;
  p = -60;
  update(0x8009EC04u);
  EXPECT_EQ(writes(), (W{{0x40, 10}, {0x42, u32(-64)}, {0x45, u32(-44)}}));
  // The limits on and beside their bounds: p + 16 of 65 becomes 64, 64 stays;
  // p - 16 of -65 becomes -64, -64 stays.
  const struct { s32 p, left, right; } bounds[] = {{48, 32, 64}, {49, 33, 64}, {-48, -64, -32}, {-49, -64, -33}};
  for (const auto& c : bounds) {
    SetUp();
    poke32(kE + RQ_OWNER, 0x77);
    poke32(kNearestOwnerA, 0x77);
    m = 10;
    p = c.p;
    update(0x8009EC04u);
    EXPECT_EQ(writes(), (W{{0x40, 10}, {0x42, u32(c.left)}, {0x45, u32(c.right)}})) << c.p;
  }
  // The second word: the record value 7 plus the extra -100 / 32, truncated
  // toward zero (-3), is 4.
  SetUp();
  record(kCode, 7, 0x123, 0x40, 5, 7);
  poke32(kE + RQ_EXTRA, u32(-100));
  poke32(kE + RQ_OWNER, 0x77);
  poke32(kNearestOwnerA, 0x77);
  m = 10;
  p = 5;
  update(0x8009EC04u);
  EXPECT_EQ(writes(), (W{{0x40, 10}, {0x41, 4}, {0x42, u32(-11)}, {0x45, 21}}));
  // Neither owner: no words, the lifetime still counts.
  SetUp();
  poke32(kE + RQ_OWNER, 0x78);
  update(0x8009EC04u);
  EXPECT_TRUE(writes().empty());
  EXPECT_EQ(count(kPositional), 0);
  EXPECT_EQ(peek32(kE + RQ_LIFE), 14u);
  // The source at the listener.
  SetUp();
  m = 0;
  p = 33;
  update(0x8009ED44u);
  EXPECT_EQ(writes(), (W{{0x40, 0}, {0x42, 0x40}, {0x45, 0xC0}}));
}

TEST_F(SoundKindsTest, TheLifetimeStopsTheChannelOnTheFifteenthCall) {
  for (int i = 1; i <= 14; ++i) update(0x8009EBB0u);
  EXPECT_EQ(count(kChannelStop), 0);
  update(0x8009EBB0u);
  EXPECT_EQ(args_of(kChannelStop, 1), (W{{7}}));
  // Paused: the count stands, a value at 0 still stops.
  poke16(kPause, 1);
  update(0x8009EBB0u);
  EXPECT_EQ(peek32(kE + RQ_LIFE), 0u);
  EXPECT_EQ(count(kChannelStop), 2);
  // Music channels are never stopped; the value keeps falling.
  poke16(kPause, 0);
  poke16(kE + RQ_CHANNEL, 2);
  update(0x8009E9A0u);
  EXPECT_EQ(s32(peek32(kE + RQ_LIFE)), -1);
  EXPECT_EQ(count(kChannelStop), 2);
}

// The empty routine that fills a slot with no work: its return and the empty
// delay slot, nothing written, nothing called.
TEST_F(SoundKindsTest, TheEmptyRoutineOnlyReturns) {
  g::r(g::A0, 0x80123456u);
  EXPECT_EQ(spent(0x8009EBA8u), cost(2));
  EXPECT_TRUE(calls().empty());
  EXPECT_TRUE(chip_writes().empty());
  EXPECT_EQ(g::r(g::A0), 0x80123456u);
}

// The two-balance member with a fixed pair at the listener, down each of its
// decisions: the second word's value 0, raised to 0 by the extra value, or
// another; m 0 (the fixed balances) or not; paused or not; the lifetime ending
// or not, on a music channel or another. Each path writes its words and stops
// the channel only where its lifetime ends on a channel of 3 or more.
TEST_F(SoundKindsTest, TheListenerMemberRunsEveryPath) {
  struct Second {
    s16 value;
    s32 extra;
    u32 word;  // 0: none written
  };
  const Second seconds[] = {{0, 0x7FFF, 0}, {1, -16, 0}, {4, 32, 6}};
  int n = 0;
  for (const Second& s : seconds)
    for (const s32 mm : {0, 100})
      for (const s16 pause : {s16(0), s16(1)})
        for (const u32 life : {1u, 15u})
          for (const s16 ch : {s16(2), s16(3)}) {
            SetUp();
            m = mm;
            p = -9;
            record(kCode, 7, 0x123, 0x40, 5, s.value);
            poke32(kE + RQ_EXTRA, u32(s.extra));
            poke16(kPause, u16(pause));
            poke32(kE + RQ_LIFE, life);
            poke16(kE + RQ_CHANNEL, u16(ch));
            update(0x8009ED44u);
            W want = {{0x40, u32(mm)}};
            if (s.word) want.push_back({0x41, s.word});
            want.push_back({0x42, mm ? u32(-9) : 0x40u});
            want.push_back({0x45, mm ? u32(-9) : 0xC0u});
            EXPECT_EQ(writes(), want) << s.value << " " << mm;
            const u32 left = pause ? life : life - 1;
            EXPECT_EQ(peek32(kE + RQ_LIFE), left);
            const bool stops = s32(left) <= 0 && ch >= 3;
            EXPECT_EQ(args_of(kChannelStop, 1), stops ? W{{u32(ch)}} : W{}) << life << " " << ch << " " << pause;
            TearDown();
            ++n;
          }
  EXPECT_EQ(n, 48);
}

// A call stands at one site whichever decisions the path took before it: a
// second word of 0 leaves out its call, and the calls after it (the third
// word, the balance word, the stop at the lifetime's end) stand where they
// stand on the path that writes the second word; so does the first word of
// the two-balance member whose entry is the second nearest owner's rather
// than the first's.
TEST_F(SoundKindsTest, TheCallsAfterALeftOutStepStandAtTheirSites) {
  struct Sites {
    std::vector<u32> params;
    u32 stop = 0;
  };
  // The jal addresses of the routine's parameter-word calls and of its stop.
  const auto sites_of = [&](u32 routine, s16 value, bool second_owner) {
    SetUp();
    m = 100;
    p = -9;
    record(kCode, 7, 0x123, 0x40, 5, value);
    poke32(kE + RQ_LIFE, 1);
    poke32(kE + RQ_OWNER, 0x77);
    poke32(second_owner ? kNearestOwnerB : kNearestOwnerA, 0x77);
    g::r(g::A0, kE);
    g::r(g::A1, 5);
    g::r(g::A2, u32(value));
    g::r(g::A3, 7);
    EXPECT_TRUE(run(routine)) << std::hex << routine;
    Sites s;
    for (const auto& c : calls_of(kParamWrite)) s.params.push_back(c.ra - 8);
    for (const auto& c : calls_of(kChannelStop)) s.stop = c.ra - 8;
    TearDown();
    return s;
  };
  struct Case {
    u32 routine;
    bool countdown;
  };
  const Case cases[] = {{0x8009E384u, false}, {0x8009E5C0u, false}, {0x8009E630u, false}, {0x8009E6A0u, false},
                        {0x8009E710u, false}, {0x8009E79Cu, false}, {0x8009E844u, false}, {0x8009E8D0u, true},
                        {0x8009EAC0u, true},  {0x8009EC04u, true},  {0x8009ED44u, true}};
  int compared = 0;
  for (const Case& c : cases) {
    const Sites with = sites_of(c.routine, 5, false), without = sites_of(c.routine, 0, false);
    // The second word's call is the one the zero leaves out; the rest match.
    ASSERT_EQ(with.params.size(), without.params.size() + 1) << std::hex << c.routine;
    for (size_t i = 2; i < with.params.size(); ++i) {
      EXPECT_EQ(without.params[i - 1], with.params[i]) << std::hex << c.routine << " call " << i;
      ++compared;
    }
    EXPECT_EQ(without.stop, with.stop) << std::hex << c.routine;
    EXPECT_EQ(with.stop != 0, c.countdown) << std::hex << c.routine;
  }
  EXPECT_EQ(compared, 9 * 1 + 2 * 2);  // three words in nine routines, four in two
  const Sites first = sites_of(0x8009EC04u, 5, false), second = sites_of(0x8009EC04u, 5, true);
  ASSERT_EQ(first.params.size(), 4u);
  EXPECT_EQ(second.params, first.params);
  EXPECT_EQ(second.stop, first.stop);
}
