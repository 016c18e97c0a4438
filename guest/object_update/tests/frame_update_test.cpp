// The per-frame object update: removed bodies, countdowns and age, the
// announcement to the other cabinet, the script passes over the common frame
// script and the object's own, the end of a script, the context swap, the
// pair-side bit, the nearest-distance codes and the stale copies.
#include <gtest/gtest.h>

#include "guest/object_update/object_update.h"
#include "guest/testing/routine_test.h"

using namespace object_update;

namespace {

// Body of pool record 5. A record is 696 bytes and its body starts 24 bytes in, so the record runs
// from kBody - 24 up to kBody + 672. The tests poke the state word directly at kBody.
constexpr u32 kBody = 0x802F4DC8u + 696u * 5u;
constexpr u32 kScript = 0x80600000u;
// Sixteen bytes apart, so every command code gets an address of its own to stub and the test can
// tell which handler the table sent the script machine to.
constexpr u32 kH = 0x80610000u;  // handler addresses kH + 0x10 * code

class FrameUpdateTest : public GuestRoutineTest {
 protected:
  // The order matters as much as the content: it shows the frame script's command running before
  // the object's own ones, and where a pass stopped.
  std::vector<u32> codes;  // v1 of every handler call, in order

  // The table-driven tests call this again for each case, so whatever a case relies on has to be
  // set here or poked after the call.
  void SetUp() override {
    GuestRoutineTest::SetUp();
    codes.clear();
    fill(kBody - 24, 696, 0);
    // Guard bytes on both sides of the record; BodyStaysInsideItsRecord checks that an update
    // leaves them alone.
    fill(kBody - 24 - 16, 16, 0xA5);
    fill(kBody + 672, 16, 0xA5);
    // The hook's answer differs from the 255 it is first called with, so a test can see that the
    // closing call passes on the opening call's result and not the constant.
    stub_ret(kEmptyHook, 0xFFFFFFFFu);
    // The push has no effect here: the script depth stays as poked, and the own script is resumed
    // through OBJ_SCRIPT_RESUME by command 1 rather than by a pop.
    stub(kPush);
    stub(kCopyService);
    stub(kActivation);
    stub(kRemoveBody);
    stub(kWindowHex);
    stub(kPutChar);
    stub(kWindowPrint);
    // Any result of zero or more counts as queued, which lets the update set OBJF_ANNOUNCED.
    stub_ret(kLinkQueue, 3);
    stub_ret(prog::kFindObject, 0x1234);
    stub_ret(kFindBody, 0xFFFFFFFFu);
    // These halfwords mean "none" at -1, not at 0. Left at the zero fill, the partner id would
    // start a look-up in pair_side, and the extra announcement would select kEncode1D.
    poke16(kBody + in_block(OBJ_BOUND_ID), 0xFFFF);
    poke16(kBody + in_block(OBJ_BOUND_INDEX), 0xFFFF);
    poke16(kBody + in_block(OBJ_PARTNER_ID), 0xFFFF);
    poke16(kBody + in_block(OBJ_EXTRA_ANNOUNCE), 0xFFFF);
    // Frame script: one command (code 1) that resumes the own script.
    poke32(kFrameScript, 0x00000001u);
    handler(1, [this] { poke32(kBody + in_block(OBJ_SCRIPT_PC), peek32(kBody + in_block(OBJ_SCRIPT_RESUME))); });
    // Code 2: a one-word command; code 3: waits.
    handler(2, [this] { poke32(kBody + in_block(OBJ_SCRIPT_PC), peek32(kBody + in_block(OBJ_SCRIPT_PC)) + 4); });
    handler(3, [] {});
    script({3});  // by default the own script waits
  }
  // Installs a command by filling its slot in the handler table and stubbing the address put
  // there. Each call also checks the calling convention, body in a0 and code in v1, before the
  // command's own effect runs. A command that leaves the script pointer unchanged ends the pass.
  void handler(u32 code, std::function<void()> f) {
    poke32(kHandlerTable + 4 * code, kH + 0x10 * code);
    stub(kH + 0x10 * code, [this, f](u32) {
      EXPECT_EQ(g::r(g::A0), kBody);
      codes.push_back(g::r(g::V1));
      f();
    });
  }
  void update() {
    g::r(g::A0, kBody);
    ASSERT_TRUE(run(prog::kObjectUpdate));
  }
  // No end mark is appended. A script that really runs therefore needs a waiting command or an
  // explicit 0xFFFFFFFF, or the machine reads on past the given words.
  void script(std::vector<u32> words) {
    for (size_t i = 0; i < words.size(); ++i) poke32(kScript + 4 * u32(i), words[i]);
    poke32(kBody + in_block(OBJ_SCRIPT_PC), kScript);
  }
};

TEST_F(FrameUpdateTest, RemovedBodyIsLeftUntouched) {
  // The other two bits would lead to the copy's steps and the nearest pass, so the empty call list
  // shows that the removal test comes before everything, even the opening hook.
  poke32(kBody, OBJF_REMOVE | OBJF_LINK_FED | OBJF_BOUND);
  poke8(kBody + in_block(OBJ_COUNTDOWNS), 0xE5);
  poke16(kBody + in_block(OBJ_AGE), 7);
  update();
  EXPECT_TRUE(calls().empty());
  EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNTDOWNS)), 0xE5);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_AGE)), 7);
}

