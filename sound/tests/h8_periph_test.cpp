// On-chip peripherals of both H8 kinds against a hand-moved CPU clock:
// timers, serial channels, the A/D converter, interrupt selection and ports.
#include "sound/h8_periph.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "sound/h8_cpu.h"

namespace {

struct sent {
  int ch;
  u8 byte;
  s64 time;
};
std::vector<sent> tx_log;
struct port_event {
  int port;
  u8 pins, mask;
};
std::vector<port_event> port_log;
u8 pins_in = 0xFF;
int sync_rx_calls;

void on_tx(void*, int ch, u8 b, s64 t) { tx_log.push_back({ch, b, t}); }
void on_port_out(void*, int port, u8 pins, u8 mask) { port_log.push_back({port, pins, mask}); }
u8 on_port_in(void*, int) { return pins_in; }
u8 on_sync_rx(void*, int) { return u8(0xA0 + sync_rx_calls++); }
u16 on_adc(void*, int ch) { return u16(0x1000 + ch * 0x111); }

class H8Periph : public ::testing::Test {
 protected:
  void make(s32 kind) {
    std::memset(static_cast<void*>(&cpu), 0, sizeof cpu);
    h8p_init(&p, kind, &cpu, nullptr);
    p.sci_tx = on_tx;
    p.port_out = on_port_out;
    p.port_in = on_port_in;
    p.sync_rx = on_sync_rx;
    tx_log.clear();
    port_log.clear();
    pins_in = 0xFF;
    sync_rx_calls = 0;
    h8p_reset(&p);
  }
  void at(s64 states) {
    cpu.states = states;
    h8p_sync(&p);
  }
  u8 rd(u32 low) { return h8p_read(&p, base() | low); }
  void wr(u32 low, u8 v) { h8p_write(&p, base() | low, v); }
  u32 base() const { return p.kind == H8P_3002 ? 0xFFFF00u : 0xFF00u; }
  // The run loop's view at the clock: its catch-up, then the states to the
  // next event from what the model keeps.
  s32 loop_at(s64 states) {
    cpu.states = states;
    h8p_catch_up(&p);
    return h8p_time_to_event(&p);
  }
  int vector() {
    int ui = 0;
    cpu.ccr = 0;
    return h8p_irq(&p, &ui);
  }

