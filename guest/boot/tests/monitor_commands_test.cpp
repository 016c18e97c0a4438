// The debugger's commands to the monitor: the frame helpers (checksum, byte
// order, replies and error replies), the dispatcher, the information
// commands, the memory commands (through the range-checked transfers, so
// only the range table's memory is touched), the execution-control commands
// and the register and memory-exchange handlers.
#include <string>

#include "guest/boot/tests/boot_test_support.h"

using namespace boot_test;
using namespace boot;

namespace {

constexpr u32 kReq = 0x80300000u;  // request frames are built here
constexpr u32 kBoardName = 0xBFC07E00u;
constexpr u32 kItems = 0xBFC07E40u;
constexpr u32 kNames = 0xBFC07E80u;
constexpr u32 kTargetRoutines = 0x80310000u;  // stubs of cpu_services routines, 0x10 apart

struct frame_sent {
  u32 frame, length;
  std::vector<u8> bytes;
};
std::vector<frame_sent> sent;
std::vector<std::string> events;  // sends and target calls, in order

void rom_text(u32 at, const char* s) {
  for (u32 i = 0;; ++i) {
    rom8(at + i, u8(s[i]));
    if (!s[i]) break;
  }
}

class Commands : public BootTest {
 protected:
  void SetUp() override {
    BootTest::SetUp();
    sent.clear();
    events.clear();
    put_monitor_tables();
    poke32(state(MS_DESCRIPTOR), DESCRIPTOR);
    rom32(DESCRIPTOR + MD_NAME, kBoardName);
    rom_text(kBoardName, "TEST BOARD");
    rom_text(TEXT_BAD_LENGTH, "bad length");
    rom_text(TEXT_NO_ITEMS, "no items");
    rom_text(TEXT_NO_NAMES, "no names");
    rom_text(IMAGE_PREFIX, "ROM:");
    rom_text(TEXT_BAD_COUNT, "bad count");
    rom_text(TEXT_FAILED, "failed");
    rom_text(TEXT_BAD_DATA, "bad data");
    rom_text(TEXT_NO_HANDLER, "no handler");
    stub(kSend, [](u32) {
      frame_sent f{g::r(g::A0), g::r(g::A1), {}};
      for (u32 i = 0; i < f.length && i < 2048; ++i) f.bytes.push_back(g::rd8(f.frame + i));
      sent.push_back(f);
      events.push_back("send");
    });
  }
  void order(bool swapped) { rom32(DESCRIPTOR + MD_ORDER, swapped ? 1 : 0); }
  bool swapped() { return g::rd32(DESCRIPTOR + MD_ORDER) != 0; }
  u16 wire16(u32 v) { return swapped() ? u16(((v & 0xFF) << 8) | ((v >> 8) & 0xFF)) : u16(v); }
  u32 wire32(u32 v) { return swapped() ? __builtin_bswap32(v) : v; }
  // A request of type 2 with the given code and payload; id bytes 11 22 33.
  void request(u32 code, const std::vector<u8>& payload, u32 at = kReq) {
    poke_bytes(at, {0x00, 0x11, 0x22, 0x33});
    poke16(at + MF_LENGTH, wire16(u32(payload.size())));
    poke8(at + MF_TYPE, 2);
    poke8(at + MF_CODE, u8(code));
    poke_bytes(at + MF_PAYLOAD, payload);
  }
  std::vector<u8> word_bytes(u32 v) {
    v = wire32(v);
    return {u8(v >> 24), u8(v >> 16), u8(v >> 8), u8(v)};
  }
  bool handle(u32 handler) { return call(handler, DESCRIPTOR, kReq); }
  // A routine slot of cpu_services served by a recording stub.
  void target(u32 slot, std::function<void(u32)> body) {
    const u32 addr = kTargetRoutines + slot * 4;
    rom32(kServices + slot, addr);
    stub(addr, std::move(body));
  }
  // The one frame sent: its checksum is right and its length field agrees.
  const frame_sent& only_frame() {
    EXPECT_EQ(sent.size(), 1u);
    static frame_sent none{0, 0, std::vector<u8>(8)};
    if (sent.empty()) return none;
    const frame_sent& f = sent.back();
    u32 sum = 0;
    for (u8 b : f.bytes) sum += b;
    EXPECT_EQ(sum & 0xFF, 0xFFu) << "checksum";
    EXPECT_EQ(f.length, u32(wire16(be16_load(f.bytes.data() + 4))) + 8) << "length field";
    return f;
  }
  std::vector<u8> payload(const frame_sent& f) { return {f.bytes.begin() + 8, f.bytes.end()}; }
  std::vector<u8> error_payload(u32 code, const char* text) {
    std::vector<u8> p = {u8(code / 100), u8(code % 100)};
    for (const char* c = text; *c; ++c) p.push_back(u8(*c));
    return p;
  }
  // An error reply in the request frame with that code and text.
  void expect_error(u32 code, const char* text) {
    const frame_sent& f = only_frame();
    EXPECT_EQ(f.frame, kReq);
    EXPECT_EQ(f.bytes[MF_TYPE], 0xC2u);
    EXPECT_EQ(payload(f), error_payload(code, text));
  }
};

// ---- frame helpers ------------------------------------------------------------------

TEST_F(Commands, ChecksumAddsTheBytesAfterTheFirst) {
  poke_bytes(0x80300000u, {0x55, 0x61, 0x62, 0x63});
  struct sum_case {
    u32 n, want;
  };
  for (const sum_case c : {sum_case{0, 0xFF}, {1, 0xFF}, {4, 0xD9}, {2, 0x9E}}) {
    ASSERT_TRUE(call(CHECKSUM, 0x80300000u, c.n));
    EXPECT_EQ(v0(), c.want) << c.n;
  }
  fill(0x80300100u, 8, 0);
  ASSERT_TRUE(call(CHECKSUM, 0x80300100u, 8));
  EXPECT_EQ(v0(), 0xFFu);
}

TEST_F(Commands, ByteOrderConversionFollowsTheDescriptorFlag) {
  for (const bool swap : {false, true}) {
    order(swap);
    ASSERT_TRUE(call(ORDER16, 0x12345678u));
    EXPECT_EQ(v0(), swap ? 0x7856u : 0x5678u);
    ASSERT_TRUE(call(ORDER32, 0x12345678u));
    EXPECT_EQ(v0(), swap ? 0x78563412u : 0x12345678u);
    EXPECT_EQ(peek32(kStackTop), 0x12345678u);  // the caller's argument home word
  }
}

TEST_F(Commands, RepliesAndErrorRepliesAreBuiltInTheFrameAndSent) {
  for (const bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    order(swap);
    sent.clear();
    request(9, {1, 2, 3});
    ASSERT_TRUE(call(REPLY, kPort, kReq, 3));
    const frame_sent& r = only_frame();
    EXPECT_EQ(r.length, 11u);
    EXPECT_EQ(r.bytes[MF_TYPE], 0x82u);
    EXPECT_EQ((std::vector<u8>(r.bytes.begin() + 1, r.bytes.begin() + 4)), (std::vector<u8>{0x11, 0x22, 0x33}));
    EXPECT_EQ(r.bytes[MF_CODE], 9u);

    struct error_case {
      s32 code;
      const char* text;
      std::vector<u8> head;
    };
    const error_case cases[] = {{1234, "abc", {0x0C, 0x22}}, {-5, "abc", {0x00, 0xFB}}, {401, "", {4, 1}}};
    for (const error_case& c : cases) {
      sent.clear();
      request(9, {});
      rom_text(0xBFC07E20u, c.text);
      ASSERT_TRUE(call(ERROR_REPLY, kPort, kReq, 0xBFC07E20u, u32(c.code)));
      const frame_sent& e = only_frame();
      EXPECT_EQ(e.length, 10u + u32(std::string(c.text).size()));
      EXPECT_EQ(e.bytes[MF_TYPE], 0xC2u);
      std::vector<u8> want = c.head;
      for (const char* p = c.text; *p; ++p) want.push_back(u8(*p));
      EXPECT_EQ(payload(e), want);
    }
  }
}

TEST_F(Commands, HostFrameComesBackEmptyWithItsFlags) {
  request(5, {1, 2, 3, 4});
  ASSERT_TRUE(call(RETURN_EMPTY, kPort, kReq));
  const frame_sent& f = only_frame();
  EXPECT_EQ(f.length, 8u);
  EXPECT_EQ(f.bytes[MF_TYPE], 2u);
  EXPECT_EQ(f.bytes[MF_CODE], 5u);
  sent.clear();
  request(5, {});
  ASSERT_TRUE(call(SEND_REPLY, kPort, kReq, 0));
  EXPECT_EQ(only_frame().bytes[MF_TYPE], 0x82u);
}

// ---- dispatcher -----------------------------------------------------------------------

TEST_F(Commands, DispatcherRunsTheHandlerOfTheCodeOrAnswers401) {
  constexpr u32 kHandler = 0x80320000u;
  static u32 got_a0, got_a1;
  stub(kHandler, [](u32) {
    got_a0 = g::r(g::A0);
    got_a1 = g::r(g::A1);
    g::r(g::V0, 0x99);
  });
  rom32(COMMAND_TABLE + 4 * 17, kHandler);
  struct dispatch_case {
    u32 code;
    bool handled;
  };
  for (const dispatch_case c : {dispatch_case{17, true}, {3, false}, {18, false}, {255, false}}) {
    SCOPED_TRACE(c.code);
    sent.clear();
    request(c.code, {});
    poke32(state(MS_RECEIVED), kReq);
    const size_t before = calls().size();
    ASSERT_TRUE(call(0xBFC05110u));
    EXPECT_EQ(state32(MS_RECEIVED), 0u);
    if (c.handled) {
      EXPECT_EQ(calls().size(), before + 1);
      EXPECT_EQ(got_a0, DESCRIPTOR);
      EXPECT_EQ(got_a1, kReq);
      EXPECT_EQ(v0(), 0x99u);
    } else {
      expect_error(401, "no handler");
    }
  }
}

// ---- information commands --------------------------------------------------------------

TEST_F(Commands, EchoAndIdentify) {
  request(1, {7, 7, 7});
  ASSERT_TRUE(handle(0xBFC03F68u));
  EXPECT_EQ(v0(), 0u);
  const frame_sent& e = only_frame();
  EXPECT_EQ(e.length, 8u);
  EXPECT_EQ(e.bytes[MF_TYPE], 0x82u);
  EXPECT_EQ(e.bytes[MF_CODE], 1u);

  for (const std::vector<u8>& p : {std::vector<u8>{}, std::vector<u8>{1, 2}}) {
    sent.clear();
    request(2, p);
    ASSERT_TRUE(handle(0xBFC03F8Cu));
    expect_error(401, "bad length");
  }
  for (const u32 flag : {0u, 0x100u}) {
    sent.clear();
    rom32(DESCRIPTOR + MD_ORDER, flag);
    request(2, {0x5A});
    ASSERT_TRUE(handle(0xBFC03F8Cu));
    const frame_sent& f = only_frame();
    EXPECT_NE(f.frame, kReq);  // built on the handler's stack
    EXPECT_EQ((std::vector<u8>(f.bytes.begin() + 1, f.bytes.begin() + 4)), (std::vector<u8>{0x11, 0x22, 0x33}));
    EXPECT_EQ(f.bytes[MF_CODE], 2u);
    std::vector<u8> want = {u8(flag ? 1 : 0)};
    for (const char* c = "TEST BOARD"; *c; ++c) want.push_back(u8(*c));
    EXPECT_EQ(payload(f), want);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
}

TEST_F(Commands, ItemAndNameLists) {
  rom32(kServices + CS_ITEMS, kItems);
  rom32(kServices + CS_NAMES, kNames);
  rom32(kItems + 0, 0x00000100u);  // a code with low byte 0 is still an entry
  rom32(kItems + 4, 0xBFC07EC0u);
  rom32(kItems + 8, 0x12);
  rom32(kItems + 12, 0xBFC07EC8u);
  rom32(kItems + 16, 0);
  rom_text(0xBFC07EC0u, "r0");
  rom_text(0xBFC07EC8u, "pc");
  rom32(kNames + 0, 0xBFC07EC0u);
  rom32(kNames + 4, 0xBFC07ED0u);
  rom32(kNames + 8, 0);
  rom_text(0xBFC07ED0u, "bc");

  request(3, {});
  ASSERT_TRUE(handle(0xBFC04084u));
  EXPECT_EQ(payload(only_frame()), (std::vector<u8>{2, 0x00, 'r', '0', 0, 0x12, 'p', 'c', 0}));
  sent.clear();
  request(4, {});
  ASSERT_TRUE(handle(0xBFC041DCu));
  const std::string image = std::string("r0\0bc\0ROM:AFC20000", 18) + '\0';
  std::vector<u8> want = {3};
  want.insert(want.end(), image.begin(), image.end());
  EXPECT_EQ(payload(only_frame()), want);

  // Empty lists.
  rom32(kItems, 0);
  rom32(kNames, 0);
  sent.clear();
  ASSERT_TRUE(handle(0xBFC04084u));
  EXPECT_EQ(payload(only_frame()), std::vector<u8>{0});
  sent.clear();
  request(4, {});
  ASSERT_TRUE(handle(0xBFC041DCu));
  EXPECT_EQ(only_frame().length, 8u + 14u);

  // Missing lists.
  rom32(kServices + CS_ITEMS, 0);
  rom32(kServices + CS_NAMES, 0);
  sent.clear();
  request(3, {});
  ASSERT_TRUE(handle(0xBFC04084u));
  expect_error(500, "no items");
  sent.clear();
  request(4, {});
  ASSERT_TRUE(handle(0xBFC041DCu));
  expect_error(500, "no names");
}

// ---- memory commands through the range table --------------------------------------------

class MemoryCommands : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    put_ranges({{0x80100000u, 0x801000FFu, 3, 0xF}, {0x80100100u, 0x801001FFu, 1, 0xF}});
    rom32(kServices + CS_MEM_READ, CHECKED_READ);
    rom32(kServices + CS_MEM_WRITE, CHECKED_WRITE);
    for (u32 i = 0; i < 0x200; ++i) poke8(0x80100000u + i, u8(i * 7 + 1));
    fill(0x800FFFF0u, 16, 0xEE);
    fill(0x80100200u, 16, 0xEE);
  }
  std::vector<u8> memory(u32 a, u32 n) {
    std::vector<u8> v;
    for (u32 i = 0; i < n; ++i) v.push_back(peek8(a + i));
    return v;
  }
  std::vector<u8> read_request(u32 address, u32 count, u8 access = 7) {
    std::vector<u8> p = word_bytes(address);
    p.insert(p.end(), {access, 0, 0, 0});
    const std::vector<u8> c = word_bytes(count);
    p.insert(p.end(), c.begin(), c.end());
    return p;
  }
  std::vector<u8> write_request(u32 address, const std::vector<u8>& data, u8 access = 7) {
    std::vector<u8> p = word_bytes(address);
    p.insert(p.end(), {access, 0, 0, 0, 0, 0, 0, 0});
    p.insert(p.end(), data.begin(), data.end());
    return p;
  }
};

