// The time display: five part records, one per digit, that show their root's
// frame count (60 to the second) as minutes, seconds, tenths and hundredths.
// Each places itself in its parent's frame and draws the model of its digit.
#include "guest/system_objects/system_objects.h"

using namespace system_objects;

namespace {

constexpr u32 kLargeDigits = 0x0CAA;  // models of the large digits 0-9
constexpr u32 kSmallDigits = 0x0CB4;  // and of the small ones
constexpr s32 kSmallDrop = -5440;     // the small digits sit this much lower

enum class digit { minutes, tens_of_seconds, seconds, tenths, hundredths };

// Truncating division and the remainder with the dividend's sign, each
// division a divide and each remainder x - n * (x / n) one more: two for the
// minutes, three for the tens of seconds, two for the seconds and the tenths,
// three for the hundredths.
s32 work_out(digit which, s32 t) {
  constexpr u32 kDivides[] = {2, 3, 2, 2, 3};
  gx::host_divides(kDivides[u32(which)]);
  g::charge(35 * kDivides[u32(which)]);
  switch (which) {
    case digit::minutes:
      return (t / 3600) % 10;
    case digit::tens_of_seconds:
      return ((t / 60) % 60) / 10;
    case digit::seconds:
      return (t / 60) % 10;
    case digit::tenths:
      return (t % 60) / 6;
    case digit::hundredths:
      return ((t % 60) * 100 / 60) % 10;
  }
  return 0;
}

// `range_words` are the words of the routine's range, as its description
// counts them: the five share every step but the digit's working out and its
// model number, whose words are the rest of the range. The split between the
// steps is an estimate: the release's own branch 1 word, the set-up 10, the
// shared steps of a full run 48, the digit the rest. The steps' places are
// laid out from these estimates, word after word from the flags' merge at
// the entry: the release at word 20, the shared steps at 21, the placement's
// call at 37, the digit at 39, its draw's call 7 words before the range's end.
void digit_handler(digit which, int range_words, u32 base, s32 x, s32 y, u32 at) {
  const auto word = [at](int w) { return at + 4 * u32(w); };
  gx::frame fr(32, 28);
  const u32 part = g::r(g::A0);
  const part_refs refs = part_inherit(part);
  if (refs.released) {
    g::pc(word(20));
    g::charge(4);
    gx::skips(range_words - 26);  // the set-up, the placement and the digit's draw
    fr.pop();
    g::ret();
    return;
  }
  g::pc(word(21));
  g::charge(3);
  gx::skips(1);  // the release's branch
  if (g::rds16(part + SYSTEM_SET_UP) == 0) {
    g::wr16(part + SYSTEM_SET_UP, 1);
    g::wr32(part + PART_OFFSET, u32(x));
    g::wr32(part + PART_OFFSET + 4, u32(y));
    g::wr32(part + PART_OFFSET + 8, 0);
    for (u32 i = 0; i < 3; ++i) g::wr16(part + PART_ANGLES + 2 * i, 0);
    g::charge(10);
  } else {
    gx::skips(10);  // the set-up
  }
  if (!call3(kPlaceCopy, word(37), part, refs.root, refs.parent)) return;
  g::pc(word(39));
  const s32 t = g::rds16(refs.root + TIME_ROOT_FRAMES);
  const s32 model = s16(u16(base + u32(work_out(which, t))));
  g::charge(range_words - 49);
  if (!call3(kModelPacket, word(range_words - 7), u32(model), part + PART_POS, part + PART_MATRIX)) return;
  g::pc(word(range_words - 5));
  g::charge(3);
  fr.pop();
  g::ret();
}

}  // namespace

// Units of minutes.
GUEST_ROUTINE(8010F4D8, 8010F634) { digit_handler(digit::minutes, 88, kLargeDigits, -11264, 0, 0x8010F4D8u); }

// Tens of seconds.
GUEST_ROUTINE(8010F638, 8010F7B4) { digit_handler(digit::tens_of_seconds, 96, kLargeDigits, 11264, 0, 0x8010F638u); }

// Units of seconds.
GUEST_ROUTINE(8010F7B8, 8010F914) { digit_handler(digit::seconds, 88, kLargeDigits, 28672, 0, 0x8010F7B8u); }

// Tenths of a second.
GUEST_ROUTINE(8010F918, 8010FA70) { digit_handler(digit::tenths, 87, kSmallDigits, 41984, kSmallDrop, 0x8010F918u); }

// Hundredths of a second: the units digit of (frames within the second) x 100 / 60.
GUEST_ROUTINE(8010FA74, 8010FC0C) {
  digit_handler(digit::hundredths, 103, kSmallDigits, 51200, kSmallDrop, 0x8010FA74u);
}