  h8_cpu cpu;
  h8_periph p;
};

TEST_F(H8Periph, ItuCompareClearPeriod) {
  make(H8P_3002);
  wr(0x64, 0x20);  // channel 0: cleared on compare A, clock / 1
  wr(0x6A, 0x01);  // GRA = 0x0100
  wr(0x6B, 0x00);
  wr(0x60, 0x01);  // start
  at(256);
  EXPECT_EQ(p.itu[0].tcnt, 0x0100);
  EXPECT_EQ(p.itu[0].tsr & 1, 0);
  at(257);
  EXPECT_EQ(p.itu[0].tcnt, 0);
  EXPECT_EQ(p.itu[0].tsr & 1, 1);
  (void)rd(0x67);
  wr(0x67, 0xFE);  // clear IMFA
  EXPECT_EQ(p.itu[0].tsr & 1, 0);
  at(257 + 256);
  EXPECT_EQ(p.itu[0].tsr & 1, 0);
  at(257 + 257);
  EXPECT_EQ(p.itu[0].tsr & 1, 1) << "257 counts a period";
  // A long stretch lands on the same count as counting each period would.
  at(257 * 1000 + 5);
  EXPECT_EQ(p.itu[0].tcnt, 5);
}

// A counter started above its clearing register runs to the wrap first and
// then counts periods of that register + 1: a long stretch through the wrap
// lands where counting each period would (0x20005 = 510 x 257 + 7).
TEST_F(H8Periph, ItuLongStretchFromAboveTheClearingRegister) {
  const struct {
    u8 tcr;  // clearing on compare A or B, clock / 1
    u32 reg;
  } rows[] = {{0x20, 0x6A}, {0x40, 0x6C}};
  for (const auto& r : rows) {
    make(H8P_3002);
    wr(0x64, r.tcr);
    wr(r.reg, 0x01);  // 0x0100
    wr(r.reg + 1, 0x00);
    wr(0x68, 0xFF);  // TCNT = 0xFFF0
    wr(0x69, 0xF0);
    wr(0x60, 0x01);
    at(0x10 + 0x20005);  // in one step
    EXPECT_EQ(p.itu[0].tcnt, 7) << int(r.tcr);
    EXPECT_EQ(p.itu[0].tsr & 4, 4) << int(r.tcr) << ": the wrap";
  }
}

TEST_F(H8Periph, ItuWrapSetsCompareAndOverflow) {
  make(H8P_3002);
  wr(0x64, 0x00);  // no clearing, clock / 1; GRA = GRB = 0xFFFF after reset
  wr(0x60, 0x01);
  at(0xFFFF);
  EXPECT_EQ(p.itu[0].tcnt, 0xFFFF);
  EXPECT_EQ(p.itu[0].tsr & 7, 0);
  at(0x10000);
  EXPECT_EQ(p.itu[0].tcnt, 0);
  EXPECT_EQ(p.itu[0].tsr & 7, 7) << "IMFA, IMFB and OVF at the wrap";
  EXPECT_EQ(rd(0x67), 0xFF);
}

TEST_F(H8Periph, ItuNextEventAndInterrupt) {
  make(H8P_3002);
  wr(0x64, 0x22);  // cleared on compare A, clock / 4
  wr(0x6A, 0x00);
  wr(0x6B, 0x09);  // GRA = 9: a period of 10 counts, 40 states
  wr(0x66, 0x01);  // IMIEA
  wr(0x60, 0x01);
  at(3);
  EXPECT_EQ(h8p_next_event(&p), 37);
  at(40);
  int ui = 0;
  cpu.ccr = 0;
  EXPECT_EQ(h8p_irq(&p, &ui), 24);
  EXPECT_EQ(ui, 0);
}

TEST_F(H8Periph, EightBitTimerTicksAtHalfPeriods) {
  make(H8P_3334);
  wr(0xC8, 0x01);  // TMR0 clock / 8
  struct row {
    s64 t;
    u8 tcnt;
  } rows[] = {{3, 0}, {4, 1}, {11, 1}, {12, 2}, {20, 3}};
  for (const auto& r : rows) {
    at(r.t);
    EXPECT_EQ(p.tmr[0].tcnt, r.tcnt) << r.t;
  }
}

// The clock of each 8-bit timer by its STCR bit (TMR0 bit 0, TMR1 bit 1)
// and TCR bits 0-2; the first tick falls at half a period.
TEST_F(H8Periph, EightBitTimerDividers) {
  struct row {
    int timer;
    u8 stcr, tcr;
    s64 d;  // 0: does not count
  } rows[] = {
      {0, 0x00, 0x00, 0},    {0, 0x00, 0x01, 8},  {0, 0x00, 0x02, 64},  {0, 0x00, 0x03, 1024}, {0, 0x01, 0x00, 0},
      {0, 0x01, 0x01, 2},    {0, 0x01, 0x02, 32}, {0, 0x01, 0x03, 256}, {1, 0x00, 0x01, 8},    {1, 0x00, 0x02, 64},
      {1, 0x00, 0x03, 1024}, {1, 0x02, 0x00, 0},  {1, 0x02, 0x01, 2},   {1, 0x02, 0x02, 128},  {1, 0x02, 0x03, 2048},
      {0, 0x02, 0x01, 8},    {1, 0x01, 0x02, 64},  // the other timer's bit does not count
      {0, 0x01, 0x05, 0},    {1, 0x02, 0x07, 0},   // external clock: not counted
  };
  for (const row& r : rows) {
    make(H8P_3334);
    wr(0xC3, r.stcr);
    wr(r.timer ? 0xD0 : 0xC8, r.tcr);
    const h8_tmr& t = p.tmr[r.timer];
    if (r.d == 0) {
      at(3 * 2048);
      EXPECT_EQ(t.tcnt, 0) << r.timer << " " << int(r.stcr) << " " << int(r.tcr);
      continue;
    }
    at(r.d / 2 - 1);
    EXPECT_EQ(t.tcnt, 0) << r.timer << " " << int(r.stcr) << " " << int(r.tcr);
    at(r.d / 2);
    EXPECT_EQ(t.tcnt, 1) << r.timer << " " << int(r.stcr) << " " << int(r.tcr);
    at(r.d / 2 + r.d);
    EXPECT_EQ(t.tcnt, 2) << r.timer << " " << int(r.stcr) << " " << int(r.tcr);
  }
}

TEST_F(H8Periph, EightBitTimerCompareMatchInterrupt) {
  make(H8P_3334);
  // The I/O board's tick: compare match A interrupt, cleared on match,
  // clock / 1024, TCORA 0x78: every 121 x 1024 states.
  wr(0xC8, 0x4B);
  wr(0xCA, 0x78);
  const s64 first = 121 * 1024 - 512;
  EXPECT_EQ(h8p_next_event(&p), 4096);
  at(first - 4096);
  EXPECT_EQ(h8p_next_event(&p), 4096);
  at(first - 100);
  EXPECT_EQ(h8p_next_event(&p), 100);
  at(first - 1);
  int ui;
  EXPECT_EQ(h8p_irq(&p, &ui), -1);
  at(first);
  EXPECT_EQ(p.tmr[0].tcsr & 0x40, 0x40);
  EXPECT_EQ(h8p_irq(&p, &ui), 19);
  cpu.ccr = CCR_I;
  EXPECT_EQ(h8p_irq(&p, &ui), -1);
  cpu.ccr = 0;
  // Reading and writing 0 clears the flag; flags cannot be set by writing.
  wr(0xC9, 0xE0);
  EXPECT_EQ(p.tmr[0].tcsr & 0xE0, 0x40);
  wr(0xC9, 0x00);
  EXPECT_EQ(h8p_irq(&p, &ui), -1);
  at(first + 121 * 1024);
  EXPECT_EQ(h8p_irq(&p, &ui), 19);
}

TEST_F(H8Periph, FreeRunningCounter) {
  make(H8P_3334);
  wr(0x96, 0x02);  // clock / 32
  at(32 * 0x30 - 1);
  EXPECT_EQ(rd(0x93), 0x2F);
  at(32 * 0x30);
  EXPECT_EQ(rd(0x93), 0x30);
  h8p_write_word(&p, 0xFF92, 0xFFFF);
  at(32 * 0x30 + 32);
  EXPECT_EQ(p.frc, 0);
  EXPECT_EQ(p.frt_tcsr & 2, 2);
  // The flag is set when the counter passes 0xFFFF, not when it reaches it.
  wr(0x91, 0x00);
  EXPECT_EQ(p.frt_tcsr & 2, 0);
  h8p_write_word(&p, 0xFF92, 0xFFFE);
  at(32 * 0x30 + 64);
  EXPECT_EQ(p.frc, 0xFFFF);
  EXPECT_EQ(p.frt_tcsr & 2, 0) << "no overflow at 0xFFFF";
  at(32 * 0x30 + 96);
  EXPECT_EQ(p.frc, 0);
  EXPECT_EQ(p.frt_tcsr & 2, 2);
  // Also within one longer step: 0xFFF0 and 0x20 counts.
  wr(0x91, 0x00);
  h8p_write_word(&p, 0xFF92, 0xFFF0);
  at(32 * 0x30 + 96 + 32 * 0x1F);
  EXPECT_EQ(p.frc, 0x000F);
  EXPECT_EQ(p.frt_tcsr & 2, 2);
  wr(0x91, 0x00);
  h8p_write_word(&p, 0xFF92, 0xFFE0);
  at(32 * 0x30 + 96 + 32 * 0x3E);
  EXPECT_EQ(p.frc, 0xFFFF);
  EXPECT_EQ(p.frt_tcsr & 2, 0);
}

// The free-running counter's clock by TCR bits 0-1: states / 2, / 8, / 32,
// and none for the external clock (3); counts fall on whole periods.
TEST_F(H8Periph, FreeRunningCounterDividers) {
  const struct {
    u8 tcr;
    s64 d;                                                              // 0: does not count
  } rows[] = {{0x00, 2}, {0x01, 8}, {0x02, 32}, {0x03, 0}, {0xFD, 8}};  // only bits 0-1 pick
  for (const auto& r : rows) {
    make(H8P_3334);
    wr(0x96, r.tcr);
    if (r.d == 0) {
      at(1000);
      EXPECT_EQ(p.frc, 0) << int(r.tcr);
      continue;
    }
    at(r.d - 1);
    EXPECT_EQ(p.frc, 0) << int(r.tcr);
    at(r.d);
    EXPECT_EQ(p.frc, 1) << int(r.tcr);
    at(5 * r.d + r.d - 1);
    EXPECT_EQ(p.frc, 5) << int(r.tcr);
  }
}

// Asynchronous channel of the I/O board at 115,200 bit/s: 128 states a bit.
class H8Serial : public H8Periph {
 protected:
  void SetUp() override {
    make(H8P_3334);
    wr(0xD8, 0x00);
    wr(0xD9, 3);
    wr(0xDA, 0x70);
  }
  void send(u8 b) {
    wr(0xDB, b);
    const u8 ssr = rd(0xDC);
    wr(0xDC, u8(ssr & 0x7F));
  }
};

TEST_F(H8Serial, BackToBackBytes) {
  at(5);
  send(0x11);
  EXPECT_EQ(p.sci[0].ssr & 0x80, 0x80) << "the byte went straight to the shift register";
  send(0x22);
  EXPECT_EQ(p.sci[0].ssr & 0x80, 0) << "the second waits in TDR";
  const s64 start = 8;  // moved to the next sampling period (bit time / 16)
  at(start + 9 * 128 - 1);
  EXPECT_TRUE(tx_log.empty());
  EXPECT_EQ(h8p_next_event(&p), 1);
  at(start + 9 * 128);
  ASSERT_EQ(tx_log.size(), 1u);
  EXPECT_EQ(tx_log[0].byte, 0x11);
  EXPECT_EQ(tx_log[0].time, start + 9 * 128 + 64) << "the middle of the first stop bit";
  EXPECT_EQ(p.sci[0].ssr & 0x80, 0x80) << "TDR taken at the start of the stop bit";
  at(start + 30 * 128);
  ASSERT_EQ(tx_log.size(), 2u);
  EXPECT_EQ(tx_log[1].byte, 0x22);
  EXPECT_EQ(tx_log[1].time, tx_log[0].time + 10 * 128) << "started right at the end of the first frame";
  EXPECT_EQ(p.sci[0].ssr & 0x04, 0x04) << "TEND once idle";
}

TEST_F(H8Serial, ReceiveFlagsAndOverrun) {
  h8p_sci_receive(&p, 0, 0x5A, 100);
  h8p_sci_receive(&p, 0, 0x5B, 200);
  EXPECT_EQ(h8p_next_event(&p), 100);
  at(150);
  EXPECT_EQ(p.sci[0].rdr, 0x5A);
  EXPECT_EQ(p.sci[0].ssr & 0x40, 0x40);
  int ui;
  EXPECT_EQ(h8p_irq(&p, &ui), 28) << "RXI";
  wr(0xDC, 0x84);  // RDRF never read as 1: it stays
  EXPECT_EQ(p.sci[0].ssr & 0x40, 0x40);
  at(250);
  EXPECT_EQ(p.sci[0].rdr, 0x5A) << "the second byte is lost";
  EXPECT_EQ(p.sci[0].ssr & 0x20, 0x20);
  EXPECT_EQ(h8p_irq(&p, &ui), 27) << "ERI before RXI";
  const u8 ssr = rd(0xDC);
  wr(0xDC, u8(ssr & ~0x78));
  EXPECT_EQ(p.sci[0].ssr & 0x78, 0);
  EXPECT_EQ(p.sci[0].ssr & 0x84, 0x84) << "TDRE and TEND kept";
}

// TDRE is cleared only by a write after a read that saw it set; bit 0
// (MPBT) takes the written bit either way.
TEST_F(H8Serial, TdreNeedsItsReadAndMpbtTakesTheWrite) {
  at(5);
  wr(0xDB, 0x42);
  wr(0xDC, 0x01);  // no read before
  EXPECT_EQ(p.sci[0].ssr & 0x80, 0x80);
  EXPECT_EQ(p.sci[0].ssr & 0x01, 0x01);
  at(2000);
  EXPECT_TRUE(tx_log.empty()) << "nothing was sent";
  const u8 ssr = rd(0xDC);
  wr(0xDC, u8(ssr & 0x7E));
  EXPECT_EQ(p.sci[0].ssr & 0x81, 0x80) << "sent at once: TDRE set again by the start";
  at(4000);
  ASSERT_EQ(tx_log.size(), 1u);
  EXPECT_EQ(tx_log[0].byte, 0x42);
}

// The receive queue is a ring of 256: bytes that pass its end come out in
// their order.
TEST_F(H8Serial, QueueWrapsInOrder) {
  wr(0xDA, 0x50);  // receiver with its interrupt, transmitter off
  std::vector<u8> got;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) h8p_sci_receive(&p, 0, u8(round * 200 + i), p.time + 10 + 10 * i);
    for (int i = 0; i < 200; ++i) {
      at(p.time + 10);
      const u8 ssr = rd(0xDC);
      if (ssr & 0x40) {
        got.push_back(rd(0xDD));
        wr(0xDC, u8(ssr & ~0x40));
      }
    }
  }
  ASSERT_EQ(got.size(), 600u);
  for (int i = 0; i < 600; ++i) EXPECT_EQ(got[size_t(i)], u8(i)) << i;
}

