// The flag-driven swings: each run drives the y angle up while the routine's
// bit of the module flags is set and back down while it is clear, poses and
// draws the record, and requests sound 74 when the bit is first seen set.
#include <array>

#include "guest/flag_swings/flag_swings.h"
#include "guest/required_field.h"

using namespace flag_swings;

namespace {

struct swing {
  u32 mask, lower, upper;
  bool early_check;  // a sound check before the angle step as well
};

u32 flag(u32 mask) { return (g::rd32(kModuleFlags) & mask) ? 1u : 0u; }

// The words of the steps are estimates (the descriptions give only the
// ranges): the frame with the started test 6, the set-up 12, a sound check
// 19 (the bit's test 4, the seen test 2, the sound set's test 4, the two
// calls with their moves 9), the mode 4 (its choice 1 of them), the angle
// step's call 7, the pose's 3, the close 8 and the return's pair. The words
// of the range that the estimates leave are shared out over the steps; the
// early sound check, where a swing has one, is laid again after the pose
// (the other swing's early check has no words).
// A step of the sound check after the pose: laid again where the swing has
// the early check, its own words where not.
constexpr gx::step late_check(const char* name, const char* early, int words, bool early_check) {
  return early_check ? gx::step{.name = name, .again = early} : gx::step{.name = name, .words = words};
}
constexpr std::array<gx::step, 15> swing_steps(bool early_check) {
  const int e = early_check ? 1 : 0;
  return {{
      {.name = "frame", .words = 6},
      {.name = "setup", .words = 12},
      {.name = "early_bit_test", .words = 4 * e},
      {.name = "early_seen_test", .words = 2 * e},
      {.name = "early_set_test", .words = 4 * e},
      {.name = "early_calls", .words = 9 * e},
      {.name = "mode", .words = 4},
      {.name = "angle", .words = 7},
      {.name = "pose", .words = 3},
      late_check("bit_test", "early_bit_test", 4, early_check),
      late_check("seen_test", "early_seen_test", 2, early_check),
      late_check("set_test", "early_set_test", 4, early_check),
      late_check("calls", "early_calls", 9, early_check),
      {.name = "close", .words = 8},
      {.name = "return_pair", .fixed = 2},
  }};
}
constexpr gx::layout kLayoutA = gx::lay_out({.first = 0x800E47A4u, .last = 0x800E48ECu}, swing_steps(true));
constexpr gx::layout kLayoutB = gx::lay_out({.first = 0x800E48F0u, .last = 0x800E4A08u}, swing_steps(false));
static_assert(gx::same_steps(kLayoutA, kLayoutB));
using swing_layout = gx::laid_member<kLayoutA>;

// A sound check's steps.
struct check_steps {
  swing_layout::id bit_test, seen_test, set_test, calls;
};
constexpr check_steps kEarlyCheck{"early_bit_test", "early_seen_test", "early_set_test", "early_calls"};
constexpr check_steps kCheck{"bit_test", "seen_test", "set_test", "calls"};

// Sound 74 at the record when the bit is set, was not at the end of the
// previous run, and the sound set allows sounds. The pick's jal stands after
// the tests and its move, the request's after the pick's pair and its moves.
bool sound_check(const swing_layout& lay, const check_steps& c, u32 rec, u32 mask) {
  g::pc(lay.at(c.bit_test));
  lay.run(c.bit_test);
  if (flag(mask) != 1) {
    lay.skip(c.seen_test, c.calls);  // the seen test, the sound
    return true;
  }
  lay.run(c.seen_test);
  if (g::rds16(rec + FLAG_SWING_SEEN) != 0) {
    lay.skip(c.set_test, c.calls);  // the sound
    return true;
  }
  lay.run(c.set_test);
  if (g::rds16(g::rd32(kSoundSet) + 4) == 0) {
    lay.skip(c.calls);  // the sound's calls
    return true;
  }
  lay.lead(c.calls);
  if (!gx::call1(kSoundCodePick, lay.site(c.calls, 1), kSwingSound)) return false;
  const s32 code = s16(g::r(g::V0));
  return gx::call4(kSoundRequest, lay.site(c.calls, 1 + 2 + 4), u32(code), rec + OBJ_WORLD_POS, 0, 0);
}

void run_swing(const swing& s, const swing_layout& lay) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  lay.run("frame");
  if (g::rds16(rec + FLAG_SWING_STARTED) == 0) {
    g::wr16(rec + FLAG_SWING_STARTED, 1);
    g::wr32(kModuleFlags, g::rd32(kModuleFlags) & ~s.mask);
    g::wr16(rec + OBJ_LOCAL_ANGLE_Y, u16(s.lower));
    g::wr16(rec + FLAG_SWING_SEEN, u16(flag(s.mask)));
    lay.run("setup");
  } else {
    lay.skip("setup");  // the set-up
  }
  if (s.early_check && !sound_check(lay, kEarlyCheck, rec, s.mask)) return;
  const u32 mode = flag(s.mask) ? 1u : 2u;
  lay.lead("mode", 3);
  if (mode == 2)
    g::charge(1);
  else
    gx::skips(1);  // mode 2
  lay.lead("angle");
  if (!gx::call5(kAngleStep, lay.site("angle", 5), rec + OBJ_LOCAL_ANGLE_Y, rec + FLAG_SWING_RATE, s.upper, s.lower,
                 mode))
    return;
  lay.lead("pose");
  if (!gx::call1(kAttachedPose, lay.site("pose", 1), rec)) return;
  if (!sound_check(lay, kCheck, rec, s.mask)) return;
  g::wr16(rec + FLAG_SWING_SEEN, u16(flag(s.mask)));
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 24);
  lay.run("close");
  fr.pop();
  g::ret();
}