struct read_case {
  const char* name;
  u32 address, count;
  u32 want;  // bytes in the reply
};

TEST_F(MemoryCommands, ReadAnswersWithTheBytesTheRangesAllow) {
  const read_case cases[] = {
      {"inside a readable range", 0x80100010u, 16, 16},    {"across into a read-only range", 0x801000F8u, 16, 16},
      {"running off the last range", 0x801001F8u, 16, 8},  {"below every range", 0x800FFFF0u, 16, 0},
      {"the boot ROM is in no range", 0xBFC00000u, 16, 0}, {"count 0", 0x80100010u, 0, 0},
  };
  for (const bool swap : {false, true}) {
    for (const read_case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (swap ? ", byte-reversed" : ""));
      order(swap);
      sent.clear();
      request(10, read_request(c.address, c.count));
      ASSERT_TRUE(handle(0xBFC04710u));
      const frame_sent& f = only_frame();
      EXPECT_EQ(f.bytes[MF_TYPE], 0x82u);
      EXPECT_EQ(f.bytes[MF_CODE], 10u);
      EXPECT_EQ(payload(f), memory(c.address, c.want));
      EXPECT_EQ(g::r(g::SP), kStackTop);
    }
  }
}

TEST_F(MemoryCommands, ReadRefusesBadLengthsAndCountsAtThePortLimit) {
  // The payload is exactly 12 bytes: one less and one more are refused.
  for (const size_t n : {11u, 13u}) {
    SCOPED_TRACE(n);
    sent.clear();
    std::vector<u8> p = read_request(0x80100000u, 4);
    p.resize(n, 0);
    request(10, p);
    ASSERT_TRUE(handle(0xBFC04710u));
    expect_error(401, "bad length");
  }
  sent.clear();
  request(10, read_request(0x80100000u, 0x400 - 8));  // the port's payload limit
  ASSERT_TRUE(handle(0xBFC04710u));
  expect_error(401, "bad count");
  sent.clear();
  request(10, read_request(0x80100000u, 0xFFFFFFFFu));
  ASSERT_TRUE(handle(0xBFC04710u));
  expect_error(401, "bad count");
  // With a payload limit of 56, 55 bytes are read and 56 refused.
  rom16(kPort + PR_MAX, 0x40);
  sent.clear();
  request(10, read_request(0x80100000u, 55));
  ASSERT_TRUE(handle(0xBFC04710u));
  EXPECT_EQ(payload(only_frame()), memory(0x80100000u, 55));
  sent.clear();
  request(10, read_request(0x80100000u, 56));
  ASSERT_TRUE(handle(0xBFC04710u));
  expect_error(401, "bad count");
  rom16(kPort + PR_MAX, 0x400);
  // A target routine reporting more than was asked for, or a failure: 500.
  for (const u32 bad : {17u, 0xFFFFFFFFu}) {
    sent.clear();
    static u32 result;
    result = bad;
    target(CS_MEM_READ, [](u32) { g::r(g::V0, result); });
    request(10, read_request(0x80100000u, 16));
    ASSERT_TRUE(handle(0xBFC04710u));
    expect_error(500, "failed");
  }
}

