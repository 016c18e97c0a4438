// The JVS exchange over the serial model: a master running on the sound CPU
// (a test routine on its serial channel 0) sends request frames byte by byte
// to the I/O board's program and collects its replies, byte for byte.
#include <tuple>

#include "sound/tests/h8_test_board.h"
#include "sound/tests/cabinet_side.h"

using namespace h8test;
namespace M = iop_ram;
using bytes = std::vector<u8>;

namespace {

constexpr u32 SMR0 = 0xFFFFB0, SCR0 = 0xFFFFB2, TDR0 = 0xFFFFB3, SSR0 = 0xFFFFB4, RDR0 = 0xFFFFB5;
constexpr s64 kFirstByteWait = 20000;  // sound-CPU states before a request counts as unanswered
constexpr s64 kByteGap = 5000;         // states after which a reply counts as complete

// The master's script: requests in wire form, and the bytes that came back
// after each.
std::vector<bytes> requests;
std::vector<bytes> replies;
bool master_done;
s64 sent_at;                  // sound-CPU states when the last request's last byte was handed over
std::vector<s64> arrived_at;  // when each byte of the last reply was seen

// The master: sends each request, waiting for the transmit register, then
// listens until the line stays quiet.
h8r::task master(u32) {
  using namespace h8r;
  er(7, 0xFFFF00);
  set8(SMR0, 0x00);
  set8(SCR0, 0x32);  // transmitter, receiver, external bit clock
  for (size_t q = 0; q < requests.size(); ++q) {
    for (size_t i = 0; i < requests[q].size(); ++i) {
      while (!btst(SSR0, 7)) co_await idle(0x000120, 10);
      set8(TDR0, requests[q][i]);
      bclr(SSR0, 7);
    }
    sent_at = cpu->states;
    arrived_at.clear();
    bytes got;
    s64 last = cpu->states;
    for (;;) {
      if (btst(SSR0, 6)) {
        got.push_back(rd8(RDR0));
        arrived_at.push_back(cpu->states);
        bclr(SSR0, 6);
        last = cpu->states;
        continue;
      }
      if (cpu->states - last > (got.empty() ? kFirstByteWait : kByteGap)) break;
      co_await idle(0x000140, 10);
    }
    replies.push_back(got);
  }
  master_done = true;
  for (;;) co_await idle(0x0001F0, 4);
}

// A frame as the master writes it: checksum, then the escape rule.
bytes frame(u8 node, const bytes& data) {
  bytes raw{node, u8(data.size() + 1)};
  raw.insert(raw.end(), data.begin(), data.end());
  u8 sum = 0;
  for (u8 b : raw) sum = u8(sum + b);
  raw.push_back(sum);
  bytes wire{JVS_SYNC};
  for (u8 b : raw) {
    if (b == JVS_SYNC || b == JVS_ESCAPE) {
      wire.push_back(JVS_ESCAPE);
      wire.push_back(u8(b - 1));
    } else {
      wire.push_back(b);
    }
  }
  return wire;
}

bytes cat(std::initializer_list<bytes> parts) {
  bytes all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// A reply without its escapes.
bytes plain(const bytes& wire) {
  bytes out;
  for (size_t i = 0; i < wire.size(); ++i) {
    if (i > 0 && wire[i] == JVS_ESCAPE && i + 1 < wire.size()) {
      out.push_back(u8(wire[++i] + 1));
    } else {
      out.push_back(wire[i]);
    }
  }
  return out;
}

std::string hex(const bytes& b) {
  std::string s;
  char t[4];
  for (u8 v : b) {
    std::snprintf(t, sizeof t, "%02X ", v);
    s += t;
  }
  return s;
}

const bytes kSetAddress1 = {0xE0, 0xFF, 0x03, 0xF1, 0x01, 0xF4};
const bytes kAddressReply = {0xE0, 0x00, 0x03, 0x01, 0x01, 0x05};

class Jvs : public H8Board {
 protected:
  void SetUp() override {
    soundtest::set_cabinet_side(1);
    H8Board::SetUp();
    requests.clear();
    replies.clear();
    master_done = false;
    sub_routine(kSubEntry, master);
    run_ms(20);  // the I/O board through its start-up
  }
  void TearDown() override {
    soundtest::clear_cabinet_side();
    H8Board::TearDown();
  }

  // Sends the requests and returns the replies. An unaddressed node is
  // first given address 1 (unless `raw`).
  std::vector<bytes> exchange(const std::vector<bytes>& reqs, bool raw = false) {
    const bool assign = !raw && ram8(M::NODE_ADDR) == 0xFF;
    requests.clear();
    if (assign) requests.push_back(kSetAddress1);
    requests.insert(requests.end(), reqs.begin(), reqs.end());
    replies.clear();
    master_done = false;
    start_sub();
    EXPECT_TRUE(run_until([] { return master_done; }, 50.0 + 5.0 * double(requests.size())));
    std::vector<bytes> out = replies;
    if (assign && !out.empty()) {
      EXPECT_EQ(hex(out.front()), hex(kAddressReply));
      out.erase(out.begin());
    }
    return out;
  }
  bytes one(const bytes& req) {
    const auto r = exchange({req});
    return r.empty() ? bytes{0xEE} : r.front();
  }
};

TEST_F(Jvs, ReferenceExchanges) {
  struct row {
    const char* name;
    bytes request, reply;
  } rows[] = {
      {"command revision", {0xE0, 0x01, 0x02, 0x11, 0x14}, {0xE0, 0x00, 0x04, 0x01, 0x01, 0x11, 0x17}},
      {"wrong checksum", {0xE0, 0x01, 0x02, 0x11, 0x15}, {0xE0, 0x00, 0x02, 0x03, 0x05}},
      {"unknown code", {0xE0, 0x01, 0x02, 0x01, 0x04}, {0xE0, 0x00, 0x02, 0x02, 0x04}},
      {"screen position",
       {0xE0, 0x01, 0x03, 0x25, 0x01, 0x2A},
       {0xE0, 0x00, 0x07, 0x01, 0x01, 0x01, 0xC9, 0x00, 0xA1, 0x74}},
      {"output", {0xE0, 0x01, 0x04, 0x32, 0x01, 0x80, 0xB8}, {0xE0, 0x00, 0x03, 0x01, 0x01, 0x05}},
      {"bus reset", {0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}, {}},
  };
  for (const auto& r : rows) EXPECT_EQ(hex(one(r.request)), hex(r.reply)) << r.name;
}

// 115,200 bit/s on both sides: a 10-bit frame is 1,280 I/O-board states or
// 1,470 sound-CPU states. The node answers 0x30 free-running counts (1,536
// I/O states) after the request's last byte has arrived.
TEST_F(Jvs, ReplyTiming) {
  exchange({});
  const auto r = exchange({{0xE0, 0x01, 0x03, 0x25, 0x01, 0x2A}});
  ASSERT_EQ(r.size(), 1u);
  ASSERT_EQ(arrived_at.size(), 10u);
  const s64 frame_states = 1470;
  const s64 delay = 1536 * 735 / 640;
  // The last byte waits in the transmit register for the frame before it;
  // each byte arrives at the middle of its stop bit (half a bit, 74 states,
  // before the frame's end); then the delay and the first reply byte.
  const s64 least = 2 * frame_states - 74 + delay + frame_states - 74;
  const s64 first = arrived_at[0] - sent_at;
  EXPECT_GE(first, least);
  EXPECT_LE(first, least + 800) << "the node's own work between request and reply";
  for (size_t i = 1; i < arrived_at.size(); ++i) {
    EXPECT_GE(arrived_at[i] - arrived_at[i - 1], frame_states - 20) << i;
    EXPECT_LE(arrived_at[i] - arrived_at[i - 1], frame_states + 20) << i;
  }
}

TEST_F(Jvs, AddressAssignmentAndBusReset) {
  const auto r = exchange({kSetAddress1, kSetAddress1, {0xE0, 0xFF, 0x03, 0xF0, 0xD9, 0xCB}}, true);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(hex(r[0]), hex(kAddressReply));
  EXPECT_EQ(hex(r[1]), "") << "a second assignment while addressed is not answered";
  EXPECT_EQ(hex(r[2]), "") << "bus reset is not answered";
  EXPECT_EQ(ram8(M::NODE_ADDR), 0xFF);
  EXPECT_EQ(h8b::jvs_sense_init, 0);
}

// A bus reset needs 0xD9 after its code: with 0xD8 the node keeps its
// address and its sense output, and says nothing.
TEST_F(Jvs, BusResetOnlyWithItsArgument) {
  const auto r = exchange({kSetAddress1, {0xE0, 0xFF, 0x03, 0xF0, 0xD8, 0xCA}}, true);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(hex(r[0]), hex(kAddressReply));
  EXPECT_EQ(hex(r[1]), "");
  EXPECT_EQ(ram8(M::NODE_ADDR), 0x01);
  EXPECT_EQ(h8b::jvs_sense_init, 1);
}

// Command codes from 0x80 are unknown without a look at the handler table,
// even where the word after the table's 128 entries names a handler.
TEST_F(Jvs, CodesFrom0x80AreUnknown) {
  for (int k = 0; k < 2; ++k)
    h8b::io_rom[iop_rom::COMMANDS + 0x100 + k] = h8b::io_rom[iop_rom::COMMANDS + 2 * 0x11 + k];
  EXPECT_EQ(hex(one(frame(1, {0x7F}))), hex({0xE0, 0x00, 0x02, 0x02, 0x04})) << "0x7F: no handler";
  EXPECT_EQ(hex(one(frame(1, {0x80}))), hex({0xE0, 0x00, 0x02, 0x02, 0x04}));
}

TEST_F(Jvs, SenseSetAfterReply) {
  EXPECT_EQ(h8b::jvs_sense_init, 0);
  exchange({});
  EXPECT_EQ(ram8(M::NODE_ADDR), 0x01);
  EXPECT_EQ(h8b::jvs_sense_init, 1);
  EXPECT_EQ(h8b::sub_port_in(nullptr, 6), 0xFD);
}

TEST_F(Jvs, CoinsAndDecrease) {
  poke16(M::COINS1, 3);
  const auto r = exchange({{0xE0, 0x01, 0x03, 0x21, 0x01, 0x26},
                           frame(1, {0x30, 0x01, 0x00, 0x05}),
                           {0xE0, 0x01, 0x03, 0x21, 0x01, 0x26},
                           frame(1, {0x21, 0x02})});
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(hex(r[0]), hex({0xE0, 0x00, 0x05, 0x01, 0x01, 0x00, 0x03, 0x0A}));
  EXPECT_EQ(hex(r[1]), hex({0xE0, 0x00, 0x03, 0x01, 0x01, 0x05}));
  EXPECT_EQ(hex(r[2]), hex({0xE0, 0x00, 0x05, 0x01, 0x01, 0x00, 0x00, 0x07}));
  EXPECT_EQ(hex(r[3]), hex({0xE0, 0x00, 0x03, 0x01, 0x02, 0x06})) << "two slots: parameter error";
  EXPECT_EQ(ram16(M::USED1), 3);
}

// The coin report's jam bit (bit 6 of its high byte in the test ROM) comes
// once the coin switch has been closed for 240 samples, not before.
TEST_F(Jvs, CoinJamAfter240ClosedSamples) {
  poke16(M::COINS1, 3);
  vdl_inputs = IN_COIN;
  const bytes report = {0xE0, 0x01, 0x03, 0x21, 0x01, 0x26};
  run_ms(1500);  // about 178 samples closed
  EXPECT_LT(ram8(M::DEB_COUNT), 0xF0);
  EXPECT_EQ(hex(one(report)), hex({0xE0, 0x00, 0x05, 0x01, 0x01, 0x00, 0x03, 0x0A}));
  run_ms(1000);  // about 297
  EXPECT_EQ(ram8(M::DEB_COUNT), 0xF0);
  EXPECT_EQ(hex(one(report)), hex({0xE0, 0x00, 0x05, 0x01, 0x01, 0x40, 0x03, 0x4A}));
  vdl_inputs = 0;
}

TEST_F(Jvs, OutputReachesLatch) {
  const auto r = exchange({{0xE0, 0x01, 0x04, 0x32, 0x01, 0x80, 0xB8}});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(ram8(M::OUT_BYTE), 0x80);
  run_ms(40);
  EXPECT_EQ(vdl_h8_outputs(), 0x01);
}

TEST_F(Jvs, Escapes) {
  // 201 coins make the reply's checksum 0xD0, sent as D0 CF.
  poke16(M::COINS1, 201);
  // A main-board text holding 0xE0 and 0xD0, sent escaped, stored plain.
  const auto r = exchange({frame(1, {0x21, 0x01}), frame(1, {0x15, 'A', 0xE0, 0xD0, 0x00})});
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(hex(r[0]), hex({0xE0, 0x00, 0x05, 0x01, 0x01, 0x00, 0xC9, 0xD0, 0xCF}));
  EXPECT_EQ(hex(r[1]), hex({0xE0, 0x00, 0x03, 0x01, 0x01, 0x05}));
  EXPECT_EQ(ram8(M::BOARD_TEXT), 'A');
  EXPECT_EQ(ram8(M::BOARD_TEXT + 1), 0xE0);
  EXPECT_EQ(ram8(M::BOARD_TEXT + 2), 0xD0);
  EXPECT_EQ(ram8(M::BOARD_TEXT + 3), 0x00);
}

TEST_F(Jvs, IdentificationSequence) {
  const std::string id(kIdent);
  bytes ident{0x01, 0x01};
  ident.insert(ident.end(), id.begin(), id.end());
  ident.push_back(0);
  bytes funcs{0x01, 0x01};
  funcs.insert(funcs.end(), std::begin(kFunctions), std::end(kFunctions));
  bytes both{0x01, 0x01, 0x11, 0x01, 0x20, 0x01, 0x10};
  const auto r = exchange(
      {frame(1, {0x10}), frame(1, {0x14}), frame(1, {0x11, 0x12, 0x13}), frame(1, {0x15, 'M', 'A', 'I', 'N', 0})});
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(hex(r[0]), hex(frame(0, ident)));
  EXPECT_EQ(hex(r[1]), hex(frame(0, funcs)));
  EXPECT_EQ(hex(r[2]), hex(frame(0, both)));
  EXPECT_EQ(hex(r[3]), hex(frame(0, {0x01, 0x01})));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h8b::io_ram[M::BOARD_TEXT - 0xC000])), "MAIN");
}

