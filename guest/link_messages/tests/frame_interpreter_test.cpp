// The incoming link frame interpreter: ageing of the seen bytes, the start of
// the outgoing frame, acknowledgements taken and given, new and repeated
// messages, dispatch through the decoder table and its end, and damaged
// frames that must neither be read past their end nor in a circle.
#include <gtest/gtest.h>

#include <map>

#include "guest/link_messages/tests/link_message_test.h"

using namespace link_messages;

namespace {

constexpr u32 kTable = 0x80720000u;
constexpr u32 kDecoders = 0x80710000u;
constexpr u32 kHeaderIn = 6;   // bytes of the incoming header
constexpr u32 kHeaderOut = 2;  // bytes of the outgoing header
constexpr u32 kBody = kInData + kHeaderIn;
u32 decoder(u32 c) { return kDecoders + 16 * c; }

struct applied {
  u32 code, at;
  bool operator==(const applied& o) const { return code == o.code && at == o.at; }
};
std::ostream& operator<<(std::ostream& os, const applied& a) {
  return os << std::hex << "{" << a.code << ", " << a.at << "}" << std::dec;
}

class FrameInterpreterTest : public LinkMessageTest {
 protected:
  // How far each code's decoder moves the stream: codes 1-3 take 0-2
  // operands, 4 hands back an address before its operands, 5 one far past
  // the frame.
  std::map<u32, s32> moves{{1, 0}, {2, 1}, {3, 2}, {4, -3}, {5, 5000}, {6, 0}, {7, 0}, {8, 0}};
  std::vector<applied> log;
  u32 seen_at_header = 0;

  void SetUp() override {
    LinkMessageTest::SetUp();
    log.clear();
    ASSERT_TRUE(init());
    poke32(kTable, 8);
    for (const auto& [c, move] : moves) {
      poke32(kTable + 4 * c, decoder(c));
      const s32 m = move;
      const u32 code = c;
      stub(decoder(c), [this, code, m](u32) {
        log.push_back({code, g::r(g::A0)});
        g::r(g::V0, g::r(g::A0) + u32(m));
      });
    }
    stub(kWriteHeader, [this](u32) {
      seen_at_header = peek8(kSeen + 7);
      const u32 p = peek32(kStreamPtr);
      poke8(p, 0x11);
      poke8(p + 1, 0x22);
      poke32(kStreamPtr, p + kHeaderOut);
    });
    stub(kReadHeader, [](u32) { g::r(g::V0, g::r(g::A0) + kHeaderIn); });
    stub(kWindowPrint);
    fill(kOutData, 1024, 0xEE);
  }
  // The other cabinet's frame: header, then the stream.
  void frame(const std::vector<u8>& stream, u8 type = 3) {
    fill(kInData, 1024, 0x00);
    fill(kInData, kHeaderIn, 0x99);
    poke_bytes(kBody, stream);
    poke8(kInType, type);
  }
  bool interpret(u32 table = kTable) {
    log.clear();
    fill(kOutData, 1024, 0xEE);
    g::r(g::A0, table);
    g::r(g::V0, 0x1234);
    const bool ok = run(kInterpret);
    EXPECT_EQ(g::r(g::V0), 0u);
    return ok;
  }
  // What this cabinet's outgoing stream holds after the header.
  std::vector<u8> answered() {
    const u32 end = peek32(kStreamPtr);
    return bytes(kOutData + kHeaderOut, end - kOutData - kHeaderOut);
  }
  int count(u32 addr) const {
    int n = 0;
    for (const auto& c : calls()) n += c.addr == addr;
    return n;
  }
};

}  // namespace

TEST_F(FrameInterpreterTest, EveryCallAgesTheSeenBytesAndStartsTheOutgoingFrame) {
  const u8 before[] = {0x00, 0x1E, 0x1F, 0xFF, 0xE5, 0x3F, 0x40, 0x7D};
  const u8 after_two[] = {0x02, 0x1F, 0x1F, 0xFF, 0xE7, 0x3F, 0x42, 0x7F};
  for (u32 k = 0; k < 8; ++k) poke8(kSeen + 24 + k, before[k]);
  poke8(kSeen + 7, 0x42);
  poke32(kStreamPtr, 0x80123456u);
  g::r(g::S0, 0x5050);
  for (u8 type : {0, 5}) {
    frame({1, 0}, type);
    ASSERT_TRUE(interpret());
    EXPECT_EQ(peek32(kStreamPtr), kOutData + kHeaderOut);
    EXPECT_EQ(bytes(kOutData, 3), (std::vector<u8>{0x11, 0x22, 0xEE}));
    EXPECT_TRUE(log.empty()) << int(type);
    EXPECT_EQ(count(kReadHeader), 0);
  }
  for (u32 k = 0; k < 8; ++k) EXPECT_EQ(peek8(kSeen + 24 + k), after_two[k]) << k;
  EXPECT_EQ(seen_at_header, 0x44u);  // aged twice, the second time before the header
  EXPECT_EQ(g::r(g::S0), 0x5050u);
  EXPECT_EQ(g::r(g::SP), kStackTop);

  // A frame of type 3 with the header and the terminator only.
  frame({0});
  ASSERT_TRUE(interpret());
  EXPECT_EQ(count(kReadHeader), 1);
  EXPECT_EQ(calls().back().a[0], kInData);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(answered().empty());
}

