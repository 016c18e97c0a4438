// Key-framed tracks: opening (start-word carry, the three track formats, the
// empty result), opening by id and the frame counts by id, and evaluation of
// per-frame tables, constants, dispatch-table blocks and key streams
// (interpolation, corrections, the cursor, restarts, the frame limit, the
// division's overflow check and a stream without an end).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "guest/testing/routine_test.h"
#include "guest/tracks/tracks.h"

using namespace tracks;

namespace {

constexpr u32 kBank = 0x80400000u;
constexpr u32 kState = 0x80500000u;
constexpr u32 kWords = 0x80500100u;
constexpr u32 kHalves = 0x80500120u;
constexpr u32 kCountOut = 0x80500130u;

using words3 = std::array<s32, 3>;
using halves3 = std::array<u16, 3>;

// Writes halfwords one after another.
struct writer {
  u32 at;
  void h(u32 v) {
    g::wr16(at, u16(v));
    at += 2;
  }
  void w(u32 v) {
    h(v >> 16);
    h(v);
  }
  void hs(const std::vector<u16>& v) {
    for (u16 x : v) h(x);
  }
};

// Key stream items: a 16-bit key, a 32-bit key, corrections (pairs of bytes).
std::vector<u16> key(u32 frame, s32 value, std::vector<s8> corrections = {}) {
  std::vector<u16> v{u16(frame | (corrections.empty() ? 0u : KEY_CORRECTIONS)), u16(value)};
  for (size_t i = 0; i < corrections.size(); i += 2)
    v.push_back(u16((u8(corrections[i]) << 8) | u8(i + 1 < corrections.size() ? corrections[i + 1] : 0)));
  return v;
}
std::vector<u16> key32(u32 frame, u32 value) { return {u16(frame | KEY_WIDE), u16(value >> 16), u16(value)}; }
std::vector<u16> cat(std::initializer_list<std::vector<u16>> parts) {
  std::vector<u16> v;
  for (const auto& p : parts) v.insert(v.end(), p.begin(), p.end());
  return v;
}

// The evaluation's entry points that the dispatch tables may name, at the
// addresses the program has them (written out here, not taken from the
// routine's own list): 0, the current value, the 16-bit table, the 32-bit
// table and the stream path, for channels 0-2 and for channels 3-5.
constexpr u32 kWideAt[5] = {0x80034CA0u, 0x80034CA8u, 0x80034CB4u, 0x80034CCCu, 0x80034CECu};
constexpr u32 kNarrowAt[5] = {0x80034FCCu, 0x80034FD4u, 0x80034FE0u, 0x80034FF8u, 0x80035010u};

class TracksTest : public GuestRoutineTest {
 protected:
  void SetUp() override {
    GuestRoutineTest::SetUp();
    // Kind words: the two-bit fields give -1, 1, 3, 5; the one-bit fields -1, 2.
    const u16 k2[4] = {0xFFFF, 1, 3, 5}, k1[2] = {0xFFFF, 2};
    for (u32 i = 0; i < 4; ++i) poke16(kKinds2 + 2 * i, k2[i]);
    for (u32 i = 0; i < 2; ++i) poke16(kKinds1 + 2 * i, k1[i]);
    // Kind words 0-4: zero, current value, current value, 16-bit table, 32-bit table.
    const int order[5] = {0, 1, 1, 2, 3};
    for (u32 i = 0; i < 5; ++i) {
      poke32(kDispatchWide + 4 * i, kWideAt[order[i]]);
      poke32(kDispatchNarrow + 4 * i, kNarrowAt[order[i]]);
    }
    fill(kState - 8, 196 + 16, 0xCC);
    fill(kWords, 12, 0xDD);
    fill(kHalves, 6, 0xDD);
    fill(kCountOut, 2, 0xDD);
  }

