// The name-entry screen as a mode: its setters, the start (display, state
// block, controller object, first frame) and the per-frame step with the
// link timeout, the state report and the frame type.
#include <gtest/gtest.h>

#include "guest/name_entry/tests/name_entry_test.h"
#include "guest/testing/pool_bounds.h"

using namespace name_entry;

namespace {
// Calls the screen's setters, start and step by guest address and checks the memory they leave and
// the order and arguments of the calls they make. The setters must give the table flag and place
// before the start, which uses both to look up the ranking key. The start clears the entry's
// state, fills in a controller record and ends with one step. A step updates the link timeout,
// reads the link, runs the object pass, reports the state and closes the link with a frame type.
constexpr u32 kSetPlace = 0x80023A74u, kSetOtherName = 0x80023A84u, kSetOtherState = 0x80023AB8u;
}

class ScreenTest : public NameEntryTest {
 protected:
  void SetUp() override {
    NameEntryTest::SetUp();
    // The object pass is only logged, so the controller's own routine does not run and its record
    // can be checked just as the start left it.
    for (u32 a : {kLinkRead, kPoolPass, kSendState, kLinkClose, kCoinStep, kPoolReset, kK5m1Bits, kRasterLine,
                  kBackdrop, kClearPage, kTextMode, kDisplayReset, kFadeStop, kMusicSelect})
      logged(a);
    poke32(kTopMode, 24);
  }
  std::vector<u32> args_of(u32 addr, int n = 0) {
    std::vector<u32> v;
    for (const auto& c : log_of(addr)) v.push_back(c.a[n]);
    return v;
  }
};

// The setters keep the low 16 bits of the flag and the state: 0x12340001 becomes 1. The first name
// is latched with three bytes, so the 7 after it is not copied, and the second call finds
// kOtherTaken at 1 and changes nothing.
TEST_F(ScreenTest, SettersStoreThePlaceAndLatchTheOtherName) {
  g::r(g::A0, 0x12340001u);
  g::r(g::A1, 14);
  ASSERT_TRUE(run(kSetPlace));
  EXPECT_EQ(peek16(kTableFlag), 1u);
  EXPECT_EQ(peek32(kPlace), 14u);
  g::r(g::A0, 0xABCD0003u);
  ASSERT_TRUE(run(kSetOtherState));
  EXPECT_EQ(peek16(kOtherState), 3u);
  poke_bytes(0x80500000u, {4, 5, 6, 7, 8, 9});
  g::r(g::A0, 0x80500000u);
  ASSERT_TRUE(run(kSetOtherName));
  g::r(g::A0, 0x80500003u);
  ASSERT_TRUE(run(kSetOtherName));
  EXPECT_EQ(bytes(kOtherName, 4), (std::vector<u8>{4, 5, 6, 0}));
  EXPECT_EQ(peek16(kOtherTaken), 1u);
  EXPECT_EQ(peek8(0x802CE957u), 0xC3);
}

TEST_F(ScreenTest, StartSetsUpTheScreenAndRunsItsFirstFrame) {
  poke16(kTableFlag, 1);
  poke32(kPlace, 3);
  // Place 3 is row 2, at byte 40, and its key is at byte 8 of the row. The 999 in the other table
  // would show a wrong choice by the flag.
  poke32(rankings::kRankingTable + 40 + 8, 123456);
  poke32(rankings::kTable0 + 40 + 8, 999);
  // The name, state and taken mark stand for an earlier entry; the start must reset them.
  poke_bytes(kOwnName, {1, 2, 3});
  poke16(kState, 4);
  poke16(kOtherTaken, 1);
  poke8(kGameFlags, 0x81);
  stub_ret(kPoolAlloc, 5);
  ASSERT_TRUE(run(kStart));
  // The last five calls are those of an ordinary step, so the first frame runs inside the start.
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kPoolReset, kK5m1Bits, kRasterLine, kBackdrop, kClearPage, kTextMode,
                                              kDisplayReset, kFadeStop, kK5m1Bits, kPoolAlloc, kMusicSelect, kLinkRead,
                                              kPoolPass, kSendState, kLinkClose, kCoinStep}));
  EXPECT_EQ(args_of(kK5m1Bits), (std::vector<u32>{0, 1}));
  EXPECT_EQ(args_of(kRasterLine), (std::vector<u32>{0xFFFFFFFFu}));
  EXPECT_EQ(args_of(kTextMode), (std::vector<u32>{23}));
  EXPECT_EQ(args_of(kMusicSelect), (std::vector<u32>{269}));
  EXPECT_EQ(args_of(kSendState), (std::vector<u32>{0}));
  EXPECT_EQ(args_of(kLinkClose), (std::vector<u32>{4}));
  EXPECT_EQ(peek8(kGameFlags), 0x87u);
  EXPECT_EQ(peek32(kKey), 123456u);
  EXPECT_EQ(bytes(kOwnName, 7), (std::vector<u8>{30, 30, 30, 0, 30, 30, 30}));
  EXPECT_EQ(peek16(kOtherTaken), 0u);
  EXPECT_EQ(peek32(kTopMode), 24u);
  const u32 ctl = record(5);
  EXPECT_EQ(peek32(ctl), kController);
  EXPECT_EQ(peek16(ctl + REC_INDEX), 5u);
  EXPECT_EQ(peek16(ctl + REC_FLAGS), 0u);
}

