// The 3D queue's calls on the demonstration set: in a game started after
// exactly seventeen coins the handlers' gate brings in objects whose
// scripts call the command queue library's chip-port routines, its model
// sum and its packet address (the scripts' short routine call, a0 = the
// object body). The chips' accesses are read from the run's I/O trace (one
// line per device access: "frame tag address size value pc ..."), the
// K3P7's register pairs from the log lines the chip writes for the pair of
// register 0 (VDL_UNKLOG), the rest from guest RAM at the run's end.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/testing/whole_run.h"
#include "guest/object_pool/record_layout.h"

namespace {

using namespace whole_test;
using object_record::OBJ_SCRIPT_CONT;
using object_record::OBJ_SCRIPT_PC;
using object_record::REC_BLOCK;

constexpr u32 kFrames = 2200;
constexpr u32 kTraceFrom = 2150;
constexpr u32 kBeforeRoad = 1200;  // a frame of the play before the gate counts the coins

constexpr u32 kK8w2High = 0x80003240u, kDmaSide = 0x800034FCu, kSetupWords = 0x8000357Cu, kHandshake = 0x80003520u;
constexpr u32 kModelSum = 0x80003258u, kPacketAddress = 0x800034D0u, kFrameCountById = 0x80034B58u;

struct access {
  u32 frame;
  std::string tag;
  u32 addr, size, value, pc;
};

std::vector<access> read_trace(const std::string& text) {
  std::vector<access> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    access a{};
    char tag[4] = {};
    if (std::sscanf(line.c_str(), "%u %3s %x %u %x pc %x", &a.frame, tag, &a.addr, &a.size, &a.value, &a.pc) == 6) {
      a.tag = tag;
      out.push_back(a);
    }
  }
  return out;
}

// The count, frame by frame, of the log lines "[UNK4] f<frame> <h> <w>".
std::map<u32, u32> register0_pairs(const std::string& log, u32 h, u32 w) {
  std::map<u32, u32> n;
  std::istringstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    u32 frame = 0, hh = 0, ww = 0;
    if (std::sscanf(line.c_str(), "[UNK4] f%u %x %x", &frame, &hh, &ww) == 3 && hh == h && ww == w) ++n[frame];
  }
  return n;
}

// The data ROM's halfword at `addr` (bank A: its even bytes in the high
// file, its odd bytes in the low one).
u32 data_rom_half(const whole_run& r, u32 addr) {
  const u32 offset = (addr & 0x0FFFFFFFu) - 0x08000000u;
  const std::string high = slurp(r.dir + "/extracted/data-a-high.bin"),
                    low = slurp(r.dir + "/extracted/data-a-low.bin");
  if (offset / 2 >= high.size() || offset / 2 >= low.size()) return 0;
  return u32(u8(high[offset / 2])) << 8 | u8(low[offset / 2]);
}

// The DIP switches of a run and the word the set-up words send after
// register 0's 0x4001: 0x3103 with bit 0x0008 set (the default word
// 0x00FF), 0x2000 with it clear; and the word it does not send.
struct dip_case {
  const char* env;
  u32 dip, second_word, other_word;
};
constexpr dip_case kDipCases[] = {{"", 0x00FFu, 0x3103u, 0x2000u}, {"VDL_DSW=F7 ", 0x00F7u, 0x2000u, 0x3103u}};