TEST_F(MemoryCommands, WriteChangesOnlyWritableRangeMemory) {
  struct write_case {
    const char* name;
    u32 address;
    u32 want_count;
  };
  const write_case cases[] = {
      {"inside a writable range", 0x80100010u, 6},
      {"across into a read-only range", 0x801000FCu, 4},
      {"into a read-only range", 0x80100110u, 0},
      {"in no range", 0x80100200u, 0},
  };
  const std::vector<u8> data = {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6};
  for (const bool swap : {false, true}) {
    for (const write_case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (swap ? ", byte-reversed" : ""));
      SetUp();
      order(swap);
      const std::vector<u8> old = memory(c.address, 6);
      request(11, write_request(c.address, data));
      ASSERT_TRUE(handle(0xBFC04868u));
      const frame_sent& f = only_frame();
      EXPECT_EQ(payload(f), word_bytes(c.want_count));
      for (u32 i = 0; i < 6; ++i) EXPECT_EQ(peek8(c.address + i), i < c.want_count ? data[i] : old[i]) << i;
      EXPECT_EQ(peek32(0x800FFFFCu), 0xEEEEEEEEu);
      EXPECT_EQ(peek32(0x80100200u), 0xEEEEEEEEu);
    }
  }
}

TEST_F(MemoryCommands, WriteRefusesShortRequestsAndDataAtThePortLimit) {
  request(11, std::vector<u8>(12));
  ASSERT_TRUE(handle(0xBFC04868u));
  expect_error(401, "bad count");
  sent.clear();
  rom16(kPort + PR_MAX, 0x40);  // a payload limit of 56
  request(11, write_request(0x80100000u, std::vector<u8>(56, 0x99)));
  ASSERT_TRUE(handle(0xBFC04868u));
  expect_error(401, "bad data");
  EXPECT_EQ(peek8(0x80100000u), 1u);
  sent.clear();
  request(11, write_request(0x80100000u, std::vector<u8>(55, 0x99)));
  ASSERT_TRUE(handle(0xBFC04868u));
  EXPECT_EQ(payload(only_frame()), word_bytes(55));
  // A target routine reporting more than it was given: 500 (the memory may
  // already have changed).
  sent.clear();
  target(CS_MEM_WRITE, [](u32) { g::r(g::V0, g::r(g::A2) + 1); });
  request(11, write_request(0x80100000u, {1}));
  ASSERT_TRUE(handle(0xBFC04868u));
  expect_error(500, "failed");
}