TEST_F(Jvs, SwitchesAndPollPacket) {
  vdl_inputs = IN_TRIGGER | IN_TEST;
  soundtest::set_cabinet_side(2);
  run_ms(40);
  poke16(M::COINS1, 2);
  const auto r = exchange({frame(1, {0x20, 0x01, 0x02, 0x21, 0x01, 0x25, 0x01, 0x32, 0x01, 0x00}),
                           frame(1, {0x20, 0x02, 0x02}), frame(1, {0x20, 0x01, 0x04})});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(hex(r[0]),
            hex(frame(0, {0x01, 0x01, 0x80, 0x01, 0x40, 0x01, 0x00, 0x02, 0x01, 0x01, 0xC9, 0x00, 0xA1, 0x01})));
  // Two players: the byte count stays in the request and is taken as the
  // next command code (0x02, unknown).
  EXPECT_EQ(hex(r[1]), hex(frame(0, {0x02, 0x02})));
  EXPECT_EQ(hex(r[2]), hex(frame(0, {0x01, 0x02})));
}

TEST_F(Jvs, MakerCommands) {
  const auto r = exchange({
      frame(1, {0x70, MK_WATCHDOG, JVS_WATCHDOG_KEY1, JVS_WATCHDOG_KEY2, 0x01, 0x04}),
      frame(1, {0x70, MK_WATCHDOG, JVS_WATCHDOG_KEY1, JVS_WATCHDOG_KEY2, 0x14, 0x09}),
      frame(1, {0x70, MK_WATCHDOG, 0x00, 0x11}),
      frame(1, {0x70, MK_RAM_READ, 0xC0, 0xE0}),
      frame(1, {0x70, MK_RAM_READ, 0x12, 0x34}),
      frame(1, {0x70, MK_ROM_BYTES, 0x70, MK_BOARD_IN, 0x70, MK_RAM_TEST, 0x70, MK_ACK}),
  });
  ASSERT_EQ(r.size(), 6u);
  EXPECT_EQ(hex(r[0]), hex(frame(0, {0x01, 0x01, 0x01}))) << "armed";
  EXPECT_EQ(hex(r[1]), hex(frame(0, {0x01, 0x01, 0x00}))) << "already armed";
  EXPECT_EQ(ram8(M::WD_TIMEOUT), 0x09);
  EXPECT_EQ(ram8(M::WD_STATE), 0x00);
  // Wrong key: report 3, and the byte after the first key is read as the
  // next command code (0x11).
  EXPECT_EQ(hex(r[2]), hex(frame(0, {0x01, 0x03, 0x01, 0x11})));
  const bytes ram = plain(r[3]);
  ASSERT_EQ(ram.size(), 14u);
  EXPECT_EQ(ram[3], 0x01);
  EXPECT_EQ(ram[4], 0x01);
  EXPECT_EQ(ram[5], 0x01) << "own address at 0xC0E0";
  const bytes low = plain(r[4]);
  ASSERT_EQ(low.size(), 14u);
  EXPECT_EQ(hex(bytes(low.begin() + 5, low.begin() + 13)), hex(bytes(h8b::io_ram, h8b::io_ram + 8)))
      << "read from 0xC000";
  bytes many{0x01, 0x01};
  many.insert(many.end(), std::begin(kMakerBytes), std::end(kMakerBytes));
  for (u8 v : {0x01, 0x00, 0x01, 0xFF, 0xFF, 0x01}) many.push_back(v);
  EXPECT_EQ(hex(r[5]), hex(frame(0, many)));
}