TEST_F(FrameUpdateTest, CountersAgeAndBracketCalls) {
  struct c {
    u8 counts;
    u16 age;
    u8 timer;
    u8 counts_after;
    u16 age_after;
    u8 timer_after;
    u16 bit9;
  };
  // The top three bits of the first byte count down in steps of 32 and the low five stay: 0xE3
  // becomes 0xC3, while 0x1F has nothing to count. The age is signed and stops at 0x7FFF, so
  // 0xFFFF is -1 and becomes 0. Bit 0x200 follows the timer's value before the decrement, so a
  // timer of 1 reaches 0 with the bit still set.
  for (const c& t : {c{0xE3, 0x7FFF, 0, 0xC3, 0x7FFF, 0, 0}, c{0x1F, 0xFFFF, 2, 0x1F, 0, 1, 0x200},
                     c{0x20, 5, 1, 0x00, 6, 0, 0x200}, c{0x00, 0x7FFE, 0, 0x00, 0x7FFF, 0, 0}}) {
    SetUp();
    poke32(kBody, 0x10);
    // Starts with the bit set, so the cases with a timer of 0 prove that it is cleared and not
    // merely left unset.
    poke16(kBody + in_block(OBJ_DRAW_FLAGS), 0x0200);
    poke8(kBody + in_block(OBJ_COUNTDOWNS), t.counts);
    poke16(kBody + in_block(OBJ_AGE), t.age);
    poke8(kBody + in_block(OBJ_COUNTDOWN), t.timer);
    update();
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNTDOWNS)), t.counts_after);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_AGE)), t.age_after);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNTDOWN)), t.timer_after);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_DRAW_FLAGS)) & 0x200, t.bit9);
    ASSERT_EQ(count(kEmptyHook), 2);
    EXPECT_EQ(calls_of(kEmptyHook)[0].a[0], 255u);
    EXPECT_EQ(calls_of(kEmptyHook)[1].a[0], 0xFFFFFFFFu);
  }
}