TEST_F(H8Serial, QueueKeepsAtMost256) {
  for (int i = 0; i < 300; ++i) h8p_sci_receive(&p, 0, u8(i), 1000 + i);
  EXPECT_EQ(p.sci[0].rx_count, 256u);
  wr(0xDA, 0x00);  // receiver off: due bytes are dropped
  at(5000);
  EXPECT_EQ(p.sci[0].rx_count, 0u);
  EXPECT_EQ(p.sci[0].ssr & 0x40, 0);
}

// The frame by SMR: 7 data bits one bit less, parity and a second stop bit
// one more each, CKS multiplying the bit time by 4; the byte goes out in the
// middle of the first stop bit, TEND comes at the end of the frame. With
// CKE1 the external bit time (0: 147 states) is used.
TEST_F(H8Periph, SerialFrameLengths) {
  const struct {
    u8 smr, scr;
    s64 tx, tend;  // the frame starts at the first sampling point after 5
    u32 ext = 0;
  } rows[] = {
      {0x00, 0x70, 8 + 9 * 128 + 64, 8 + 10 * 128},         {0x40, 0x70, 8 + 8 * 128 + 64, 8 + 9 * 128},
      {0x20, 0x70, 8 + 10 * 128 + 64, 8 + 11 * 128},        {0x08, 0x70, 8 + 9 * 128 + 64, 8 + 11 * 128},
      {0x01, 0x70, 32 + 9 * 512 + 256, 32 + 10 * 512},      {0x00, 0x72, 9 + 9 * 147 + 73, 9 + 10 * 147},
      {0x00, 0x72, 12 + 9 * 200 + 100, 12 + 10 * 200, 200},  // an external bit time of 200
  };
  for (const auto& r : rows) {
    make(H8P_3334);
    p.sci[0].ext_bit_time = r.ext;
    wr(0xD8, r.smr);
    wr(0xD9, 3);
    wr(0xDA, r.scr);
    at(5);
    wr(0xDB, 0x3C);
    wr(0xDC, u8(rd(0xDC) & 0x7F));
    at(r.tend - 1);
    ASSERT_EQ(tx_log.size(), 1u) << int(r.smr);
    EXPECT_EQ(tx_log[0].time, r.tx) << int(r.smr);
    EXPECT_EQ(p.sci[0].ssr & 0x04, 0) << int(r.smr);
    at(r.tend);
    EXPECT_EQ(p.sci[0].ssr & 0x04, 0x04) << int(r.smr) << " TEND at the end of the frame";
  }
}