TEST_F(FrameInterpreterTest, CommandsGoThroughTheDecoderTableUpToTheFirstCodeWithout) {
  frame({1, 2, 0xAB, 3, 0xCD, 0xEF, 7, 1, 0, 1});
  ASSERT_TRUE(interpret());
  EXPECT_EQ(log,
            (std::vector<applied>{{1, kBody + 1}, {2, kBody + 2}, {3, kBody + 4}, {7, kBody + 7}, {1, kBody + 8}}));

  // Code N - 1 is dispatched, code N ends the frame (N compared signed).
  struct Case {
    u32 n;
    std::vector<u32> codes;  // decoders called for the stream 7, 1, 8, 1, 0
  } cases[] = {{8, {7, 1}}, {9, {7, 1, 8, 1}}, {7, {}}, {0x80000000u, {}}, {0x7FFFFFFFu, {7, 1, 8, 1}}};
  for (const auto& c : cases) {
    poke32(kTable, c.n);
    frame({7, 1, 8, 1, 0});
    ASSERT_TRUE(interpret());
    std::vector<u32> codes;
    for (const auto& a : log) codes.push_back(a.code);
    EXPECT_EQ(codes, c.codes) << std::hex << c.n;
  }
}

TEST_F(FrameInterpreterTest, AcknowledgementsMarkOnlyTheMessageTheyStillMatch) {
  put(3, {1, 2, 5, 1, 0x43, 0x09, kDone});
  put(5, {1, 2, 5, 1, 0x25, 0x05, kDone});
  put(6, {1, 2, 5, 1, 0x26, 0x0D, kDone});
  const std::vector<u8> acks{0xFD, 0x43, 0x09, 0xFD, 0x45, 0x05, 0xFD, 0x26, 0x09};
  for (u32 table : {kTable, 0u}) {
    put(3, {1, 2, 5, 1, 0x43, 0x09, kDone});
    std::vector<u8> s = acks;
    for (u8 b : {0xFE, 0x0D, 0x28, 0x00, 0x01, 0x01, 0x01, 0x00}) s.push_back(b);
    frame(s);
    ASSERT_TRUE(interpret(table));
    EXPECT_EQ(field8(3, MSG_FLAGS), 0x0Bu);
    EXPECT_EQ(field8(5, MSG_FLAGS), 0x05u);
    EXPECT_EQ(field8(6, MSG_FLAGS), 0x0Du);
    // Without a table the acknowledged message is neither answered nor applied.
    if (table == 0) {
      EXPECT_TRUE(answered().empty());
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_EQ(answered(), (std::vector<u8>{0xFD, 0x28, 0x0D}));
      EXPECT_EQ(log, (std::vector<applied>{{1, kBody + 15}, {1, kBody + 16}}));
    }
  }

  // An acknowledgement after other items is applied and reported.
  put(3, {1, 2, 5, 1, 0x43, 0x09, kDone});
  frame({1, 0xFD, 0x43, 0x09, 2, 0x77, 0});
  ASSERT_TRUE(interpret());
  EXPECT_EQ(field8(3, MSG_FLAGS), 0x0Bu);
  EXPECT_EQ(log, (std::vector<applied>{{1, kBody + 1}, {2, kBody + 5}}));
  const auto addrs = called_addrs();
  ASSERT_GE(addrs.size(), 3u);
  EXPECT_EQ(std::vector<u32>(addrs.end() - 3, addrs.end()), (std::vector<u32>{decoder(1), kWindowPrint, decoder(2)}));
  EXPECT_EQ(calls()[calls().size() - 2].a[0], kLateAckText);
}

