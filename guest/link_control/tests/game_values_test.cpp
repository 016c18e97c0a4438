/*
 * Runs the guest's encoders and decoders for opcodes 0x3B and 0x6F to 0x74 by address and checks
 * the bytes, memory writes and calls that result. A test first pokes the guest memory the routine
 * reads and stubs the routines a decoder hands its values to, then runs it. Encoded output starts
 * with the opcode, while decode takes the opcode apart from the operands and returns how many
 * operand bytes were consumed.
 */
#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/link_control/link_control.h"

namespace {

using namespace link_control;

class GameValuesTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    // With local index 1 the play counters under test are those of kRecord1. The 0x4C pattern
    // shows which halfwords a decoder left alone, and the zeroed block leaves the switch at +4
    // off.
    poke32(kLocalIndex, 1);
    fill(0x802F3FE0u, 16, 0x4C);
    poke32(0x802CF020u, 0x80630000u);
    fill(0x80630000u, 8, 0);
  }
};

TEST_F(GameValuesTest, StreamedEncodersAppendTheirMessages) {
  struct C {
    u32 addr;
    u32 a0;
    std::vector<u8> out;
  };
  poke8(0x80640000u, 'A');
  poke8(0x80640001u, 'B');
  poke8(0x80640002u, 'C');
  poke16(0x802F3FE4u, 0x1234);
  poke16(0x802F3FE8u, 0xFEDC);
  // Opcode 0x70 drops bit 15 of its value, so 0xFFFF8123 travels as 0x0123; 0x71 keeps the low
  // byte, so 0x013F travels as 0x3F.
  const std::vector<C> cases = {
      {0x800B2514u, 0xFFFF8123u, {0x70, 0x01, 0x23}},
      {0x800B2588u, 0x0000013Fu, {0x71, 0x3F}},
      {0x800B25E0u, 0x80640000u, {0x72, 'A', 'B', 'C'}},
      {0x800B26D8u, 0, {0x74, 0x12, 0x34, 0xFE, 0xDC}},
  };
  for (const C& c : cases) EXPECT_EQ(encode_at_stream(c.addr, c.a0), c.out) << std::hex << c.addr;
  std::vector<u8> table;
  for (u32 k = 0; k < 190; ++k) table.push_back(u8(k * 7 + 1));
  poke_bytes(0x80640000u, table);
  table.insert(table.begin(), 0x73);
  EXPECT_EQ(encode_at_stream(0x800B2674u, 0x80640000u), table);
  poke16(kArgs, 0x8001);
  EXPECT_EQ(encode(0x800B2250u), (std::vector<u8>{0x3B, 0x80, 0x01}));
}