TEST_F(H8Periph, ClockedReceiveOnly) {
  make(H8P_3002);
  wr(0xB8, 0x80);  // SCI1 clocked, BRR after reset 0xFF: bit time 256 x 4
  wr(0xBA, 0x10);  // receiver only: a reception starts
  ASSERT_TRUE(p.sci[1].rx_clocked);
  const s64 end = p.sci[1].rx_end;
  EXPECT_EQ(end, 8 * 1024);
  at(end);
  EXPECT_EQ(p.sci[1].rdr, 0xA0);
  EXPECT_EQ(p.sci[1].ssr & 0x40, 0x40);
  const u8 ssr = rd(0xBC);
  wr(0xBC, u8(ssr & ~0x40));  // the write starts the next byte
  ASSERT_TRUE(p.sci[1].rx_clocked);
  at(p.sci[1].rx_end);
  EXPECT_EQ(p.sci[1].rdr, 0xA1);
  wr(0xBA, 0x00);
  EXPECT_FALSE(p.sci[1].rx_clocked);
}

TEST_F(H8Periph, AnalogConversion) {
  make(H8P_3002);
  p.adc_in = on_adc;
  wr(0xE8, 0x80);
  EXPECT_EQ(p.adcsr & 0x80, 0) << "ADF cannot be set by a write";
  wr(0xE8, 0x22);  // single mode, channel 2, start; slow clock
  at(100);
  wr(0xE8, 0x22);  // ADST already set: no restart
  at(265);
  EXPECT_EQ(p.adcsr & 0x80, 0);
  at(266);
  EXPECT_EQ(p.adcsr & 0xA0, 0x80) << "ADF set, ADST cleared";
  EXPECT_EQ(rd(0xE4), u8(0x222 >> 2));
  EXPECT_EQ(rd(0xE5), u8((0x222 << 6) & 0xC0));
  EXPECT_EQ(p.ad_result[2], 0x222) << "the input's 10 bits only";
  wr(0xE8, 0x80);
  EXPECT_EQ(p.adcsr & 0x80, 0x80);
  wr(0xE8, 0x00);
  EXPECT_EQ(p.adcsr & 0x80, 0);
  // Scan mode over channels 4-5 repeats every 134 states with the fast clock.
  at(1000);
  wr(0xE8, 0x3D);
  at(1000 + 134);
  EXPECT_EQ(p.ad_result[0], (0x1000 + 4 * 0x111) & 0x3FF);
  EXPECT_EQ(p.ad_result[1], (0x1000 + 5 * 0x111) & 0x3FF);
  EXPECT_EQ(p.adcsr & 0x20, 0x20);
  EXPECT_EQ(p.ad_end, 1000 + 2 * 134);
}

// A scan keeps its grid of conversion ends across a catch-up that passes
// several of them and stops between two: each due conversion reads its
// inputs, and the next end stays a whole number of periods from the start.
int adc_reads;
u16 on_adc_counted(void*, int ch) {
  ++adc_reads;
  return u16(0x100 + ch);
}

TEST_F(H8Periph, AnalogScanKeepsItsGridAcrossACatchUp) {
  make(H8P_3002);
  p.adc_in = on_adc_counted;
  adc_reads = 0;
  at(1000);
  wr(0xE8, 0x39);  // scan channels 0-1, fast clock: ends at 1134, 1268, ...
  at(1000 + 3 * 134 + 50);
  EXPECT_EQ(adc_reads, 6) << "three scans of two channels";
  EXPECT_EQ(p.ad_end, 1000 + 4 * 134);
  at(1000 + 4 * 134 - 1);
  EXPECT_EQ(adc_reads, 6);
  at(1000 + 4 * 134);
  EXPECT_EQ(adc_reads, 8);
  EXPECT_EQ(p.ad_end, 1000 + 5 * 134);
}

// A catch-up over more conversions than one sync runs still lands the next
// end on the scan's grid (the skipped scans would have read the inputs of
// now, which the last one read).
TEST_F(H8Periph, AnalogScanKeepsItsGridAcrossALongGap) {
  make(H8P_3002);
  p.adc_in = on_adc_counted;
  at(1000);
  wr(0xE8, 0x39);
  at(1000 + 100 * 134 + 50);
  EXPECT_EQ(p.ad_end, 1000 + 101 * 134);
  EXPECT_EQ(p.ad_result[0], 0x100);
  EXPECT_EQ(p.ad_result[1], 0x101);
  at(1000 + 101 * 134);
  EXPECT_EQ(p.ad_end, 1000 + 102 * 134);
}

TEST_F(H8Periph, AnalogTriggerInput) {
  make(H8P_3002);
  p.adc_in = on_adc;
  at(10);
  h8p_adtrg(&p, 0);  // falling edge without TRGE: nothing
  EXPECT_EQ(p.adcsr & 0x20, 0);
  h8p_adtrg(&p, 1);
  wr(0xE9, 0x80);    // TRGE
  h8p_adtrg(&p, 1);  // no change
  EXPECT_EQ(p.adcsr & 0x20, 0);
  h8p_adtrg(&p, 0);
  EXPECT_EQ(p.adcsr & 0x20, 0x20);
  EXPECT_EQ(p.ad_end, 10 + 266);
}

TEST_F(H8Periph, InterruptPriorityWithoutUe) {
  make(H8P_3002);
  wr(0xF2, 0x03);  // UE clear
  wr(0xF5, 0x03);  // IRQ0 and IRQ1 enabled
  wr(0xF8, 0x40);  // IRQ1 has priority
  h8p_set_irq_pin(&p, 0, 1);
  h8p_set_irq_pin(&p, 1, 1);
  int ui = 0;
  cpu.ccr = 0;
  EXPECT_EQ(h8p_irq(&p, &ui), 13) << "priority first";
  EXPECT_EQ(ui, 1);
  cpu.ccr = CCR_I;
  EXPECT_EQ(h8p_irq(&p, &ui), 13) << "accepted while I is set and UI clear";
  EXPECT_EQ(ui, 1);
  cpu.ccr = CCR_I | CCR_UI;
  EXPECT_EQ(h8p_irq(&p, &ui), -1);
  wr(0xF8, 0x00);
  cpu.ccr = CCR_I;
  EXPECT_EQ(h8p_irq(&p, &ui), -1);
  cpu.ccr = 0;
  EXPECT_EQ(h8p_irq(&p, &ui), 12);
  EXPECT_EQ(ui, 0);
}

TEST_F(H8Periph, IrqPinsEdgeAndLevel) {
  make(H8P_3002);
  h8p_set_irq_pin(&p, 1, 1);
  EXPECT_EQ(p.isr & 2, 2) << "level: follows the pin";
  h8p_set_irq_pin(&p, 1, 0);
  EXPECT_EQ(p.isr & 2, 0);
  wr(0xF4, 0x02);  // IRQ1 on edges
  h8p_set_irq_pin(&p, 1, 1);
  EXPECT_EQ(p.isr & 2, 2);
  h8p_set_irq_pin(&p, 1, 0);
  EXPECT_EQ(p.isr & 2, 2) << "an edge stays until taken";
  h8p_irq_taken(&p, 13);
  EXPECT_EQ(p.isr & 2, 0);
  h8p_set_irq_pin(&p, 1, 1);
  h8p_set_irq_pin(&p, 1, 1);
  EXPECT_EQ(p.isr & 2, 2);
  (void)rd(0xF6);
  wr(0xF6, 0xFD);  // written 0 clears
  EXPECT_EQ(p.isr & 2, 0);
}

