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
};
constexpr hinge kOpen{0x8010CA28u, kOpenGain, 1, 0xD7, 0xD6, 24, 20, 16, false};
constexpr hinge kMirror{0x8010CC10u, kMirrorGain, -1, 0xD9, 0xD8, 24, 20, 16, false};
constexpr hinge kFollow{0x8010CDF8u, kFollowGain, 1, 0xD9, 0xD8, 32, 28, 24, true};

// The second point's world position, then the sound there when the current
// sound set lets these sounds through. The calls from `site` on.
bool sound_at(u32 part, u32 sound, u32 site) {
  if (!gx::call1(kSecondPoint, site, part)) return false;
  const u32 set = g::rd32(kSoundSet);
  g::charge(4);
  if (g::rd16(set + 4) == 0) return true;
  if (!gx::call1(kSoundCodePick, site + 0x14u, sound)) return false;
  const u32 code = half(u16(g::r(g::V0)));
  g::charge(1);
  return gx::call4(kSoundRequest, site + 0x24u, code, part + PART_POINT_POS, 0, 0);
}

// One step of a swing in progress: the angle moves by the rate, the pull
// changes the rate, and the end of the current side stops or bounces it.
bool swing_step(const hinge& h, u32 part) {
  const s32 old_rate = g::rds16(part + HINGE_RATE);
  const u16 angle = u16(g::rd16(part + PART_ANGLE_Z) + u32(old_rate));
  g::wr16(part + PART_ANGLE_Z, angle);
  const s32 c = cosine(half(angle));
  g::charge(10);
  g::pc(h.start + 0x78u);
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
    if (a < kOpenLimit + 1) return true;
    g::charge(4);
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
  if (a > -1) return true;
  g::charge(4);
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
  const u16 swing = g::rd16(part + HINGE_SWING);
  g::charge(4);
  if (command == 0 && (swing & SWING_OPEN_SIDE)) {
    s32 rate = -h.dir * 0x200;
    if (h.follows) {
      g::charge(3);
      if (g::rds16(part + PART_ANGLE_Z) < 0x4000) rate = -1;
    }
    g::wr16(part + HINGE_RATE, u16(rate));
    g::wr16(part + HINGE_SWING, SWING_CLOSING);
    g::charge(5);
    return true;
  }
  g::charge(3);
  if (command == 1 && !(swing & SWING_OPEN_SIDE)) {
    g::wr16(part + HINGE_RATE, u16(h.dir * 0x780));
    g::wr16(part + HINGE_SWING, SWING_OPENING);
    g::charge(5);
    return sound_at(part, h.open_sound, h.start + 0x140u);
  }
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
  }
  s32 target = kOpenLimit;
  g::charge(3);
  if (n != 1) {
    // A track of one frame divides by zero: the program's check traps and
    // the quotient reads 0.
    const s32 q = gx::div_checked(u32(3 * s) << 12, u32(n), h.start + 0x218u, 38, h.start + 0x234u);
    target = s16(u16(u32(q) + 0x800u));
    g::charge(4);
  }
  const s32 angle = g::rds16(part + PART_ANGLE_Z);
  g::wr16(part + PART_ANGLE_Z, u16(u32(angle + ((target - angle) >> 2))));
  g::wr16(part + HINGE_SWING, SWING_OPEN);
  g::charge(9);
}

// a0 = the part record, a1 = the command.
void run_hinge(const hinge& h) {
  const u32 part = g::r(g::A0), command = g::r(g::A1);
  gx::frame fr(h.frame, int(h.ra_slot));
  fr.keep(g::S0, h.s0_slot);
  g::r(g::S0, part);
  g::charge(4);
  auto leave = [&] {
    fr.restore(g::S0, h.s0_slot);
    g::charge(2);
    fr.pop();
    g::ret();
  };
  g::pc(h.start + 0x10u);
  const bool paused = g::rds16(kPause) != 0;
  g::charge(3);
  if (paused) return leave();
  if (h.follows) {
    g::charge(2);
    if (command == 2) {
      follow(h, part);
      return leave();
    }
  }
  const bool moving = (g::rd16(part + HINGE_SWING) & SWING_MOVING) != 0;
  g::charge(3);
  if (!(moving ? swing_step(h, part) : at_rest(h, part, command))) return;
  leave();
}

}  // namespace

GUEST_ROUTINE(8010CA28, 8010CC0C) { run_hinge(kOpen); }
GUEST_ROUTINE(8010CC10, 8010CDF4) { run_hinge(kMirror); }
GUEST_ROUTINE(8010CDF8, 8010D0CC) { run_hinge(kFollow); }