TEST_F(GameValuesTest, DecodersHandTheirValuesOn) {
  struct C {
    u32 addr;
    u8 op;
    std::vector<u8> ops;
    u32 routine;
    u32 arg;
  };
  // The widening differs by opcode: 0x3B sign-extends 0x8001 to 0xFFFF8001, 0x70 clears bit 15 so
  // 0xFFFF arrives as 0x7FFF, and 0x71 zero-extends 0xF0.
  const std::vector<C> cases = {
      {0x800B2278u, 0x3B, {0x80, 0x01}, 0x800A01A8u, 0xFFFF8001u},
      {0x800B2544u, 0x70, {0xFF, 0xFF}, 0x80016E28u, 0x7FFFu},
      {0x800B25ACu, 0x71, {0xF0}, 0x80023AB8u, 0xF0u},
  };
  for (const C& c : cases) {
    SetUp();
    // SetUp has just zeroed this halfword, and at 0 the 0x3B case would make no call.
    poke16(0x80630004u, 1);
    stub(c.routine);
    EXPECT_EQ(decode(c.addr, c.op, c.ops), s32(c.ops.size()));
    ASSERT_EQ(count(c.routine), 1) << std::hex << c.addr;
    EXPECT_EQ(calls_of(c.routine)[0].a[0], c.arg);
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  // The sound set's switch at +4 holds the sound parameter back.
  stub(0x800A01A8u);
  poke16(0x80630004u, 0);
  EXPECT_EQ(decode(0x800B2278u, 0x3B, {0x00, 0x05}), 2);
  EXPECT_EQ(count(0x800A01A8u), 0);
}

TEST_F(GameValuesTest, NameAndRankingReachTheirRoutines) {
  std::vector<u8> seen;
  // The bytes are copied during the call, so the check does not depend on the buffer outliving the
  // decoder.
  stub(0x80023A84u, [&seen](u32) {
    const u32 b = g::r(g::A0);
    seen = {g::rd8(b), g::rd8(b + 1), g::rd8(b + 2)};
  });
  EXPECT_EQ(decode(0x800B2620u, 0x72, {'X', 'Y', 'Z'}), 3);
  EXPECT_EQ(seen, (std::vector<u8>{'X', 'Y', 'Z'}));
  stub(0x80024608u);
  EXPECT_EQ(decode(0x800B26ACu, 0x73, std::vector<u8>(190, 0x21)), 190);
  ASSERT_EQ(count(0x80024608u), 1);
  // The table is passed in place, as a pointer to the operands themselves.
  EXPECT_EQ(calls_of(0x80024608u)[0].a[0], kOps);
  // A table cut off by the end of the incoming stream is not unpacked.
  EXPECT_EQ(decode(0x800B26ACu, 0x73, std::vector<u8>(100, 0x21), kInEnd - 100), 100);
  EXPECT_EQ(count(0x80024608u), 1);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

// The encoder reads +4 and +8 of this block; the decoder writes +6 and +10, so a cabinet's own
// counts survive the peer's message.
TEST_F(GameValuesTest, LinkCountsGoToThePeerCopies) {
  EXPECT_EQ(decode(0x800B272Cu, 0x74, {0x12, 0x34, 0x56, 0x78}), 4);
  EXPECT_EQ(peek16(0x802F3FE6u), 0x1234);
  EXPECT_EQ(peek16(0x802F3FEAu), 0x5678);
  EXPECT_EQ(peek16(0x802F3FE4u), 0x4C4C);
  EXPECT_EQ(peek16(0x802F3FE8u), 0x4C4C);
  EXPECT_EQ(peek16(0x802F3FECu), 0x4C4C);
}

// Sending needs all three: a low frame byte of 0, a timeout above 0 as a signed number, and bit 7
// of the flags. Each counter travels as its low 24 bits, so 359999 (0x057E3F) becomes 05 7E 3F and
// 0x12800000 loses its 0x12.
TEST_F(GameValuesTest, PlayCountersGoOutOnceIn256FramesFromTheSendingCabinet) {
  const u32 me = kRecord1;
  poke32(me + PR_TIME_A, 359999);
  poke32(me + PR_TIME_B, 0x12800000u);
  struct C {
    u8 frame_low;
    s32 timeout;
    u8 flags;
    bool sent;
  };
  const std::vector<C> cases = {
      {0, 5, 0x80, true}, {1, 5, 0x80, false}, {0, 0, 0x80, false}, {0, -3, 0xFF, false}, {0, 5, 0x7F, false},
  };
  for (const C& c : cases) {
    poke8(0x802CED13u, c.frame_low);
    poke32(0x802F3FD8u, u32(c.timeout));
    poke8(0x802F3FFCu, c.flags);
    EXPECT_EQ(encode_at_stream(0x800B22CCu),
              c.sent ? (std::vector<u8>{0x6F, 0x05, 0x7E, 0x3F, 0x80, 0x00, 0x00}) : std::vector<u8>{})
        << int(c.frame_low) << " " << c.timeout << " " << int(c.flags);
  }
}

// Bit 7 of the flags decides: 0x7F stores and 0x80 does not, yet both consume six bytes. Stored
// counters are sign-extended from 24 bits, so 0x800001 becomes 0xFF800001.
TEST_F(GameValuesTest, PlayCountersReplaceOursOnlyOnTheReceivingCabinet) {
  for (u8 flags : {0x7F, 0x80}) {
    SetUp();
    poke8(0x802F3FFCu, flags);
    poke32(kRecord1 + PR_TIME_A, 0xAAAAAAAAu);
    poke32(kRecord1 + PR_TIME_B, 0xAAAAAAAAu);
    poke32(kRecords + PR_TIME_A, 0xBBBBBBBBu);
    EXPECT_EQ(decode(0x800B2448u, 0x6F, {0x05, 0x7E, 0x3F, 0x80, 0x00, 0x01}), 6);
    const bool stored = !(flags & 0x80);
    EXPECT_EQ(peek32(kRecord1 + PR_TIME_A), stored ? 359999u : 0xAAAAAAAAu);
    EXPECT_EQ(peek32(kRecord1 + PR_TIME_B), stored ? 0xFF800001u : 0xAAAAAAAAu);
    EXPECT_EQ(peek32(kRecords + PR_TIME_A), 0xBBBBBBBBu);
    TearDown();
  }
}

}  // namespace