TEST_F(H8Periph, PortsWithFixedBits) {
  make(H8P_3334);
  // Reset drove every port with its pins high.
  ASSERT_EQ(port_log.size(), 9u);
  EXPECT_EQ(port_log[4].port, 5);
  EXPECT_EQ(port_log[4].pins, 0x07);  // bits 3-7 do not exist on port 5
  EXPECT_EQ(port_log[4].mask, 0x00);
  port_log.clear();
  wr(0xB5, 0x07);  // P4DDR
  ASSERT_EQ(port_log.size(), 1u);
  EXPECT_EQ(port_log[0].pins, 0xF8);
  EXPECT_EQ(port_log[0].mask, 0x07);
  wr(0xB7, 0x04);  // P4DR
  EXPECT_EQ(port_log[1].pins, 0xFC);
  pins_in = 0xEF;
  EXPECT_EQ(rd(0xB7), 0xEC) << "outputs from DR, inputs from the pins";
  EXPECT_EQ(rd(0xB5), 0xFF) << "DDR reads 1s";
  EXPECT_EQ(rd(0xBA) & 0xF8, 0xF8) << "fixed bits read 1";
}

// What the program reads back after writing 0x00 and after writing 0xFF:
// the bits each register forces on reads and the bits a write cannot set.
TEST_F(H8Periph, RegisterReadAndWriteMasks) {
  const struct {
    s32 kind;
    u32 low;
    u8 after0, afterFF;
  } rows[] = {
      {H8P_3002, 0x64, 0x80, 0xFF},  // TCR
      {H8P_3002, 0x65, 0x88, 0xFF},  // TIOR
      {H8P_3002, 0x66, 0xF8, 0xFF},  // TIER
      {H8P_3002, 0x67, 0xF8, 0xF8},  // TSR: flags are never set by a write
      {H8P_3002, 0x60, 0xE0, 0xFF},  // TSTR
      {H8P_3002, 0x61, 0xE0, 0xFF},  // TSNC
      {H8P_3002, 0x62, 0x80, 0xFF},  // TMDR
      {H8P_3002, 0x63, 0xC0, 0xFF},  // TFCR
      {H8P_3002, 0x90, 0xC0, 0xFF},  // TOER
      {H8P_3002, 0x91, 0xEC, 0xFF},  // TOCR
      {H8P_3002, 0xF4, 0xC0, 0xFF},  // ISCR
      {H8P_3002, 0xF5, 0xC0, 0xFF},  // IER
      {H8P_3002, 0xF6, 0xC0, 0xC0},  // ISR
      {H8P_3002, 0xF8, 0x00, 0xFF},  // IPRA
      {H8P_3002, 0xF9, 0x10, 0xFE},  // IPRB: bit 0 is not written
      {H8P_3002, 0xF2, 0x00, 0xFF},  // SYSCR
      {H8P_3002, 0xC5, 0xFF, 0xFF},  // a DDR
      {H8P_3002, 0xA8, 0x18, 0x18},  // WDT TCSR: byte writes miss it
      {H8P_3002, 0xE9, 0x00, 0x80},  // ADCR: TRGE only
      {H8P_3002, 0xE0, 0x00, 0x00},  // ADDRA: the result, not the write
      {H8P_3002, 0x1C, 0x00, 0xFF},  // not modelled: the raw byte
      {H8P_3334, 0x90, 0x01, 0xFF},  // FRT TIER
      {H8P_3334, 0x91, 0x00, 0x01},  // FRT TCSR: flags only cleared
      {H8P_3334, 0xC9, 0x10, 0x1F},  // TMR0 TCSR
      {H8P_3334, 0xD1, 0x10, 0x1F},  // TMR1 TCSR
      {H8P_3334, 0xCA, 0x00, 0xFF},  // TCORA
      {H8P_3334, 0xC3, 0x00, 0xFF},  // STCR
      {H8P_3334, 0xC6, 0x00, 0xFF},  // ISCR: stored whole on this kind
      {H8P_3334, 0xC7, 0x00, 0xFF},  // IER
      {H8P_3334, 0xA8, 0x10, 0x10},  // WDT TCSR
      {H8P_3334, 0xB0, 0xFF, 0xFF},  // P1DDR
  };
  for (const auto& r : rows) {
    make(r.kind);
    wr(r.low, 0x00);
    EXPECT_EQ(rd(r.low), r.after0) << r.kind << " " << std::hex << r.low;
    wr(r.low, 0xFF);
    EXPECT_EQ(rd(r.low), r.afterFF) << r.kind << " " << std::hex << r.low;
  }
  make(H8P_3002);
  EXPECT_EQ(h8p_owns(&p, 0xFFFF1B), 0);
  EXPECT_EQ(h8p_owns(&p, 0xFFFF1C), 1);
  EXPECT_EQ(rd(0xF2), 0x0B) << "SYSCR after reset";
  EXPECT_EQ(rd(0x6C), 0xFF) << "GRB after reset";
  EXPECT_EQ(rd(0xB1), 0xFF) << "BRR after reset";
  EXPECT_EQ(rd(0xB4), 0x84) << "SSR after reset";
  make(H8P_3334);
  EXPECT_EQ(h8p_owns(&p, 0xFF7F), 0);
  EXPECT_EQ(h8p_owns(&p, 0xFF80), 1);
  EXPECT_EQ(rd(0xC4), 0x09) << "SYSCR after reset";
  EXPECT_EQ(rd(0xD3), 0xFF) << "TMR1 TCORB after reset";
}

// Each channel at its own registers and TSTR bit, by the divider of TCR
// bits 0-1; an external clock (TCR bit 2) does not count.
TEST_F(H8Periph, ItuChannelsAndDividers) {
  const u32 base[5] = {0x64, 0x6E, 0x78, 0x82, 0x92};
  const struct {
    int ch;
    u8 tcr;
    s64 d;  // 0: does not count
  } rows[] = {{0, 0x00, 1}, {1, 0x01, 2}, {2, 0x02, 4}, {3, 0x03, 8}, {4, 0x00, 1}, {1, 0x04, 0}, {4, 0x07, 0}};
  for (const auto& r : rows) {
    make(H8P_3002);
    wr(base[r.ch], r.tcr);
    wr(0x60, u8(1 << r.ch));
    if (r.d == 0) {
      at(100);
      EXPECT_EQ(p.itu[r.ch].tcnt, 0) << r.ch;
      continue;
    }
    at(5 * r.d - 1);
    EXPECT_EQ(p.itu[r.ch].tcnt, 4) << r.ch;
    at(5 * r.d);
    EXPECT_EQ(p.itu[r.ch].tcnt, 5) << r.ch;
    EXPECT_EQ(rd(base[r.ch] + 5), 5) << "TCNT low byte of channel " << r.ch;
    for (int other = 0; other < 5; ++other) {
      if (other != r.ch) {
        EXPECT_EQ(p.itu[other].tcnt, 0) << "channel " << other << " not started";
      }
    }
  }
  // Cleared by compare B (CCLR 2): GRB 9 gives a period of 10.
  make(H8P_3002);
  wr(0x64, 0x40);
  wr(0x6C, 0x00);
  wr(0x6D, 0x09);
  wr(0x60, 0x01);
  at(9);
  EXPECT_EQ(p.itu[0].tcnt, 9);
  EXPECT_EQ(p.itu[0].tsr & 3, 0);
  at(10);
  EXPECT_EQ(p.itu[0].tcnt, 0);
  EXPECT_EQ(p.itu[0].tsr & 3, 2) << "IMFB only";
}

