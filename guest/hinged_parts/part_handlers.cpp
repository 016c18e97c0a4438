// The handlers of the hinged parts and their fixed-pose neighbours: a
// fixed-pose part is set to the same offset and angles every frame; a hinged
// part is set up once (pose, second point, swing state and its command),
// then swings on its command field of the part command word. Both are then
// placed and drawn.
#include "guest/hinged_parts/hinged_parts.h"

using namespace hinged_parts;

namespace {

struct fixed_pose {
  s32 x, y, z;
  s16 ax, ay, az;
  int own;  // instructions charged beyond the call and the return
};

// a0 = the part record.
void fixed_pose_part(const fixed_pose& p, u32 site) {
  const u32 part = g::r(g::A0);
  gx::frame fr(24, 16);
  g::wr32(part + PART_OFFSET, u32(p.x));
  g::wr32(part + PART_OFFSET + 4, u32(p.y));
  g::wr32(part + PART_OFFSET + 8, u32(p.z));
  g::wr16(part + PART_ANGLES, u16(p.ax));
  g::wr16(part + PART_ANGLES + 2, u16(p.ay));
  g::wr16(part + PART_ANGLES + 4, u16(p.az));
  g::charge(p.own - 2);
  if (!g::call(kAttachedPartStep, site)) return;
  g::charge(2);  // the ra reload and the word before the return
  fr.pop();
  g::ret();
}

struct hinged {
  u32 start;
  u16 state;       // the swing state it is set up in
  s16 angle;       // the z angle it is set up at
  s32 x, point;    // the x of its offset and of its second point
  u32 field;       // its command field in the part command word (mask)
  u32 initial;     // the command it is set up with, in place
  int shift;       // the command's first bit
  u32 swing;       // its swing routine
  int setup_cost;  // instructions of the set-up
};

// a0 = the part record.
void hinged_part(const hinged& h) {
  const u32 part = g::r(g::A0);
  gx::frame fr(24, 20);
  fr.keep(g::S0, 16);
  g::r(g::S0, part);
  g::charge(4);
  g::pc(h.start + 0x10u);
  const u16 swing = g::rd16(part + HINGE_SWING);
  g::charge(3);
  if (swing == 0) {
    g::wr16(part + HINGE_SWING, h.state);
    g::wr16(part + PART_ANGLES, 0);
    g::wr16(part + PART_ANGLES + 2, 0);
    g::wr16(part + PART_ANGLES + 4, u16(h.angle));
    g::wr32(part + PART_OFFSET, u32(h.x));
    g::wr32(part + PART_OFFSET + 4, 46720);
    g::wr32(part + PART_OFFSET + 8, 0);
    g::wr32(part + PART_POINT, u32(h.point));
    g::wr32(kPartCommandWord, (g::rd32(kPartCommandWord) & ~h.field) | h.initial);
    g::charge(h.setup_cost);
  }
  // The command, read after the set-up: a part just set up gets its initial one.
  u32 command;
  if (h.shift == 16)
    command = g::rd16(kPartCommandWord) & 1u;  // the halfword's low bit is bit 16 of the word
  else
    command = (g::rd32(kPartCommandWord) & h.field) >> h.shift;
  g::charge(4);
  // The two calls' sites follow from the words before them (an estimate):
  // the swing's after its two moves, the step's after its pair and its move.
  const u32 swing_site = h.start + 4u * u32(4 + 3 + h.setup_cost + 4 + 2);
  if (!gx::call2(h.swing, swing_site, part, command)) return;
  if (!gx::call1(kAttachedPartStep, swing_site + 12, g::r(g::S0))) return;
  fr.restore(g::S0, 16);
  g::charge(2);
  fr.pop();
  g::ret();
}

constexpr hinged kFollowPart{0x8010D110u, SWING_OPEN,  kOpenLimit, -13696,       -15360,
                             0x00060000u, 0x00020000u, 17,         kSwingFollow, 19};
constexpr hinged kBit16Part{0x8010D224u, SWING_CLOSED, 0, -13696, -44800, 0x00010000u, 0, 16, kSwingOpen, 16};
constexpr hinged kBit15Part{0x8010D2F8u, SWING_CLOSED, 0, -13696, -70400, 0x00008000u, 0, 15, kSwingOpen, 17};
constexpr hinged kBit14Part{0x8010D44Cu, SWING_CLOSED, 0, 13696, -44800, 0x00004000u, 0, 14, kSwingMirror, 16};
constexpr hinged kBit13Part{0x8010D518u, SWING_CLOSED, 0, 13696, -70400, 0x00002000u, 0, 13, kSwingMirror, 16};

}  // namespace

// The fixed-pose parts; the first three are the hinged parts' open poses.
GUEST_ROUTINE(8010D0D0, 8010D10C) { fixed_pose_part({-13696, 46720, 0, 0, 0, 0x4C00, 12}, 0x8010D0F8u); }
GUEST_ROUTINE(8010D3CC, 8010D408) { fixed_pose_part({13696, 46720, 0, 0, 0, -0x4C00, 12}, 0x8010D3F4u); }
GUEST_ROUTINE(8010D40C, 8010D448) { fixed_pose_part({13696, 46720, 0, 0, 0, -0x4C00, 12}, 0x8010D434u); }
GUEST_ROUTINE(8010E084, 8010E0C0) { fixed_pose_part({0, 20480, -71680, 0, 0, 0, 12}, 0x8010E0ACu); }
GUEST_ROUTINE(8010E0C4, 8010E0FC) { fixed_pose_part({-26240, 24320, 0, 0, 0, 0, 11}, 0x8010E0E8u); }
GUEST_ROUTINE(8010E100, 8010E138) { fixed_pose_part({26240, 24320, 0, 0, 0, 0, 11}, 0x8010E124u); }

// The hinged parts.
GUEST_ROUTINE(8010D110, 8010D1B0) { hinged_part(kFollowPart); }
GUEST_ROUTINE(8010D224, 8010D2B8) { hinged_part(kBit16Part); }
GUEST_ROUTINE(8010D2F8, 8010D390) { hinged_part(kBit15Part); }
GUEST_ROUTINE(8010D44C, 8010D4E0) { hinged_part(kBit14Part); }
GUEST_ROUTINE(8010D518, 8010D5AC) { hinged_part(kBit13Part); }