TEST_F(FrameInterpreterTest, ARepeatedMessageIsSkippedUntilItsIdHasAgedOut) {
  // Message 0x27: commands 2 (one operand) and 1; then command 3 after it.
  const std::vector<u8> with{0xFF, 0x27, 0x00, 0x03, 2, 0xAB, 1, 3, 0x11, 0x22, 0};
  const std::vector<applied> taken{{2, kBody + 5}, {1, kBody + 7}, {3, kBody + 8}};
  const std::vector<applied> skipped{{3, kBody + 8}};
  frame(with);
  ASSERT_TRUE(interpret());
  EXPECT_EQ(log, taken);
  EXPECT_EQ(peek8(kSeen + 7), 0x20u);
  ASSERT_TRUE(interpret());
  EXPECT_EQ(log, skipped);
  EXPECT_EQ(peek8(kSeen + 7), 0x20u);

  // After 29 frames without it still a repeat, after 30 new again.
  for (int without : {29, 30}) {
    frame(with);
    ASSERT_TRUE(interpret());
    frame({0});
    for (int k = 0; k < without; ++k) ASSERT_TRUE(interpret());
    frame(with);
    ASSERT_TRUE(interpret());
    EXPECT_EQ(log, without == 30 ? taken : skipped) << without;
  }

  // The next generation on the same record is new at once.
  frame(with);
  ASSERT_TRUE(interpret());
  frame({0xFF, 0x47, 0x00, 0x01, 6, 0});
  ASSERT_TRUE(interpret());
  EXPECT_EQ(log, (std::vector<applied>{{6, kBody + 5}}));
  EXPECT_EQ(peek8(kSeen + 7), 0x40u);
}

TEST_F(FrameInterpreterTest, AnAcknowledgedMessageIsAnsweredEachTimeItIsRead) {
  const std::vector<u8> with{0xFE, 0x0D, 0x28, 0x00, 0x02, 2, 0x55, 0xFE, 0x11, 0x29, 0x00, 0x00, 0};
  frame(with);
  ASSERT_TRUE(interpret());
  EXPECT_EQ(log, (std::vector<applied>{{2, kBody + 6}}));
  EXPECT_EQ(answered(), (std::vector<u8>{0xFD, 0x28, 0x0D, 0xFD, 0x29, 0x11}));
  ASSERT_TRUE(interpret());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(answered(), (std::vector<u8>{0xFD, 0x28, 0x0D, 0xFD, 0x29, 0x11}));
  EXPECT_EQ(peek8(kOutData + kHeaderOut + 6), 0xEEu);
}

TEST_F(FrameInterpreterTest, ADamagedFrameEndsWithoutLeavingItsBytesOrGoingInACircle) {
  // No terminator: every byte a command without operands, up to the last.
  std::vector<u8> ones(1024 - kHeaderIn, 1);
  frame(ones);
  poke8(kInType, 3);
  ASSERT_TRUE(interpret());
  ASSERT_EQ(log.size(), ones.size());
  EXPECT_EQ(log.back().at, kInEnd);

  // Streams that reach the end of the frame at `offset`, after commands
  // without operands (code 6, not listed).
  struct Case {
    const char* what;
    std::vector<u8> stream;
    u32 offset;
    std::vector<u32> codes;
  } cases[] = {
      {"decoder hands back an earlier address", {1, 1, 4, 0}, 0, {1, 1, 4}},
      {"decoder hands back an address past the frame", {5, 1, 0}, 0, {5}},
      {"message header cut off at the end", {1, 0xFF, 0x31}, 1024 - kHeaderIn - 3, {1}},
      {"acknowledged message header cut off", {0xFE, 0x05, 0x31, 0x00}, 1024 - kHeaderIn - 4, {}},
      {"acknowledgement cut off", {1, 0xFD, 0x31}, 1024 - kHeaderIn - 3, {1}},
  };
  for (const auto& c : cases) {
    frame({});
    for (u32 k = 0; k < c.offset; ++k) poke8(kBody + k, 6);
    poke_bytes(kBody + c.offset, c.stream);
    ASSERT_TRUE(interpret()) << c.what;
    std::vector<u32> codes;
    for (const auto& a : log)
      if (a.code != 6) codes.push_back(a.code);
    EXPECT_EQ(codes, c.codes) << c.what;
    EXPECT_EQ(peek8(kSeen + 0x11), 0xFFu) << c.what;
    EXPECT_TRUE(answered().empty()) << c.what;
    EXPECT_EQ(count(kWindowPrint), 0) << c.what;
  }

  // Leading acknowledgements up to the end, the last one cut off.
  put(31, {1, 2, 5, 1, 0x3F, 0x75, kDone});
  frame({});
  for (u32 k = 0; k + 3 <= 1024 - kHeaderIn; k += 3) poke_bytes(kBody + k, {0xFD, 0x3F, 0x75});
  poke8(kInEnd - 1, 0xFD);
  ASSERT_TRUE(interpret());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(field8(31, MSG_FLAGS), 0x75u | FLAG_ACKED);
  EXPECT_EQ(count(kWindowPrint), 0);

  // A repeat whose length is 0x8000 or more (back to its own record, for
  // one), or runs past the frame, ends it.
  const u8 ids_lengths[][3] = {{0x2A, 0x80, 0x00}, {0x4A, 0xFF, 0xFC}, {0x6A, 0x7F, 0x00}};
  for (const auto& [id, high, low] : ids_lengths) {
    const std::vector<u8> s{0xFF, id, high, low, 1, 0};
    frame(s);
    ASSERT_TRUE(interpret());
    EXPECT_EQ(log, (std::vector<applied>{{1, kBody + 5}}));
    ASSERT_TRUE(interpret());
    EXPECT_TRUE(log.empty()) << int(high);
  }
}