// How far the CPU may run: only the enabled events of a running channel
// count, 4,096 at most, and an event due now still gives 1.
TEST_F(H8Periph, NextEventOfTheItuAndTheQueue) {
  const struct {
    u8 tier;
    s32 next;
  } rows[] = {{0x04, 256}, {0x01, 129}, {0x02, 17}, {0x07, 17}, {0x05, 129}, {0x00, 4096}};
  for (const auto& r : rows) {
    make(H8P_3002);
    wr(0x64, 0x00);
    wr(0x68, 0xFF);  // TCNT 0xFF00
    wr(0x69, 0x00);
    wr(0x6A, 0xFF);  // GRA 0xFF80
    wr(0x6B, 0x80);
    wr(0x6C, 0xFF);  // GRB 0xFF10
    wr(0x6D, 0x10);
    wr(0x66, r.tier);
    wr(0x60, 0x01);
    EXPECT_EQ(h8p_next_event(&p), r.next) << int(r.tier);
  }
  const struct {
    s64 arrival;
    s32 next;
  } queue[] = {{1000, 1}, {1001, 1}, {1002, 2}, {1300, 300}};
  for (const auto& q : queue) {
    make(H8P_3334);
    at(1000);
    h8p_sci_receive(&p, 1, 0x11, q.arrival);
    EXPECT_EQ(h8p_next_event(&p), q.next) << q.arrival;
  }
}

// The clocked receive and the conversion bound the run the same way: the
// states left to their end, 1 when due.
TEST_F(H8Periph, NextEventOfTheClockedReceiveAndTheConversion) {
  make(H8P_3002);
  wr(0xB8, 0x80);  // SCI1 clocked, BRR 0xFF: ends at 8 x 1024
  wr(0xBA, 0x10);
  for (s64 left : {100, 2, 1}) {
    at(8 * 1024 - left);
    EXPECT_EQ(h8p_next_event(&p), s32(left)) << "receive, " << left << " left";
  }
  make(H8P_3002);
  at(1000);
  wr(0xE8, 0x2A);  // single mode, channel 2, fast clock: ends at 1134
  for (s64 left : {100, 2, 1}) {
    at(1134 - left);
    EXPECT_EQ(h8p_next_event(&p), s32(left)) << "conversion, " << left << " left";
  }
}

// A clocked channel sending and receiving at once (TE and RE): each byte's
// receive ends with its transmission. At that time the data-done event goes
// first (the receive is not strictly earlier), then the receive completes
// before the frame-done event, so the next byte from TDR starts a receive
// of its own. The second byte, from TDR while busy, takes 9 bit times.
std::vector<int> exchange_log;  // bytes sent, -1 for a byte received
void on_sync_tx_logged(void*, int, u8 b) { exchange_log.push_back(b); }
u8 on_sync_rx_logged(void*, int) {
  exchange_log.push_back(-1);
  return 0x5A;
}

TEST_F(H8Periph, ClockedExchangeOrdersItsEventsAtTheFrameEnd) {
  make(H8P_3002);
  p.sync_tx = on_sync_tx_logged;
  p.sync_rx = on_sync_rx_logged;
  exchange_log.clear();
  wr(0xB8, 0x80);  // SCI1 clocked
  wr(0xB9, 3);     // 16 states a bit
  wr(0xBA, 0x30);  // TE and RE
  at(5);
  for (u8 b : {0x11, 0x22}) {
    wr(0xBB, b);
    wr(0xBC, u8(rd(0xBC) & 0x7F));
  }
  const s64 first = 8 + 8 * 16, second = first + 9 * 16;  // from the sampling point after 5
  at(first - 1);
  EXPECT_TRUE(exchange_log.empty());
  at(first);
  EXPECT_EQ(exchange_log, (std::vector<int>{0x11, -1}));
  EXPECT_EQ(p.sci[1].rdr, 0x5A);
  (void)rd(0xBC);
  wr(0xBC, u8(p.sci[1].ssr & ~0x40));  // RDRF read and cleared
  at(second - 1);
  EXPECT_EQ(exchange_log.size(), 2u);
  at(second);
  EXPECT_EQ(exchange_log, (std::vector<int>{0x11, -1, 0x22, -1}));
  EXPECT_EQ(p.sci[1].ssr & 0x64, 0x44) << "RDRF and TEND, no overrun";
  at(second + 1000);
  EXPECT_EQ(exchange_log.size(), 4u);
}

// Compare B clears with CCLR 2; the wrap with TCORA 0xFF sets OVF and CMFA.
TEST_F(H8Periph, EightBitTimerClearOnBAndWrap) {
  make(H8P_3334);
  wr(0xC8, 0x11);  // clock / 8, cleared on compare B
  wr(0xCB, 0x04);
  at(35);  // ticks at 4, 12, 20, 28
  EXPECT_EQ(p.tmr[0].tcnt, 4);
  EXPECT_EQ(p.tmr[0].tcsr & 0xE0, 0);
  at(36);
  EXPECT_EQ(p.tmr[0].tcnt, 0);
  EXPECT_EQ(p.tmr[0].tcsr & 0xE0, 0x80) << "CMFB only";
  make(H8P_3334);
  wr(0xD0, 0x01);  // TMR1, clock / 8, no clearing; TCORA 0xFF
  wr(0xD3, 0x00);  // TCORB 0: matched at the first count
  at(8 * 256 - 5);
  EXPECT_EQ(p.tmr[1].tcnt, 0xFF);
  EXPECT_EQ(p.tmr[1].tcsr & 0x60, 0);
  at(8 * 256 - 4);
  EXPECT_EQ(p.tmr[1].tcnt, 0);
  EXPECT_EQ(p.tmr[1].tcsr & 0x60, 0x60) << "OVF and CMFA at the wrap";
}