TEST_F(MemoryCommands, FillPassesThePatternAndWidthCode) {
  static u32 args[5];
  static u32 result;
  target(CS_MEM_FILL, [](u32) {
    for (int i = 0; i < 4; ++i) args[i] = g::r(g::A0 + i);
    args[4] = g::rd32(g::r(g::SP) + 16);
    g::r(g::V0, result);
  });
  struct fill_case {
    const char* name;
    std::vector<u8> pattern;
    u8 w;
    u32 hi, lo;
  };
  const fill_case cases[] = {
      {"one byte", {0xAB}, 0, 0, 0xAB},
      {"two bytes", {0x12, 0x34}, 1, 0, 0x1234},
      {"four bytes", {1, 2, 3, 4}, 2, 0, 0x01020304},
      {"eight bytes", {1, 2, 3, 4, 5, 6, 7, 8}, 3, 0x01020304, 0x05060708},
  };
  for (const bool swap : {false, true}) {
    for (const fill_case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << (swap ? ", byte-reversed" : ""));
      order(swap);
      sent.clear();
      result = 0x20;
      std::vector<u8> p = word_bytes(0x80100000u);
      const std::vector<u8> count = word_bytes(0x20);
      p.insert(p.end(), count.begin(), count.end());
      p.push_back(c.w);
      p.insert(p.end(), c.pattern.begin(), c.pattern.end());
      while (p.size() < 13) p.push_back(0xEE);
      request(12, p);
      ASSERT_TRUE(handle(0xBFC049BCu));
      EXPECT_EQ(args[0], 0x80100000u);
      EXPECT_EQ(args[1], 0x20u);
      EXPECT_EQ(args[2], c.hi);
      EXPECT_EQ(args[3], c.lo);
      EXPECT_EQ(args[4], c.w);
      const frame_sent& f = only_frame();
      EXPECT_EQ(f.frame, kReq);
      EXPECT_EQ(payload(f), word_bytes(0x20));
    }
  }
}

