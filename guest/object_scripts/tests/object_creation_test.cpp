// Creation commands (start time, side choice, lists resumed after a refused
// message) and the release of objects by key.
#include "guest/object_scripts/tests/script_test.h"

using namespace object_scripts;

namespace {

// Checks the commands that create objects, singly or from a list, and the one that releases them
// by key. The handlers queue a link message and act locally once it is accepted; a refusal keeps
// the script on the command, and lists go on from the entry where they stopped. The fixture stubs
// the set-up and release routines and keeps a copy of the argument blocks the queue was given, so
// the tests can compare both sides.
constexpr u32 kSetUpSided = 0x800B5858u, kSetUp = 0x800B59C0u, kRelease = 0x800B5DD4u;
constexpr u32 kList = 0x80660000u;

class ObjectCreationTest : public ScriptTest {
 protected:
  std::vector<std::vector<u8>> blocks;  // the argument blocks the queue saw (12 bytes)
  void SetUp() override {
    ScriptTest::SetUp();
    blocks.clear();
    stub(kSetUpSided);
    stub(kSetUp);
    stub(kRelease);
    // A negative id, so that the calls show its sign extension to 0xFFFFFF12.
    poke16(kBody + in_block(OBJ_BOUND_ID), 0xFF12);
    answers({1});
  }
  // Gives the queue's nth call the nth answer and repeats the last one after that. The vector must
  // not be empty, since size() - 1 would wrap. Calling it again starts a new count.
  void answers(std::vector<u32> v0s) {
    auto at = std::make_shared<size_t>(0);
    stub(kLinkQueue, [this, at, v0s](u32) {
      std::vector<u8> blk;
      for (u32 i = 0; i < 12; ++i) blk.push_back(g::rd8(g::r(g::A1) + i));
      blocks.push_back(blk);
      g::r(g::V0, v0s[std::min(*at, v0s.size() - 1)]);
      ++*at;
    });
  }
  void list(std::vector<u32> words) {
    for (size_t i = 0; i < words.size(); ++i) poke32(kList + 4 * u32(i), words[i]);
  }
};

TEST_F(ObjectCreationTest, CreateWithSideChoice) {
  // top: bit 31 of the command word, carried into the selector's top byte
  // by the arithmetic shift (the start time is then negative: no wait).
  struct c {
    s32 timeout;
    u32 side;
    u32 bit9;
    u32 encoder;
    u32 copy;
    u32 top;
  };
  // With timeout 16, copy is 1 when the side differs from bit 9 of the command, and the encoder
  // changes with it; with timeout 0 copy is 0 although they differ.
  for (const c& t :
       {c{0, 0, 1, 0x800AB920u, 0, 0}, c{16, 0, 1, 0x800AB8CCu, 1, 0}, c{16, 1, 1, 0x800AB920u, 0, 0},
        c{16, 0, 0, 0x800AB920u, 0, 0}, c{16, 1, 0, 0x800AB8CCu, 1, 0}, c{16, 0, 1, 0x800AB8CCu, 1, 0x80000000u}}) {
    SetUp();
    poke32(prog::kLinkTimeout, u32(t.timeout));
    poke32(prog::kSide, t.side);
    poke16(kBody + in_block(OBJ_AGE), 10);
    // The selector is the word shifted right by 8 with its sign: 0x000A03C0 becomes 0x0A03, and
    // 0x800A03C0 becomes 0xFF800A03. A start time of 10 equals the age, so the command need not
    // wait.
    command({t.top | 0x000A00C0u | (t.bit9 << 9) | 0x0100u, 0x80253000u});
    handle(0x800B9A64u);
    ASSERT_EQ(count(kLinkQueue), 1);
    const auto q = calls_of(kLinkQueue)[0];
    EXPECT_EQ(q.a[0], t.encoder);
    EXPECT_EQ(q.a[3], 0x01000020u);
    const auto& blk = blocks[0];
    EXPECT_EQ(blk[0], 0xFF);
    EXPECT_EQ(blk[1], 0x12);
    EXPECT_EQ(blk[4], 0x80);
    EXPECT_EQ(blk[6], 0x30);
    EXPECT_EQ(blk[8], t.top ? 0xFF : 0x00);
    EXPECT_EQ(blk[11], u8(0x01 | (t.bit9 << 1)));
    ASSERT_EQ(count(kSetUpSided), 1);
    const auto s = calls_of(kSetUpSided)[0];
    EXPECT_EQ(s.a[0], 0xFFFFFF12u);
    EXPECT_EQ(s.a[1], 0x80253000u);
    EXPECT_EQ(s.a[2], (t.top ? 0xFF800A01u : 0x00000A01u) | (t.bit9 << 1));
    EXPECT_EQ(s.a[3], t.copy);
    EXPECT_EQ(pc(), kScript + 8);
    EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), kScript);
  }
}

