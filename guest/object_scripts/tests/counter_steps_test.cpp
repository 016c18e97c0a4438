// Counter steps from a script: the object itself, another object by key, the
// mirrored link message of a shared runner, and a refused message.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

// Checks two counter-step handlers, one stepping by one and one by a signed amount, on a body's
// 16-bit or 8-bit counter. The command's key picks the runner itself or another object found
// through the stubbed search. For another object a link message may be queued first, and the two
// handlers treat a refusal differently. The fixture records the message bytes so that tests can
// compare what was sent with what changed locally.
constexpr u32 kByOne = 0x800B8398u, kByAmount = 0x800B8558u;
constexpr u32 kEntry = 0x80251000u;  // the target's set-up entry: first halfword its id
constexpr s32 kTarget = 50;

class CounterStepsTest : public ScriptTest {
 protected:
  std::vector<u8> sent;
  void SetUp() override {
    ScriptTest::SetUp();
    sent.clear();
    fill(target() - 24, 696, 0);
    poke16(kEntry, 0x5A17);
    // A command whose key equals this descriptor means the runner itself, just as key 0xFFFFFFFF
    // does, so no search is made.
    poke32(kBody + in_block(REC_DESCRIPTOR), 0x80252000u);
    stub_ret(kFindByKey, u32(kTarget));
    stub(0x800B5128u);
  }
  static u32 target() { return object_update::body_of(kTarget); }
  void queue_answers(u32 v0) {
    stub(kLinkQueue, [this, v0](u32) {
      // The bytes are copied during the call, while the guest's argument block still holds them;
      // the third matters only for steps by an amount.
      for (u32 i = 0; i < 3; ++i) sent.push_back(g::rd8(g::r(g::A1) + i));
      g::r(g::V0, v0);
    });
  }
};

TEST_F(CounterStepsTest, OwnCounterWithoutMessage) {
  struct c {
    u32 h;
    u32 w0;
    u32 key;
    u32 w;
    u16 c16;
    u8 c8;
  };
  // Bit 0x1000 selects the 8-bit counter. Amounts are signed bytes from bit 16: 0xFE is -2, so 5
  // becomes 3 and 0xFF becomes 0xFD. Counters wrap, 0xFFFF + 1 giving 0. A link-fed body keeps its
  // counters, yet the command still completes.
  for (const c& t :
       {c{kByOne, 0x00, 0xFFFFFFFFu, 0x30, 0x0000, 0xFF}, c{kByOne, 0x1000, 0x80252000u, 0, 0xFFFF, 0x00},
        c{kByAmount, 0x00FE0000u, 0xFFFFFFFFu, 0, 3, 0xFF}, c{kByAmount, 0x00FE1000u, 0xFFFFFFFFu, 0, 0xFFFF, 0xFD},
        c{kByOne, 0x1000, 0xFFFFFFFFu, OBJF_LINK_FED, 0xFFFF, 0xFF}}) {
    SetUp();
    queue_answers(1);
    poke32(kBody, t.w);
    poke16(kBody + in_block(OBJ_COUNT16), t.h == kByAmount && !(t.w0 & 0x1000) ? 5 : 0xFFFF);
    poke8(kBody + in_block(OBJ_COUNT8), 0xFF);
    command({t.w0 | 0xA0, t.key});
    handle(t.h);
    EXPECT_EQ(peek16(kBody + in_block(OBJ_COUNT16)), t.c16);
    EXPECT_EQ(peek8(kBody + in_block(OBJ_COUNT8)), t.c8);
    EXPECT_EQ(count(kLinkQueue), 0);
    EXPECT_EQ(count(kFindByKey), 0);
    EXPECT_EQ(pc(), kScript + 8);
  }
}