// Malformed fills never reach the target routine: a short payload, a width
// code above 3 (the pattern would be 16 bytes or more), or a pattern longer
// than the payload carries; a target failure answers 500.
TEST_F(MemoryCommands, FillRefusesMalformedRequests) {
  static int fills;
  static u32 result;
  fills = 0;
  target(CS_MEM_FILL, [](u32) {
    ++fills;
    g::r(g::V0, result);
  });
  const std::vector<u8> head = {0x80, 0x10, 0x00, 0x00, 0, 0, 0, 0x20};
  struct bad_fill {
    const char* name;
    std::vector<u8> tail;
  };
  const bad_fill cases[] = {
      {"twelve bytes", {0, 0, 0, 0}},
      {"width code 4", {4, 1, 2, 3, 4, 5}},
      {"width code 255", {255, 1, 2, 3, 4}},
      {"eight-byte pattern in a 13-byte payload", {3, 1, 2, 3, 4}},
      {"eight-byte pattern one byte short", {3, 1, 2, 3, 4, 5, 6, 7}},
  };
  for (const bad_fill& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    std::vector<u8> p = head;
    p.insert(p.end(), c.tail.begin(), c.tail.end());
    request(12, p);
    ASSERT_TRUE(handle(0xBFC049BCu));
    expect_error(401, "bad length");
  }
  EXPECT_EQ(fills, 0);
  for (const u32 bad : {0x21u, 0x80000000u}) {
    sent.clear();
    result = bad;
    std::vector<u8> p = head;
    p.insert(p.end(), {0, 0x5A, 0, 0, 0});
    request(12, p);
    ASSERT_TRUE(handle(0xBFC049BCu));
    expect_error(500, "failed");
  }
}

// ---- execution control ----------------------------------------------------------------

