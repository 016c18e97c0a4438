// Removal (announcement, id release, ring entry, attached objects down a
// chain), the owner-aware removal, the script restart, routines run on both
// cabinets, the copy service, and the creation of shared objects: copies
// and a player record's companion pair.
#include <gtest/gtest.h>

#include "guest/object_bodies/tests/bodies_fixture.h"
#include "guest/testing/pool_bounds.h"

using namespace bodies_fixture;

namespace {

// Guest routines are run here against object state poked straight into guest memory, with
// arguments passed in A0 to A2 and results read back from memory, V0 and the recorded stub calls.
// SetUp replaces the link queue and the id release with stubs, so a test sees which messages and
// releases a routine asked for without either taking place. Tests that loop over a table rebuild
// the fixture per row where call counts matter, because those counts add up from one run to the
// next. CompanionTest builds on the same stubs and adds a player record with an old pair of
// objects.
class RemovalTest : public BodiesTest {
 protected:
  std::vector<u32> queued;  // the argument of every queued message
  // What the queue stub returns in V0. The stub reads it at call time, so a test may change it
  // after SetUp, which resets it to 0; a negative value plays a queue that refused the message.
  u32 queue_answer = 0;
  void SetUp() override {
    BodiesTest::SetUp();
    queued.clear();
    queue_answer = 0;
    stub(kLinkQueue, [this](u32) {
      queued.push_back(g::r(g::A1));
      g::r(g::V0, queue_answer);
    });
    stub(kCacheRemove);
  }
  // Writes just these four fields of body i. List membership, record flags and the next index are
  // set separately, through active() or a direct poke.
  void object(s32 i, u32 flags, u16 id, u32 key, u16 link_id) {
    poke32(body(i) + in_block(OBJ_STATE_FLAGS), flags);
    poke16(body(i) + in_block(REC_ID), id);
    poke32(body(i) + in_block(REC_DESCRIPTOR), key);
    poke16(body(i) + in_block(OBJ_BOUND_ID), link_id);
  }
};

// Every row has the id 0x8050 and no attached objects, so the flags alone decide whether a message
// is queued and the id released.
TEST_F(RemovalTest, RemovalAnnouncesSharedObjectsOwnedHereOnce) {
  struct c {
    u32 flags;
    bool announce;
    bool release;
  };
  // Bit 0x08000000 marks an object already removed and stops both effects. Bit 31 marks a copy,
  // whose id is released without a message. Bit 0x10 alone silences the message too, but 0x20 or
  // 0x00800000 beside it brings it back.
  const c cases[] = {
      {0x00001000u, true, true}, {0x00000010u, false, true}, {0x00000030u, true, true},   {0x00000020u, true, true},
      {0x00800010u, true, true}, {0x80001000u, false, true}, {0x08000000u, false, false},
  };
  for (const c& x : cases) {
    TearDown();
    SetUp();
    object(3, x.flags, 0x8050, 0x80600000u, 0);
    g::r(g::A0, body(3));
    ASSERT_TRUE(run(kRemoveBody));
    // Removal sets 0x08000000 and clears 0x1000, keeping the other bits: 0x80001000 becomes
    // 0x88000000.
    EXPECT_EQ(peek32(body(3) + in_block(OBJ_STATE_FLAGS)), (x.flags & ~0x1000u) | 0x08000000u) << std::hex << x.flags;
    EXPECT_EQ(queued, x.announce ? std::vector<u32>{body(3)} : std::vector<u32>{}) << std::hex << x.flags;
    if (x.announce) {
      EXPECT_EQ(arg(kLinkQueue, 0, 0), kEncodeRemove);
      EXPECT_EQ(arg(kLinkQueue, 0, 2), 0u);
      EXPECT_EQ(arg(kLinkQueue, 0, 3), 4u);
    }
    ASSERT_EQ(count(kCacheRemove), x.release ? 1 : 0);
    if (x.release) {
      // The id is a signed halfword, so 0x8050 reaches the release call sign-extended.
      EXPECT_EQ(arg(kCacheRemove, 0, 0), 0xFFFF8050u);
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(RemovalTest, RemovalFreesTheRingEntryAndRemovesAttachedObjectsDownTheChain) {
  const u32 k3 = 0x80600000u, k8 = 0x80600080u;
  object(3, 0, 0x8050, k3, 0);
  object(4, 0x20, 0x0404, 0x80600040u, 0x8050);         // attached, owned here
  object(5, 0x80000020u, 0x0505, 0x80600050u, 0x8050);  // attached copy: a request
  object(6, 0x20, 0x0606, 0x80600060u, 0x8050);         // attached but not live
  object(7, 0x20, 0x0707, 0x80600070u, 0x8051);         // attached to another id
  object(8, 0x20, 0x0808, k8, 0x0404);                  // attached to 4
  // Object 8 stands ahead of 3 and hangs on 4, not on 3, so it is removed by the walk that the
  // removal of 4 starts for its own id.
  active({8, 3, 4, 5, 6, 7});
  poke16(rec(6) + REC_FLAGS, 0x8001);
  // Entries 0 and 1 share the key of object 3, to show that one removal frees a single entry, the
  // first in search order.
  const u32 keys[4] = {k3, k3, 0x80600099u, k8};
  for (u32 n = 0; n < 4; ++n) {
    poke32(ring_entry(n), keys[n]);
    poke16(ring_entry(n) + 4, u16(n + 20));
  }
  // With the start at 2 the search meets entry 1 before entry 0, so 1 is freed and 0 keeps its
  // value 20.
  poke32(kRingStart, 2);  // order 1, 0, 3, 2
  g::r(g::A0, body(3));
  ASSERT_TRUE(run(kRemoveBody));
  // Body 8 comes before body 5 because the removal of 4 runs to its end, attachments included,
  // before the walk for 3 goes on.
  EXPECT_EQ(queued, (std::vector<u32>{body(3), body(4), body(8), body(5)}));
  std::vector<u32> released;
  for (const auto& c : calls_of(kCacheRemove)) released.push_back(c.a[0]);
  // Object 5 is missing here: a copy is only asked for, and its id stays in use until its removal
  // really happens.
  EXPECT_EQ(released, (std::vector<u32>{0xFFFF8050u, 0x0404u, 0x0808u}));
  for (s32 i : {3, 4, 8}) EXPECT_TRUE(peek32(body(i) + in_block(OBJ_STATE_FLAGS)) & OBJF_REMOVE) << i;
  for (s32 i : {5, 6, 7}) EXPECT_FALSE(peek32(body(i) + in_block(OBJ_STATE_FLAGS)) & OBJF_REMOVE) << i;
  EXPECT_EQ(peek16(ring_entry(0) + 4), 20u);  // the second entry with the key stays
  EXPECT_EQ(peek16(ring_entry(1) + 4), 0xFFFFu);
  EXPECT_EQ(peek32(ring_entry(1)), k3);  // the key is kept
  EXPECT_EQ(peek16(ring_entry(2) + 4), 22u);
  EXPECT_EQ(peek16(ring_entry(3) + 4), 0xFFFFu);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // Removing it again: no message, no release, the ring and attachments again.
  queued.clear();
  // Puts a value back in the freed entry, so that the second removal has something to free and the
  // check below can tell that the ring step ran again.
  poke16(ring_entry(1) + 4, 21);
  g::r(g::A0, body(3));
  ASSERT_TRUE(run(kRemoveBody));
  EXPECT_EQ(queued, (std::vector<u32>{body(5)}));  // 4 is already removed: no new message for it
  // The count still includes the three releases of the first removal, so 3 means that none was
  // added.
  EXPECT_EQ(count(kCacheRemove), 3);
  EXPECT_EQ(peek16(ring_entry(1) + 4), 0xFFFFu);
  EXPECT_EQ(peek16(ring_entry(0) + 4), 20u);
}

// The walk for attached objects with a next index on both sides of the
// pool's end: the pool's last record, attached and owned here, goes with the
// object; an index past the pool, or below 0 other than -1, ends the walk as
// the end marker does, though the record past the pool is attached too.
TEST_F(RemovalTest, AttachedWalkEndsAtAnIndexOutsideThePool) {
  for (const auto& e : pool_bounds::kIndexEdges) {
    SCOPED_TRACE(e.index);
    SetUp();
    object(3, 0, 0x8050, 0x80600000u, 0);
    // Object 4 is bound to a different id and so survives; it is in the list to carry the next
    // index under test.
    object(4, 0x20, 0x0404, 0x80600040u, 0x8051);
    object(399, 0x20, 0x3939, 0x80600090u, 0x8050);
    active({3, 4, 399});
    // The record past the pool becomes a twin of 399, live and attached to 0x8050. A walk that
    // followed index 400 would therefore mark body 400 or queue a message for it.
    pool_bounds::copy_record(399, 400);
    poke16(rec(4) + REC_NEXT, u16(e.index));
    g::r(g::A0, body(3));
    ASSERT_TRUE(run(kRemoveBody));
    EXPECT_EQ(bool(peek32(body(399) + in_block(OBJ_STATE_FLAGS)) & OBJF_REMOVE), e.in_pool);
    EXPECT_FALSE(peek32(body(400) + in_block(OBJ_STATE_FLAGS)) & OBJF_REMOVE);
    EXPECT_FALSE(peek32(body(4) + in_block(OBJ_STATE_FLAGS)) & OBJF_REMOVE);
    EXPECT_EQ(queued, e.in_pool ? (std::vector<u32>{body(3), body(399)}) : (std::vector<u32>{body(3)}));
    TearDown();
  }
}

// The first argument gives the low four bits of the setup byte and the second the high four, and
// draw flag 0x0400 blocks the restart.
TEST_F(RemovalTest, ScriptRestart) {
  struct c {
    u16 obj_flags;
    u32 low, high;
    u8 param;
    bool restarts;
  };
  // 5 and 3 pack to 0x35. In the second row 0x1F does not fit in four bits, and the byte ends as
  // 0xFF. 0xFBFF sets every draw flag except 0x0400, which shows that no other one blocks.
  const c cases[] = {
      {0x0000, 5, 3, 0x35, true},
      {0xFBFF, 0x0F, 0x1F, 0xFF, true},
      {0x0400, 5, 3, 0xA5, false},
  };
  for (const c& x : cases) {
    // The fill pattern makes an untouched field recognisable: it still reads 0xA5 in each byte.
    fill(body(2), 344, 0xA5);
    poke16(body(2) + in_block(OBJ_DRAW_FLAGS), x.obj_flags);
    g::r(g::A0, body(2));
    g::r(g::A1, x.low);
    g::r(g::A2, x.high);
    ASSERT_TRUE(run(kRestartScript));
    EXPECT_EQ(peek8(body(2) + in_block(OBJ_ACTION_SETUP)), x.param);
    EXPECT_EQ(peek32(body(2) + in_block(OBJ_SCRIPT_PC)), x.restarts ? kReactionScript : 0xA5A5A5A5u);
    EXPECT_EQ(peek32(body(2) + in_block(OBJ_STATE_FLAGS)), x.restarts ? 0xA5A5A5A5u & ~0x1000u : 0xA5A5A5A5u);
    for (u32 off : {in_block(OBJ_SCRIPT2_PC), in_block(OBJ_SUBSCRIPT), in_block(OBJ_REACTION)})
      EXPECT_EQ(peek32(body(2) + off), x.restarts ? 0xFFFFFFFFu : 0xA5A5A5A5u) << off;
    EXPECT_EQ(peek8(body(2) + 337), 0xA5u);
  }
}

// A routine is named by its number in the shared table. It is queued for the other cabinet first
// when the object's flags call for it, and runs here only if the queue did not refuse.
TEST_F(RemovalTest, RoutinesRunOnBothCabinets) {
  constexpr u32 kRoutine = 0x80123450u;
  std::vector<u16> sent;
  struct c {
    u32 routine;
    u32 flags;
    u32 answer;
    bool queue;
    bool runs;
    u32 v0;
  };
  // The queue answers 3 and 0 both let the routine run and return 0. A negative answer cancels the
  // local run too, so the cabinets do not diverge, and is returned as -1 even when it was -2.
  const c cases[] = {
      {kRunBoth, 0x10, 0, false, true, 0},
      {kRunBoth, 0x00, 3, true, true, 0},
      {kRunBoth, 0x30, 0xFFFFFFFFu, true, false, 0xFFFFFFFFu},
      {kRunBothArg, 0x00800010u, 0, true, true, 0},
      {kRunBothArg, 0x10, 0, false, true, 0},
      {kRunBothArg, 0x20, 0xFFFFFFFEu, true, false, 0xFFFFFFFFu},
  };
  for (const c& x : cases) {
    TearDown();
    SetUp();
    queue_answer = x.answer;
    sent.clear();
    // Replaces the fixture's queue stub, so queued holds the encoder from A0 here. The two
    // halfwords behind A1 are copied during the call, while the message is sure to be in place.
    stub(kLinkQueue, [&](u32) {
      queued.push_back(g::r(g::A0));
      sent = {g::rd16(g::r(g::A1)), g::rd16(g::r(g::A1) + 2)};
      g::r(g::V0, queue_answer);
    });
    stub(kRoutine);
    // Entry 2 of the table, four bytes per entry, matching the routine number passed in A1.
    poke32(kSharedRoutines + 4 * 2, kRoutine);
    poke32(body(2) + in_block(OBJ_STATE_FLAGS), x.flags);
    g::r(g::A0, body(2));
    g::r(g::A1, 2);
    g::r(g::A2, 0x12348005u);
    ASSERT_TRUE(run(x.routine));
    const bool with_arg = x.routine == kRunBothArg;
    EXPECT_EQ(queued, x.queue ? std::vector<u32>{with_arg ? kEncodeRunArg : kEncodeRun} : std::vector<u32>{});
    if (x.queue) {
      EXPECT_EQ(sent[0], 2u);
      if (with_arg) {
        // The argument travels as a halfword: 0x12348005 is sent as 0x8005, and the local run gets
        // the same halfword sign-extended, so both sides see one value.
        EXPECT_EQ(sent[1], 0x8005u);
      }
      EXPECT_EQ(arg(kLinkQueue, 0, 3), kAckFlags);
    }
    ASSERT_EQ(count(kRoutine), x.runs ? 1 : 0);
    if (x.runs && with_arg) {
      EXPECT_EQ(arg(kRoutine, 0, 0), 0xFFFF8005u);
    }
    if (x.runs && !with_arg && !x.queue) {
      EXPECT_EQ(arg(kRoutine, 0, 0), body(2));
    }
    EXPECT_EQ(g::r(g::V0), x.v0);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

// Three steps are checked per row: filling in a missing link index, then activation or the
// countdown to a request, then the lookup of the parent.
TEST_F(RemovalTest, CopyServiceResolvesAsksAndBinds) {
  struct c {
    s16 link_id, link_index;
    u32 flags;
    u16 announce;
    u8 ask;
    u32 answer;
    bool looks_up;
    bool activation;
    bool asks;
    u8 ask_after;
  };
  // The countdown asks when it reaches 0: 1 asks and restarts at 8, while 5 only drops to 4. A
  // refused request leaves it at 0, so the next pass asks again. A pending announcement, flag 0x40
  // or a clear 0x10000000 leaves the count at 1 and asks nothing.
  const c cases[] = {
      {0x0102, -1, 0x90000000u, 0, 1, 0, true, false, true, 8},
      {0x0102, 4, 0x90000000u, 0, 0, 0xFFFFFFFFu, false, false, true, 0},
      {-1, -1, 0x90000000u, 0, 5, 0, false, false, false, 4},
      {0x0102, -1, 0x90000000u, 7, 1, 0, true, true, false, 1},
      {0x0102, -1, 0x90000040u, 0, 1, 0, true, false, false, 1},
      {0x0102, -1, 0x80000000u, 0, 1, 0, true, false, false, 1},
  };
  for (const c& x : cases) {
    TearDown();
    SetUp();
    queue_answer = x.answer;
    stub_ret(kFindObject, 0x33);
    stub(kActivation);
    const u32 b = body(2);
    poke32(b + in_block(OBJ_STATE_FLAGS), x.flags);
    poke16(b + in_block(OBJ_BOUND_ID), u16(x.link_id));
    poke16(b + in_block(OBJ_BOUND_INDEX), u16(x.link_index));
    poke16(b + in_block(OBJ_ANNOUNCE), x.announce);
    poke8(b + in_block(OBJ_ASK_AGAIN), x.ask);
    poke16(b + in_block(OBJ_PARENT_ID), 0x8777);
    poke16(b + in_block(OBJ_PARENT_PART_NO), 0);
    g::r(g::A0, b);
    ASSERT_TRUE(run(kCopyService));
    const auto finds = calls_of(kFindObject);
    // The link lookup (when made) comes first, then the binding's lookup.
    ASSERT_EQ(finds.size(), x.looks_up ? 2u : 1u);
    // A lookup needs a link id other than -1 and an index that is still -1; an index already
    // known, such as 4, is kept.
    if (x.looks_up) {
      EXPECT_EQ(finds[0].a[0], 0x0102u);
      EXPECT_EQ(peek16(b + in_block(OBJ_BOUND_INDEX)), 0x33u);
    } else {
      EXPECT_EQ(peek16(b + in_block(OBJ_BOUND_INDEX)), u16(x.link_index));
    }
    EXPECT_EQ(finds.back().a[0], 0xFFFF8777u);
    EXPECT_EQ(peek16(b + in_block(OBJ_PARENT_INDEX)), 0x33u);
    EXPECT_EQ(count(kActivation), x.activation ? 1 : 0);
    EXPECT_EQ(queued, x.asks ? std::vector<u32>{b} : std::vector<u32>{});
    if (x.asks) {
      EXPECT_EQ(arg(kLinkQueue, 0, 0), kEncodeAsk);
      EXPECT_EQ(arg(kLinkQueue, 0, 3), kAckFlags);
    }
    EXPECT_EQ(peek8(b + in_block(OBJ_ASK_AGAIN)), x.ask_after);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(RemovalTest, CopiesOfTheOtherCabinetsObjects) {
  struct c {
    u32 player, bit21;
    u32 flags;
    u16 obj_flags;
  };
  // The creator's bits are kept apart from two that are forced either way: bit 21 follows the
  // third argument, where 7 counts as set, and draw flag 0x100 follows the player. So 0x00200001
  // becomes 0x80800011 in the first row and 0x80A00011 in the second.
  const c cases[] = {{0, 0, 0x80800010u, 0x0E00}, {1, 7, 0x80A00010u, 0x0F00}};
  for (const c& x : cases) {
    stub(kCreateObject, [](u32) {
      g::wr32(body(9) + in_block(OBJ_STATE_FLAGS), 0x00200001u);
      g::wr16(body(9) + in_block(OBJ_DRAW_FLAGS), 0x0F00);
      g::r(g::V0, 9);
    });
    g::r(g::A0, 0x80600000u);
    g::r(g::A1, x.player);
    g::r(g::A2, x.bit21);
    ASSERT_TRUE(run(kCreateCopy));
    EXPECT_EQ(g::r(g::V0), 9u);
    EXPECT_EQ(peek32(body(9) + in_block(OBJ_STATE_FLAGS)), x.flags | 1u);
    EXPECT_EQ(peek16(body(9) + in_block(OBJ_DRAW_FLAGS)), x.obj_flags);
  }
  // A failed creation is passed on to the caller as -1.
  stub_ret(kCreateObject, 0xFFFFFFFFu);
  ASSERT_TRUE(run(kCreateCopy));
  EXPECT_EQ(g::r(g::V0), 0xFFFFFFFFu);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// Sets up player record 1 with two keys and two old companions, 11 owned here and 12 a copy.
// Removal is stubbed, so the old pair is only reported.
class CompanionTest : public RemovalTest {
 protected:
  const u32 prec = player_record::record(1);
  const u32 block = 0x80680000u;
  const u32 key1 = 0x80690000u, key2 = 0x80690100u;
  void SetUp() override {
    RemovalTest::SetUp();
    fake_create();
    stub(kRemoveBody);
    // Knows just the two old ids and answers with a body address, not an index; other ids give -1.
    stub(kFindBody, [](u32) {
      const u32 id = g::r(g::A0);
      g::r(g::V0, id == 0x0222 ? body(12) : id == 0x0111 ? body(11) : 0xFFFFFFFFu);
    });
    stub_ret(kFindByKey, 0xFFFFFFFFu);
    poke32(prec + PR_NODE, block);
    // The node holds the first key at 12 and the second at 16. Each key points to data whose first
    // halfword is the id the new companion gets.
    poke32(block + 12, key1);
    poke32(block + 16, key2);
    poke16(key1, 0x1A1A);
    poke16(key2, 0x2B2B);
    poke16(prec + PR_MARK_A, 0x0111);
    poke16(prec + PR_MARK_B, 0x0222);
    poke32(prec + PR_FLAGS, 2);
    poke32(body(11) + in_block(OBJ_STATE_FLAGS), 0);
    poke32(body(12) + in_block(OBJ_STATE_FLAGS), OBJF_LINK_FED);
    poke8(prog::kGameFlags, 0x00);
    // Indexes are handed out in order, and the second key is served first, so it gets body 5 and
    // the first key body 6.
    next_index = {5, 6};
  }
  void go() {
    g::r(g::A0, prec);
    ASSERT_TRUE(run(kCompanions));
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
};

TEST_F(CompanionTest, BothCompanionsReplaceTheOldPairAndNameEachOther) {
  go();
  EXPECT_EQ(queued, (std::vector<u32>{body(12)}));  // the old copy is asked for its removal
  ASSERT_EQ(count(kRemoveBody), 1);
  EXPECT_EQ(arg(kRemoveBody, 0, 0), body(11));
  EXPECT_EQ(arg(kFindByKey, 0, 0), key2);
  EXPECT_EQ(arg(kFindByKey, 1, 0), key1);
  EXPECT_EQ(peek16(prec + PR_MARK_B), 0x2B2Bu);
  EXPECT_EQ(peek16(prec + PR_MARK_A), 0x1A1Au);
  const u32 second = body(5), first = body(6);
  // Both are copies, and bit 21 tells them apart: it is set on the second companion and clear on
  // the first.
  EXPECT_EQ(peek32(second + in_block(OBJ_STATE_FLAGS)), 0x80A00010u);
  EXPECT_EQ(peek32(first + in_block(OBJ_STATE_FLAGS)), 0x80800010u);
  EXPECT_EQ(peek16(second + in_block(OBJ_TRACK_SELECT)), 0u);
  EXPECT_EQ(peek16(first + in_block(OBJ_TRACK_SELECT)), 0x2000u);
  EXPECT_EQ(peek16(second + in_block(OBJ_DRAW_FLAGS)), 0x100u);
  EXPECT_EQ(peek16(first + in_block(OBJ_PARTNER_SPARE)), 0u);
  // The partner ids cross over, and they are the new ones, so the pair is linked after the
  // record's slots have been updated.
  EXPECT_EQ(peek16(first + in_block(OBJ_PARTNER_ID)), 0x2B2Bu);
  EXPECT_EQ(peek16(second + in_block(OBJ_PARTNER_ID)), 0x1A1Au);
}

TEST_F(CompanionTest, MissingKeysLiveObjectsAndAFullPool) {
  // Both keys -1: nothing at all.
  poke32(block + 12, 0xFFFFFFFFu);
  poke32(block + 16, 0xFFFFFFFFu);
  go();
  EXPECT_TRUE(calls().empty());

  // Only the first key, link flags bit 7 set and record bit 1 clear: not a
  // copy; its partner is the second slot as it stands.
  SetUp();
  poke32(block + 16, 0xFFFFFFFFu);
  poke8(prog::kGameFlags, 0x80);
  poke32(prec + PR_FLAGS, 0);
  // With no old id in the first slot and no second key there is nothing to look up, hence no body
  // search below.
  poke16(prec + PR_MARK_A, 0xFFFF);
  next_index = {6};
  go();
  EXPECT_EQ(count(kFindBody), 0);
  EXPECT_EQ(peek32(body(6) + in_block(OBJ_STATE_FLAGS)), 0x00800010u);
  EXPECT_EQ(peek16(body(6) + in_block(OBJ_DRAW_FLAGS)), 0u);
  EXPECT_EQ(peek16(body(6) + in_block(OBJ_PARTNER_ID)), 0x0222u);

  // The second key is carried by a live object: its slot keeps the old id,
  // which the new first-key object takes as its partner.
  SetUp();
  // The answers follow the order of the searches: the second key finds object 3, the first key
  // finds nothing.
  stub_seq(kFindByKey, {3, 0xFFFFFFFFu});
  next_index = {6};
  poke16(body(3) + in_block(OBJ_PARTNER_ID), 0x7777);
  go();
  EXPECT_EQ(peek16(prec + PR_MARK_B), 0x0222u);
  EXPECT_EQ(peek16(body(6) + in_block(OBJ_PARTNER_ID)), 0x0222u);
  EXPECT_EQ(peek16(body(3) + in_block(OBJ_PARTNER_ID)), 0x7777u);
  EXPECT_EQ(count(kCreateObject), 1);

  // A full pool at the second key ends everything.
  SetUp();
  // With no index left to hand out, the creation for the second key fails; the first key is then
  // not even searched for, and both slots keep their old ids.
  next_index = {};
  go();
  EXPECT_EQ(count(kCreateObject), 1);
  EXPECT_EQ(count(kFindByKey), 1);
  EXPECT_EQ(peek16(prec + PR_MARK_B), 0x0222u);
  EXPECT_EQ(peek16(prec + PR_MARK_A), 0x0111u);
}

}  // namespace