// A setter or clearer of one bit: a leaf without a decision that runs its
// words from `first` to its return's delay slot `last`, the words up to the
// next routine's start. A clearing mask takes one instruction more to build
// than a setting one (lui and ori against a lone lui).
struct flag_setter {
  gx::required<u32> or_mask, and_mask;
  gx::required<u32> first, last;
};
void set_flags(const flag_setter& s) {
  const u32 v = (g::rd32(kModuleFlags) | s.or_mask) & s.and_mask;
  g::r(g::V0, v);
  g::wr32(kModuleFlags, v);
  gx::exit_stretch(s.first, s.last);
  g::ret();
}

}  // namespace

// a0 = the swing record.
GUEST_ROUTINE(800E47A4, 800E48EC) {
  run_swing({.mask = kSwingBitA, .lower = 0x8000, .upper = 0xBC72, .early_check = true}, {kLayoutA});
}
GUEST_ROUTINE(800E48F0, 800E4A08) {
  run_swing({.mask = kSwingBitB, .lower = 0xC000, .upper = 0xFC72, .early_check = false}, {kLayoutB});
}

// The setters and clearers of the two swing bits.
GUEST_ROUTINE(800E4A0C, 800E4A24) {
  set_flags({.or_mask = kSwingBitA, .and_mask = ~0u, .first = 0x800E4A0Cu, .last = 0x800E4A24u});
}
GUEST_ROUTINE(800E4A28, 800E4A44) {
  set_flags({.or_mask = 0, .and_mask = ~kSwingBitA, .first = 0x800E4A28u, .last = 0x800E4A44u});
}
GUEST_ROUTINE(800E4A48, 800E4A60) {
  set_flags({.or_mask = kSwingBitB, .and_mask = ~0u, .first = 0x800E4A48u, .last = 0x800E4A60u});
}
GUEST_ROUTINE(800E4A64, 800E4A80) {
  set_flags({.or_mask = 0, .and_mask = ~kSwingBitB, .first = 0x800E4A64u, .last = 0x800E4A80u});
}