// The RAM read takes 8 bytes from an address in 0xC000-0xCFFF: 0xCFFF reads
// from there on, 0xD000 reads from 0xC000.
TEST_F(Jvs, MakerRamReadWindowEnds) {
  poke8(0xCFFF, 0xA0);
  for (u32 i = 0; i < 8; ++i) poke8(0xD000 + i, u8(0xB0 + i));
  const auto r = exchange({frame(1, {0x70, MK_RAM_READ, 0xCF, 0xFF}), frame(1, {0x70, MK_RAM_READ, 0xD0, 0x00})});
  ASSERT_EQ(r.size(), 2u);
  const bytes top = plain(r[0]), past = plain(r[1]);
  ASSERT_EQ(top.size(), 14u);
  ASSERT_EQ(past.size(), 14u);
  EXPECT_EQ(hex(bytes(top.begin() + 5, top.begin() + 13)), hex({0xA0, 0xB0, 0xB1, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6}));
  EXPECT_EQ(hex(bytes(past.begin() + 5, past.begin() + 13)), hex(bytes(h8b::io_ram, h8b::io_ram + 8)));
}

u8 g_io_port6 = 0xFF;
u8 io_port6_in(void* user, int port) { return port == 6 ? g_io_port6 : h8b::io_port_in(user, port); }

