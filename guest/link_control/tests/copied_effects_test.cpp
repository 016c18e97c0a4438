#include "guest/link_codecs/tests/link_codec_test.h"
#include "guest/link_control/link_control.h"

namespace {

using namespace link_control;

class CopiedEffectsTest : public LinkCodecTest {
 protected:
  void SetUp() override {
    LinkCodecTest::SetUp();
    for (u32 r : kValueRecords) fill(r, 12, 0xA7);
    for (u32 k = 0; k < 3; ++k) {
      poke8(0x80135AB8u + k, u8(0x61 + k));
      poke8(0x80135ABCu + k, u8(0x64 + k));
    }
  }
};

TEST_F(CopiedEffectsTest, EncodersWriteTheirMessages) {
  poke32(kArgs, 0xA1B2C3C5u);
  EXPECT_EQ(encode(0x800B19DCu), (std::vector<u8>{0x5F, 0xC5}));
  EXPECT_EQ(encode(0x800B1A2Cu), (std::vector<u8>{0x60, 0xC3, 0xC5}));
  poke16(kArgs + 4, 0x0102);
  poke16(kArgs + 6, 0x0304);
  poke16(kArgs + 8, 0x0506);
  poke16(kArgs + 10, 0x0708);
  poke32(kArgs + 12, 300);
  for (u32 k = 0; k < 3; ++k) {
    poke32(kArgs, k);
    EXPECT_EQ(encode(0x800B1A94u), (std::vector<u8>{u8(0x61 + k), 1, 2, 3, 4, 5, 6, 7, 8, 44}));
    EXPECT_EQ(encode(0x800B1BFCu), (std::vector<u8>{u8(0x64 + k), 1, 2, 3}));
  }
}

TEST_F(CopiedEffectsTest, FlashAndCallbackPassTheirCodes) {
  stub(kFlash);
  stub(kCallback);
  EXPECT_EQ(decode(0x800B19F8u, 0x5F, {0xC5}), 1);
  EXPECT_EQ(decode(0x800B1A54u, 0x60, {0xC0, 0x00}), 2);
  EXPECT_EQ(called_addrs(), (std::vector<u32>{kFlash, kCallback}));
  EXPECT_EQ(calls_of(kFlash)[0].a[0], 0xC5u);
  EXPECT_EQ(calls_of(kCallback)[0].a[0], 0xC000u);
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

TEST_F(CopiedEffectsTest, ValueRecordsOfTheSetsTheOpcodeNames) {
  for (u8 op : {0x61, 0x62, 0x63}) {
    SetUp();
    std::vector<std::vector<u16>> seen;
    for (u32 r : kTimedValues)
      stub(r, [&seen](u32) {
        const u32 v = g::r(g::A0);
        seen.push_back({g::rd16(v), g::rd16(v + 2), g::rd16(v + 4), g::rd16(v + 6), u16(g::r(g::A1))});
      });
    EXPECT_EQ(decode(0x800B1B1Cu, op, {0x81, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0xF0}), 9);
    std::vector<u32> want;
    for (u32 s = 0; s < 2; ++s)
      if ((op - 0x60) >> s & 1) want.push_back(kTimedValues[s]);
    EXPECT_EQ(called_addrs(), want);
    for (const auto& v : seen) EXPECT_EQ(v, (std::vector<u16>{0x8102, 0x0304, 0x0506, 0x0708, 0xF0}));
    EXPECT_EQ(g::r(g::SP), kStackTop);
    TearDown();
  }
  for (u8 op : {0x64, 0x65, 0x66}) {
    SetUp();
    EXPECT_EQ(decode(0x800B1C3Cu, op, {0x11, 0x22, 0x33}), 3);
    for (u32 s = 0; s < 2; ++s) {
      const bool hit = (op - 0x63) >> s & 1;
      const u32 r = kValueRecords[s];
      EXPECT_EQ(peek32(r), 0xA7A7A7A7u);
      EXPECT_EQ(peek32(r + 4), 0xA7A7A7A7u);
      EXPECT_EQ(peek32(r + 8), hit ? 0x112233A7u : 0xA7A7A7A7u) << int(op) << " " << s;
    }
    TearDown();
  }
}

}  // namespace