// The 8-bit timer likewise: started above its clearing register, it wraps
// and then counts periods of that register + 1 (517 = 30 x 17 + 7).
TEST_F(H8Periph, EightBitTimerLongStretchFromAboveTheClearingRegister) {
  const struct {
    u8 tcr;  // clock / 8, cleared on compare A or B
    u32 reg;
  } rows[] = {{0x09, 0xCA}, {0x11, 0xCB}};
  for (const auto& r : rows) {
    make(H8P_3334);
    wr(0xC8, r.tcr);
    wr(r.reg, 0x10);
    wr(0xCC, 0xF0);            // TCNT
    at(8 * (0x10 + 517) - 4);  // in one step
    EXPECT_EQ(p.tmr[0].tcnt, 7) << int(r.tcr);
    EXPECT_EQ(p.tmr[0].tcsr & 0x20, 0x20) << int(r.tcr) << ": the wrap";
  }
}

// The vector of each request source, one source at a time.
TEST_F(H8Periph, VectorOfEachSource) {
  using set_fn = void (*)(h8_periph&);
  const struct {
    s32 kind;
    set_fn set;
    int vector;
  } rows[] = {
      {H8P_3002, [](h8_periph& q) { q.ier = q.isr = 0x20; }, 17},
      {H8P_3002, [](h8_periph& q) { q.itu[0].tier = q.itu[0].tsr = 2; }, 25},
      {H8P_3002, [](h8_periph& q) { q.itu[2].tier = q.itu[2].tsr = 1; }, 32},
      {H8P_3002, [](h8_periph& q) { q.itu[4].tier = q.itu[4].tsr = 4; }, 42},
      {H8P_3002, [](h8_periph& q) { q.sci[0].ssr = 0x10, q.sci[0].scr = 0x40; }, 52},
      {H8P_3002, [](h8_periph& q) { q.sci[0].ssr = 0x40, q.sci[0].scr = 0x40; }, 53},
      {H8P_3002, [](h8_periph& q) { q.sci[1].ssr = 0x80, q.sci[1].scr = 0x80; }, 58},
      {H8P_3002, [](h8_periph& q) { q.sci[1].ssr = 0x04, q.sci[1].scr = 0x04; }, 59},
      {H8P_3002, [](h8_periph& q) { q.adcsr = 0xC0; }, 60},
      {H8P_3002, [](h8_periph& q) { q.adcsr = 0x80; }, -1},  // ADF without ADIE
      {H8P_3334, [](h8_periph& q) { q.ier = q.isr = 0x80; }, 11},
      {H8P_3334, [](h8_periph& q) { q.tmr[0].tcr = q.tmr[0].tcsr = 0x80; }, 20},
      {H8P_3334, [](h8_periph& q) { q.tmr[0].tcr = q.tmr[0].tcsr = 0x20; }, 21},
      {H8P_3334, [](h8_periph& q) { q.tmr[1].tcr = q.tmr[1].tcsr = 0x40; }, 22},
      {H8P_3334, [](h8_periph& q) { q.tmr[1].tcr = q.tmr[1].tcsr = 0x20; }, 24},
      {H8P_3334, [](h8_periph& q) { q.tmr[1].tcr = 0x40, q.tmr[1].tcsr = 0x80; }, -1},
      {H8P_3334, [](h8_periph& q) { q.sci[0].ssr = 0x80, q.sci[0].scr = 0x80; }, 29},
      {H8P_3334, [](h8_periph& q) { q.sci[1].ssr = 0x08, q.sci[1].scr = 0x40; }, 31},
      {H8P_3334, [](h8_periph& q) { q.sci[1].ssr = 0x04, q.sci[1].scr = 0x04; }, 34},
      {H8P_3334, [](h8_periph& q) { q.adcsr = 0xC0; }, 35},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    make(rows[i].kind);
    for (h8_sci& c : p.sci) c.ssr = 0;  // no TDRE/TEND requests from the reset state
    rows[i].set(p);
    int ui = 0;
    cpu.ccr = 0;
    EXPECT_EQ(h8p_irq(&p, &ui), rows[i].vector) << "row " << i;
  }
}

// Without UE the priority bits pick the sources that go through while I is
// set: each bit names its own sources and no other's.
TEST_F(H8Periph, PriorityBitsOfEachSource) {
  using set_fn = void (*)(h8_periph&);
  const struct {
    u32 reg;  // IPRA 0xF8 or IPRB 0xF9
    u8 bit;
    set_fn set;
    int vector;
  } rows[] = {
      {0xF8, 0x80, [](h8_periph& q) { q.ier = q.isr = 0x01; }, 12},
      {0xF8, 0x40, [](h8_periph& q) { q.ier = q.isr = 0x02; }, 13},
      {0xF8, 0x20, [](h8_periph& q) { q.ier = q.isr = 0x04; }, 14},
      {0xF8, 0x20, [](h8_periph& q) { q.ier = q.isr = 0x08; }, 15},
      {0xF8, 0x10, [](h8_periph& q) { q.ier = q.isr = 0x10; }, 16},
      {0xF8, 0x10, [](h8_periph& q) { q.ier = q.isr = 0x20; }, 17},
      {0xF8, 0x04, [](h8_periph& q) { q.itu[0].tier = q.itu[0].tsr = 1; }, 24},
      {0xF8, 0x04, [](h8_periph& q) { q.itu[0].tier = q.itu[0].tsr = 4; }, 26},
      {0xF8, 0x02, [](h8_periph& q) { q.itu[1].tier = q.itu[1].tsr = 1; }, 28},
      {0xF8, 0x02, [](h8_periph& q) { q.itu[1].tier = q.itu[1].tsr = 4; }, 30},
      {0xF8, 0x01, [](h8_periph& q) { q.itu[2].tier = q.itu[2].tsr = 1; }, 32},
      {0xF8, 0x01, [](h8_periph& q) { q.itu[2].tier = q.itu[2].tsr = 2; }, 33},
      {0xF8, 0x01, [](h8_periph& q) { q.itu[2].tier = q.itu[2].tsr = 4; }, 34},
      {0xF9, 0x80, [](h8_periph& q) { q.itu[3].tier = q.itu[3].tsr = 1; }, 36},
      {0xF9, 0x80, [](h8_periph& q) { q.itu[3].tier = q.itu[3].tsr = 4; }, 38},
      {0xF9, 0x40, [](h8_periph& q) { q.itu[4].tier = q.itu[4].tsr = 1; }, 40},
      {0xF9, 0x40, [](h8_periph& q) { q.itu[4].tier = q.itu[4].tsr = 4; }, 42},
      {0xF9, 0x08, [](h8_periph& q) { q.sci[0].ssr = 0x20, q.sci[0].scr = 0x40; }, 52},
      {0xF9, 0x08, [](h8_periph& q) { q.sci[0].ssr = 0x40, q.sci[0].scr = 0x40; }, 53},
      {0xF9, 0x08, [](h8_periph& q) { q.sci[0].ssr = 0x04, q.sci[0].scr = 0x04; }, 55},
      {0xF9, 0x04, [](h8_periph& q) { q.sci[1].ssr = 0x20, q.sci[1].scr = 0x40; }, 56},
      {0xF9, 0x04, [](h8_periph& q) { q.sci[1].ssr = 0x40, q.sci[1].scr = 0x40; }, 57},
      {0xF9, 0x04, [](h8_periph& q) { q.sci[1].ssr = 0x04, q.sci[1].scr = 0x04; }, 59},
      {0xF9, 0x02, [](h8_periph& q) { q.adcsr = 0xC0; }, 60},
  };
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& r = rows[i];
    make(H8P_3002);
    wr(0xF2, 0x03);  // UE clear
    for (h8_sci& c : p.sci) c.ssr = 0;
    r.set(p);
    int ui = 0;
    cpu.ccr = CCR_I;
    wr(0xF8, r.reg == 0xF8 ? u8(~r.bit) : 0xFF);  // every other bit set
    wr(0xF9, r.reg == 0xF9 ? u8(~r.bit) : 0xFF);
    EXPECT_EQ(h8p_irq(&p, &ui), -1) << "row " << i;
    wr(r.reg, r.bit);
    EXPECT_EQ(h8p_irq(&p, &ui), r.vector) << "row " << i;
    EXPECT_EQ(ui, 1) << "row " << i;
  }
  // With UE set the I bit masks everything, priority or not.
  make(H8P_3002);
  wr(0xF5, 0x01);
  wr(0xF8, 0x80);
  h8p_set_irq_pin(&p, 0, 1);
  int ui = 0;
  cpu.ccr = CCR_I;
  EXPECT_EQ(h8p_irq(&p, &ui), -1);
  cpu.ccr = CCR_UI;
  EXPECT_EQ(h8p_irq(&p, &ui), 12) << "UI alone masks nothing with UE set";
  EXPECT_EQ(ui, 0);
}