// A tripped watchdog is armed again by the maker command only while the
// board input's bit 5 (port 6 pin 1 low) is set.
TEST_F(Jvs, TrippedWatchdogReArmedOnlyWithBoardInputBit5) {
  const auto pins = h8b::iop.port_in;
  h8b::iop.port_in = io_port6_in;
  const bytes arm = frame(1, {0x70, MK_WATCHDOG, JVS_WATCHDOG_KEY1, JVS_WATCHDOG_KEY2, 0x01, 0x04});
  exchange({});
  for (const auto& [pin, answer, state] : {std::tuple<u8, u8, u8>{0xFF, 0x00, 1}, {0xFD, 0x01, 0}}) {
    g_io_port6 = pin;
    run_ms(40);  // the board input read with the pin
    poke8(M::WD_STATE, 1);
    EXPECT_EQ(hex(one(arm)), hex(frame(0, {0x01, 0x01, answer}))) << int(pin);
    EXPECT_EQ(ram8(M::WD_STATE), state) << int(pin);
  }
  h8b::iop.port_in = pins;
  g_io_port6 = 0xFF;
}

TEST_F(Jvs, WatchdogTripsWithoutSync) {
  poke8(M::OUT_BYTE, 0x80);
  exchange({frame(1, {0x70, MK_WATCHDOG, JVS_WATCHDOG_KEY1, JVS_WATCHDOG_KEY2, 0x01, 0x04})});
  run_ms(120);  // more than 4 passes without a sync byte
  EXPECT_EQ(ram8(M::WD_STATE), 1);
  EXPECT_EQ(vdl_h8_outputs(), 0x00);
  EXPECT_EQ(ram8(M::SW_MASK), 0xFE);
}