  // A bank of n tracks with the given start words; track k at `at[k]`.
  void bank(u32 n, const std::vector<u16>& starts) {
    writer b{kBank};
    b.h(n);
    b.hs(starts);
  }
  u32 track0(u32 n) const { return kBank + 2 * n; }
  // A track of format `format` and `count` frames with the channels' data.
  void track(u32 at, u32 format, u32 count, const std::array<std::vector<u16>, 6>& ch) {
    writer t{at};
    t.h(format);
    t.h(count);
    for (const auto& c : ch) t.h(u32(c.size()));
    for (const auto& c : ch) t.hs(c);
  }
  void open(u32 bank_at, s32 index, u32 state = kState) {
    g::r(g::A0, bank_at);
    g::r(g::A1, u32(index));
    g::r(g::A2, state);
    g::r(g::A3, kCountOut);
    ASSERT_TRUE(run(kTrackOpen));
  }
  void eval(s32 f, u32 state = kState) {
    g::r(g::A0, u32(f));
    g::r(g::A1, state);
    g::r(g::A2, kWords);
    g::r(g::A3, kHalves);
    ASSERT_TRUE(run(kTrackEval));
  }
  words3 words() { return {s32(peek32(kWords)), s32(peek32(kWords + 4)), s32(peek32(kWords + 8))}; }
  halves3 halves() { return {peek16(kHalves), peek16(kHalves + 2), peek16(kHalves + 4)}; }
  u32 field(u32 k, u32 off) { return peek32(channel(kState, k) + off); }
  std::vector<u8> state_bytes() {
    std::vector<u8> v;
    for (u32 i = 0; i < 196; ++i) v.push_back(peek8(kState + i));
    return v;
  }
  // One stream-format track (every channel's kind field 0, so the kind word
  // is -1 and the stream kind is read) as track 0 of a one-track bank.
  void stream_track(u32 count, const std::array<std::vector<u16>, 6>& ch, u32 fields = 0) {
    bank(1, {});
    track(track0(1), 0xFE00u | fields, count, ch);
    open(kBank, 0);
  }
};

}  // namespace

TEST_F(TracksTest, OpenFindsEachTrackThroughTheCarriedStartWords) {
  bank(4, {0x0100, 0xFFF0, 0x0010});
  const u32 at[4] = {track0(4), track0(4) + 2 * 0x0100, track0(4) + 2 * 0xFFF0, track0(4) + 2 * 0x10010};
  for (u32 k = 0; k < 4; ++k) track(at[k], 0xFFFF, 10 + k, {{{1}, {2, 2}, {3, 3, 3}, {4}, {5, 5}, {6}}});
  for (u32 k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    open(kBank, s32(k));
    EXPECT_EQ(peek16(kState + STATE_FORMAT), 0xFFFFu);
    EXPECT_EQ(peek16(kState + STATE_COUNT), 10 + k);
    EXPECT_EQ(peek16(kCountOut), 10 + k);
    // Channel k's table starts after the lengths of the channels before it.
    const u32 want[6] = {16, 18, 22, 28, 30, 34};
    for (u32 c = 0; c < 6; ++c) EXPECT_EQ(peek32(kState + STATE_TABLES + 4 * c), at[k] + want[c]) << c;
    EXPECT_EQ(peek32(kState + 28), 0xCCCCCCCCu);
  }
  // A start word equal to the one before it does not fall: tracks 1 and 2
  // both start at 0x100, with no carry.
  SetUp();
  bank(3, {0x0100, 0x0100});
  track(track0(3) + 2 * 0x0100, 0xFFFF, 21, {{{1}, {2}, {3}, {4}, {5}, {6}}});
  open(kBank, 2);
  EXPECT_EQ(peek16(kState + STATE_COUNT), 21u);
  EXPECT_EQ(peek32(kState + STATE_TABLES), track0(3) + 2 * 0x0100 + 16);
}

TEST_F(TracksTest, AnIndexOutsideTheBankGivesTheEmptyResult) {
  bank(2, {4});
  track(track0(2), 0xFFFF, 7, {});
  for (s32 index : {-1, 2, 0x7FFFFFFF, s32(0x80000000u)}) {
    SetUp();
    bank(2, {4});
    open(kBank, index);
    EXPECT_EQ(peek32(kState), 0u) << index;
    EXPECT_EQ(peek16(kCountOut), 0u) << index;
    EXPECT_EQ(peek32(kState + 4), 0xCCCCCCCCu) << index;
    EXPECT_EQ(peek32(kState - 4), 0xCCCCCCCCu) << index;
    TearDown();
  }
}

