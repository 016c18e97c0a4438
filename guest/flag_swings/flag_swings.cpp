// The flag-driven swings: each run drives the y angle up while the routine's
// bit of the module flags is set and back down while it is clear, poses and
// draws the record, and requests sound 74 when the bit is first seen set.
#include "guest/flag_swings/flag_swings.h"
#include "guest/required_field.h"

using namespace flag_swings;

namespace {

// Each step's share of the range's words that the steps' estimates leave
// (see below); a sound check's shares are those of each check.
struct swing_shares {
  int frame, setup;
  int bit_test, seen_test, set_test, calls;  // a sound check's
  int mode, angle, pose, close;
};

struct swing {
  u32 mask, lower, upper;
  bool early_check;  // a sound check before the angle step as well
  u32 base;
  swing_shares share;
};

u32 flag(u32 mask) { return (g::rd32(kModuleFlags) & mask) ? 1u : 0u; }

// The words of the steps are estimates (the descriptions give only the
// ranges): the frame with the started test 6, the set-up 12, a sound check
// 19 (the bit's test 4, the seen test 2, the sound set's test 4, the two
// calls with their moves 9), the mode 4 (its choice 1 of them), the angle
// step's call 7, the pose's 3, the close 8. The estimates hold their share
// of the range's words that they leave, in proportion to their words (each
// routine's `share`), so a path charges the shares of the steps it runs and
// declares those of the steps it leaves out with them.
constexpr int kSoundCalls = 3 + 6;

// Sound 74 at the record when the bit is set, was not at the end of the
// previous run, and the sound set allows sounds. `at` is the check's first
// word, the pick's jal after the tests and its move; the cursor is left past
// the request's pair.
bool sound_check(u32 rec, u32 mask, const swing_shares& sh, u32& at) {
  const int bit_test = 4 + sh.bit_test, seen_test = 2 + sh.seen_test, set_test = 4 + sh.set_test;
  const int calls = kSoundCalls + sh.calls;
  const u32 first = at, site = first + 4u * u32(bit_test + seen_test + set_test + sh.calls + 1);
  at = site + 8u + 4u * 4u + 8u;
  g::pc(first);
  g::charge(bit_test);
  if (flag(mask) != 1) {
    gx::skips(seen_test + set_test + calls);  // the seen test, the sound
    return true;
  }
  g::charge(seen_test);
  if (g::rds16(rec + FLAG_SWING_SEEN) != 0) {
    gx::skips(set_test + calls);  // the sound
    return true;
  }
  g::charge(set_test);
  if (g::rds16(g::rd32(kSoundSet) + 4) == 0) {
    gx::skips(calls);  // the sound's calls
    return true;
  }
  g::charge(sh.calls);
  if (!gx::call1(kSoundCodePick, site, kSwingSound)) return false;
  const s32 code = s16(g::r(g::V0));
  return gx::call4(kSoundRequest, site + 8u + 4u * 4u, u32(code), rec + OBJ_WORLD_POS, 0, 0);
}

void run_swing(const swing& s) {
  gx::frame fr(32, 28);
  fr.keep(g::S0, 20);
  fr.keep(g::S1, 24);
  const u32 rec = g::r(g::A0);
  g::r(g::S0, rec);
  const swing_shares& sh = s.share;
  const int frame = 6 + sh.frame, setup = 12 + sh.setup;
  g::charge(frame);
  if (g::rds16(rec + FLAG_SWING_STARTED) == 0) {
    g::wr16(rec + FLAG_SWING_STARTED, 1);
    g::wr32(kModuleFlags, g::rd32(kModuleFlags) & ~s.mask);
    g::wr16(rec + OBJ_LOCAL_ANGLE_Y, u16(s.lower));
    g::wr16(rec + FLAG_SWING_SEEN, u16(flag(s.mask)));
    g::charge(setup);
  } else {
    gx::skips(setup);  // the set-up
  }
  // The places are plausible ones, laid out by the steps' words.
  u32 at = s.base + 4u * u32(frame + setup);
  if (s.early_check && !sound_check(rec, s.mask, sh, at)) return;
  const u32 mode = flag(s.mask) ? 1u : 2u;
  g::charge(3 + sh.mode);
  if (mode == 2)
    g::charge(1);
  else
    gx::skips(1);  // mode 2
  const u32 angle = at + 4u * u32(4 + sh.mode + sh.angle + 5), pose = angle + 8u + 4u * u32(sh.pose + 1);
  at = pose + 8u;
  g::charge(sh.angle);
  if (!gx::call5(kAngleStep, angle, rec + OBJ_LOCAL_ANGLE_Y, rec + FLAG_SWING_RATE, s.upper, s.lower, mode)) return;
  g::charge(sh.pose);
  if (!gx::call1(kAttachedPose, pose, rec)) return;
  if (!sound_check(rec, s.mask, sh, at)) return;
  g::wr16(rec + FLAG_SWING_SEEN, u16(flag(s.mask)));
  fr.restore(g::S0, 20);
  fr.restore(g::S1, 24);
  g::charge(8 + sh.close);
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
// The shares: 3 words over the 78 of the steps (two sound checks), 10 over
// the 59 (one).
GUEST_ROUTINE(800E47A4, 800E48EC) {
  run_swing({kSwingBitA,
             0x8000,
             0xBC72,
             true,
             0x800E47A4u,
             {.frame = 0,
              .setup = 1,
              .bit_test = 0,
              .seen_test = 0,
              .set_test = 0,
              .calls = 1,
              .mode = 0,
              .angle = 0,
              .pose = 0,
              .close = 0}});
}
GUEST_ROUTINE(800E48F0, 800E4A08) {
  run_swing({kSwingBitB,
             0xC000,
             0xFC72,
             false,
             0x800E48F0u,
             {.frame = 1,
              .setup = 2,
              .bit_test = 1,
              .seen_test = 0,
              .set_test = 1,
              .calls = 2,
              .mode = 1,
              .angle = 1,
              .pose = 0,
              .close = 1}});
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
