// A swinging part: it swings its second angle toward a rest angle, then
// wobbles about it with a dying amplitude, and is posed on its parent's frame
// and drawn each frame. The common tail of the switched part routines.
#include "guest/object_parts/object_parts.h"
#include "guest/object_pool/part_flags.h"

using namespace object_parts;

namespace {

// The words of the steps are estimates (only the range is given): the
// swing 55 (the speed's test 4 and its clamp 1, the drive's test 3, the
// speed up 5, the drive's step 7, the slow down 5 or the unit step 2, the
// ripple and the angle 22, the arrival 6), the settle 21 (the wobble 18,
// the halving 3).
constexpr int kSwingWords = 4 + 1 + 3 + 5 + 7 + 5 + 2 + 22 + 6, kSettleWords = 18 + 3;

void swing(u32 part, s32 dir) {
  g::charge(4);
  if (g::rds16(part + SWINGING_PART_SPEED) < 0) {
    g::wr16(part + SWINGING_PART_SPEED, 0);
    g::charge(1);
  } else {
    gx::skips(1);  // the clamp
  }
  s32 step;
  g::charge(3);
  if (g::rds16(part + SWINGING_PART_DRIVE) > 0) {
    step = g::rds16(part + SWINGING_PART_SPEED);
    g::wr16(part + SWINGING_PART_SPEED, u16(u32(step + g::rds16(part + SWINGING_PART_RATE))));
    g::charge(5);
    gx::skips(7 + 5 + 2);  // the drive's step and the slow down
  } else {
    gx::skips(5);  // the speed up
    const u32 drive = u32(g::rds16(part + SWINGING_PART_DRIVE)) - 1u;
    g::wr16(part + SWINGING_PART_DRIVE, u16(drive));
    if (s16(u16(drive)) < 0) g::wr16(part + SWINGING_PART_DRIVE, 0);
    g::charge(7);
    if (g::rds16(part + SWINGING_PART_SPEED) > 0) {
      step = g::rds16(part + SWINGING_PART_SPEED);
      g::wr16(part + SWINGING_PART_SPEED, u16(u32(step - g::rds16(part + SWINGING_PART_RATE))));
      g::charge(5);
      gx::skips(2);  // the unit step
    } else {
      step = 1;
      g::charge(2);
      gx::skips(5);  // the slow down
    }
  }
  u32 ripple = u32(g::rd16(part + SWINGING_PART_RIPPLE)) + 8u;
  g::wr16(part + SWINGING_PART_RIPPLE, u16(ripple));
  if (u16(ripple) >= 64) g::wr16(part + SWINGING_PART_RIPPLE, 0);
  const u32 delta = (u32(s32(g::rds16(part + SWINGING_PART_RIPPLE))) + u32(step)) * u32(dir);
  const u32 b = u32(s32(g::rds16(part + PART_ANGLES + 2))) + delta;
  g::wr16(part + PART_ANGLES + 2, u16(b));
  const s32 d = s16(u16(u32(s32(g::rds16(part + PART_ANGLES + 2))) - u32(s32(g::rds16(part + SWINGING_PART_REST)))));
  // The step times the direction and the arrival test's d times it: two
  // 32-bit multiplies.
  gx::host_multiplies(2);
  g::charge(22 + 2 * 3);
  if (s32(u32(d) * u32(dir)) >= 0) {
    g::wr32(part + SWINGING_PART_STATE, 3);
    g::wr16(part + PART_ANGLES + 2, g::rd16(part + SWINGING_PART_REST));
    g::wr16(part + SWINGING_PART_RATE, u16(delta));
    g::wr16(part + SWINGING_PART_SPEED, 0);
    g::charge(6);
  } else {
    gx::skips(6);  // the arrival
  }
}

void settle(u32 part) {
  const s32 amp = g::rds16(part + SWINGING_PART_RATE);
  const u32 phase = u32(s32(g::rds16(part + SWINGING_PART_SPEED)));
  const s32 wob = s32(u32(amp) * u32(cosine(phase))) >> 14;
  g::wr16(part + PART_ANGLES + 2, u16(u32(s32(g::rds16(part + SWINGING_PART_REST))) + u32(wob)));
  const s16 next = s16(u16(phase + 0x400u));
  g::wr16(part + SWINGING_PART_SPEED, u16(next));
  // The amplitude times the cosine: a 32-bit multiply.
  gx::host_multiplies(1);
  g::charge(18 + 3);
  if (next == 0x4000 || next == -0x4000) {
    g::wr16(part + SWINGING_PART_RATE, u16(g::rds16(part + SWINGING_PART_RATE) >> 1));
    g::charge(3);
  } else {
    gx::skips(3);  // the halving
  }
}

}  // namespace