TEST_F(TracksTest, OpenSetsStreamChannelsOrOnlyTheHeaderOfOtherFormats) {
  bank(1, {});
  // Fields: channel 0 = 3, 1 = 2, 2 = 0, channels 3-5 = 1, 0, 1.
  const u32 format = 0xFE00u | 3u | (2u << 2) | (0u << 4) | (1u << 6) | (0u << 7) | (1u << 8);
  track(track0(1), format, 0x1234, {{{1, 1}, {2}, {}, {4, 4, 4}, {5}, {6}}});
  open(kBank, 0);
  EXPECT_EQ(peek16(kState), format);
  EXPECT_EQ(peek16(kState + 2), 0x1234u);
  const u32 data[6] = {16, 20, 22, 22, 28, 30};
  const u32 kinds[6] = {5, 3, 0xFFFFFFFFu, 2, 0xFFFFFFFFu, 2};
  for (u32 k = 0; k < 6; ++k) {
    EXPECT_EQ(field(k, CH_DATA), track0(1) + data[k]) << k;
    EXPECT_EQ(field(k, CH_KIND), kinds[k]) << k;
    EXPECT_EQ(field(k, CH_FRAME), 0xCCCCCCCCu) << k;  // the cursor is evaluation's
    EXPECT_EQ(field(k, CH_CORRECTION), 0xCCCCCCCCu) << k;
  }
  for (u32 other : {0x0000u, 0x1234u, 0xFC00u}) {
    SetUp();
    bank(1, {});
    track(track0(1), other, 9, {{{1}, {2}, {3}, {4}, {5}, {6}}});
    open(kBank, 0);
    EXPECT_EQ(peek16(kState), other);
    EXPECT_EQ(peek16(kState + 2), 9u);
    EXPECT_EQ(peek16(kCountOut), 9u);
    EXPECT_EQ(peek32(kState + 4), 0xCCCCCCCCu);
    EXPECT_EQ(field(0, CH_KIND), 0xCCCCCCCCu);
    TearDown();
  }
}