TEST_F(H8Periph, WatchdogPasswordWords) {
  make(H8P_3334);
  h8p_write_word(&p, 0xFFA8, 0xA55E);
  EXPECT_EQ(p.wdt_tcsr, 0x5E);
  h8p_write_word(&p, 0xFFA8, 0x5A33);
  EXPECT_EQ(p.wdt_tcnt, 0x33);
  h8p_write(&p, 0xFFA8, 0x12);  // byte writes only reach the raw byte
  EXPECT_EQ(p.wdt_tcsr, 0x5E);
  EXPECT_EQ(p.raw[0xA8], 0x12);
  EXPECT_EQ(rd(0xA8), 0x5E | 0x10);
}

}  // namespace

// The run loop skips the catch-up until something is due and keeps the next
// event between changes; every change of what the next event is must reach it.
TEST_F(H8Periph, RunLoopSeesAClearOnACompareThatInterruptsNothing) {
  make(H8P_3002);
  wr(0x64, 0x20);  // channel 0: cleared on compare A, clock / 1
  wr(0x6A, 0x03);  // GRA = 999, no interrupt
  wr(0x6B, 0xE7);
  wr(0x6C, 0x01);  // GRB = 500, IMIEB
  wr(0x6D, 0xF4);
  wr(0x66, 0x02);
  wr(0x60, 0x01);
  EXPECT_EQ(loop_at(0), 501);
  EXPECT_EQ(loop_at(400), 101);
  EXPECT_EQ(vector(), -1);
  cpu.states = 450;
  EXPECT_EQ(rd(0x68) << 8 | rd(0x69), 450) << "a read of the counter brings it up to the clock";
  loop_at(501);
  EXPECT_EQ(vector(), 25) << "IMIB0 at the match";
  EXPECT_EQ(loop_at(1000), 501) << "cleared at 1,000 by compare A: the next match of B 501 states on";
  EXPECT_EQ(loop_at(1200), 301);
}

TEST_F(H8Periph, RunLoopSeesACompareRegisterWrittenWhileCounting) {
  make(H8P_3002);
  wr(0x6A, 0x03);  // GRA = 999, IMIEA, free running, clock / 1
  wr(0x6B, 0xE7);
  wr(0x66, 0x01);
  wr(0x60, 0x01);
  EXPECT_EQ(loop_at(0), 1000);
  EXPECT_EQ(loop_at(200), 800);
  cpu.states = 300;
  wr(0x6A, 0x01);  // GRA = 399
  wr(0x6B, 0x8F);
  EXPECT_EQ(loop_at(300), 100);
  EXPECT_EQ(loop_at(350), 50);
}

TEST_F(H8Periph, RunLoopSeesAByteQueuedWhileTheModelIsBehind) {
  make(H8P_3002);
  wr(0xB2, 0x50);  // SCI0: RE, RIE
  EXPECT_EQ(loop_at(100), 4096);
  h8p_sci_receive(&p, 0, 0x42, 300);
  EXPECT_EQ(loop_at(100), 200);
  EXPECT_EQ(loop_at(299), 1);
  EXPECT_EQ(vector(), -1);
  loop_at(300);
  EXPECT_EQ(vector(), 53) << "RXI0 once the byte is in";
  EXPECT_EQ(rd(0xB5), 0x42);
}

TEST_F(H8Periph, RunLoopSeesAConversionStartedByTheTriggerPin) {
  make(H8P_3002);
  wr(0xE9, 0x80);  // trigger enabled
  wr(0xE8, 0x40);  // ADIE, channel 0, slow clock: 266 states
  at(1000);
  EXPECT_EQ(loop_at(1000), 4096);
  h8p_adtrg(&p, 0);
  EXPECT_EQ(loop_at(1000), 266);
  EXPECT_EQ(loop_at(1265), 1);
  loop_at(1266);
  EXPECT_EQ(vector(), 60) << "ADI at the end of the conversion";
}

TEST_F(H8Periph, RunLoopSeesAnEightBitTimerClearedByACompareThatInterruptsNothing) {
  make(H8P_3334);
  wr(0xCA, 99);    // TCORA: clears, no interrupt
  wr(0xCB, 50);    // TCORB: CMIEB
  wr(0xC8, 0x89);  // CMIEB, cleared on compare A, clock / 8 (ticks at 4, 12, ...)
  EXPECT_EQ(loop_at(0), 404);
  EXPECT_EQ(loop_at(300), 104);
  loop_at(404);
  EXPECT_EQ(vector(), 20) << "CMIB0 at the match";
  EXPECT_EQ(loop_at(800), 404) << "cleared at tick 100 (state 796): the next match of B 51 ticks on";
}

// A byte queued with a time the clock has already passed is taken in once the
// clock moves on from the last catch-up, whether that catch-up did its work
// or found nothing due.
TEST_F(H8Periph, RunLoopTakesAByteFromThePastWhenTheClockMovesOn) {
  for (bool worked : {true, false}) {
    make(H8P_3002);
    wr(0xB2, 0x50);  // SCI0: RE, RIE
    if (worked)
      at(100);
    else
      EXPECT_EQ(loop_at(100), 4096);
    h8p_sci_receive(&p, 0, 0x42, 50);
    EXPECT_EQ(loop_at(100), 1) << worked;
    EXPECT_EQ(vector(), -1) << worked;
    loop_at(101);
    EXPECT_EQ(vector(), 53) << worked;
  }
}
