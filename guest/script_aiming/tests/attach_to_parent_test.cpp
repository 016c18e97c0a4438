// The attach-to-parent command: binding, the link message, the waits on a
// parent that is not ready and on a full queue, and the skipped command.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "guest/script_aiming/script_aiming.h"
#include "guest/testing/pool_bounds.h"
#include "guest/testing/routine_test.h"

using namespace script_aiming;

namespace {

constexpr u32 kAttach = 0x800BCC30u;
constexpr u32 kBlock = 0x80100018u;
constexpr u32 kCmd = 0x80120000u;
constexpr u32 kIdWord = 0x80120100u;
constexpr s32 kParent = 7;

class AttachTest : public GuestRoutineTest {
 protected:
  s32 queue_answer = 0;
  void SetUp() override {
    GuestRoutineTest::SetUp();
    poke32(kBlock + in_block(OBJ_SCRIPT_PC), kCmd);
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), 0x20);
    poke16(kIdWord, 0x1234);
    poke32(kCmd + 4, kIdWord);
    poke16(kCmd, 3);
    poke32(kCmd + 8, 0xCAFEF00D);
    stub_ret(prog::kFindObject, kParent);
    stub(kBindByIndex, [](u32) {
      g::wr16(g::r(g::A0) + in_block(OBJ_PARENT_PART), 0xFFFD);
      g::r(g::V0, g::r(g::A1));
    });
    stub(kLinkQueue, [this](u32) { g::r(g::V0, u32(queue_answer)); });
    stub(kOrientation);
  }
  bool go() {
    g::r(g::A0, kBlock);
    g::r(g::S0, 0x5050);
    return run(kAttach);
  }
};

TEST_F(AttachTest, BindsTellsAndRecomputes) {
  ASSERT_TRUE(go());
  EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kFindObject, kBindByIndex, kLinkQueue, kOrientation}));
  EXPECT_EQ(calls()[0].a[0], 0x1234u);
  EXPECT_EQ(calls()[1].a[1], u32(kParent));
  EXPECT_EQ(calls()[1].a[2], 3u);
  EXPECT_EQ(calls()[2].a[0], kEncodeAttach);
  EXPECT_EQ(calls()[2].a[1], kBlock);
  EXPECT_EQ(calls()[2].a[3], kAcked);
  EXPECT_EQ(calls()[3].a[1], 0xFFFFFFFDu);
  EXPECT_EQ(calls()[3].a[2], kBlock + 168);
  EXPECT_EQ(calls()[3].a[3], kBlock + 224);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
  EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(AttachTest, CasesOfOperandsFlagsAndWaits) {
  struct tcase {
    const char* what;
    u32 id_word;
    s16 part;
    u32 flags, parent_flags;
    s32 queue;
    std::vector<u32> calls;
    u32 find_arg, part_arg, next;
  };
  const std::vector<u32> all{prog::kFindObject, kBindByIndex, kLinkQueue, kOrientation};
  const std::vector<u32> silent{prog::kFindObject, kBindByIndex, kOrientation};
  const tcase cases[] = {
      {"no parent", 0xFFFFFFFFu, 3, 0x20, 0x10, 0, all, 0xFFFFFFFFu, 3, kCmd + 8},
      {"part -1 stored as 0", kIdWord, -1, 0x20, 0, 0, all, 0x1234, 0, kCmd + 8},
      {"parent not ready waits", kIdWord, 3, 0x20, 0x10, 0, {prog::kFindObject}, 0x1234, 0, kCmd},
      {"parent bits 4 and 6 go on", kIdWord, 3, 0x20, 0x50, 0, all, 0x1234, 3, kCmd + 8},
      {"no sending", kIdWord, 3, 0x10, 0, -1, silent, 0x1234, 3, kCmd + 8},
      {"full queue waits", kIdWord, 3, 0x800010, 0, -1, {prog::kFindObject, kBindByIndex, kLinkQueue}, 0x1234, 3, kCmd},
      {"skipped command", kIdWord, 3, 0x80000020, 0, 0, {}, 0, 0, kCmd + 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.id_word == 0xFFFFFFFFu) stub_ret(prog::kFindObject, 0xFFFFFFFFu);
    poke32(kCmd + 4, c.id_word);
    poke16(kCmd, u16(c.part));
    poke32(kBlock + in_block(OBJ_STATE_FLAGS), c.flags);
    poke32(object_pool::record(kParent) + 24, c.parent_flags);
    queue_answer = c.queue;
    ASSERT_TRUE(go());
    EXPECT_EQ(called_addrs(), c.calls);
    if (!c.calls.empty()) {
      EXPECT_EQ(calls()[0].a[0], c.find_arg);
    }
    if (c.calls.size() > 1) {
      EXPECT_EQ(calls()[1].a[2], c.part_arg);
      EXPECT_EQ(calls()[1].a[1], c.id_word == 0xFFFFFFFFu ? 0xFFFFFFFFu : u32(kParent));
    }
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), c.next);
    EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_CONT)), kCmd);
    EXPECT_EQ(g::r(g::S0), 0x5050u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

// The lookup's answer on both sides of the pool's end, its record not ready:
// the pool's last record makes the command wait; an index past the pool, or
// below 0 other than -1, is no parent and the command goes on, the index
// handed to the binding as it came, though the words past the pool would
// make it wait.
// Index 0, the least that is tested (n >= 0), waits as well; -1 does not.
TEST_F(AttachTest, ParentIndexAtThePoolsEnd) {
  std::vector<pool_bounds::index_edge> edges(std::begin(pool_bounds::kIndexEdges), std::end(pool_bounds::kIndexEdges));
  edges.push_back({0, true});
  edges.push_back({-1, false});
  for (const auto& e : edges) {
    SCOPED_TRACE(e.index);
    SetUp();
    stub_ret(prog::kFindObject, u32(s32(e.index)));
    for (const s32 at : {399, 400, -2, 0, -1}) poke32(object_pool::record(at) + 24, 0x10);
    ASSERT_TRUE(go());
    if (e.in_pool) {
      EXPECT_EQ(called_addrs(), std::vector<u32>{prog::kFindObject});
      EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd);
    } else {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{prog::kFindObject, kBindByIndex, kLinkQueue, kOrientation}));
      EXPECT_EQ(calls()[1].a[1], u32(s32(e.index)));
      EXPECT_EQ(g::rd32(kBlock + in_block(OBJ_SCRIPT_PC)), kCmd + 8);
    }
    TearDown();
  }
}

}  // namespace
