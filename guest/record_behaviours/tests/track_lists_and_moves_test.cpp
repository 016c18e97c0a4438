// The track list (start, next entry at the end of each track, finished list)
// and the linear move (length, start pose, 24-bit position and plain angle
// interpolation, end mirror).
#include <gtest/gtest.h>

#include "guest/record_behaviours/record_behaviours.h"
#include "guest/record_control/tests/record_test.h"

using namespace record_behaviours;

// Checks the track list's start and per-frame routines against a list of words at L. The list
// index names the entry to open next, and zero or less means there is none, so start leaves 1
// after opening the first entry and the per-frame routine counts on from there.
class ListTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec1, L = 0x80480000u;
  void SetUp() override {
    RecordTest::SetUp();
    poke32(R + PR_IDLE_OBJECT, L);
    // Stands in for the length that the real call delivers through the address in a3.
    stub(kOpenById, [](u32) { g::wr16(R + PR_TRACK_LEN, 50); });
    stub(kTrackEval);
  }
  // Entries start one word into the object. No end mark is added, so a test that reaches the end
  // must supply a word whose low halfword is 0xFFFF.
  void list(std::vector<u32> entries) {
    for (size_t i = 0; i < entries.size(); ++i) poke32(L + 4 + 4 * u32(i), entries[i]);
  }
};

TEST_F(ListTest, StartOpensTheFirstEntryUnlessTheListIsEmpty) {
  // Only the low halfword is the id, and it is passed on without sign extension: 0xABCD8012 opens
  // 0x8012.
  list({0xABCD8012u, 0x0000FFFFu});
  poke32(R + PR_LIST_INDEX, 9);
  poke16(R + PR_TRACK_POS, 33);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kListStart));
  EXPECT_EQ(peek32(R + PR_LIST_INDEX), 1u);
  EXPECT_EQ(peek16(R + PR_TRACK_ID), 0x8012);
  EXPECT_EQ(peek16(R + PR_TRACK_POS), 0);
  const auto c = calls_of(kOpenById);
  ASSERT_EQ(c.size(), 1u);
  EXPECT_EQ(c[0].a[0], 0x8012u);
  EXPECT_EQ(c[0].a[1], 0xFFFFFFFFu);
  EXPECT_EQ(c[0].a[2], R + 224);
  EXPECT_EQ(c[0].a[3], R + 106);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  SetUp();
  // The end test ignores the upper half too. On an empty list only the index is reset, while id
  // and frame keep their old values. With index 0 the per-frame routine then treats the list as
  // finished.
  list({0x1234FFFFu});
  poke32(R + PR_LIST_INDEX, 9);
  poke16(R + PR_TRACK_ID, 77);
  poke16(R + PR_TRACK_POS, 33);
  g::r(g::A0, R);
  ASSERT_TRUE(run(kListStart));
  EXPECT_EQ(peek32(R + PR_LIST_INDEX), 0u);
  EXPECT_EQ(peek16(R + PR_TRACK_ID), 77);
  EXPECT_EQ(peek16(R + PR_TRACK_POS), 33);
  EXPECT_TRUE(calls().empty());
}

// A track ends at its length less one, so frame 19 of 20 already moves on. On the end mark the
// index drops to 0 and the frame stays at 25; the mirror is skipped in that call and resumes in
// the next, as the rows with index 0 show.
TEST_F(ListTest, PerFrameOpensTheNextEntryAtTheEndOfEachTrack) {
  struct row {
    s16 frame, limit;
    s32 index;
    u32 entry;  // entry `index` of the list
    bool opened;
    s32 index_after;
    s16 frame_after;
    bool mirrored;
  };
  const row rows[] = {
      {10, 20, 1, 0x00000007u, false, 1, 10, true},   // still running
      {19, 20, 1, 0xFFFF0007u, true, 2, 0, false},    // next track opened at frame 0
      {25, 20, 2, 0x0000FFFFu, false, 0, 25, false},  // end of the list
      {19, 20, 0, 0x00000007u, false, 0, 19, true},   // finished: mirror and evaluate
      {19, 20, -1, 0x00000007u, false, -1, 19, true},
      // Frame and limit are signed: frame -1 of 20 still runs, frame 5 of a
      // limit of -2 is past the end.
      {-1, 20, 1, 0x00000007u, false, 1, -1, true},
      {5, -2, 1, 0xFFFF0007u, true, 2, 0, false},
  };
  for (const row& r : rows) {
    SetUp();
    // Index -1 has no entry; without this test the write would land on the word before the list.
    if (r.index >= 0) poke32(L + 4 + 4 * u32(r.index), r.entry);
    poke16(R + PR_TRACK_POS, u16(r.frame));
    poke16(R + PR_TRACK_LEN, u16(r.limit));
    poke32(R + PR_LIST_INDEX, u32(r.index));
    // The state's end bit is set in all rows, so a mirror that runs adds 0x04000000 to the flags
    // and one that is skipped leaves 0x10.
    poke32(R + PR_STATE, kStateEndBit);
    poke32(R + PR_FLAGS, 0x10);
    g::r(g::A0, R);
    ASSERT_TRUE(run(kListFrame));
    ASSERT_EQ(count(kOpenById), r.opened ? 1 : 0) << r.frame << " " << r.index;
    if (r.opened) {
      EXPECT_EQ(calls_of(kOpenById)[0].a[0], 7u);
      EXPECT_EQ(peek16(R + PR_TRACK_ID), 7);
    }
    EXPECT_EQ(s32(peek32(R + PR_LIST_INDEX)), r.index_after);
    EXPECT_EQ(peek32(R + PR_FLAGS), r.mirrored ? 0x04000010u : 0x10u);
    const auto ev = calls_of(kTrackEval);
    // The pose is evaluated once whichever branch was taken. After a change of track that is
    // already the new track at frame 0.
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].a[0], u32(s32(r.frame_after)));
    EXPECT_EQ(ev[0].a[1], R + 224);
    EXPECT_EQ(ev[0].a[2], R);
    EXPECT_EQ(ev[0].a[3], R + 12);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// Checks the straight move, whose length and target come from the object at L while its start pose