TEST_F(Commands, EntryArrayIsConvertedAnsweredAndMarksTheStateForWritingBack) {
  static u32 got_n;
  static std::vector<u32> got;
  target(CS_RECORDS, [](u32) {
    events.push_back("records");
    got_n = g::r(g::A1);
    got.clear();
    for (u32 i = 0; i < 3 * got_n; ++i) got.push_back(g::rd32(g::r(g::A0) + 4 * i));
  });
  for (const bool swap : {false, true}) {
    SCOPED_TRACE(swap);
    order(swap);
    events.clear();
    sent.clear();
    poke8(state(MS_FLAGS), 0x80);
    std::vector<u8> p;
    for (u32 w : {0x0000000Du, 0x80100000u, 0x12345678u, 0x00000002u, 0x80010000u, 0u}) {
      const std::vector<u8> b = word_bytes(w);
      p.insert(p.end(), b.begin(), b.end());
    }
    request(13, p);
    ASSERT_TRUE(handle(0xBFC04390u));
    EXPECT_EQ(v0(), 0u);
    EXPECT_EQ(events, (std::vector<std::string>{"send", "records"}));
    EXPECT_EQ(got_n, 2u);
    EXPECT_EQ(got, (std::vector<u32>{0xD, 0x80100000u, 0x12345678u, 2, 0x80010000u, 0}));
    EXPECT_EQ(state8(MS_FLAGS), 0x81u);
    EXPECT_EQ(only_frame().length, 8u);
    EXPECT_EQ(g::r(g::SP), kStackTop);
  }
  order(false);
  sent.clear();
  request(13, {});
  ASSERT_TRUE(handle(0xBFC04390u));
  EXPECT_EQ(got_n, 0u);
  for (const size_t n : {13u, 6u}) {
    sent.clear();
    poke8(state(MS_FLAGS), 0);
    request(13, std::vector<u8>(n));
    ASSERT_TRUE(handle(0xBFC04390u));
    expect_error(401, "bad length");
    EXPECT_EQ(state8(MS_FLAGS), 0u);
  }
}

TEST_F(Commands, RunModeAndWordCommandsAnswerBeforeTheyAct) {
  static u32 mode, address, value;
  target(CS_MODE, [](u32) {
    events.push_back("mode");
    mode = g::r(g::A0);
    address = g::r(g::A1);
  });
  target(CS_WORD, [](u32) {
    events.push_back("word");
    value = g::r(g::A0);
  });
  std::vector<u8> p = {0xFF, 9, 9, 9};
  const std::vector<u8> a = word_bytes(0x80000380u);
  p.insert(p.end(), a.begin(), a.end());
  request(14, p);
  ASSERT_TRUE(handle(0xBFC044FCu));
  EXPECT_EQ(v0(), 0u);
  EXPECT_EQ(events, (std::vector<std::string>{"send", "mode"}));
  EXPECT_EQ(mode, 3u);
  EXPECT_EQ(address, 0x80000380u);
  EXPECT_EQ(state32(MS_POSTED), 1u);  // event 0
  sent.clear();
  request(14, {1, 2, 3});
  ASSERT_TRUE(handle(0xBFC044FCu));
  expect_error(401, "bad length");

  events.clear();
  sent.clear();
  request(15, word_bytes(0xCAFEF00Du));
  ASSERT_TRUE(handle(0xBFC045B0u));
  EXPECT_EQ(v0(), 0xFFFFFFFEu);
  EXPECT_EQ(events, (std::vector<std::string>{"send", "word"}));
  EXPECT_EQ(value, 0xCAFEF00Du);
}

TEST_F(Commands, SyncCommandMapsItsFlagsAndAnswersAfterwards) {
  static u32 args[3];
  target(CS_SYNC, [](u32) {
    events.push_back("sync");
    for (int i = 0; i < 3; ++i) args[i] = g::r(g::A0 + i);
  });
  struct sync_case {
    u8 flags;
    u32 mode;
  };
  // Bits 7 and 6 pass on in place, each alone too; bit 0 is inverted; the
  // others are dropped.
  for (const sync_case c : {sync_case{0x00, 1},
                            {0x01, 0},
                            {0xC1, 0xC0},
                            {0x3E, 1},
                            {0x80, 0x81},
                            {0x40, 0x41},
                            {0x81, 0x80},
                            {0x41, 0x40}}) {
    SCOPED_TRACE(int(c.flags));
    events.clear();
    sent.clear();
    std::vector<u8> p = {c.flags, 0, 0, 0};
    for (u32 w : {0x80100000u, 0x40u}) {
      const std::vector<u8> b = word_bytes(w);
      p.insert(p.end(), b.begin(), b.end());
    }
    request(16, p);
    ASSERT_TRUE(handle(0xBFC04644u));
    EXPECT_EQ(events, (std::vector<std::string>{"sync", "send"}));
    EXPECT_EQ(args[0], c.mode);
    EXPECT_EQ(args[1], 0x80100000u);
    EXPECT_EQ(args[2], 0x40u);
  }
}

