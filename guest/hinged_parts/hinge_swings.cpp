// The hinges: a part's z angle swings between shut (0) and open (+-0x4C00)
// on the open and close commands, under a pull that follows the cosine of
// the angle, bounces at both ends and plays a sound at its second point when
// it starts to open and when it bounces shut. The third hinge also follows
// a player's progress along the track of the player's record.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

namespace {

struct hinge {
  u32 start;
  u32 gain;          // single K of the pull
  s32 dir;           // +1 opens toward positive angles, -1 toward negative ones
  u32 open_sound;    // at the start of an opening
  u32 bounce_sound;  // at a bounce at the shut end
  u32 frame, ra_slot, s0_slot;
  bool follows;  // takes the follow command (2) and shuts slowly from below a quarter turn
  int extra;     // words of the range past the steps' estimates, charged at the entry
};
constexpr hinge kOpen{0x8010CA28u, kOpenGain, 1, 0xD7, 0xD6, 24, 20, 16, false, 2};
constexpr hinge kMirror{0x8010CC10u, kMirrorGain, -1, 0xD9, 0xD8, 24, 20, 16, false, 2};
constexpr hinge kFollow{0x8010CDF8u, kFollowGain, 1, 0xD9, 0xD8, 32, 28, 24, true, 24};

// The words of the steps are estimates (the descriptions give only the
// ranges): the entry 4, the pause test 3, the follow command's test 2, the
// swing test 3, the swing's update 25 (the angle and the cosine 10, the
// rate 9, the side's test 6), the open side 15 (the end's test 2, the
// bounce's test 2, the bounce 3, the stop's test 2, the stop 6), the closed
// side 15 + the sound 17, the sound (the second point's call 3, the sound
// set's test 4, the calls with the code 10), at rest the close's test 4, the
// slow close's test 3 and rate 1, the close 5, the open's test 3, the open 5
// + the sound, the follow 32 (the record 8, the track 5, the one-frame test
// 3, the quotient 7, the angle 9), the close 2; the words of the range past
// them (`extra`) are charged at the entry.
constexpr int kSoundCalls = 3 + 1 + 6, kSound = 3 + 4 + kSoundCalls;
constexpr int kOpenSide = 2 + 2 + 3 + 2 + 6, kClosedSide = kOpenSide + kSound, kSwing = 25 + kOpenSide + kClosedSide;
constexpr int kFollowWords = 8 + 5 + 3 + 7 + 9;
int rest_words(const hinge& h) { return 4 + (h.follows ? 3 + 1 : 0) + 5 + 3 + 5 + kSound; }

// The end of one side: the end's test (false: not reached), then a bounce
// when `bounce`, a stop when `stop`, else nothing; each leaves out the
// other's words.
void side_end(bool reached, bool bounce, bool stop, int side_words) {
  g::charge(2);
  if (!reached) {
    gx::skips(side_words - 2);  // the end's handling
    return;
  }
  g::charge(2);
  if (bounce) {
    gx::skips(2 + 6);  // the stop's test and the stop
    return;
  }
  gx::skips(side_words - 2 - 2 - 2 - 6);  // the bounce
  g::charge(2);
  if (!stop) gx::skips(6);  // the stop
}

// The second point's world position, then the sound there when the current
// sound set lets these sounds through. The calls from `site` on, each after
// the words of the steps before it (an estimate).
bool sound_at(u32 part, u32 sound, u32 site) {
  if (!gx::call1(kSecondPoint, site, part)) return false;
  const u32 set = g::rd32(kSoundSet);
  g::charge(4);
  if (g::rd16(set + 4) == 0) {
    gx::skips(kSoundCalls);  // the sound's calls
    return true;
  }
  if (!gx::call1(kSoundCodePick, site + 0x1Cu, sound)) return false;
  const u32 code = half(u16(g::r(g::V0)));
  g::charge(1);
  return gx::call4(kSoundRequest, site + 0x38u, code, part + PART_POINT_POS, 0, 0);
}

// One step of a swing in progress: the angle moves by the rate, the pull
// changes the rate, and the end of the current side stops or bounces it.
bool swing_step(const hinge& h, u32 part) {
  const s32 old_rate = g::rds16(part + HINGE_RATE);
  const u16 angle = u16(g::rd16(part + PART_ANGLE_Z) + u32(old_rate));
  g::wr16(part + PART_ANGLE_Z, angle);
  const s32 c = cosine(half(angle));
  g::charge(10);
  const fs k = g::rdf(h.gain);
  const fs pull = fs::cvt(c) * k;
  const fs before = fs::cvt(old_rate);
  const fs after = h.dir > 0 ? fs(before - pull) : fs(before + pull);
  g::wr16(part + HINGE_RATE, u16(fs::trunc(after)));
  g::charge(9);

  const s32 rate = g::rds16(part + HINGE_RATE);
  const s32 a = h.dir * s32(s16(angle)), r = h.dir * rate;  // as the forward hinge sees them
  const u16 swing = g::rd16(part + HINGE_SWING);
  g::charge(6);
  if (swing & SWING_OPEN_SIDE) {
    gx::skips(kClosedSide);  // the closed side
    side_end(a >= kOpenLimit + 1, r >= 0x101, r >= 0, kOpenSide);
    if (a < kOpenLimit + 1) return true;
    if (r >= 0x101) {
      g::wr16(part + HINGE_RATE, u16(0 - (rate >> 2)));  // bounce back, a quarter as fast
      g::charge(3);
    } else if (r >= 0) {
      g::wr16(part + PART_ANGLE_Z, u16(h.dir * kOpenLimit));
      g::wr16(part + HINGE_SWING, u16(swing & ~SWING_MOVING));
      g::charge(6);
    }
    return true;
  }
  gx::skips(kOpenSide);  // the open side
  side_end(a <= -1, r <= -0x201, r <= 0, kClosedSide);
  if (a > -1) return true;
  if (r <= -0x201) {
    g::wr16(part + HINGE_RATE, u16(0 - (rate >> 2)));
    g::charge(3);
    return sound_at(part, h.bounce_sound, h.start + 0x17Cu);
  }
  if (r <= 0) {
    g::wr16(part + PART_ANGLE_Z, 0);
    g::wr16(part + HINGE_SWING, u16(swing & ~SWING_MOVING));
    g::charge(6);
  }
  return true;
}

// A command at rest: 1 opens a shut part, 0 shuts an open one. The follow
// hinge shuts from below a quarter turn with the slowest rate, so that the
// pull alone brings it down.
bool at_rest(const hinge& h, u32 part, u32 command) {
  const int slow_words = h.follows ? 3 + 1 : 0;
  const u16 swing = g::rd16(part + HINGE_SWING);
  g::charge(4);
  if (command == 0 && (swing & SWING_OPEN_SIDE)) {
    s32 rate = -h.dir * 0x200;
    if (h.follows) {
      g::charge(3);
      if (g::rds16(part + PART_ANGLE_Z) < 0x4000) {
        rate = -1;
        g::charge(1);
      } else {
        gx::skips(1);  // the slow rate
      }
    }
    g::wr16(part + HINGE_RATE, u16(rate));
    g::wr16(part + HINGE_SWING, SWING_CLOSING);
    g::charge(5);
    gx::skips(3 + 5 + kSound);  // the open's test, the open
    return true;
  }
  gx::skips(slow_words + 5);  // the close
  g::charge(3);
  if (command == 1 && !(swing & SWING_OPEN_SIDE)) {
    g::wr16(part + HINGE_RATE, u16(h.dir * 0x780));
    g::wr16(part + HINGE_SWING, SWING_OPENING);
    g::charge(5);
    return sound_at(part, h.open_sound, h.start + 0x140u);
  }
  gx::skips(5 + kSound);  // the open
  return true;
}

// The follow command: the part held open at an angle that eases toward
// 0x800 + 0x3000 x (frame reached / last frame) of the followed record's track.
void follow(const hinge& h, u32 part) {
  const u32 rec = (g::rd32(kFlags0) & kPlayer1Bit) ? kRecords : kRecord1;
  s32 s = 1, n = 1;
  g::charge(8);
  if (g::rd32(rec + PR_STATE) & kStateSegmentBit) {
    s = g::rds16(rec + PR_TRACK_POS);
    n = s32(g::rds16(rec + PR_TRACK_LEN)) - 1;
    g::charge(5);
  } else {
    gx::skips(5);  // the track's frames
  }
  s32 target = kOpenLimit;
  g::charge(3);
  if (n != 1) {
    // A track of one frame divides by zero: the program's check traps and
    // the quotient reads 0.
    // The divide and its zero test before the break two words on; the
    // overflow's test after.
    const s32 q = gx::div_checked(u32(3 * s) << 12, u32(n), h.start + 0x218u, 37, h.start + 0x234u);
    target = s16(u16(u32(q) + 0x800u));
    g::charge(1 + 4);
  } else {
    gx::skips(7);  // the quotient
  }
  const s32 angle = g::rds16(part + PART_ANGLE_Z);
  g::wr16(part + PART_ANGLE_Z, u16(u32(angle + ((target - angle) >> 2))));
  g::wr16(part + HINGE_SWING, SWING_OPEN);
  g::charge(9);
}

// a0 = the part record, a1 = the command.
void run_hinge(const hinge& h) {
  const int follow_words = h.follows ? 2 + kFollowWords : 0;
  const u32 part = g::r(g::A0), command = g::r(g::A1);
  gx::frame fr(h.frame, int(h.ra_slot));
  fr.keep(g::S0, h.s0_slot);
  g::r(g::S0, part);
  g::charge(4 + h.extra);
  auto leave = [&] {
    fr.restore(g::S0, h.s0_slot);
    g::charge(2);
    fr.pop();
    g::ret();
  };
  const bool paused = g::rds16(kPause) != 0;
  g::charge(3);
  if (paused) {
    gx::skips(follow_words + 3 + kSwing + rest_words(h));  // the rest of the routine
    return leave();
  }
  if (h.follows) {
    g::charge(2);
    if (command == 2) {
      gx::skips(3 + kSwing + rest_words(h));  // the swing and the commands at rest
      follow(h, part);
      return leave();
    }
    gx::skips(kFollowWords);  // the follow
  }
  const bool moving = (g::rd16(part + HINGE_SWING) & SWING_MOVING) != 0;
  g::charge(3);
  if (moving)
    gx::skips(rest_words(h));  // the commands at rest
  else
    gx::skips(kSwing);  // the swing
  if (!(moving ? swing_step(h, part) : at_rest(h, part, command))) return;
  leave();
}

}  // namespace

GUEST_ROUTINE(8010CA28, 8010CC0C) { run_hinge(kOpen); }
GUEST_ROUTINE(8010CC10, 8010CDF4) { run_hinge(kMirror); }
GUEST_ROUTINE(8010CDF8, 8010D0CC) { run_hinge(kFollow); }