TEST_F(ObjectCreationTest, StartTimeRefusalAndUnsharedRunner) {
  for (u32 h : {0x800B9A64u, 0x800B9B8Cu}) {
    SetUp();
    // Age 9 is below the start time 10, so the handler stops before it queues anything.
    poke16(kBody + in_block(OBJ_AGE), 9);
    command({0x000A00C0u, 0x80253000u});
    handle(h);
    EXPECT_EQ(pc(), kScript);
    EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), kScript);
    EXPECT_EQ(count(kLinkQueue), 0);
    // Refused message: waits, nothing set up.
    poke16(kBody + in_block(OBJ_AGE), 10);
    answers({0xFFFFFFFFu});
    handle(h);
    EXPECT_EQ(pc(), kScript);
    EXPECT_EQ(count(kSetUpSided) + count(kSetUp), 0);
    // A negative start time never waits; an unshared runner sends nothing.
    SetUp();
    poke32(kBody, 0x10);
    // The start time is -1. For this runner the sided handler passes the command and creates
    // nothing, while the plain one still sets the object up locally.
    command({0xFFFF00C0u, 0x80253000u});
    handle(h);
    EXPECT_EQ(pc(), kScript + 8);
    EXPECT_EQ(count(kLinkQueue), 0);
    EXPECT_EQ(count(kSetUpSided), 0);
    EXPECT_EQ(count(kSetUp), h == 0x800B9B8Cu ? 1 : 0);
  }
  // The plain create queues 0x13 with the block's id and key.
  SetUp();
  command({0x000000C1u, 0x80253000u});
  handle(0x800B9B8Cu);
  EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], 0x800ABA8Cu);
  EXPECT_EQ(blocks[0][1], 0x12);
  EXPECT_EQ(calls_of(kSetUp)[0].a[1], 0x80253000u);
  EXPECT_EQ(pc(), kScript + 8);
}

TEST_F(ObjectCreationTest, ListCreationResumesAfterARefusedMessage) {
  list({0x80254000u, 0x80254100u, 0x80254200u, 0xFFFFFFFFu});
  // The first run sets up entry 0 and is refused at entry 1. The second resumes there, so four
  // queue calls make three objects and none is set up twice. The word at body + 92 keeps the list
  // position between runs.
  answers({1, 0xFFFFFFFFu, 1});
  command({0xC2, kList});
  handle(0x800B9C4Cu);
  EXPECT_EQ(pc(), kScript);
  EXPECT_EQ(peek32(kBody + 92), 1u);
  EXPECT_TRUE(peek32(kBody) & OBJF_WAITING);
  EXPECT_EQ(peek32(kBody + in_block(OBJ_SCRIPT_CONT)), kScript + 8);
  handle(0x800B9C4Cu);
  EXPECT_EQ(pc(), kScript + 8);
  EXPECT_FALSE(peek32(kBody) & OBJF_WAITING);
  ASSERT_EQ(count(kSetUp), 3);
  EXPECT_EQ(calls_of(kSetUp)[0].a[1], 0x80254000u);
  EXPECT_EQ(calls_of(kSetUp)[1].a[1], 0x80254100u);
  EXPECT_EQ(calls_of(kSetUp)[2].a[1], 0x80254200u);
  EXPECT_EQ(count(kLinkQueue), 4);
  // Empty lists.
  for (u32 l : {0xFFFFFFFFu, kList}) {
    // A missing list and a list that starts with the end mark both complete at once, and the stale
    // position 7 is reset to 0.
    SetUp();
    list({0xFFFFFFFFu});
    poke32(kBody + 92, 7);
    command({0xC2, l});
    handle(0x800B9C4Cu);
    EXPECT_EQ(pc(), kScript + 8);
    EXPECT_EQ(peek32(kBody + 92), 0u);
    EXPECT_EQ(peek32(kBody) & OBJF_WAITING, 0u);
  }
}

TEST_F(ObjectCreationTest, ReleaseByKeyList) {
  const u32 shared = object_update::body_of(60), unshared = object_update::body_of(61),
            not_set_up = object_update::body_of(62);
  poke32(shared, 0x30);
  poke32(unshared, 0x10);
  poke32(not_set_up, 0x20);
  list({0xA, 0xB, 0xC, 0xD, 0xFFFFFFFFu});
  // Key 0xC finds nothing and 0xD finds a body without bit 0x10; neither is released, and neither
  // holds up the command.
  stub(kFindByKey, [](u32) {
    const u32 k = g::r(g::A0);
    g::r(g::V0, k == 0xA ? 60u : k == 0xB ? 61u : k == 0xC ? 0xFFFFFFFFu : 62u);
  });
  command({0xC3, kList});
  handle(0x800B9D88u);
  EXPECT_EQ(pc(), kScript + 8);
  ASSERT_EQ(count(kRelease), 2);
  EXPECT_EQ(calls_of(kRelease)[0].a[0], shared);
  EXPECT_EQ(calls_of(kRelease)[1].a[0], unshared);
  ASSERT_EQ(count(kLinkQueue), 1);  // only for the unshared one
  EXPECT_EQ(calls_of(kLinkQueue)[0].a[0], kEncodeRemove);
  EXPECT_EQ(calls_of(kLinkQueue)[0].a[1], unshared);
  EXPECT_EQ(calls_of(kLinkQueue)[0].a[3], 4u);
  // A refused message waits at the same key; an unshared runner sends nothing.
  SetUp();
  poke32(unshared, 0x10);
  list({0xB, 0xFFFFFFFFu});
  stub_ret(kFindByKey, 61);
  answers({0xFFFFFFFFu});
  command({0xC3, kList});
  handle(0x800B9D88u);
  EXPECT_EQ(pc(), kScript);
  EXPECT_EQ(count(kRelease), 0);
  EXPECT_EQ(peek32(kBody + 92), 0u);
  // The OR keeps the marks the refused run left in the word. With bit 0x10 set the runner sends
  // nothing, so the queue count stays at the one refused call.
  poke32(kBody, peek32(kBody) | 0x10);
  handle(0x800B9D88u);
  EXPECT_EQ(count(kRelease), 1);
  EXPECT_EQ(count(kLinkQueue), 1);
  EXPECT_EQ(pc(), kScript + 8);
}

}  // namespace
