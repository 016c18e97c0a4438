// The variant choice: unchanged codes, the random start, the wrap at -1, the
// three busy candidates.
#include "guest/sound_interface/tests/sound_test.h"

using namespace sound_interface;

namespace {

constexpr s16 kSet = 0x40, kA = 0x41, kB = 0x42, kC = 0x43, kNext = 0x44;

// Sets up one four-word list whose codes each have their own channel, so the channels passed to
// the busy test show which candidates were tried and in what order.
class SoundVariantsTest : public SoundTest {
 protected:
  std::vector<u32> busy_channels;
  void SetUp() override {
    SoundTest::SetUp();
    // The third argument, the record's sound field, serves as the list number for a code of this
    // kind.
    record(kSet, 9, 3, 0, 2, 0);  // list 3
    record(kA, 10, 0, 0, 0, 0);
    record(kB, 11, 0, 0, 0, 0);
    record(kC, 12, 0, 0, 0, 0);
    record(kNext, 13, 0, 0, 0, 0);
    list({u32(kA), u32(kB), u32(kC), 0xFFFFFFFFu});
    // First word of list 4, directly behind the four words of list 3, where a search running off
    // the end of list 3 arrives.
    poke32(kVariantLists + 16 * 4, u32(kNext));
    busy_channels.clear();
    // Looks at `busy_channels` on each call, so tests can fill it after SetUp.
    stub(kChannelBusy, [this](u32) {
      const u32 ch = g::r(g::A0);
      g::r(g::V0, std::count(busy_channels.begin(), busy_channels.end(), ch) ? 1u : 0u);
    });
  }
  // Lists are 16 bytes apart, so a fifth word would overwrite the start of list 4.
  void list(std::vector<u32> words) {
    for (u32 i = 0; i < words.size(); ++i) poke32(kVariantLists + 16 * 3 + 4 * i, words[i]);
  }
  std::vector<u32> tested() const {
    std::vector<u32> v;
    for (const auto& c : calls_of(kChannelBusy)) v.push_back(c.a[0]);
    return v;
  }
  // Uses EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a
  // value.
  u32 choose(u32 random, u32 code = kSet) {
    stub_ret(kRandomByte, random);
    g::r(g::A0, code);
    EXPECT_TRUE(run(kVariant));
    return g::r(g::V0);
  }
};

}  // namespace

TEST_F(SoundVariantsTest, CodesOfOtherKindsComeBackWithoutARandomByte) {
  // Includes the neighbours of 2 and 11, the two kinds the other tests expect to draw a variant.
  for (s16 kind : {0, 1, 3, 10, 12}) {
    record(0x50, 1, 2, 3, kind, 4);
    stub_ret(kRandomByte, 0);
    g::r(g::A0, 0x50);
    ASSERT_TRUE(run(kVariant));
    EXPECT_EQ(g::r(g::V0), 0x50u);
    EXPECT_EQ(count(kRandomByte), 0);
    EXPECT_TRUE(tested().empty());
  }
}

TEST_F(SoundVariantsTest, TheFirstIdleVariantFromTheRandomStartWins) {
  struct Case {
    u32 random;
    std::vector<u32> busy;
    u32 want;
    std::vector<u32> tested;
  };
  // The start is the random byte modulo 3: 4 starts at word 1, 254 at word 2, 255 at word 0. Three
  // candidates are tried at most, and the third is returned even if busy.
  const std::vector<Case> cases = {
      {0, {}, u32(kA), {10}},
      {4, {11, 12}, u32(kA), {11, 12, 10}},      // wraps at the -1 without counting a try
      {0, {10, 11, 12}, u32(kC), {10, 11, 12}},  // all busy: the third candidate
      {255, {}, u32(kA), {10}},
      {254, {}, u32(kC), {12}},
      {253, {}, u32(kB), {11}},
  };
  for (const Case& c : cases) {
    SetUp();
    record(0x45, 1, 3, 0, 11, 0);  // kind 11 too
    busy_channels = c.busy;
    // Only the first case, random 0 with nothing busy, goes through the kind 11 code; it shares
    // list 3 with kSet.
    EXPECT_EQ(choose(c.random, c.random == 0 && c.busy.empty() ? 0x45u : u32(kSet)), c.want);
    EXPECT_EQ(tested(), c.tested);
    EXPECT_EQ(count(kRandomByte), 1);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(SoundVariantsTest, ShortListsAreEnteredPastTheirEndAndRunIntoTheNextList) {
  list({u32(kA), 0xFFFFFFFFu, u32(kB), 0xFFFFFFFFu});
  busy_channels = {10};
  EXPECT_EQ(choose(0), u32(kA));  // a, wrap, a, wrap, a
  EXPECT_EQ(tested(), (std::vector<u32>{10, 10, 10}));
  SetUp();
  // No -1 in these four words, so nothing sends the search back to word 0 before it leaves the
  // list.
  list({u32(kA), u32(kB), u32(kB), u32(kC)});
  busy_channels = {11, 12};
  EXPECT_EQ(choose(2), u32(kNext));  // words 2 and 3 busy, the third from the next list
  EXPECT_EQ(tested(), (std::vector<u32>{11, 12, 13}));
}

TEST_F(SoundVariantsTest, AListWithoutAFirstCodeIsReportedAndTheCodeKept) {
  // Start 1 meets -1 and wraps to word 0, which is -1 as well, so there is no code to choose.
  list({0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu});
  expect_reports(1);  // the routine's own report, once
  testing::internal::CaptureStderr();
  EXPECT_EQ(choose(1), u32(kSet));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[TRAP]"), std::string::npos);
}
