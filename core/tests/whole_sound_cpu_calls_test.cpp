// The sound-CPU road on the demonstration set: in a game started after
// exactly eleven coins the handlers' gate brings in objects whose scripts
// call the sound interface's routines that only a routine address of the
// program's data names (the scripts' routine-call commands, a0 = the object
// body). What each routine leaves is worked out from what it does with the
// body, the set's tables and the sound program's shared words.
#include <cstdlib>
#include <string>

#include "core/testing/whole_run.h"

namespace {

using namespace whole_test;

u8 byte(const whole_run& r, u32 addr) { return u8(r.word(addr) >> 24); }

TEST(WholeSoundCpuCalls, ElevenCoinsBringInTheCallsOfTheSoundInterface) {
  const std::string coins = gate_coins(11, 30);
  const whole_run r = run_whole("sound_cpu_calls", 2300, "VDL_PRESS=" + coins + pulls(900, 1000, 12));
  expect_clean(r);
  ASSERT_EQ(r.sword(kTopMode), 6);  // play
  const u32 chain = live_record_by_id(r, 660), block = live_record_by_id(r, 661), control = live_record_by_id(r, 662),
            controller = live_record_by_id(r, 666);
  ASSERT_NE(chain, 0u);
  ASSERT_NE(block, 0u);
  ASSERT_NE(control, 0u);
  ASSERT_NE(controller, 0u);
  const u32 body = 24, pc = body + 12, cont = body + 16, regs = body + 60;

  // The report chain. The string copy of an empty string copied one zero
  // byte to the body's first byte and answered the address of that zero
  // (the body, not 0); the digits with a count of 0 wrote nothing and
  // answered the body's address; the clock line answered the line buffer's
  // address. Each answer was non-zero, so the script went on to the clock
  // status test, which answers 0 while the clock status +0x3042 is not
  // 0x4933 (the clock runs): the script waits on that 8-byte call, its
  // continuation word the call's address + 8.
  EXPECT_EQ(byte(r, chain + body), 0u);
  const u32 at = r.word(chain + pc);
  EXPECT_EQ(r.word(at + 4), 0x8009D2DCu);
  EXPECT_EQ(r.word(chain + cont), at + 8);
  // The clock line in the line buffer 0x8033A630, made from the clock words
  // the chain copied right after it (R0 = +0x3030 and +0x3032, R1 = +0x3034
  // and +0x3036): the low byte of +0x3030 (the year), a slash, month, a
  // slash, day, a blank, the name the pointer 0x8023E75C + 4 x weekday
  // (the high byte of +0x3034, signed) points at, without its zero, a blank,
  // hour, a colon, minute, a colon, second and a zero: 19 bytes with a name
  // of n letters. Each byte is written as two digits, high digit first, from
  // the digit table 0x802C335C, which holds this set's "0123456789ABCDEF".
  // The board's clock keeps BCD bytes, so every digit is a decimal one. The
  // minute and the second may have moved on between the line and the copy;
  // the date, the weekday and the hour are compared whole.
  const char* digits = "0123456789ABCDEF";
  for (u32 d = 0; d < 16; ++d) ASSERT_EQ(byte(r, 0x802C335Cu + d), u8(digits[d])) << d;
  const u32 date = r.word(chain + regs), time = r.word(chain + regs + 4);
  const s32 weekday = s8(u8(time >> 24));
  ASSERT_GE(weekday, 1);  // the board counts 1 (Monday) to 7 (Sunday)
  ASSERT_LE(weekday, 7);
  const u32 name_at = r.word(0x8023E75Cu + 4 * u32(weekday));
  std::string name;
  for (u32 i = 0; i < 16 && byte(r, name_at + i); ++i) name += char(byte(r, name_at + i));
  // Weekday 7 takes the word after the seven names: the first error message.
  const char* names[8] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "NO ERROR"};
  EXPECT_EQ(name, names[weekday]);
  auto two = [&](u32 b) { return std::string{digits[(b >> 4) & 0xF], digits[b & 0xF]}; };
  const std::string front =
      two(date >> 16) + "/" + two(date >> 8) + "/" + two(date) + " " + name + " " + two(time >> 16) + ":";
  const u32 line = 0x8033A630u;
  std::string made;
  for (u32 i = 0; i < 19 + name.size(); ++i) made += char(byte(r, line + i));
  EXPECT_EQ(made.substr(0, front.size()), front);
  const std::string rest = made.substr(front.size());
  ASSERT_EQ(rest.size(), 6u);
  EXPECT_EQ(rest[2], ':');
  EXPECT_EQ(rest[5], '\0');
  for (u32 i : {0u, 1u, 3u, 4u}) EXPECT_TRUE(rest[i] >= '0' && rest[i] <= '9') << made;
  EXPECT_LE(rest[0], '5');
  EXPECT_LE(rest[3], '5');