// The run-mode, word and sync commands take a payload of exactly 8, 4 and
// 12 bytes: one byte less or more is refused before the target routine runs.
TEST_F(Commands, ExecutionCommandsRefuseALengthOneOffTheirOwn) {
  for (const u32 slot : {CS_MODE, CS_WORD, CS_SYNC}) target(slot, [](u32) { events.push_back("target"); });
  struct length_case {
    u32 handler, code, length;
  };
  const length_case cases[] = {
      {0xBFC044FCu, 14, 8},
      {0xBFC045B0u, 15, 4},
      {0xBFC04644u, 16, 12},
  };
  for (const length_case& c : cases) {
    for (const u32 n : {c.length - 1, c.length + 1}) {
      SCOPED_TRACE(testing::Message() << std::hex << c.handler << " length " << n);
      events.clear();
      sent.clear();
      request(c.code, std::vector<u8>(n, 0));
      ASSERT_TRUE(handle(c.handler));
      expect_error(401, "bad length");
      EXPECT_EQ(events, std::vector<std::string>{"send"});
    }
  }
}

// ---- registers and memory exchange --------------------------------------------------------

class RegisterCommands : public Commands {
 protected:
  void SetUp() override {
    Commands::SetUp();
    rom32(kServices + CS_ITEMS, kItems);
    const u32 sizes[] = {4, 8, 2, 0};
    for (u32 i = 0; i < 4; ++i) rom32(kItems + 8 * i, sizes[i]);
    fail_index = 99;
    written.clear();
    target(CS_REG_READ, [](u32) {
      const u32 i = g::r(g::A0), buf = g::r(g::A1);
      const u32 size = g::rd32(kItems + 8 * i);
      for (u32 k = 0; k < size; ++k) g::wr8(buf + k, u8(0x10 * (i + 1) + k));
      g::r(g::V0, i == fail_index ? 0xFFFFFFFFu : 0);
    });
    target(CS_REGISTER, [](u32) {
      const u32 i = g::r(g::A0), buf = g::r(g::A1);
      std::vector<u8> bytes;
      for (u32 k = 0; k < 3; ++k) bytes.push_back(g::rd8(buf + k));
      written.push_back({i, bytes});
      g::r(g::V0, i == fail_index ? 0xFFFFFFFFu : 0);
    });
  }
  static inline u32 fail_index;
  static inline std::vector<std::pair<u32, std::vector<u8>>> written;
};

TEST_F(RegisterCommands, ReadOneAnswersWithTheRegisterBytes) {
  request(5, {1});
  ASSERT_TRUE(handle(0xBFC04B20u));
  const frame_sent& f = only_frame();
  EXPECT_EQ(payload(f), (std::vector<u8>{0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27}));
  EXPECT_EQ(f.bytes[MF_TYPE], 0x82u);
  EXPECT_EQ(f.bytes[1], 0x11u);
  struct bad_read {
    const char* name;
    std::vector<u8> payload;
    u32 code;
    const char* text;
  };
  fail_index = 2;
  const bad_read cases[] = {
      {"no index", {}, 401, "bad data"},
      {"two bytes", {0, 0}, 401, "bad data"},
      {"index at the end of the table", {3}, 401, "bad data"},
      {"index far past the table", {200}, 401, "bad data"},
      {"a failing read", {2}, 500, "failed"},
  };
  for (const bad_read& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    request(5, c.payload);
    ASSERT_TRUE(handle(0xBFC04B20u));
    expect_error(c.code, c.text);
  }
  // A register larger than the 16 bytes of reply room is not read; one of
  // exactly 16 fills it.
  rom32(kItems + 8, 17);
  sent.clear();
  request(5, {1});
  ASSERT_TRUE(handle(0xBFC04B20u));
  expect_error(401, "bad data");
  rom32(kItems + 8, 16);
  sent.clear();
  request(5, {1});
  ASSERT_TRUE(handle(0xBFC04B20u));
  std::vector<u8> sixteen;
  for (u32 k = 0; k < 16; ++k) sixteen.push_back(u8(0x20 + k));
  EXPECT_EQ(payload(only_frame()), sixteen);
}

TEST_F(RegisterCommands, ReadAllAnswersEveryRegisterOrOne500) {
  request(6, {});
  ASSERT_TRUE(handle(0xBFC04C28u));
  EXPECT_EQ(payload(only_frame()),
            (std::vector<u8>{0x10, 0x11, 0x12, 0x13, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x30, 0x31}));
  EXPECT_EQ(g::r(g::SP), kStackTop);
  fail_index = 2;
  sent.clear();
  ASSERT_TRUE(handle(0xBFC04C28u));
  expect_error(500, "failed");
  rom32(kItems, 0);
  sent.clear();
  request(6, {});
  ASSERT_TRUE(handle(0xBFC04C28u));
  EXPECT_EQ(only_frame().length, 8u);
}