TEST_F(FrameUpdateTest, AnnouncementOnlyForSharedObjectsWithAValue) {
  struct c {
    u32 w;
    u16 value;
    u16 extra;
    u32 queued;
    // Zero stands for a case in which nothing may be queued.
    u32 encoder;
    bool announced;
  };
  // The second case returns 0 from the queue, which still counts as queued. In the sixth the queue
  // refuses with -1, so the announced bit stays clear and a later update can try again. The last
  // is already announced and must not be queued twice.
  for (const c& t : {c{0x00, 5, 0xFFFF, 3, kEncode0x1C, true}, c{0x20, 5, 7, 0, kEncode1D, true},
                     c{0x10 | OBJF_SHARED, 5, 0xFFFF, 3, kEncode0x1C, true}, c{0x10, 5, 0xFFFF, 3, 0, false},
                     c{0x00, 0, 0xFFFF, 3, 0, false}, c{0x00, 5, 0xFFFF, 0xFFFFFFFFu, kEncode0x1C, false},
                     c{OBJF_ANNOUNCED, 5, 0xFFFF, 3, 0, true}}) {
    SetUp();
    poke32(kBody, t.w);
    poke16(kBody + in_block(OBJ_ANNOUNCE), t.value);
    poke16(kBody + in_block(OBJ_EXTRA_ANNOUNCE), t.extra);
    stub_ret(kLinkQueue, t.queued);
    update();
    if (t.encoder) {
      ASSERT_EQ(count(kLinkQueue), 1);
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], t.encoder);
      EXPECT_EQ(q.a[1], kBody);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], 0x01000020u);
    } else {
      EXPECT_EQ(count(kLinkQueue), 0);
    }
    EXPECT_EQ((peek32(kBody) & OBJF_ANNOUNCED) != 0, t.announced) << std::hex << t.w;
    // Activation depends on the announce value alone here, not on sharing: the unshared 0x10 case
    // and the already announced one still run it.
    EXPECT_EQ(count(kActivation), t.value ? 1 : 0);
  }
}

TEST_F(FrameUpdateTest, FrameScriptRunsFirstThenOwnScriptUntilACommandWaits) {
  poke32(kBody, 0x10 | 0x00030080u);
  poke8(kBody + in_block(OBJ_SCRIPT_CC), 0x0B);
  // The command after the waiting one must not run. Code 3 leaves the pointer at kScript + 8, the
  // machine sees no movement and ends the pass there.
  script({2, 2, 3, 2});
  // With an id present and the index still -1, the update looks the object up and stores the low
  // halfword of the result, 0x1234.
  poke16(kBody + in_block(OBJ_BOUND_ID), 0x0042);
  update();
  EXPECT_EQ(codes, (std::vector<u32>{1, 2, 2, 3}));
  EXPECT_EQ(calls()[0].addr, kEmptyHook);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_PC)), kScript + 8);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_RESUME)), kScript);
  ASSERT_EQ(count(kPush), 1);
  EXPECT_EQ(calls_of(kPush)[0].a[0], 0x0Bu);
  EXPECT_EQ(calls_of(kPush)[0].a[1], kBody);
  EXPECT_EQ(calls_of(prog::kFindObject)[0].a[0], 0x42u);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_BOUND_INDEX)), 0x1234);
  EXPECT_EQ(peek32(kBody) & 0x00030080u, 0u);  // cleared each update
}

TEST_F(FrameUpdateTest, ScriptEndPopsRemovesAsksOrEndsTheContext) {
  // End word with entries on the stack: the top one continues.
  script({0xFFFFFFFFu});
  // With depth 2 the return address comes from stack entry 1, at byte offset 4, and the depth
  // drops to 1. The pointer has moved, so the same pass goes on with the command at kScript +
  // 0x40.
  poke8(kBody + in_block(OBJ_SCRIPT_DEPTH), 2);
  poke32(kBody + in_block(OBJ_SCRIPT_STACK) + 4, kScript + 0x40);
  poke32(kScript + 0x40, 3);
  poke32(kBody, 0x10);
  update();
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_DEPTH)), 1);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_PC)), kScript + 0x40);
  EXPECT_EQ(codes, (std::vector<u32>{1, 3}));

  struct c {
    u32 w;
    int removes;
    int asks;
  };
  // At depth 0 the end mark removes an object the script owns. The second case carries OBJF_SENT,
  // which skips the script altogether, so its end mark is never read.
  for (const c& t : {c{0x10, 1, 0}, c{0x10 | OBJF_LINK_FED | OBJF_SENT, 0, 0}}) {
    SetUp();
    script({0xFFFFFFFFu});
    poke32(kBody, t.w);
    update();
    EXPECT_EQ(count(kRemoveBody), t.removes);
  }
  // A copy's main script never runs; a copy made during the run asks the owner.
  SetUp();
  script({5, 0xFFFFFFFFu});
  // The copy bit has to appear during the run, because a body that has it on entry goes to the
  // copy service and never reaches the end mark.
  handler(5, [this] {
    poke32(kBody, peek32(kBody) | OBJF_LINK_FED);
    poke32(kBody + in_block(OBJ_SCRIPT_PC), kScript + 4);
  });
  poke32(kBody, 0x10);
  update();
  ASSERT_EQ(count(kLinkQueue), 1);
  EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], kEncodeRemove);
  EXPECT_EQ(calls_of(kLinkQueue)[0].a[3], 4u);
  EXPECT_EQ(count(kRemoveBody), 0);
}

