// Command dispatch through the table, the memory-read answer and the
// display-transfer command.
#include <gtest/gtest.h>

#include "guest/message_device/tests/peer.h"

using namespace message_device;

namespace {
class CommandDispatchTest : public PeerTest {};
constexpr u32 kMemory = 0x80100246u;  // both halves of the address non-zero
}  // namespace

TEST_F(CommandDispatchTest, CommandsBelowSixCallTheirEntryAndTheEndRegisterIsTheResult) {
  for (u32 k = 0; k < 6; ++k) poke32(kCommandTable + 4 * k, 0x80170000u + 0x100 * k);
  poke32(kCommandTable + 24, 0x80179999u);  // past the table
  // The first and last entries, the first number past them, and 0xFFFF, which a signed comparison
  // would take for -1 and so for a number below six.
  for (u32 cmd : {0u, 5u, 6u, 0xFFFFu}) {
    for (u32 k = 0; k < 6; ++k) stub(0x80170000u + 0x100 * k);
    test_peer::command = u16(cmd);
    // The result must be this value with or without a call, which shows that v0 comes from the end
    // register and not from the command.
    test_peer::dispatch_end = 0xBEEF;
    peer_tokens({1});
    ASSERT_TRUE(run(0x8008D274u));
    if (cmd < 6)
      EXPECT_EQ(called_addrs(), (std::vector<u32>{0x80170000u + 0x100 * cmd}));
    else
      EXPECT_TRUE(calls().empty());
    EXPECT_EQ(g::r(g::V0), 0xBEEFu);
    EXPECT_EQ(test_peer::tokens.size(), 1u);  // the message is left to the command
    // TearDown comes first here because the fixture's own SetUp already served the first command;
    // the SetUp after the last command is matched by the fixture's own TearDown.
    TearDown();
    SetUp();
    for (u32 k = 0; k < 6; ++k) poke32(kCommandTable + 4 * k, 0x80170000u + 0x100 * k);
  }
}

// The count is in bytes and signed. An odd 5 sends 2 halfwords but gives the length 5 + 16 = 21;
// 8,193 is cut to 8,192 bytes and reported by 0x80000001; 0x8000 is negative, sends no payload,
// and still puts 0x8010 in the length register.
TEST_F(CommandDispatchTest, MemoryReadAnswersWithTheAskedBytes) {
  struct Case {
    u16 count;
    u32 halves;
    u32 length;
    u32 result;
  } cases[] = {
      {0, 0, 16, 0},
      {4, 2, 20, 0},
      {5, 2, 21, 0},
      {8192, 4096, 8208, 0},
      {8193, 4096, 8208, 0x80000001u},
      {0x7FFF, 4096, 8208, 0x80000001u},
      {0x8000, 0, 0x8010, 0},  // negative: no payload
  };
  for (const auto& c : cases) {
    SetUp();
    for (u32 i = 0; i < 4097; ++i) poke16(kMemory + 2 * i, u16(0x3000 + i));
    peer_tokens({0x4321, 9});
    test_peer::params = {u16(kMemory >> 16), u16(kMemory), c.count};
    ASSERT_TRUE(run(0x8008CB64u));
    ASSERT_EQ(sent().size(), 1u);
    const auto& m = sent()[0];
    EXPECT_EQ(header(m)[0], 0x4321u);
    // This answer carries flag 0, as the closing message does, where block segments carry 1.
    EXPECT_EQ(header(m)[1], 0u);
    EXPECT_EQ(header(m)[2], c.count);  // as asked, not as cut
    EXPECT_EQ(m.length, c.length) << c.count;
    const auto p = payload(m);
    ASSERT_EQ(p.size(), c.halves) << c.count;
    for (u32 i = 0; i < c.halves; ++i) ASSERT_EQ(p[i], 0x3000 + i);
    EXPECT_EQ(sum(m), 0u);
    EXPECT_EQ(g::r(g::V0), c.result);
    EXPECT_EQ(test_peer::tokens, (std::deque<u16>{9}));  // released
    EXPECT_EQ(test_peer::control_reads, 1);              // no wait for the end
    TearDown();
  }
}

TEST_F(CommandDispatchTest, DisplayCommandRunsTheTransferAndAnswersZero) {
  // The stub leaves 0x77 in v0, so a result of 0 can only have been set by the command after the
  // transfer returned.
  stub_ret(kDisplayTransfer, 0x77);
  ASSERT_TRUE(run(0x8008CD4Cu));
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kDisplayTransfer}));
  EXPECT_EQ(g::r(g::V0), 0u);
}