TEST_F(FrameInterpreterTest, ItemsWhoseOperandsEndOnTheFramesLastByteAreRead) {
  // Each stream is placed so that its last item ends on the frame's last
  // byte, after commands without operands (code 6, not listed); the cut-off
  // cases one byte shorter are above.
  put(3, {1, 2, 5, 1, 0x43, 0x09, kDone});
  struct Case {
    const char* what;
    std::vector<u8> stream;
    std::vector<u8> answer;
    u8 seen;      // the seen byte of record 0x11 afterwards
    u8 flags;     // record 3's flags afterwards
    int reports;  // late acknowledgements printed
  } cases[] = {
      {"late acknowledgement", {1, 0xFD, 0x43, 0x09}, {}, 0xFF, 0x0B, 1},
      {"message header", {1, 0xFF, 0x31, 0x00, 0x00}, {}, 0x20, 0x09, 0},
      {"acknowledged message header", {1, 0xFE, 0x05, 0x31, 0x00, 0x00}, {0xFD, 0x31, 0x05}, 0x20, 0x09, 0},
  };
  for (const auto& c : cases) {
    put(3, {1, 2, 5, 1, 0x43, 0x09, kDone});
    poke8(kSeen + 0x11, 0xFF);
    frame({});
    const u32 offset = 1024 - kHeaderIn - u32(c.stream.size());
    for (u32 k = 0; k < offset; ++k) poke8(kBody + k, 6);
    poke_bytes(kBody + offset, c.stream);
    const size_t prints_before = size_t(count(kWindowPrint));
    ASSERT_TRUE(interpret()) << c.what;
    std::vector<u32> codes;
    for (const auto& a : log)
      if (a.code != 6) codes.push_back(a.code);
    EXPECT_EQ(codes, std::vector<u32>{1}) << c.what;
    EXPECT_EQ(answered(), c.answer) << c.what;
    EXPECT_EQ(peek8(kSeen + 0x11), c.seen) << c.what;
    EXPECT_EQ(field8(3, MSG_FLAGS), c.flags) << c.what;
    EXPECT_EQ(size_t(count(kWindowPrint)) - prints_before, size_t(c.reports)) << c.what;
  }
}

TEST_F(FrameInterpreterTest, ARepeatOfLengthZeroSkipsNothingAndIsKeptByItsRecordAndGeneration) {
  // Message 0x3B (record 27, generation 1: bit 4 set on both sides of the
  // split) with no payload, then command 1: read on both times.
  const std::vector<u8> s{0xFF, 0x3B, 0x00, 0x00, 1, 0};
  for (int pass = 0; pass < 2; ++pass) {
    frame(s);
    ASSERT_TRUE(interpret());
    EXPECT_EQ(log, (std::vector<applied>{{1, kBody + 5}})) << pass;
    EXPECT_EQ(peek8(kSeen + 0x1B), 0x20u);
    EXPECT_EQ(peek8(kSeen + 0x0B), 0xFFu);
  }
}

using FrameInterpreterDeathTest = FrameInterpreterTest;

TEST_F(FrameInterpreterDeathTest, ADecoderWordThatNamesNoCodeStopsAtTheCoresTrap) {
  poke32(kTable + 4 * 7, 0x00001230u);
  frame({7, 0});
  EXPECT_EXIT(interpret(), ::testing::ExitedWithCode(EXIT_CAME_BACK),
              "\\[TRAP\\] .* -> 0x00001230: jump to an address that is no known instruction");
}