void check_run(const whole_run& r, const dip_case& c) {
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play

  // The chip ports' object (id 850) in every frame, one pass: the K8W2's
  // address high half := 0x0300; 0xA100000C := 1 (the pair's second write,
  // 0 to 0xA1000060, is the K3P7's own and goes untraced); the set-up words
  // read the DIP switches once (their writes to the K3P7 port go untraced);
  // the handshake reads the K4F6 flag register 0xA2000006, then the status
  // word, which reads 0x008E at once, so that it reads no more.
  const std::vector<access> trace = read_trace(slurp(r.dir + "/io.txt"));
  ASSERT_FALSE(trace.empty());
  std::map<u32, std::vector<access>> by_frame;
  for (const access& a : trace)
    if (a.pc == kK8w2High || a.pc == kDmaSide || a.pc == kSetupWords || a.pc == kHandshake)
      by_frame[a.frame].push_back(a);
  for (u32 f = kTraceFrom; f < kFrames; ++f) {
    const std::vector<access>& got = by_frame[f];
    ASSERT_EQ(got.size(), 5u) << f;
    const access want[5] = {{f, "W", 0xAC400004u, 2, 0x0300u, kK8w2High},
                            {f, "W", 0xA100000Cu, 4, 1u, kDmaSide},
                            {f, "Rc", 0xAD000002u, 2, c.dip, kSetupWords},
                            {f, "Rc", 0xA2000006u, 2, 0u, kHandshake},
                            {f, "Rc", 0xA2000000u, 2, 0x008Eu, kHandshake}};
    for (u32 k = 0; k < 5; ++k) {
      EXPECT_EQ(got[k].tag, want[k].tag) << f << " " << k;
      EXPECT_EQ(got[k].addr, want[k].addr) << f << " " << k;
      EXPECT_EQ(got[k].size, want[k].size) << f << " " << k;
      EXPECT_EQ(got[k].value, want[k].value) << f << " " << k;
      EXPECT_EQ(got[k].pc, want[k].pc) << f << " " << k;
    }
  }
  // The set-up words' first pair, register 0's 0x4001 and the word the
  // DIP switches choose, which the K3P7 logs: once a frame from the frame
  // start before the road, twice a frame with the chip ports' object; the
  // other word never.
  const std::map<u32, u32> pairs = register0_pairs(r.log, 0x4001, c.second_word);
  EXPECT_EQ(pairs.count(kBeforeRoad) ? pairs.at(kBeforeRoad) : 0u, 1u);
  for (u32 f = kTraceFrom; f < kFrames; ++f) EXPECT_EQ(pairs.count(f) ? pairs.at(f) : 0u, 2u) << f;
  EXPECT_TRUE(register0_pairs(r.log, 0x4001, c.other_word).empty());

  // The model sum's object (id 851), one pass: R1, R2 and R3 hold the word
  // of the second set-up parameter (high half) and the per-frame model sum
  // (low half) before, between and after two calls on its body's address
  // as the model number. Each call added the per-model value table's entry
  // at 0xA8018000 + 2 x the body's address (the set's value, at least
  // 0x8000, so the two wrap the sum past 65,535), kept to 16 bits.
  const u32 sum = live_record_of(r, kAnyHandler, 851);
  ASSERT_NE(sum, 0u);
  const u32 value = data_rom_half(r, 0xA8018000u + 2 * (sum + REC_BLOCK));
  ASSERT_GE(value, 0x8000u);
  const u32 r1 = script_register(r, sum, 1), r2 = script_register(r, sum, 2), r3 = script_register(r, sum, 3);
  EXPECT_EQ(r2 & 0xFFFFu, ((r1 & 0xFFFFu) + value) & 0xFFFFu);
  EXPECT_EQ(r3 & 0xFFFFu, ((r1 & 0xFFFFu) + 2 * value) & 0xFFFFu);
  EXPECT_EQ(r2 >> 16, r1 >> 16);
  EXPECT_EQ(r3 >> 16, r1 >> 16);
  // A neighbour record's entry is another value: the entry is the body's own.
  EXPECT_NE(data_rom_half(r, 0xA8018000u + 2 * (sum + REC_BLOCK + kPoolRecordSize)), value);

  // The packet address's object (id 852): the routine answers an address
  // (not 0), so the call took the script on to load the marker into R0 and
  // to the wait after it.
  const u32 address = live_record_of(r, kAnyHandler, 852);
  ASSERT_NE(address, 0u);
  EXPECT_EQ(script_register(r, address, 0), 0x3D0A5E77u);
  const u32 at = r.word(address + OBJ_SCRIPT_PC);
  EXPECT_EQ(r.word(at), 0xFFFF0002u);  // the wait: a branch to itself
  EXPECT_EQ(r.word(at - 12), kPacketAddress);

  // The frame count's objects (ids 853, 854): the count of track 0 of the
  // bank that the second bank table's entry of the body address's low half
  // names (the bank's first halfword n, the count at the bank + 2 n + 2).
  // A count other than 0 took the script on to load the marker and to the
  // wait; a count of 0 held it on the call. The two records lie next to
  // each other in the pool, whose odd records' entries the road's bank
  // setter (id 855) gives a counting bank and its even records' a bank
  // without frames: one of each.
  u32 held = 0, moved = 0;
  for (u16 id : {853, 854}) {
    const u32 rec = live_record_of(r, kAnyHandler, id);
    ASSERT_NE(rec, 0u) << id;
    const u32 bank = r.word(0x80152DD0u + 8 * ((rec + REC_BLOCK) & 0xFFFFu));
    ASSERT_NE(bank, 0u) << id;
    const s32 n = s16(r.half(bank));
    const s32 count = s16(r.half(bank + 2 * n + 2));
    const u32 pc = r.word(rec + OBJ_SCRIPT_PC);
    if (count != 0) {
      ++moved;
      EXPECT_EQ(script_register(r, rec, 0), 0x3D0A5E77u) << id;
      EXPECT_EQ(r.word(pc), 0xFFFF0002u) << id;
      EXPECT_EQ(r.word(pc - 12), kFrameCountById) << id;
    } else {
      ++held;
      EXPECT_NE(script_register(r, rec, 0), 0x3D0A5E77u) << id;
      EXPECT_EQ(r.word(pc + 4), kFrameCountById) << id;
      EXPECT_EQ(r.word(rec + OBJ_SCRIPT_CONT), pc + 8) << id;
    }
  }
  EXPECT_EQ(held, 1u);
  EXPECT_EQ(moved, 1u);

  for (u32 routine : {kK8w2High, kDmaSide, kSetupWords, kHandshake, kModelSum, kPacketAddress, kFrameCountById})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

TEST(WholeRenderCalls, SeventeenCoinsBringInTheCommandQueuesChipPortsModelSumAndPacketAddress) {
  for (const dip_case& c : kDipCases) {
    SCOPED_TRACE(c.dip);
    const std::string coins = gate_coins(17);
    const whole_run r =
        run_whole("render_calls", kFrames + 0.5,
                  std::string(c.env) + "VDL_UNKLOG=1 VDL_IOLOG=io.txt VDL_IOLOG_FROM=" + std::to_string(kTraceFrom) +
                      " VDL_PRESS=" + coins + pulls(900, 1000, 12));
    check_run(r, c);
  }
}

}  // namespace