TEST_F(FrameUpdateTest, SecondContextSwapsInAndOutAfterEachPass) {
  // Code 6 switches like the switch command does in its first half: the
  // second context's pointer runs, the main one's next command is parked.
  script({6, 3});
  handler(6, [this] {
    const u32 next = peek32(kBody + in_block(OBJ_SCRIPT_PC)) + 4;
    poke32(kBody + in_block(OBJ_SCRIPT_PC), peek32(kBody + in_block(OBJ_SCRIPT2_PC)));
    poke32(kBody + in_block(OBJ_SCRIPT2_PC), next);
    poke32(kBody, peek32(kBody) | OBJF_CONTEXT2);
  });
  // The second context consists of an end mark alone. Since OBJF_CONTEXT2 is set when it is read,
  // the mark ends that context instead of removing the object.
  poke32(kScript + 0x80, 0xFFFFFFFFu);
  poke32(kBody + in_block(OBJ_SCRIPT2_PC), kScript + 0x80);
  poke32(kBody, 0x10 | OBJF_WAITING);
  poke32(kBody + in_block(OBJ_SCRIPT_CONT), 0x11111111u);
  poke32(kBody + in_block(OBJ_SCRIPT2_CONT), 0x22222222u);
  poke32(kBody + in_block(OBJ_SCRIPT_STACK) + 12, 0x33333333u);
  // The parked halfword packs the depth in its low byte, the flags byte in bits 8 to 14 and the
  // waiting bit in bit 15, so 0x8500 is depth 0, flags 5, waiting.
  poke16(kBody + in_block(OBJ_SCRIPT2_STATE), 0x8500);
  poke16(kBody + in_block(OBJ_SCRIPT_WAIT), 0xAAAA);
  poke16(kBody + in_block(OBJ_SCRIPT2_WAIT), 0xBBBB);
  poke16(kBody + in_block(OBJ_SCRIPT2_LOOP), 0xCCCC);
  poke8(kBody + in_block(OBJ_SCRIPT_CC), 0x3);
  update();
  // The second context ends at once (parked as 0xFFFFFFFF by the swap back);
  // the main context goes on in the same frame.
  EXPECT_EQ(codes, (std::vector<u32>{1, 6, 3}));
  EXPECT_EQ(count(kRemoveBody), 0);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT2_PC)), 0xFFFFFFFFu);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_PC)), kScript + 4);
  // Command 6 exchanged the pointers alone, so the single swap after the pass brings the pointers
  // back but leaves the continuation words, stacks and halfwords crossed.
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), 0x22222222u);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT2_CONT)), 0x11111111u);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT2_STACK) + 12), 0x33333333u);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_STACK) + 12), 0u);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_SCRIPT_WAIT)), 0xBBBB);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_SCRIPT2_WAIT)), 0xAAAA);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_SCRIPT_LOOP)), 0xCCCC);
  EXPECT_EQ(peek32(kBody) & (OBJF_CONTEXT2 | OBJF_WAITING), OBJF_WAITING);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_SCRIPT_CC)), 0x05);
  // The outgoing state packed the same way: depth 0, flags 3 and the waiting bit give 0x8300.
  EXPECT_EQ(peek16(kBody + in_block(OBJ_SCRIPT2_STATE)), 0x8300);
}

