/*
 * Runs the decoder of 0x39 and both routines of 0x3A on guest memory, then checks the stored
 * words, the calls made and the returned end. Inputs are poked into the view, link, sound and
 * argument words first. The 0x3A decoder's callees are stubs that record their arguments, and each
 * row sets the fixture up anew so that call counts belong to that row alone.
 */
#include <vector>

#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/linked_play/linked_play.h"

namespace {

using namespace linked_play;

class ViewAndSoundTest : public LinkCodecTest {};

TEST_F(ViewAndSoundTest, Message39DividesAndAveragesWhenFramesCatchUp) {
  struct C {
    s32 timeout;
    u16 age;
    s32 mark;
    u32 a, b;
  };
  // The message gives 100 / 4.0 = 25.0 and -8 / 4.0 = -2.0; the means with the old values are (25
  // + 3) / 2 and (-2 + 10) / 2. The age must be strictly below the mark, so 5 against 5 stores the
  // new values unaveraged.
  const std::vector<C> cases = {
      {4, 3, 5, 0x41600000u, 0x40800000u},  // 14.0, 4.0: the means
      {4, 5, 5, 0x41C80000u, 0xC0000000u},  // 25.0, -2.0
      {0, 9, 1, 0x41600000u, 0x40800000u},  // timed out: S = 0 < 1
      {0, 9, 0, 0x41C80000u, 0xC0000000u},
  };
  for (const C& c : cases) {
    poke32(kViewUnscale, 0x40800000u);  // 4.0
    poke32(kViewMeanDiv, 0x40000000u);  // 2.0
    poke32(kViewA, 0x40400000u);        // 3.0
    poke32(kViewB, 0x41200000u);        // 10.0
    poke32(kLinkTimeout, u32(c.timeout));
    poke16(kInAge, c.age);
    poke32(kAgeMark, u32(c.mark));
    EXPECT_EQ(decode(0x800AE374u, 0x39, {0, 0, 0, 100, 0xFF, 0xFF, 0xFF, 0xF8}), 8);
    EXPECT_EQ(peek32(kViewA), c.a) << c.timeout << " " << c.mark;
    EXPECT_EQ(peek32(kViewB), c.b);
  }
  // Seven bytes remain where the message needs eight, so nothing may be stored.
  g::r(g::A0, kInEnd - 7);
  poke32(kViewA, 0x12345678u);
  ASSERT_TRUE(run(0x800AE374u));
  EXPECT_EQ(g::r(g::V0), kInEnd);
  EXPECT_EQ(peek32(kViewA), 0x12345678u);
}

TEST_F(ViewAndSoundTest, Message3AEncoderKeeps24BitsOfEachWord) {
  poke16(kArgs, 0x8123);
  // Bits 24-31 are lost: 0x12 vanishes, while 0xFF800000 keeps bit 23, from which the decoder
  // extends the sign again.
  poke32(kArgs + 4, 0x12345678u);
  poke32(kArgs + 8, 0xFF800000u);
  poke32(kArgs + 12, 0x007FFFFFu);
  poke16(kArgs + 16, 0xBEEF);
  EXPECT_EQ(encode(0x800AE46Cu),
            (std::vector<u8>{0x3A, 0x81, 0x23, 0x34, 0x56, 0x78, 0x80, 0x00, 0x00, 0x7F, 0xFF, 0xFF, 0xBE, 0xEF}));
}

TEST_F(ViewAndSoundTest, Message3ADecoderStopsAndRequests) {
  struct C {
    u16 n;
    u16 sw;
    bool stop;
    bool request;
  };
  const std::vector<C> cases = {
      {0x0022, 1, false, true}, {0x0022, 0, false, false}, {0x8022, 1, true, false},
      {0x8022, 0, true, false}, {0x0000, 1, false, true},  // number 0 is not negative: requested
  };
  for (const C& c : cases) {
    SetUp();
    stub(kStopAll);
    stub_ret(kSoundCodePick, 0x1FFF5);  // low 16 bits, signed
    std::vector<std::vector<u32>> positions;
    // The position lies in the decoder's own stack frame, so its words are read during the call,
    // before the frame is popped.
    stub(kSoundRequest, [&positions](u32) {
      const u32 p = g::r(g::A1);
      positions.push_back({g::rd32(p), g::rd32(p + 4), g::rd32(p + 8)});
    });
    poke32(kSoundSet, 0x80620000u);
    poke16(0x80620004u, c.sw);
    EXPECT_EQ(
        decode(0x800AE50Cu, 0x3A, {u8(c.n >> 8), u8(c.n), 0x80, 0, 0, 0x7F, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x01, 0x02}),
        13);
    EXPECT_EQ(count(kStopAll), c.stop ? 1 : 0);
    ASSERT_EQ(count(kSoundRequest), c.request ? 1 : 0) << c.n << " " << c.sw;
    if (c.request) {
      EXPECT_EQ(called_addrs(), (std::vector<u32>{kSoundCodePick, kSoundRequest}));
      EXPECT_EQ(calls_of(kSoundCodePick)[0].a[0], u32(c.n));
      EXPECT_EQ(calls_of(kSoundRequest)[0].a[0], 0xFFFFFFF5u);
      EXPECT_EQ(calls_of(kSoundRequest)[0].a[2], 0x0102u);
      EXPECT_EQ(calls_of(kSoundRequest)[0].a[3], 0u);
      EXPECT_EQ(positions[0], (std::vector<u32>{0xFF800000u, 0x007FFFFFu, 0x00123456u}));
    }
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
}

}  // namespace