TEST_F(CounterStepsTest, AnotherObjectWithMirroredMessage) {
  struct c {
    u32 h;
    u32 w0;
    u32 w;
    u32 target_w;
    u32 encoder;
    std::vector<u8> bytes;
    u16 c16;
    u8 c8;
  };
  // Runner word 0x10 alone sends nothing; 0, 0x20 and 0x30 send. The encoder depends on the
  // counter width and the handler, and an amount follows the id as a third byte. In the last row
  // the message goes out but the link-fed target stays at 5.
  for (const c& t : {
           c{kByOne, 0x00A0, 0x30, 0, 0x800AF5ECu, {0x5A, 0x17}, 6, 9},
           c{kByOne, 0x10A0, 0x10 | OBJF_SHARED, 0, 0x800AF614u, {0x5A, 0x17}, 5, 10},
           c{kByOne, 0x00A0, 0x10, 0, 0, {}, 6, 9},  // unshared runner: no message
           c{kByAmount, 0x00FEA0A0u, 0x00, 0, 0x800AF6FCu, {0x5A, 0x17, 0xFE}, 3, 9},
           c{kByAmount, 0x0003B0A0u, 0x20, 0, 0x800AF730u, {0x5A, 0x17, 0x03}, 5, 12},
           c{kByOne, 0x00A0, 0x30, OBJF_LINK_FED, 0x800AF5ECu, {0x5A, 0x17}, 5, 9},  // target a copy
       }) {
    SetUp();
    queue_answers(1);
    poke32(kBody, t.w);
    poke32(target(), t.target_w);
    poke16(target() + in_block(OBJ_COUNT16), 5);
    poke8(target() + in_block(OBJ_COUNT8), 9);
    command({t.w0, kEntry});
    handle(t.h);
    if (t.encoder) {
      ASSERT_EQ(count(kLinkQueue), 1);
      const auto q = calls_of(kLinkQueue)[0];
      EXPECT_EQ(q.a[0], t.encoder);
      EXPECT_EQ(q.a[2], 0u);
      EXPECT_EQ(q.a[3], 0x01000020u);
      for (size_t i = 0; i < t.bytes.size(); ++i) EXPECT_EQ(sent[i], t.bytes[i]);
    } else {
      EXPECT_EQ(count(kLinkQueue), 0);
    }
    EXPECT_EQ(calls_of(kFindByKey)[0].a[0], kEntry);
    EXPECT_EQ(peek16(target() + in_block(OBJ_COUNT16)), t.c16);
    EXPECT_EQ(peek8(target() + in_block(OBJ_COUNT8)), t.c8);
    EXPECT_EQ(pc(), kScript + 8);
  }
}

TEST_F(CounterStepsTest, RefusedMessageAndUnknownKey) {
  // Step by one waits, nothing changed.
  queue_answers(0xFFFFFFFFu);
  poke32(kBody, 0x30);
  poke16(target() + in_block(OBJ_COUNT16), 5);
  command({0xA0, kEntry});
  handle(kByOne);
  EXPECT_EQ(pc(), kScript);
  EXPECT_EQ(peek16(target() + in_block(OBJ_COUNT16)), 5);
  // No search yet: the message is tried first, so a refusal leaves nothing to undo when the
  // command runs again.
  EXPECT_EQ(count(kFindByKey), 0);
  // Step by an amount reports and steps locally.
  poke16(kBody + in_block(REC_ID), 0x8123);
  command({0x00020000u | 0xA1, kEntry});
  handle(kByAmount);
  EXPECT_EQ(pc(), kScript + 8);
  EXPECT_EQ(peek16(target() + in_block(OBJ_COUNT16)), 7);
  ASSERT_EQ(count(0x800B5128u), 1);
  // The id 0x8123 is passed on sign-extended.
  EXPECT_EQ(calls_of(0x800B5128u)[0].a[0], 0xFFFF8123u);
  EXPECT_EQ(calls_of(0x800B5128u)[0].a[1], 0x802C3CFCu);
  // No live object with the key: the message went out, no step, complete.
  SetUp();
  queue_answers(1);
  stub_ret(kFindByKey, 0xFFFFFFFFu);
  poke32(kBody, 0x30);
  command({0xA0, kEntry});
  handle(kByOne);
  EXPECT_EQ(count(kLinkQueue), 1);
  EXPECT_EQ(pc(), kScript + 8);
  EXPECT_TRUE(canaries());
}

TEST_F(CounterStepsTest, FoundIndexZeroIsAnObject) {
  // The first slot is a live object like any other: only a negative index
  // means no object has the key.
  const u32 first = object_update::body_of(0);
  fill(first - 24, 696, 0);
  poke16(first + in_block(OBJ_COUNT16), 5);
  poke8(first + in_block(OBJ_COUNT8), 9);
  // A test for zero instead of for the sign would take this answer as no object and leave the
  // counter at 5.
  stub_ret(kFindByKey, 0);
  queue_answers(1);
  poke32(kBody, 0x30);
  command({0x00A0, kEntry});
  handle(kByOne);
  EXPECT_EQ(peek16(first + in_block(OBJ_COUNT16)), 6);
  EXPECT_EQ(peek8(first + in_block(OBJ_COUNT8)), 9);
  EXPECT_EQ(pc(), kScript + 8);
}

}  // namespace