TEST_F(FrameUpdateTest, CopyRunsTheServiceAndIsRemovedAfterSeventeenStaleUpdates) {
  poke32(kBody, OBJF_LINK_FED | 0x10);
  poke16(kBody + in_block(REC_ID), 0xBEEF);
  script({2});
  // The stubbed service does not reset the count, so the two updates take it to 16 and then 17.
  // Removal starts at 17, hence no removal after the first update.
  poke8(kBody + in_block(OBJ_COUNTDOWNS), 15);
  update();
  EXPECT_EQ(count(kCopyService), 1);
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(peek16(kBody + in_block(OBJ_AGE)), 1);
  EXPECT_EQ(count(kRemoveBody), 0);
  update();
  EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNTDOWNS)), 17);
  ASSERT_EQ(count(kWindowHex), 1);
  EXPECT_EQ(calls_of(kWindowHex)[0].a[0], 0xBEEFu);
  EXPECT_EQ(calls_of(kWindowHex)[0].a[1], 4u);
  EXPECT_EQ(calls_of(kPutChar)[0].a[0], 0x3Au);
  EXPECT_EQ(calls_of(kWindowPrint)[0].a[0], kStaleText);
  EXPECT_EQ(count(kRemoveBody), 1);
}

TEST_F(FrameUpdateTest, SkipBitKeepsBitsButStillCountsDownAndChecksRemoval) {
  // OBJF_SENT skips the script, the age and the clearing of 0x00030080, but the countdown before
  // that branch and the removal test after it still run.
  poke32(kBody, OBJF_SENT | 0x10 | 0x00030080u);
  poke16(kBody + in_block(OBJ_REMOVAL), 0x8000);
  poke8(kBody + in_block(OBJ_COUNTDOWNS), 0x40);
  script({2});
  update();
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(peek32(kBody) & 0x00030080u, 0x00030080u);
  EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNTDOWNS)), 0x20);
  EXPECT_EQ(peek16(kBody + in_block(OBJ_AGE)), 0);
  EXPECT_EQ(count(kRemoveBody), 1);
}

TEST_F(FrameUpdateTest, PairSideBit) {
  const u32 rec0 = player_record::record(0), rec1 = player_record::record(1);
  constexpr u32 kPartner = 0x802F4DC8u + 696u * 9u;
  struct c {
    u16 partner_flags;
    bool found;
    u32 w;
    u32 rec1_flags;
    u32 local;
    u8 status1;
    bool bit26;
    u16 pair;
  };
  // In the last case the partner's clear bit alone would leave bit 26 clear, so the expected set
  // bit can come only from the status byte of the player's own record.
  for (const c& t : {
           // a = 1 (partner's bit clear), not own record: bit 26 clear, pair bit written.
           c{0x0000, true, OBJF_FLAG_GUARD, 0x80000002u, 0, 0, false, 0x6000},
           // a = 0: bit 26 set, pair bit cleared.
           c{0x2000, true, OBJF_FLAG_GUARD, 0x80000002u, 0, 0, true, 0x4000},
           // partner gone: a = 1, partner forgotten, pair bit untouched.
           c{0x2000, false, 0, 0x80000002u, 0, 0, false, 0x4000},
           // own record (record 1, local index 1) with its status byte set.
           c{0x0000, true, 0, 0x80000002u, 1, 1, true, 0x4000},
       }) {
    SetUp();
    poke32(kBody, 0x10 | OBJF_SHARED | t.w);
    poke16(kBody + in_block(OBJ_PARTNER_ID), 0x0077);
    poke16(kBody + in_block(OBJ_TRACK_SELECT), 0x4000);
    poke16(kBody + in_block(OBJ_DRAW_FLAGS), 0x0100);  // differs from record 0's bit 1: record 1
    poke32(rec0 + PR_FLAGS, 0);
    poke32(rec1 + PR_FLAGS, t.rec1_flags);
    poke32(player_record::kLocalIndex, t.local);
    poke8(kSideFlags2, t.status1);
    poke16(kPartner + in_block(OBJ_TRACK_SELECT), t.partner_flags);
    stub_ret(kFindBody, t.found ? kPartner : 0xFFFFFFFFu);
    update();
    EXPECT_EQ(calls_of(kFindBody)[0].a[0], 0x77u);
    EXPECT_EQ((peek32(kBody) & OBJF_NO_DRAW) != 0, t.bit26);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_TRACK_SELECT)), t.pair);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_PARTNER_ID)), t.found ? 0x77 : 0xFFFF);
  }
}