  // The parameter block: the seven halfwords of caller 661's body (+0 to
  // +13: its flag word, its word +4, its key word and the upper half of its
  // command pointer) in +0x3050-+0x305C, as the controller read them four
  // frames after the strobes' callers ended; +0x305E holds the strobe
  // 0x3163 or, once the sound program has taken the block, 0.
  const u32 R0 = r.word(controller + regs), R1 = r.word(controller + regs + 4), R2 = r.word(controller + regs + 8),
            R3 = r.word(controller + regs + 12), R4 = r.word(controller + regs + 16),
            R5 = r.word(controller + regs + 20), R6 = r.word(controller + regs + 24);
  EXPECT_EQ(r.half(r.word(block + body + 8)), 661u);  // the key word's id
  EXPECT_EQ(R0, r.word(block + body));
  EXPECT_EQ(R1, r.word(block + body + 4));
  EXPECT_EQ(R2, r.word(block + body + 8));
  EXPECT_EQ(R3 >> 16, r.word(block + pc) >> 16);
  EXPECT_TRUE((R3 & 0xFFFF) == 0 || (R3 & 0xFFFF) == 0x3163u) << std::hex << R3;
  // The control register step (caller 662), the same steps as the
  // supervisor's every frame: with bit 6 of +0x3380 set it writes 3 to the
  // control register and stops, so nothing arms the sound program's halt
  // countdown +0x3020, which its start-up cleared; with bit 6 clear it arms
  // it with 0x4D0F, whose low byte the program counts down once a pass.
  if ((R6 >> 16) & 0x40) {
    EXPECT_EQ(R4 >> 16, 0u) << std::hex << R4;
  } else {
    EXPECT_EQ(R4 >> 24, 0x4Du) << std::hex << R4;
    EXPECT_LE((R4 >> 16) & 0xFF, 0x0Fu) << std::hex << R4;
  }
  // The two strobes (callers 663 and 664) waited until the sound program
  // had taken the A/D request: +0x3078 reads 0. Both callers were ended.
  EXPECT_EQ(R5 >> 16, 0u);
  for (u16 id : {663, 664}) {
    const u32 rec = live_record_by_id(r, id);
    if (rec) {
      EXPECT_NE(r.word(rec + body) & 0x08000000u, 0u) << id;
    }
  }
  // The start (caller 665, brought in last) wrote 1 to the run register,
  // which starts the sound CPU afresh. Its program waits for a new
  // handshake, so its heartbeat stands still; after 61 frames the
  // supervisor drops its state to 0 and runs its restart cycle, which
  // stops and starts the sound CPU once more and, after the handshake,
  // counts its state up to 10 again.
  const std::vector<long> starts = sound_cpu_starts(r);
  ASSERT_GE(starts.size(), 2u);
  const long road = starts[starts.size() - 2], cycle = starts.back();
  EXPECT_GT(road, 1000);
  EXPECT_GE(cycle - road, 61);
  EXPECT_EQ(r.sword(0x802CEFB0u) >> 16, 10);

  for (u32 routine : {0x8009CBD0u, 0x8009CC10u, 0x8009CC50u, 0x8009CCBCu, 0x8009D2DCu, 0x8009D30Cu, 0x8009D328u,
                      0x8009D364u, 0x8009D858u})
    EXPECT_TRUE(entered(r, routine)) << std::hex << routine;
}

}  // namespace