TEST_F(ScreenTest, AFullPoolLeavesTheScreenWithoutItsController) {
  stub_ret(kPoolAlloc, 0xFFFFFFFFu);
  fill(record(-1), kRecordSize, 0x77);
  ASSERT_TRUE(run(kStart));
  EXPECT_EQ(peek8(record(-1)), 0x77);
  EXPECT_EQ(count(kMusicSelect), 1);
}

// The allocator's answer on both sides of the pool's end: the pool's last
// record is filled in; an answer past the pool, or below 0 other than -1, is
// a full pool and nothing is written there.
TEST_F(ScreenTest, AllocatedIndexAtThePoolsEnd) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(kPoolAlloc, u32(s32(e.index)));
    pool_bounds::mark_allocation_edges();
    ASSERT_TRUE(run(kStart));
    pool_bounds::expect_allocation_edges(e);
    TearDown();
  }
}

// The timeout goes back to 16, and the link handlers are passed, when the flag is 1, the stamps
// match, the peer's frame type is 4, its link flag 4 is on and the timeout has not run out. With
// the type or the link flag wrong, 9 drops to 8; with differing stamps or flag 0 it becomes 0.
// Frame type 4 needs both flag 1 and mode 24, otherwise it is 3.
TEST_F(ScreenTest, StepKeepsTheLinkTimeoutAndPicksTheFrameType) {
  struct Case {
    s16 flag;
    bool same_stamp;
    u8 peer_type, link_flags;
    s32 timeout;
    u32 mode;
    u32 table;
    s32 timeout_after;
    u32 type;
  } cases[] = {
      {0, true, 4, 4, 9, 24, 0, 0, 3},
      {1, true, 4, 4, 9, 24, kLinkHandlers, 16, 4},
      {1, true, 4, 4, 0, 24, 0, 0, 4},   // run out: not refreshed
      {1, true, 3, 4, 9, 24, 0, 8, 4},   // another frame type: counts down
      {1, true, 4, 0, 9, 24, 0, 8, 4},   // link flag off: counts down
      {1, false, 4, 4, 9, 24, 0, 0, 4},  // stamps differ: timeout over
      {1, true, 4, 4, 9, 17, kLinkHandlers, 16, 3},
  };
  for (const auto& c : cases) {
    SetUp();
    poke16(kTableFlag, u16(c.flag));
    poke32(kOwnStamp, 0x1111);
    poke32(kOtherStamp, c.same_stamp ? 0x1111 : 0x2222);
    poke8(kPeerFrameType, c.peer_type);
    poke8(kPeerStatus, c.link_flags);
    poke32(kLinkTimeout, u32(c.timeout));
    poke32(kTopMode, c.mode);
    // The state is reported sign-extended, so 0xFFFE goes out as 0xFFFFFFFE.
    poke16(kState, 0xFFFE);
    poke8(kGameFlags, 0x07);
    ASSERT_TRUE(run(kStep));
    EXPECT_EQ(args_of(kLinkRead), (std::vector<u32>{c.table})) << c.flag << c.peer_type << c.mode;
    EXPECT_EQ(s32(peek32(kLinkTimeout)), c.timeout_after) << c.flag << c.peer_type << c.mode;
    EXPECT_EQ(args_of(kLinkClose), (std::vector<u32>{c.type}));
    EXPECT_EQ(args_of(kSendState), (std::vector<u32>{0xFFFFFFFEu}));
    EXPECT_EQ(args_of(kCoinStep), (std::vector<u32>{1}));
    // Bit 0x04 is dropped once the mode is no longer 24: 0x07 becomes 0x03.
    EXPECT_EQ(peek8(kGameFlags), c.mode == 24 ? 0x07u : 0x03u);
    EXPECT_EQ(called_addrs(), (std::vector<u32>{kLinkRead, kPoolPass, kSendState, kLinkClose, kCoinStep}));
    TearDown();
  }
}