// The routine's own words are estimates: the frame, the links, the flags'
// merge and the tests 26, the pause's test 4, the state's tests 4, the
// place 255, the close 3 and the return 2; with the steps above and the draw
// they come to 398 words of the 422. The other 24 are shared out over the
// steps by their words (the return's pair takes none), each charged at its
// step's start, so that a released part charges only the share of its
// first step; the places inside the place and the draw's call site keep
// their words after the share, and the close ends at the single exit the
// description gives.
constexpr gx::step kSwingingSteps[] = {
    {.name = "entry", .words = 26},  // the frame, the links, the flags' merge and the tests
    {.name = "pause_test", .words = 4},
    {.name = "state_tests", .words = 4},
    {.name = "settle", .words = kSettleWords},
    {.name = "swing", .words = kSwingWords},
    {.name = "place", .words = 255},
    {.name = "draw", .words = kDrawPartWords},
    {.name = "close", .words = 3},
    {.name = "return", .fixed = 2},
};
constexpr gx::layout kSwinging = gx::lay_out({.first = 0x800D79B8u, .last = 0x800D804Cu}, kSwingingSteps);
constexpr gx::laid<kSwinging> kSwingingLaid;
// The single exit (the ra reload, the frame's release, the return).
static_assert(kSwingingLaid.site("close", 1) == 0x800D8040u);

GUEST_ROUTINE(800D79B8, 800D804C) {
  constexpr const gx::laid<kSwinging>& lay = kSwingingLaid;
  gx::frame fr(88, 80);
  const s32 dir = g::rs(g::A0);
  const u32 hold = g::r(g::A1);
  const u32 part = g::r(g::A2);
  // A part that hangs on nothing is left alone, as a released part is.
  u32 root = 0, parent = 0;
  const bool linked = object_pool::part_links(part, &root, &parent);
  const u16 flags =
      linked ? object_pool::merge_part_flags(
                   part, root, parent, {.order = object_pool::KEPT_STORED_FIRST, .own = object_pool::PART_OWN_FLAGS})
             : u16(RECF_RELEASE);
  lay.run("entry");
  if ((flags & RECF_RELEASE) == 0 && g::rds16(root + OBJ_FRAME_STATE) != 0) {
    lay.run("pause_test");
    if (g::rds16(kPause) == 0) {
      const s32 s = g::rds32(part + SWINGING_PART_STATE);
      lay.run("state_tests");
      if (s == 3 && hold == 0) {
        lay.skip("swing");
        lay.lead("settle");  // its share; the settle charges its own words
        settle(part);
      } else if (s == 2) {
        lay.skip("settle");
        lay.lead("swing");  // its share; the swing charges its own words
        swing(part, dir);
      } else {
        lay.skip("settle", "swing");  // the motion
      }
    } else {
      lay.skip("state_tests", "swing");  // the motion
    }
    lay.lead("place");  // its share; the placing charges its own words
    place_in_parent({.position_pc = lay.site("place", 12),
                     .orient_pc = lay.site("place", 104),
                     .scale = kSwingScale,
                     .out = PART_MATRIX,
                     .charge = 5,
                     .position_rest = 0,
                     .rotation = pose_maths::ROTATION_PLAIN,
                     .other_way = 0},
                    part, root, parent);
    lay.lead("draw");  // its share; the draw charges its own words
    if (!draw_part(part, root, fr.sp(), lay.site("draw", kDrawPartWords - 2))) return;  // the part's model
  } else {
    lay.skip("pause_test", "draw");  // the work of the frame
  }
  lay.lead("close", 1);
  g::pc(0x800D8040u);  // the single exit: the ra reload and the frame's release
  g::charge(2);
  fr.pop();
  g::ret();
}