// and progress live in the record.
class LinearTest : public RecordTest {
 protected:
  static constexpr u32 R = kRec0, L = 0x80480000u;
  void SetUp() override {
    RecordTest::SetUp();
    poke32(R + PR_IDLE_OBJECT, L);
  }
};

// The length is the signed low halfword: 0xFFFF0003 gives 3, and 0x8000 is negative, so it is
// raised to 2. The floor matters because the per-frame routine divides by the length less one,
// which a length of 1 would make zero.
TEST_F(LinearTest, StartKeepsThePoseWithALengthOfAtLeastTwo) {
  struct row {
    u32 word;
    s16 limit;
  };
  for (const row& r : {row{0x00000000u, 2}, row{0x00000001u, 2}, row{0xFFFF0003u, 3}, row{0x00008000u, 2}}) {
    SetUp();
    poke32(L + 4, r.word);
    poke16(R + PR_TRACK_POS, 9);
    for (u32 k = 0; k < 3; ++k) {
      poke32(R + 4 * k, 0x01010101u * (k + 1));
      poke16(R + 12 + 2 * k, u16(0x9000 + k));
    }
    // A marker that must survive the copying of the start pose.
    poke16(R + 446, 0x5555);
    g::r(g::A0, R);
    ASSERT_TRUE(run(kLinearStart));
    EXPECT_EQ(s16(peek16(R + PR_TRACK_LEN)), r.limit) << std::hex << r.word;
    EXPECT_EQ(peek16(R + PR_TRACK_POS), 0);
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(peek32(R + PR_START_POS + 4 * k), 0x01010101u * (k + 1));
      EXPECT_EQ(peek16(R + PR_START_ANGLES + 2 * k), 0x9000 + k);
    }
    EXPECT_EQ(peek16(R + 446), 0x5555);
    TearDown();
  }
}

TEST_F(LinearTest, PerFrameInterpolatesPositionIn24BitsAndAnglesPlainly) {
  // Start pose, target pose.
  const s32 start[3] = {0, 100, 1000};
  // Taken as 24-bit values, the first target is -0x800000 and the second is 100, equal to its
  // start, so that axis stays still in all rows.
  const u32 target[3] = {0x00800000u, 0x01000064u, 3000};
  const s16 a_start[3] = {0x7000, -10, 0x1000};
  const s16 a_target[3] = {-0x7000, 11, 0x1000};
  struct row {
    s16 frame, limit;
    s32 pos[3];
    s16 ang[3];
  };
  const row rows[] = {
      {0, 3, {0, 100, 1000}, {0x7000, -10, 0x1000}},
      {1, 3, {-0x400000, 100, 2000}, {0, 0, 0x1000}},  // t = 0.5
      {2, 3, {-0x800000, 100, 3000}, {-0x7000, 11, 0x1000}},
      // Frame and limit are signed: t = -1 / 2 and 1 / -2 are both -0.5.
      // Angle x: a = -0xE000, start + 0x7000 = 0xE000 (-0x2000 as a
      // halfword); angle y: a = 21, trunc(-10.5) = -10.
      {-1, 3, {0x400000, 100, 0}, {-0x2000, -20, 0x1000}},
      {1, -1, {0x400000, 100, 0}, {-0x2000, -20, 0x1000}},
  };
  for (const row& r : rows) {
    SetUp();
    for (u32 k = 0; k < 3; ++k) {
      poke32(R + PR_START_POS + 4 * k, u32(start[k]));
      poke16(R + PR_START_ANGLES + 2 * k, u16(a_start[k]));
      poke32(L + LIN_TARGET + 4 * k, target[k]);
      // The object keeps each target angle in a word of its own, four bytes apart, and the upper
      // half must be ignored. The record's start angles are packed two bytes apart.
      poke32(L + 20 + 4 * k, 0xABCD0000u | u16(a_target[k]));
    }
    poke16(R + PR_TRACK_POS, u16(r.frame));
    poke16(R + PR_TRACK_LEN, u16(r.limit));
    // The mirror is tried both ways: at frame 2 the bit starts clear and must be set, in the other
    // rows it starts set and must be cleared.
    poke32(R + PR_STATE, r.frame == 2 ? u32(kStateEndBit) : 0u);
    poke32(R + PR_FLAGS, r.frame == 2 ? 0u : u32(kAtEndBit));
    g::r(g::A0, R);
    ASSERT_TRUE(run(kLinearFrame));
    for (u32 k = 0; k < 3; ++k) {
      EXPECT_EQ(s32(peek32(R + 4 * k)), r.pos[k]) << r.frame << " axis " << k;
      EXPECT_EQ(s16(peek16(R + 12 + 2 * k)), r.ang[k]) << r.frame << " angle " << k;
    }
    EXPECT_EQ(peek32(R + PR_FLAGS), r.frame == 2 ? kAtEndBit : 0u);
    TearDown();
  }
}