TEST_F(RegisterCommands, WriteOneAndWriteAllCheckTheLengthsAgainstTheTable) {
  request(7, {0, 0xA, 0xB, 0xC, 0xD});
  ASSERT_TRUE(handle(0xBFC04D94u));
  EXPECT_EQ(only_frame().length, 8u);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].first, 0u);
  EXPECT_EQ(written[0].second, (std::vector<u8>{0xA, 0xB, 0xC}));
  for (const std::vector<u8>& p : {std::vector<u8>{0, 1, 2, 3}, std::vector<u8>{0, 1, 2, 3, 4, 5}, std::vector<u8>{0},
                                   std::vector<u8>{3, 1}, std::vector<u8>{9, 1, 2, 3, 4, 5, 6, 7, 8}}) {
    sent.clear();
    request(7, p);
    ASSERT_TRUE(handle(0xBFC04D94u));
    expect_error(401, "bad count");
  }
  EXPECT_EQ(written.size(), 1u);

  // Write all takes exactly the table's 14 bytes: 13 and 15 are refused.
  for (const size_t n : {13u, 15u}) {
    SCOPED_TRACE(n);
    written.clear();
    sent.clear();
    request(8, std::vector<u8>(n));
    ASSERT_TRUE(handle(0xBFC04E5Cu));
    expect_error(401, "bad count");
    EXPECT_TRUE(written.empty());
  }
  sent.clear();
  std::vector<u8> all(14);
  for (u32 i = 0; i < 14; ++i) all[i] = u8(i);
  request(8, all);
  fail_index = 1;
  ASSERT_TRUE(handle(0xBFC04E5Cu));
  expect_error(500, "failed");
  ASSERT_EQ(written.size(), 2u);  // the first stays written
  EXPECT_EQ(written[1].second, (std::vector<u8>{4, 5, 6}));
}

TEST_F(RegisterCommands, MemoryExchangeAnswersWithTheReplacedBytes) {
  put_ranges({{0x80100000u, 0x801000FFu, 3, 0xF}, {0x80100100u, 0x801001FFu, 1, 0xF}});
  rom32(kServices + CS_MEM_READ, CHECKED_READ);
  rom32(kServices + CS_MEM_WRITE, CHECKED_WRITE);
  static std::vector<u32> sync_args;
  target(CS_SYNC, [](u32) { sync_args = {g::r(g::A0), g::r(g::A1), g::r(g::A2)}; });
  poke_bytes(0x80100010u, {1, 2, 3});
  std::vector<u8> p = word_bytes(0x80100010u);
  p.insert(p.end(), {0xA, 0xB, 0xC});
  request(9, p);
  ASSERT_TRUE(handle(0xBFC04FA8u));
  EXPECT_EQ(payload(only_frame()), (std::vector<u8>{1, 2, 3}));
  EXPECT_EQ(peek8(0x80100010u), 0xAu);
  EXPECT_EQ(peek8(0x80100012u), 0xCu);
  EXPECT_EQ(sync_args, (std::vector<u32>{0xC0, 0x80100010u, 3}));

  // The shortest exchange: one byte after the address.
  sent.clear();
  p = word_bytes(0x80100020u);
  p.push_back(0x5A);
  poke8(0x80100020u, 0x3C);
  request(9, p);
  ASSERT_TRUE(handle(0xBFC04FA8u));
  EXPECT_EQ(payload(only_frame()), std::vector<u8>{0x3C});
  EXPECT_EQ(peek8(0x80100020u), 0x5Au);

  struct bad_exchange {
    const char* name;
    u32 address;
    size_t data;
    u32 code;
    const char* text;
  };
  const bad_exchange cases[] = {
      {"address only", 0x80100010u, 0, 401, "bad data"},
      {"unreadable: nothing written", 0x80400000u, 2, 500, "failed"},
      {"read-only: not all written", 0x80100110u, 2, 500, "failed"},
  };
  for (const bad_exchange& c : cases) {
    SCOPED_TRACE(c.name);
    sent.clear();
    sync_args.clear();
    const std::vector<u8> before = {peek8(c.address), peek8(c.address + 1)};
    std::vector<u8> q = word_bytes(c.address);
    q.insert(q.end(), c.data, 0x77);
    request(9, q);
    ASSERT_TRUE(handle(0xBFC04FA8u));
    expect_error(c.code, c.text);
    EXPECT_EQ(peek8(c.address), before[0]);
    EXPECT_EQ(peek8(c.address + 1), before[1]);
    EXPECT_TRUE(sync_args.empty());
  }
}

TEST_F(Commands, StatusFiveHundredFrameOfItsOwn) {
  fill(kStackTop - 0x100, 0x100, 0xEE);
  ASSERT_TRUE(call(0xBFC05184u));
  const frame_sent& f = only_frame();
  EXPECT_EQ(f.bytes[MF_TYPE], 0xC0u);
  EXPECT_EQ(f.bytes[1], 0u);
  EXPECT_EQ(payload(f), error_payload(500, "failed"));
  EXPECT_EQ(g::r(g::SP), kStackTop);
}

}  // namespace