TEST_F(FrameUpdateTest, NearestDistanceCodes) {
  const u32 rec0 = player_record::record(0), rec1 = player_record::record(1);
  struct c {
    s32 dx, dz;
    bool second_point;
    u32 before;
    u32 after;
  };
  // With the limit at 100, 60 and 80 give exactly 100, which is not below it and is coded as 0
  // with the top bit set; 150 gives 50, or 0x80000032. The comparison is unsigned, so a far code
  // is larger than any near one, and the bound is only ever lowered: 99 does not replace 50.
  for (const c& t : {c{60, 80, false, 0xFFFFFFFFu, 0x80000000u}, c{0, 99, false, 0xFFFFFFFFu, 99},
                     c{-150, 0, true, 0xFFFFFFFFu, 0x80000032u}, c{0, 99, false, 50, 50},
                     c{0, 150, false, 0x80000033u, 0x80000032u}}) {
    SetUp();
    pokef(kNearLimit, 100.0f);
    // OBJF_SENT keeps the script and pair steps out, leaving the nearest pass to act on its own.
    poke32(kBody, 0x10 | OBJF_BOUND | OBJF_SENT);
    poke16(kBody + in_block(OBJ_BOUND_INDEX), 12);
    poke32(kBody + in_block(OBJ_WORLD_POS), u32(1000 + t.dx));
    poke32(kBody + (in_block(OBJ_WORLD_POS) + 8), u32(-500 + t.dz));
    // Byte offset of the reference point within the player record; bit 0 of the state word, set
    // below, selects the second one.
    const u32 ref = t.second_point ? 40 : 0;
    poke32(rec0 + ref, 1000);
    poke32(rec0 + ref + 8, u32(-500));
    poke32(rec0 + PR_STATE, 0x01000000u | (t.second_point ? 1u : 0u));
    poke16(rec0 + PR_POOL_INDEX, 12);
    poke32(rec0 + PR_ADVANCE_BOUND, t.before);
    // Record 1 names another object: untouched.
    poke32(rec1 + PR_STATE, 0x01000000u);
    poke16(rec1 + PR_POOL_INDEX, 13);
    poke32(rec1 + PR_ADVANCE_BOUND, 0xFFFFFFFFu);
    update();
    EXPECT_EQ(peek32(rec0 + PR_ADVANCE_BOUND), t.after) << t.dx << "," << t.dz;
    EXPECT_EQ(peek32(rec1 + PR_ADVANCE_BOUND), 0xFFFFFFFFu);
  }
}

TEST_F(FrameUpdateTest, BodyStaysInsideItsRecord) {
  script({2, 3});
  // The shared and bound bits send the update through the pair side and the nearest pass as well
  // as the script, so more of its writes are held against the guard bytes.
  poke32(kBody, 0x10 | OBJF_SHARED | OBJF_BOUND);
  update();
  for (u32 i = 0; i < 16; ++i) {
    EXPECT_EQ(peek8(kBody - 40 + i), 0xA5);
    EXPECT_EQ(peek8(kBody + 672 + i), 0xA5);
  }
}

}  // namespace
