// The sound-CPU road: objects brought in by the handlers' gate in a game
// started after exactly eleven coins, whose scripts call the sound
// interface's routines that only a routine address in the program's data
// reaches (the script's routine-call commands, with the object body in a0).
//
// - The report chain (id 660): the string copy of an empty string (it
//   copies the one zero byte to the body's first byte and answers the
//   address of that zero), the hexadecimal digits with a count of 0 (it
//   writes nothing and answers the body's address), the clock line (it
//   answers the line buffer's address), and last the clock-status test,
//   which answers 0 while the sound program's clock status is not 0x4933,
//   so that the script waits on it. Between the last two the chain copies
//   the clock words +0x3030 and +0x3034 into its registers R0 and R1, where
//   a run can read the date and time the line was made from. The clock line
//   takes its digits from the digit table and the weekday name from the
//   seven pointers placed here; the board's clock counts the weekday 1
//   (Monday) to 7 (Sunday), and weekday 7 takes the pointer after the seven,
//   the first of the error messages, which are placed here too.
// - One caller for each routine without a result (ids 661-665): the
//   parameter block (seven halfwords from the body to the sound program's
//   volume levels, then its strobe), the control register step, the two
//   acknowledged strobes of the A/D request and the start of the sound CPU.
//   A routine without a result leaves v0 as the command left it, so each
//   caller waits on the command that follows its call.
// - The controller (id 666): it brings the callers in, ends the two
//   strobes' callers after kStrobeFrames frames (each strobe waits for the
//   sound program's next A/D read), then copies the shared words of the
//   parameter block, the sound CPU's halt word, the A/D request word and
//   the published test word into its registers R0-R6, where a run can
//   read them, and only then
//   brings in the start's caller: the start resets the sound CPU, whose
//   program then begins again from its own defaults.
#include <vector>

#include "tools/demo_set/demo_set.h"
#include "tools/demo_set/object_scripts.h"

namespace demo {

namespace {

constexpr u32 kStringCopy = 0x8009D30Cu;
constexpr u32 kHexDigits = 0x8009D328u;
constexpr u32 kClockLine = 0x8009D364u;
constexpr u32 kClockStopped = 0x8009D2DCu;
constexpr u32 kParameterBlock = 0x8009D858u;
constexpr u32 kControlStep = 0x8009CC50u;
constexpr u32 kStart = 0x8009CCBCu;
constexpr u32 kStrobe3165 = 0x8009CBD0u;
constexpr u32 kStrobe3164 = 0x8009CC10u;

constexpr u16 kChainId = 660, kFirstCallerId = 661, kStartId = 665, kControllerId = 666;
constexpr u32 kDigitsValue = 0x89ABCDEFu;
constexpr u32 kStrobeFrames = 3;  // frames the strobes' callers live
constexpr u32 kSettleFrames = 4;  // then frames before the shared words are copied

// The digit table, the weekday names and the error messages of the report
// lines (this set's own).
constexpr u32 kDigitTable = 0x802C335Cu;
constexpr u32 kWeekdayNames = 0x8023E75Cu;
constexpr const char* kWeekdays[7] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
constexpr u32 kErrorMessages = 0x8023E778u;
constexpr const char* kErrors[6] = {"NO ERROR", "ROM ERROR", "RAM ERROR", "BUS ERROR", "PCM ERROR", "CLOCK ERROR"};
constexpr u32 kClockDate = 0x3030, kClockTime = 0x3034;

// Shared words the controller copies (KSEG1 window of the shared RAM).
constexpr u32 kShared = 0xA4400000u;
constexpr u32 kCopied[7] = {0x3050, 0x3054, 0x3058, 0x305C, 0x3020, 0x3078, 0x3380};

u32 put_report_chain(guest_image& img) {
  img.str(kDigitTable, "0123456789ABCDEF");
  for (u32 d = 0; d < 7; ++d) img.w32(kWeekdayNames + 4 * d, img.alloc_str(kWeekdays[d]));
  for (u32 e = 0; e < 6; ++e) img.w32(kErrorMessages + 4 * e, img.alloc_str(kErrors[e]));
  const u32 empty = img.alloc_str("");
  const u32 s = img.alloc(4 + 16 + 16 + 8 + 8 * 2 + 8 + 4);
  img.w32(s + 0, (u32(kChainId) << 16) | command(img, kNoOp));
  call_long(img, s + 4, kStringCopy, empty, 0);
  call_long(img, s + 20, kHexDigits, kDigitsValue, 0);
  call_short(img, s + 36, kClockLine);
  img.w32(s + 44, command(img, kLoadWord, 0u << 12));
  img.w32(s + 48, kShared + kClockDate);
  img.w32(s + 52, command(img, kLoadWord, 1u << 12));
  img.w32(s + 56, kShared + kClockTime);
  call_short(img, s + 60, kClockStopped);
  img.w32(s + 68, wait_here());
  return s;
}

u32 put_caller(guest_image& img, u16 id, u32 routine) {
  const u32 s = img.alloc(4 + 8 + 4);
  img.w32(s + 0, (u32(id) << 16) | command(img, kNoOp));
  call_short(img, s + 4, routine);
  img.w32(s + 12, wait_here());
  return s;
}

}  // namespace

u32 put_sound_cpu_calls(guest_image& img) {
  const u32 routines[4] = {kParameterBlock, kControlStep, kStrobe3165, kStrobe3164};
  std::vector<u32> keys = {put_report_chain(img)};
  for (u32 i = 0; i < 4; ++i) keys.push_back(put_caller(img, u16(kFirstCallerId + i), routines[i]));
  const u32 start = put_caller(img, kStartId, kStart);
  const u32 s = img.alloc(4 + 8 + 4 + 8 * 2 + 4 + 8 * 7 + 8 + 4);
  img.w32(s + 0, (u32(kControllerId) << 16) | command(img, kNoOp));
  img.w32(s + 4, command(img, kCreateList));
  img.w32(s + 8, key_list(img, keys));
  img.w32(s + 12, command(img, kWaitFrames, kStrobeFrames << 16));
  u32 at = s + 16;
  for (u32 i = 3; i < 5; ++i, at += 8) {
    img.w32(at + 0, command(img, kEndObject));
    img.w32(at + 4, keys[i]);
  }
  img.w32(at, command(img, kWaitFrames, kSettleFrames << 16));
  at += 4;
  for (u32 k = 0; k < 7; ++k, at += 8) {
    img.w32(at + 0, command(img, kLoadWord, k << 12));
    img.w32(at + 4, kShared + kCopied[k]);
  }
  img.w32(at + 0, command(img, kCreateList));
  img.w32(at + 4, key_list(img, {start}));
  img.w32(at + 8, wait_here());
  return key_list(img, {s});
}

}  // namespace demo