TEST_F(Jvs, MalformedFrames) {
  const bytes ok = {0xE0, 0x01, 0x02, 0x11, 0x14};
  const bytes ok_reply = {0xE0, 0x00, 0x04, 0x01, 0x01, 0x11, 0x17};
  struct row {
    const char* name;
    bytes request;
    bytes reply;  // to the request; the good request after it is answered too
  } rows[] = {
      {"sync inside a request restarts it", {0xE0, 0x01, 0x05, 0x11, 0x12, 0xE0, 0x01, 0x02, 0x11, 0x14}, ok_reply},
      {"zero length", {0xE0, 0x01, 0x00}, {}},
      {"another node", {0xE0, 0x02, 0x02, 0x11, 0x15}, {}},
      {"escape at the end, then a new request", cat({{0xE0, 0x01, 0x03, 0x11, 0xD0}, ok}), ok_reply},
      {"length beyond the bytes sent", cat({{0xE0, 0x01, 0xFF, 0x11, 0x11}, ok}), ok_reply},
      {"code 0x80 and up", {0xE0, 0x01, 0x02, 0x80, 0x83}, {0xE0, 0x00, 0x02, 0x02, 0x04}},
      {"unknown code after a known one", frame(1, {0x11, 0x01, 0x11}), frame(0, {0x02, 0x01, 0x11})},
      {"text without terminator", frame(1, cat({{0x15}, bytes(101, 'x')})), frame(0, {0x01, 0x02})},
      {"reply overflow", frame(1, bytes(12, 0x10)), {0xE0, 0x00, 0x02, 0x04, 0x06}},
      {"empty request", {0xE0, 0x01, 0x01, 0x02}, {0xE0, 0x00, 0x02, 0x01, 0x03}},
      {"change of method", frame(1, {0xF2, 0x01}), {}},
      {"checksum error", {0xE0, 0x01, 0x03, 0x21, 0x01, 0x00}, {0xE0, 0x00, 0x02, 0x03, 0x05}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    const auto got = exchange({r.request, ok});
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(hex(got[0]), hex(r.reply));
    EXPECT_EQ(hex(got[1]), hex(ok_reply));
    EXPECT_FALSE(h8b::io.sleeping);
    EXPECT_LE(ram16(M::RX_PTR), 0xC202);
  }
  EXPECT_EQ(ram8(M::ZERO_LENGTH), 1);
  EXPECT_EQ(ram8(M::BAD_SUMS), 1);
  EXPECT_EQ(ram16(M::OTHER_NODE), 1);
  EXPECT_EQ(ram8(M::OVERFLOW_REPLIES), 1);
  EXPECT_EQ(ram8(M::UNKNOWN_REPLIES), 2);
}

TEST_F(Jvs, ResendRepeatsLastNormalReply) {
  const auto r = exchange({{0xE0, 0x01, 0x02, 0x11, 0x14}, {0xE0, 0x01, 0x02, 0x11, 0x15}, frame(1, {0x2F})});
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(hex(r[1]), hex({0xE0, 0x00, 0x02, 0x03, 0x05}));
  EXPECT_EQ(hex(r[2]), hex(r[0]));
}

TEST_F(Jvs, UnhandledMakerSubcommandStopsTheBoard) {
  exchange({});
  testing::internal::CaptureStderr();
  const auto r = exchange({frame(1, {0x70, MK_EMPTY})});
  const std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(hex(r[0]), "");
  EXPECT_TRUE(h8b::io.sleeping);
  EXPECT_NE(log.find("[H8] I/O board: UNTRANSLATED code at 000000 -- the CPU stops here\n"), std::string::npos) << log;
  testing::internal::CaptureStderr();
  run_ms(50);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "reported once, when it stopped";
  EXPECT_TRUE(h8b::io.sleeping);
}

}  // namespace