TEST_F(TracksTest, OpenByIdPicksTheTableAndRefusesIdsOutsideIt) {
  constexpr u32 kBankA = 0x80410000u, kBankB = 0x80420000u;
  struct Case {
    u32 id;
    s32 index;
    bool opens;
    u32 bank, track;
  } cases[] = {
      {0, 3, false, 0, 0},           {825, 3, false, 0, 0},
      {646, -1, false, 0, 0},        {824, 3, true, kBankA, 3},
      {0x10005, 0, true, kBankA, 0}, {645, -7, true, kBankB, 0},
      {700, -1, false, 0, 0},        {5, -0x7FFFFFFF, true, kBankB, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    const u32 id = c.id & 0xFFFF;
    poke32(bank_entry(kBankTableA, id), kBankA);
    poke32(bank_entry(kBankTableB, id), kBankB);
    stub(kTrackOpen);
    g::r(g::A0, c.id);
    g::r(g::A1, u32(c.index));
    g::r(g::A2, kState);
    g::r(g::A3, kCountOut);
    ASSERT_TRUE(run(kOpenById));
    if (c.opens) {
      ASSERT_EQ(calls().size(), 1u) << c.id;
      EXPECT_EQ(calls()[0].addr, kTrackOpen);
      EXPECT_EQ(calls()[0].a[0], c.bank) << c.id;
      EXPECT_EQ(calls()[0].a[1], c.track) << c.id;
      EXPECT_EQ(calls()[0].a[2], kState);
      EXPECT_EQ(calls()[0].a[3], kCountOut);
      EXPECT_EQ(peek32(kState), 0xCCCCCCCCu);
    } else {
      EXPECT_TRUE(calls().empty()) << c.id;
      EXPECT_EQ(peek32(kState), 0u) << c.id;
      EXPECT_EQ(peek16(kCountOut), 0u) << c.id;
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

TEST_F(TracksTest, FrameCountsByIdReadTrackZeroAsASignedHalfword) {
  bank(3, {2, 4});
  poke16(track0(3) + 2, 0x8000);
  poke32(bank_entry(kBankTableA, 17), kBank);
  poke32(bank_entry(kBankTableB, 0x0123), 0x80430000u);
  writer b{0x80430000u};
  b.hs({1, 0xFFFF, 0x0042});
  g::r(g::A0, 0xABCD0011u);
  ASSERT_TRUE(run(kCountA));
  EXPECT_EQ(g::r(g::V0), 0xFFFF8000u);
  g::r(g::A0, 0x0123);
  ASSERT_TRUE(run(kCountB));
  EXPECT_EQ(g::r(g::V0), 0x42u);
}

TEST_F(TracksTest, PerFrameTablesGiveTheirEntriesInsideTheCountAndZerosOutside) {
  bank(1, {});
  // Channels 0-2: 32-bit entries; 3-5: 16-bit entries; three frames.
  track(track0(1), 0xFFFF, 3,
        {{{0x0001, 0x0002, 0xFFFF, 0xFFFE, 0x7FFF, 0x8000},
          {0, 10, 0, 11, 0, 12},
          {0x1234, 0x5678, 0, 0, 0xFFFF, 0xFFFF},
          {0x8001, 0x8002, 0x8003},
          {4, 5, 6},
          {7, 8, 9}}});
  open(kBank, 0);
  const std::vector<u8> opened = state_bytes();
  eval(2);
  EXPECT_EQ(words(), (words3{0x7FFF8000, 12, -1}));
  EXPECT_EQ(halves(), (halves3{0x8003, 6, 9}));
  eval(1);
  EXPECT_EQ(words(), (words3{s32(0xFFFFFFFEu), 11, 0}));
  EXPECT_EQ(halves(), (halves3{0x8002, 5, 8}));
  for (s32 f : {-1, 3, 0x10000}) {
    eval(f);
    EXPECT_EQ(words(), (words3{0, 0, 0})) << f;
    EXPECT_EQ(halves(), (halves3{0, 0, 0})) << f;
  }
  EXPECT_EQ(state_bytes(), opened);
  // A count of 0x8000 reads as negative: no frame lies inside it.
  poke16(kState + STATE_COUNT, 0x8000);
  eval(1);
  EXPECT_EQ(words(), (words3{0, 0, 0}));
  // A format that is neither tables nor streams leaves the outputs alone.
  poke16(kState + STATE_COUNT, 5);
  poke16(kState, 0x1234);
  fill(kWords, 12, 0xDD);
  fill(kHalves, 6, 0xDD);
  eval(1);
  EXPECT_EQ(peek32(kWords), 0xDDDDDDDDu);
  EXPECT_EQ(peek16(kHalves + 4), 0xDDDDu);
}

TEST_F(TracksTest, AnEmptyOpenGivesZerosAtEveryFrame) {
  bank(1, {});
  open(kBank, 1);
  for (s32 f : {0, 1, 100}) {
    fill(kWords, 12, 0xDD);
    eval(f);
    EXPECT_EQ(words(), (words3{0, 0, 0}));
    EXPECT_EQ(halves(), (halves3{0, 0, 0}));
  }
}

TEST_F(TracksTest, HeadedStreamsResolveTheirKindOnceAndReopeningRestoresIt) {
  stream_track(10, {{{1, 0xFF85},          // constant -123
                     {2, 0x1234, 0x5678},  // 32-bit constant
                     {3, 0x0111, 0x0222},  // stream kind 3
                     {1, 0x8001},          // 16-bit constant
                     {2, 0xABCD, 0x9876},  // 32-bit constant on a 16-bit channel
                     {0, 0x0555}}});       // stream kind 0
  eval(1);
  EXPECT_EQ(words(), (words3{-123, 0x12345678, 0}));
  EXPECT_EQ(halves(), (halves3{0x8001, 0x9876, 0}));
  const u32 kinds[6] = {1, 2, 3, 1, 2, 0};
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(field(k, CH_KIND), kinds[k]) << k;
  EXPECT_EQ(field(0, CH_VALUE), u32(-123));
  EXPECT_EQ(field(2, CH_VALUE), 0xCCCCCCCCu);
  // Now the dispatch table serves them: kind 3 is the 16-bit table (frame 1
  // is the halfword after the stream kind), kind 0 gives 0.
  eval(1);
  EXPECT_EQ(words(), (words3{-123, 0x12345678, 0x0111}));
  EXPECT_EQ(halves(), (halves3{0x8001, 0x9876, 0}));
  open(kBank, 0);
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(field(k, CH_KIND), 0xFFFFFFFFu) << k;
}

// Stream kinds 3 and 4 read 0 once; then the dispatch table sends kind
// word 3 to the 16-bit table block (the halfword at data + 2F, signed for
// channels 0-2) and kind word 4 to the 32-bit table block (the value at
// data + 4F; channels 3-5 its low halfword at data + 4F + 2), frames 1 and 2.
TEST_F(TracksTest, TableBlocksOfTheDispatchReadTheFramesEntry) {
  stream_track(5, {{{4, 0xAAAA, 0x1234, 0x5678, 0x9ABC, 0xDEF0, 0x0F0F},
                    {3, 0x8123, 0x0456, 0x7FFE},
                    {0, 5},
                    {4, 0xBBBB, 0x1111, 0x2222, 0x3333, 0x4444, 0x5555},
                    {3, 0x8765, 0x0321, 0x0999},
                    {1, 0x0042}}});
  eval(1);
  EXPECT_EQ(words(), (words3{0, 0, 0}));
  EXPECT_EQ(halves(), (halves3{0, 0, 0x0042}));
  const u32 kinds[6] = {4, 3, 0, 4, 3, 1};
  for (u32 k = 0; k < 6; ++k) EXPECT_EQ(field(k, CH_KIND), kinds[k]) << k;
  eval(1);
  EXPECT_EQ(words(), (words3{0x12345678, s32(0xFFFF8123u), 0}));
  EXPECT_EQ(halves(), (halves3{0x2222, 0x8765, 0x0042}));
  eval(2);
  EXPECT_EQ(words(), (words3{s32(0x9ABCDEF0u), 0x0456, 0}));
  EXPECT_EQ(halves(), (halves3{0x4444, 0x0321, 0x0042}));
}

TEST_F(TracksTest, KeyStreamsBlendBetweenKeysAndAddCorrections) {
  struct Case {
    const char* what;
    std::vector<u16> stream;
    std::vector<s32> want;  // frames 0, 1, ...
  } cases[] = {
      {"rising", cat({{5}, key(0, 0), key(4, 10)}), {0, 2, 5, 7, 10}},
      {"falling", cat({{5}, key(0, 0), key(4, -10)}), {0, -2, -5, -7, -10}},
      {"from frame -1", cat({{5}, key(2, 30), key(6, 30)}), {10, 20, 30, 30}},
      {"corrections",
       cat({{5}, key(0, 100), key(5, 200, {1, -2, 3, -4}), key(8, 0)}),
       {100, 121, 138, 163, 176, 200, 133, 66, 0}},
      {"first key's corrections", cat({{5}, key(4, 40, {1, 2, 3, 4}), key(6, 0)}), {9, 18, 27, 36, 40, 20}},
      // The first key's area is sized by its own frame: 2 bytes here, so
      // frame 2 reads the next key's first byte (0).
      {"first key's odd area", cat({{5}, key(3, 40, {1, 2}), key(5, 0)}), {11, 22, 30, 40, 20, 0}},
      {"odd span", cat({{5}, key(0, 0), key(3, 30, {7, -7}), key(4, 0)}), {0, 17, 13, 30, 0}},
      {"32-bit keys", cat({{5}, key32(0, 0x10001234), key32(2, 0x30005678)}), {0x10001234, 0x20003456, 0x30005678}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    stream_track(50, {{c.stream, {1, 0}, {1, 0}, c.stream, {1, 0}, {1, 0}}});
    for (size_t f = 0; f < c.want.size(); ++f) {
      eval(s32(f));
      EXPECT_EQ(words()[0], c.want[f]) << f;
      EXPECT_EQ(halves()[0], u16(c.want[f])) << f;
    }
    TearDown();
  }
}

// A key whose frame lies below the current key's: its correction span is
// negative (1 - 4 = -3), and halved toward zero it moves the read position
// back one halfword, onto the key's own value (10), which is read as the
// next key's header: frame 10, value 20. Frame 6 blends (1, 10) and
// (10, 20): (20 x 5 + 10 x 4) / 9 = 15. Halved toward minus infinity the
// position would go back two halfwords and read another key.
TEST_F(TracksTest, ANegativeCorrectionSpanIsHalvedTowardZero) {
  const std::vector<u16> s = {5, 0x0000, 0, 0x0004, 40, u16(KEY_CORRECTIONS | 1), 10, 20, 48};
  stream_track(20, {{s, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}});
  eval(6);
  EXPECT_EQ(words()[0], 15);
  const u32 ch = channel(kState, 0);
  EXPECT_EQ(peek32(ch + CH_FRAME), 1u);
  EXPECT_EQ(peek32(ch + CH_NEXT_FRAME), 10u);
  EXPECT_EQ(peek32(ch + CH_READ), track0(1) + 16 + 2 * 8);
}

TEST_F(TracksTest, TheCursorMovesForwardAndRestartsForAnEarlierFrame) {
  const std::vector<u16> s = cat({{5}, key(0, 0), key(4, 40, {1, 1, 1, 1}), key(8, 0, {5, 5, 5, 5})});
  stream_track(20, {{s, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}});
  const u32 ch = channel(kState, 0);
  eval(5);
  EXPECT_EQ(words()[0], 30 + 5);
  const u32 read = peek32(ch + CH_READ);
  EXPECT_EQ(read, track0(1) + 16 + 2 * u32(s.size()));
  EXPECT_EQ(peek32(ch + CH_FRAME), 4u);
  EXPECT_EQ(peek32(ch + CH_NEXT_FRAME), 8u);
  // Frames 6 and 7 read no further key; a key's own frame has no correction.
  for (s32 f : {6, 7}) {
    eval(f);
    EXPECT_EQ(peek32(ch + CH_READ), read) << f;
  }
  EXPECT_EQ(words()[0], 10 + 5);
  eval(4);
  EXPECT_EQ(words()[0], 40);
  eval(8);
  EXPECT_EQ(words()[0], 0);
  eval(3);
  const s32 restarted = words()[0];
  EXPECT_EQ(peek32(ch + CH_FRAME), 0u);
  // A fresh state gives the same value.
  open(kBank, 0);
  eval(3);
  EXPECT_EQ(words()[0], restarted);
  EXPECT_EQ(restarted, 30 + 1);
}

TEST_F(TracksTest, KeyStreamsEndAtFrame0x4000AndThroughKindWordFour) {
  stream_track(0x7FFF, {{cat({{5}, key(0, 7), key(0x3FFF, 7)}), {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}});
  eval(0x3FFF);
  EXPECT_EQ(words()[0], 7);
  eval(0x4000);
  EXPECT_EQ(words()[0], 0);
  // Kind word 4 goes to the stream block when the table says so; its kind
  // word is not negative, so the stream is read with the cursor it has.
  poke32(kDispatchWide + 16, kWideAt[4]);
  poke32(channel(kState, 0) + CH_KIND, 4);
  eval(0x2000);
  EXPECT_EQ(words()[0], 7);
}

TEST_F(TracksTest, TheOneOverflowingBlendReportsTheDivisionCheck) {
  stream_track(10, {{{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}});
  // A kind word of 5 from nowhere: the cursor fields are taken as they are.
  const u32 ch = channel(kState, 0);
  poke32(ch + CH_KIND, 5);
  poke32(ch + CH_FRAME, 0x80000000u);
  poke32(ch + CH_NEXT_FRAME, 0x7FFFFFFFu);
  poke32(ch + CH_VALUE, 0);
  poke32(ch + CH_NEXT_VALUE, 0x80000000u);
  poke32(ch + CH_CORRECTION, 0);
  expect_reports(1);  // the break 6 of -2^31 / -1
  testing::internal::CaptureStderr();
  eval(1);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[TRAP]"), std::string::npos) << log;
  EXPECT_NE(log.find("-> 0x00001800: trap instruction"), std::string::npos) << log;
  EXPECT_EQ(peek32(kWords), 0x80000000u);
}

TEST_F(TracksTest, AStreamWithoutALaterKeyIsReportedAndReadsZero) {
  // After the one key, the memory holds zeros: keys at frame 0 without end.
  stream_track(100, {{cat({{5}, key(0, 9)}), {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}});
  expect_reports(1);  // once, for the one stream that runs out
  testing::internal::CaptureStderr();
  eval(50);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("key stream has no key at or after the frame"), std::string::npos) << log;
  EXPECT_EQ(words()[0], 0);
  EXPECT_EQ(words()[1], 0);
}

using TracksDeathTest = TracksTest;

TEST_F(TracksDeathTest, ADispatchEntryThatNamesNoBlockStopsAtTheCoresTrap) {
  stream_track(10, {{{1, 5}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}}});
  poke32(kDispatchWide + 4, kNarrowAt[1]);  // a block of the other channels
  poke32(channel(kState, 0) + CH_KIND, 1);
  EXPECT_EXIT(eval(3), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\].*-> 0x80034FD4: entry inside a routine at an address that is no named entry");
}
